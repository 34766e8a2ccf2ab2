// paragraph_dialog.h: the "Paragraph Format" dialog of the report editor control (indents,
// alignment, bullets, tab stops) and the rules of its tab stop list.
// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KORVANE_REPORTEDITOR_PARAGRAPH_DIALOG_H
#define KORVANE_REPORTEDITOR_PARAGRAPH_DIALOG_H

#include <QDialog>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "reporteditor/korvane_ed_export.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace korvane::reporteditor {

// The Add button's rule: the value typed is put into the ascending list of entries, formatted
// in the unit ("0.00" for inches, "0.0" for centimetres), unless an entry of the same value is
// there already. Returns the index of the entry to select (new or existing), or nullopt when the
// value is not greater than 0 (a text that is no number counts as 0) and nothing is added.
KORVANE_ED_EXPORT std::optional<int> AddTabEntry(QStringList& entries, const QString& text,
                                                 bool inches);
// The list's entries for the selection's tab positions (twips, in the box's order).
KORVANE_ED_EXPORT QStringList TabEntries(const std::vector<int32_t>& tabs, double twipsPerUnit,
                                         bool inches);
// Tab positions to write back, twips as the box keeps them, in the list's order.
KORVANE_ED_EXPORT std::vector<int32_t> TabPositions(const QStringList& entries,
                                                    double twipsPerUnit);

// The outcome travels in Tag: "Finish" after OK, empty after Cancel or when the window is
// closed otherwise. The buttons only hide the dialog; closing the window discards it.
class KORVANE_ED_EXPORT ParaDlg : public QDialog {
    Q_OBJECT
public:
    explicit ParaDlg(QWidget* owner);

    QString Tag;
    // OK asks it first: a refusal (it says why) keeps the dialog up.
    std::function<bool()> AcceptIndents;
    QLineEdit* Indent[3] = {};  // left, hanging, right
    QLabel* Label2[3] = {};     // their captions
    QLabel* Label1[4] = {};     // unit texts: the three indents and the tab box
    QComboBox* Align = nullptr;
    QCheckBox* Check1 = nullptr;  // bullets: unchecked, checked, or partly (paragraphs differ)
    QLineEdit* TabText = nullptr;
    QListWidget* TabList = nullptr;
    QPushButton* Command1[2] = {};    // OK, Cancel
    QPushButton* Command2 = nullptr;  // Add
    QPushButton* Command3 = nullptr;  // Delete
    QPushButton* Command4 = nullptr;  // Clear All

    // Runs in place of the modal show, for tests: the hook plays the user.
    static void SetShowHook(std::function<void(ParaDlg&)> hook);
    // Shows the dialog modally (or through the hook) and returns when it is hidden or closed.
    void Run();

    void AddTab();
    void DeleteTab();
    void ClearTabs();
    // The selected entry of the tab list into the tab box.
    void ShowSelectedTab();
    // Selects a tab list entry as a click would.
    void SelectTab(int index);

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace korvane::reporteditor

#endif  // KORVANE_REPORTEDITOR_PARAGRAPH_DIALOG_H
