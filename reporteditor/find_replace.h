// find_replace.h: the find-and-replace dialog of the report editor control and the search run
// that drives it.
// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KORVANE_REPORTEDITOR_FIND_REPLACE_H
#define KORVANE_REPORTEDITOR_FIND_REPLACE_H

#include <QDialog>
#include <cstdint>
#include <functional>

#include "reporteditor/korvane_ed_export.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace korvane::platform::richtext {
class RichTextBox;
}

namespace korvane::reporteditor {

class RichTextEditor;

// The buttons only write a command word into Tag ("find", "replace", "all", empty to end);
// the search run carries it out. Closing the window writes the empty word and keeps the dialog,
// so its texts and check boxes carry over to the next run.
class KORVANE_ED_EXPORT FindDlg : public QDialog {
    Q_OBJECT
public:
    // The one dialog of the program, made on first use.
    static FindDlg& Instance();

    QString Tag;
    QLineEdit* Text[2] = {nullptr, nullptr};
    QCheckBox* Match = nullptr;
    QCheckBox* Whole = nullptr;
    QPushButton* Command1 = nullptr;  // Find next
    QPushButton* Command2 = nullptr;  // Cancel
    QPushButton* Command3 = nullptr;  // Replace
    QPushButton* Command4 = nullptr;  // Replace All
    QPushButton* Help = nullptr;      // the page on finding text, as F1 in the dialog

    // Called once per pass of the command loop, after the window messages ran; lets a test
    // play the user's clicks without a real event stream.
    static void SetPassHook(std::function<void(FindDlg&)> hook);

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    FindDlg();
};

// Search flags as the rich-text box's find takes them: 2 whole words, 4 match case.
KORVANE_ED_EXPORT int32_t FindOptionsOf(bool wholeWords, bool matchCase);

// One search run on box: returns when the dialog is dismissed.
void RunSearchDialog(RichTextEditor& editor, platform::richtext::RichTextBox& box);

}  // namespace korvane::reporteditor

#endif  // KORVANE_REPORTEDITOR_FIND_REPLACE_H
