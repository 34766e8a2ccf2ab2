// page_setup.h: the page dialog of the report editor control: margins in the control's unit
// and the choice of printer.
// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KORVANE_REPORTEDITOR_PAGE_SETUP_H
#define KORVANE_REPORTEDITOR_PAGE_SETUP_H

#include <QDialog>
#include <cstdint>
#include <functional>
#include <optional>

#include "reporteditor/korvane_ed_export.h"

class QLabel;
class QPrinter;
class QLineEdit;
class QPushButton;

namespace korvane::reporteditor {

// "inch" with "0.00" for inches, "cm" with "0.0" for centimetres.
KORVANE_ED_EXPORT QString MarginUnitCaption(bool inches);
// A margin for its box: twips / twipsPerUnit in the unit's format with the user's decimal
// separator; nullopt while twipsPerUnit is 0 (the box keeps its text).
KORVANE_ED_EXPORT std::optional<QString> FormatMargin(int32_t twips, bool inches,
                                                      double twipsPerUnit);
// A box's text back to twips, rounded with halves to even; nullopt for a text that is not a
// number or twips beyond the Long range.
KORVANE_ED_EXPORT std::optional<int32_t> ParseMargin(const QString& text, double twipsPerUnit);

// Why a length typed into a box of the page dialog or the report page defaults cannot be used,
// naming the box ("Left margin"): a text that is no number (units empty) or a length below 0;
// empty when it can be used. units: the number the text reads as, in the unit of inches.
KORVANE_ED_EXPORT QString PageLengthProblem(const QString& boxName, const QString& text,
                                            std::optional<double> units, bool inches);

// The printer label's text: the printer's name and, where it has one, " on " and its place;
// "Print to File (PDF)" for the PDF file the pages go to when there is no printer to print on
// (printer null, or a PDF printer without a name).
KORVANE_ED_EXPORT QString PrinterLabelText(const QPrinter* printer);

// The outcome travels in Tag: "finish" after OK, "cancel" after Cancel. The buttons hide the
// dialog, so it keeps its texts between openings.
class KORVANE_ED_EXPORT PageDlg : public QDialog {
    Q_OBJECT
public:
    explicit PageDlg(QWidget* owner);

    QString Tag;
    QLineEdit* margin[4] = {};  // left, right, top, bottom
    QLabel* Label1[4] = {};     // the unit captions
    QLabel* pName = nullptr;    // the current printer
    QPushButton* OkButton = nullptr;
    QPushButton* CancelButton = nullptr;
    QPushButton* Command3 = nullptr;  // Printer...

    // The printer label's text source and the printer button's action, set by the control.
    std::function<QString()> printerText;
    std::function<bool()> choosePrinter;
    // Why the margins in the boxes cannot be used (empty when they can), set by the control:
    // OK then tells the user and the dialog stays open.
    std::function<QString()> marginProblem;

    // Runs in place of the modal show, for tests: the hook plays the user.
    static void SetShowHook(std::function<void(PageDlg&)> hook);
    // Shows the dialog modally (or through the hook).
    void Run();

    void RefreshPrinterLabel();

protected:
    void showEvent(QShowEvent* event) override;
};

}  // namespace korvane::reporteditor

#endif  // KORVANE_REPORTEDITOR_PAGE_SETUP_H
