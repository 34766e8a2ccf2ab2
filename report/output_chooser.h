// output_chooser.h: the list dialog ("ListForm") through which the user picks the report
// that receives output or the type of a file whose name does not tell it. The worksheet mode
// of the same dialog is worksheet/result_columns.h.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

class QWidget;

namespace korvane::report {

// One row of the list and the item number choosing it answers.
struct ListChoice {
    QString text;
    int32_t item = 0;
};

// The list as shown: caption, label, rows and the preselected row.
struct ListRequest {
    QString caption;
    QString label;
    std::vector<ListChoice> rows;
    int preselected = 0;
    // The page F1 opens in the list; 0 takes the current command's.
    int32_t helpContext = 0;
};

class ListChooser {
public:
    virtual ~ListChooser() = default;
    // The chosen row, or -1 after Cancel.
    virtual int choose(const ListRequest& request, QWidget* owner) = 0;
};

// The modal dialog: "&Select" (default), "&Cancel", a double click selects.
class InteractiveListChooser final : public ListChooser {
public:
    int choose(const ListRequest& request, QWidget* owner) override;
};

// For tests: answers with the queued row texts in turn (an unknown or empty text, or an empty
// queue, cancels) and records every list shown.
class ScriptedListChooser final : public ListChooser {
public:
    int choose(const ListRequest& request, QWidget* owner) override;
    std::deque<QString> answers;
    std::vector<ListRequest> shown;
};

ListChooser& listChooser();
// nullptr goes back to the interactive chooser.
void SetListChooser(std::shared_ptr<ListChooser> chooser);

// "Select report for output": one row per open report in slot order (its slot), then
// "New Report" (-1). The preselected row: the one captioned OutputReportCaption (letter case
// ignored), "New Report" when that names no open report, else the current report's row.
ListRequest ReportChoiceList();
// "Select file type": the seven file types, items 0 to 6, row 0 preselected.
ListRequest FileTypeList();

// The answer as the dialog's Tag gives it: the chosen item number as decimal text, "-2"
// after Cancel.
QString ChooseFromList(const ListRequest& request, QWidget* owner = nullptr);

}  // namespace korvane::report
