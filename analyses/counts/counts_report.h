// counts_report.h: what a typed test of the counts calculator reads and how it writes. A test
// is a function from a CountsInput (the boxes, the confidence text, the check box and the grid
// as the window held them when Calculate was pressed) to operations on a CountsReport: the
// template engine, the standard messages and the questions asked in the middle of a test. The
// window's CountsReport writes into its result box; tests of the tests script the answers.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

class QWidget;

namespace korvane::numeric {
struct ExactConditionalOutputs;
}

namespace korvane::graphics {
struct StrataForestPlotArgs;
}

namespace korvane::analyses::counts {

// The typed grid: cell numbers by row and column from 1. A cell that holds no number reads 0.
struct CountsGrid {
    int32_t rows = 0;     // the grid's row count in the layout
    int32_t columns = 0;  // and its column count
    std::map<std::pair<int32_t, int32_t>, double> numbers;
    // The cells that hold something else than a number (text, a logical or an error value).
    std::map<std::pair<int32_t, int32_t>, QString> texts;

    double Number(int32_t row, int32_t column) const;
    bool HasNumber(int32_t row, int32_t column) const;
    void Set(int32_t row, int32_t column, double value);
    // The last row and column holding a number; 0 when the grid is empty.
    int32_t LastRow() const;
    int32_t LastColumn() const;
    // The strata typed as two count rows under each "Table n" row: they end at the first whose
    // top-left count is not a number, or at the grid's last row (900 when it has none).
    int32_t StrataCount() const;
};

struct CountsInput {
    std::array<QString, 7> values;              // Value(0) .. Value(6)
    QString confidence = QStringLiteral("95");  // the text of Conf
    bool option = false;                        // Opt ticked
    QString multiplier;                         // the text of Times
    CountsGrid grid;
    int32_t variant = 0;     // the dispatch row's variant (the 2 by k trend variant, ...)
    int32_t studyType = -1;  // the study-type answer: 0 case-control, 1 cohort, 2 neither

    double Number(int box) const;   // ParseNumberInput of the box
    int32_t Long(int box) const;    // ParseLongInput of the box
    bool IsNumeric(int box) const;  // the box holds a number
    // The confidence level as a fraction; 0.95 when the typed level is not inside (0, 1).
    double Level() const;
};

// The state of the options dialog after OK.
struct CountsChoice {
    int32_t option = -1;       // the option button selected, from 0; -1 none
    std::vector<bool> checks;  // the check boxes, from slot 0
};

// Message box button codes as ShowCenteredMessage takes and returns them.
inline constexpr int32_t kYesNoQuestionHelp = 4 + 32 + 16384;
inline constexpr int32_t kAnswerYes = 6;

class CountsReport {
public:
    virtual ~CountsReport() = default;

    // The template engine: LoadReportTemplate (false when it failed and said so), the
    // fields, the block operations, CloseReportText and FlushReportText into the result box.
    virtual bool Load(const QString& templateFile) = 0;
    virtual void Fill(const QString& field, const QString& value) = 0;
    virtual void Repeat() = 0;
    virtual void Drop() = 0;
    virtual void Emit() = 0;
    virtual void Close() = 0;
    virtual void Flush() = 0;

    // "Error: invalid data input." and "Error in calculation, report invalid.".
    virtual void InvalidInput() = 0;
    virtual void CalculationError() = 0;

    // Questions; each one clears the busy pointer first. Message returns the button code
    // (6 Yes, 7 No ...); AskValue the text or "~~Cancel"; AskOptions nothing after Cancel.
    virtual int32_t Message(const QString& prompt, int32_t buttons, const QString& title) = 0;
    virtual QString AskValue(const QString& prompt, const QString& proposed,
                             const QString& title) = 0;
    // noLists empties the captions of the dialog's two lists first.
    virtual std::optional<CountsChoice> AskOptions(const QString& items, const QString& caption,
                                                   bool noLists) = 0;

    // A forest plot appended to the result box; false when nothing was inserted.
    virtual bool Plot(graphics::StrataForestPlotArgs& args) = 0;
    // The window that owns the questions and the services' own windows.
    virtual QWidget* Owner() = 0;
    virtual void SetBusy(bool busy) = 0;
    // Long exact computations call it now and then: the window's own events run meanwhile.
    virtual void LetEventsThrough() = 0;
};

// The number texts of the tests' fields: a count's general text, an estimate's report text
// ("*" for MissingValue, "infinity" for InfinityCode), a P value, the level as "pc".
QString CountText(double x);
QString StatText(double x);
QString PText(double p);
QString LevelText(double level, int32_t decimals = 2);
// The exact and the mid-P limits with their P values, each block under its level field.
void FillExactAndMidP(CountsReport& report, const numeric::ExactConditionalOutputs& e,
                      const QString& levelField, const QString& pc);
// A 2 by 2 table's cells into "tab_a1", "tab_b1" (first row), "tab_a2", "tab_b2".
void FillTableCells(CountsReport& report, const QString& a, const QString& b, const QString& c,
                    const QString& d);
// The table with its margins into "tab_a1" .. "tab_c3", row by row: a, b and the first row's
// total; c, d and the second's; the column totals and n; each as text gives it.
void FillTableWithMargins(CountsReport& report, const std::array<double, 9>& cells,
                          QString (*text)(double));

// The exact estimate in "eor", then both blocks under "pc".
void FillExactEstimateAndMidP(CountsReport& report, const numeric::ExactConditionalOutputs& e,
                              const QString& pc);

// The report steps' field writers: a field by its name with a value's text.
namespace fields {
void Field(CountsReport& o, const char* name, const QString& value);
void Stat(CountsReport& o, const char* name, double x);   // StatText
void Plain(CountsReport& o, const char* name, double x);  // CountText
void P(CountsReport& o, const char* name, double p);      // PText
void Level(CountsReport& o, double level);                // "pc", LevelText
// "from" and "to" with the digits that tell the limits apart, the note after the upper one.
void FromTo(CountsReport& o, double lower, double upper, const QString& note = QString());
// The estimate in field name, then "from" and "to", as one unit (report::FormatStatInterval).
void EstimateFromTo(CountsReport& o, const char* name, double estimate, double lower, double upper,
                    const QString& note = QString());
}  // namespace fields

// "Error: invalid data input." with the template closed unfilled.
void RefuseInput(CountsReport& report);
// The same message with its reason below it (which box, what it holds, the rule), the
// template closed unfilled.
void RefuseInput(CountsReport& report, const QString& reason);
// The reason, a sentence from "Error: ", in place of that message (OK, Help, exclamation icon,
// the window's title), the template closed unfilled.
void RefuseWithReason(CountsReport& report, const QString& reason);
// The filled template closed and flushed into the result box.
void FinishReport(CountsReport& report);

// The two-sided normal quantile of a level; fault set when it has none.
double NormalQuantile(double level, bool& fault);

// A typed test.
using CountsTest = void (*)(const CountsInput& input, CountsReport& report);

// A question the dispatcher asks before the template is loaded; it writes its answer into the
// input and returns false when the run ends there (the study-type question cancelled).
using CountsQuestion = bool (*)(CountsInput& input, CountsReport& report);

// The CountsReport over the program's template engine and message services, flushing into a
// result box (or nowhere when target is null: the fragment stays in ReportOutputBuffer).
class EngineCountsReport : public CountsReport {
public:
    EngineCountsReport(QWidget* target, QWidget* owner) : target_(target), owner_(owner) {}

    bool Load(const QString& templateFile) override;
    void Fill(const QString& field, const QString& value) override;
    void Repeat() override;
    void Drop() override;
    void Emit() override;
    void Close() override;
    void Flush() override;
    void InvalidInput() override;
    void CalculationError() override;
    int32_t Message(const QString& prompt, int32_t buttons, const QString& title) override;
    QString AskValue(const QString& prompt, const QString& proposed, const QString& title) override;
    std::optional<CountsChoice> AskOptions(const QString& items, const QString& caption,
                                           bool noLists) override;
    bool Plot(graphics::StrataForestPlotArgs& args) override;
    QWidget* Owner() override { return owner_; }
    void SetBusy(bool busy) override;
    void LetEventsThrough() override;

private:
    QWidget* target_;
    QWidget* owner_;
};

}  // namespace korvane::analyses::counts
