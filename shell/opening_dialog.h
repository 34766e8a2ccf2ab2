// opening_dialog.h: the "Open or Create File" dialog: a recent file, a browsed file, or a new
// workbook or report.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QStringList>

class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace korvane::shell {

class OpeningDialog final : public QDialog {
    Q_OBJECT
public:
    explicit OpeningDialog(QWidget* parent = nullptr);

    // The recent files, entry k standing for recent-file item k + 1.
    void FillRecentFiles(const QStringList& captions);

    QListWidget* List1() const { return list_; }
    QRadioButton* NewWorkbookOption() const { return newWorkbook_; }
    QRadioButton* NewReportOption() const { return newReport_; }
    QPushButton* BrowseButton() const { return browse_; }
    QPushButton* OkButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }

    void NewDocument(int16_t kind);
    void OpenSelectedRecentFile();
    void Browse();
    void Ok();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QListWidget* list_;
    QRadioButton* newWorkbook_;
    QRadioButton* newReport_;
    QPushButton* browse_;
    QPushButton* ok_;
    QPushButton* cancel_;
    QLabel* workbookIcon_;
    QLabel* reportIcon_;
    QLabel* browseIcon_;
};

// Shows the dialog modally over the main window with the main window's recent files.
void ShowOpeningDialog(QWidget* owner, int maxEntries = 5);
// The dialog while it is shown, else null.
OpeningDialog* CurrentOpeningDialog();

}  // namespace korvane::shell
