// counts_report.cpp: the inputs of a typed test and the report over the template engine.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/counts/counts_report.h"

#include <QApplication>
#include <QCheckBox>
#include <QEventLoop>
#include <QLabel>
#include <QRadioButton>
#include <QWidget>

#include "graphics/strata_forest_plot.h"
#include "launch/input_parsing.h"
#include "launch/option_form.h"
#include "launch/standard_messages.h"
#include "numeric/exact_conditional.h"
#include "numeric/numlib_routines.h"
#include "numeric/p_value_text.h"
#include "platform/dialogs/input_box.h"
#include "platform/dialogs/message_box.h"
#include "platform/runtime/number_format.h"
#include "report/report_numbers.h"
#include "report/report_output.h"
#include "report/report_template.h"
#include "services/busy_state.h"

namespace korvane::analyses::counts {

// Holds the inputs of a counts test and writes its result through the template engine. CountsGrid
// and CountsInput turn typed text and cells into numbers; the text helpers format values, and the
// Fill functions and the fields namespace put them into named template fields. EngineCountsReport
// passes the same operations on to the report, message and dialog services. A run has an order:
// Load, the fills and block operations, then either FinishReport, which closes and flushes, or one
// of the refusals, which show a message and close without flushing.
double CountsGrid::Number(int32_t row, int32_t column) const {
    const auto it = numbers.find({row, column});
    return it == numbers.end() ? 0.0 : it->second;
}

bool CountsGrid::HasNumber(int32_t row, int32_t column) const {
    return numbers.count({row, column}) != 0;
}

// The extent only grows to take in the cell: Set(5, 2, x) on an empty grid gives 5 rows and 2
// columns. A caller that knows the real extent, as CountsWindow::ReadInputs does, writes rows and
// columns after its last Set.
void CountsGrid::Set(int32_t row, int32_t column, double value) {
    numbers[{row, column}] = value;
    rows = std::max(rows, row);
    columns = std::max(columns, column);
}

int32_t CountsGrid::LastRow() const {
    int32_t last = 0;
    for (const auto& [cell, value] : numbers) last = std::max(last, cell.first);
    return last;
}

int32_t CountsGrid::LastColumn() const {
    int32_t last = 0;
    for (const auto& [cell, value] : numbers) last = std::max(last, cell.second);
    return last;
}

// The top-left counts stand in column 1 of rows 2, 5, 8 and so on, because rows 1, 4, 7 hold the
// captions. With numbers in rows 2 and 5 and none in row 8 the walk stops at 8, and (8 - 2) / 3
// gives 2 strata. A gap ends the count even when more strata follow it.
int32_t CountsGrid::StrataCount() const {
    const int32_t last = rows > 0 ? rows : 900;
    int32_t top = 2;
    while (top <= last && HasNumber(top, 1)) top += 3;
    return (top - 2) / 3;
}

double CountsInput::Number(int box) const {
    return launch::ParseNumberInput(values.at(size_t(box)));
}

int32_t CountsInput::Long(int box) const { return launch::ParseLongInput(values.at(size_t(box))); }

// Surrounding blanks are dropped first; the box counts as numeric unless the parser answers with
// MissingValue.
bool CountsInput::IsNumeric(int box) const {
    return launch::ParseDoubleOrMissing(values.at(size_t(box)).trimmed()) !=
           platform::runtime::MissingValue;
}

double CountsInput::Level() const {
    const double c = launch::ParseNumberInput(confidence) / 100;
    // Both ends are shut out: "95" gives 0.95, while "0" and "100" fall back to 0.95, so a caller
    // gets a fraction strictly between 0 and 1.
    return c > 0 && c < 1 ? c : 0.95;
}

QString CountText(double x) { return platform::runtime::FormatGeneral(x); }
QString StatText(double x) { return report::FormatStatDefault(x); }
QString PText(double p) { return numeric::FormatPValue(p); }
QString LevelText(double level, int32_t decimals) {
    return report::FormatStat(100 * level, decimals);
}

// The two pairs of limits are formatted in one call with the estimate, so the number of digits is
// settled for all of them together. The estimate's own text is not written here;
// FillExactEstimateAndMidP does that.
void FillExactAndMidP(CountsReport& report, const numeric::ExactConditionalOutputs& e,
                      const QString& levelField, const QString& pc) {
    // One text of the estimate told apart from the exact and the mid-P limits.
    const report::IntervalsTexts exact = report::FormatStatIntervalsDefault(
        e.Estimate, {{e.ExactLower, e.ExactUpper}, {e.MidPLower, e.MidPUpper}});
    report.Fill(levelField, pc);
    report.Fill(QStringLiteral("llf"), exact.limits[0].first);
    report.Fill(QStringLiteral("ulf"), exact.limits[0].second);
    report.Fill(QStringLiteral("p1f"), PText(e.ExactOneSidedP));
    report.Fill(QStringLiteral("p2f"), PText(e.ExactTwoSidedP));
    // The level goes in a second time because the mid-P block has its own level field of the same
    // name.
    report.Fill(levelField, pc);
    report.Fill(QStringLiteral("llm"), exact.limits[1].first);
    report.Fill(QStringLiteral("ulm"), exact.limits[1].second);
    report.Fill(QStringLiteral("p1m"), PText(e.MidPOneSidedP));
    report.Fill(QStringLiteral("p2m"), PText(e.MidPTwoSidedP));
}

void FillTableCells(CountsReport& report, const QString& a, const QString& b, const QString& c,
                    const QString& d) {
    report.Fill(QStringLiteral("tab_a1"), a);
    report.Fill(QStringLiteral("tab_b1"), b);
    report.Fill(QStringLiteral("tab_a2"), c);
    report.Fill(QStringLiteral("tab_b2"), d);
}

void FillTableWithMargins(CountsReport& report, const std::array<double, 9>& cells,
                          QString (*text)(double)) {
    // The order must match the order of cells: index 2 is the first row's total in "tab_c1", index
    // 6 the first column's total in "tab_a3", index 8 the grand total in "tab_c3".
    static const char* const kFields[9] = {"tab_a1", "tab_b1", "tab_c1", "tab_a2", "tab_b2",
                                           "tab_c2", "tab_a3", "tab_b3", "tab_c3"};
    for (size_t i = 0; i < cells.size(); ++i)
        report.Fill(QString::fromLatin1(kFields[i]), text(cells[i]));
}

// The formatting call takes the same estimate and limits as the one in FillExactAndMidP; with
// other arguments the estimate could be printed with digits that do not match its limits.
void FillExactEstimateAndMidP(CountsReport& report, const numeric::ExactConditionalOutputs& e,
                              const QString& pc) {
    // The estimate's text told apart from the exact and the mid-P limits printed after it.
    report.Fill(QStringLiteral("eor"),
                report::FormatStatIntervalsDefault(
                    e.Estimate, {{e.ExactLower, e.ExactUpper}, {e.MidPLower, e.MidPUpper}})
                    .estimate);
    FillExactAndMidP(report, e, QStringLiteral("pc"), pc);
}

namespace fields {
void Field(CountsReport& o, const char* name, const QString& value) {
    o.Fill(QString::fromLatin1(name), value);
}
void Stat(CountsReport& o, const char* name, double x) { Field(o, name, StatText(x)); }
void Plain(CountsReport& o, const char* name, double x) { Field(o, name, CountText(x)); }
void P(CountsReport& o, const char* name, double p) { Field(o, name, PText(p)); }
void Level(CountsReport& o, double level) { Field(o, "pc", LevelText(level)); }
// The limits are formatted as a pair, without an estimate; EstimateFromTo is the one to use when
// the estimate is printed beside them.
void FromTo(CountsReport& o, double lower, double upper, const QString& note) {
    const auto [from, to] = report::FormatStatLimitsDefault(lower, upper);
    Field(o, "from", from);
    Field(o, "to", to + note);
}
void EstimateFromTo(CountsReport& o, const char* name, double estimate, double lower, double upper,
                    const QString& note) {
    const report::IntervalTexts t = report::FormatStatIntervalDefault(estimate, lower, upper);
    Field(o, name, t.estimate);
    Field(o, "from", t.lower);
    Field(o, "to", t.upper + note);
}
}  // namespace fields

void RefuseInput(CountsReport& report) {
    report.InvalidInput();
    report.Close();
}

// The owner may be null, in which case the title is empty and Message passes on no caption.
void RefuseInput(CountsReport& report, const QString& reason) {
    QWidget* owner = report.Owner();
    report.Message(launch::InvalidInputText(reason), 48 + 16384,
                   owner ? owner->windowTitle() : QString());
    report.Close();
}

// Unlike RefuseInput the reason is shown as given, without InvalidInputText around it, so it has
// to be a complete message.
void RefuseWithReason(CountsReport& report, const QString& reason) {
    QWidget* owner = report.Owner();
    report.Message(reason, 48 + 16384, owner ? owner->windowTitle() : QString());
    report.Close();
}

// Closing comes first: the flush sends the finished text to the result box.
void FinishReport(CountsReport& report) {
    report.Close();
    report.Flush();
}

double NormalQuantile(double level, bool& fault) {
    // The upper tail keeps half of what the level leaves out: 0.95 becomes 0.95 + 0.025 = 0.975,
    // whose quantile is about 1.96.
    const double p = level + (1 - level) / 2;
    int32_t code = 0;
    const double z = numeric::lib::GAUINV(&p, &code);
    // A caller has to look at fault before using the returned value, which is handed back even
    // when the routine reports an error code.
    fault = code != 0;
    return z;
}

bool EngineCountsReport::Load(const QString& templateFile) {
    return report::LoadReportTemplate(templateFile);
}
void EngineCountsReport::Fill(const QString& field, const QString& value) {
    report::FillTemplateField(field, value);
}
void EngineCountsReport::Repeat() { report::RepeatTemplateBlock(); }
void EngineCountsReport::Drop() { report::DropTemplateBlock(); }
void EngineCountsReport::Emit() { report::EmitTemplateBlock(); }
void EngineCountsReport::Close() { report::CloseReportText(); }
void EngineCountsReport::Flush() {
    if (target_ != nullptr) report::FlushReportText(target_);
}
void EngineCountsReport::InvalidInput() { launch::ShowInvalidInputError(); }
void EngineCountsReport::CalculationError() { launch::ShowCalculationError(); }

int32_t EngineCountsReport::Message(const QString& prompt, int32_t buttons, const QString& title) {
    services::ClearBusyCursor();
    // An empty title is passed as no caption at all, not as an empty one.
    const std::optional<QString> caption =
        title.isEmpty() ? std::nullopt : std::optional<QString>(title);
    return platform::dialogs::ShowCenteredMessage(prompt, buttons, caption, std::nullopt,
                                                  std::nullopt, owner_);
}

QString EngineCountsReport::AskValue(const QString& prompt, const QString& proposed,
                                     const QString& title) {
    services::ClearBusyCursor();
    return platform::dialogs::AskValue(prompt, proposed, title, std::nullopt, owner_);
}

std::optional<CountsChoice> EngineCountsReport::AskOptions(const QString& items,
                                                           const QString& caption, bool noLists) {
    services::ClearBusyCursor();
    launch::OptForm& form = launch::TheOptForm();
    // The captions are emptied before the dialog runs, so texts left in the shared form by an
    // earlier use do not show.
    if (noLists)
        for (int k = 0; k < launch::kOptionLists; ++k) form.Label(k)->setText(QString());
    if (!launch::RunOptionsDialog(items, caption, std::nullopt, owner_)) return std::nullopt;
    launch::OptForm& after = launch::TheOptForm();
    CountsChoice choice;
    for (int i = 0; i < launch::kOptionSlots; ++i) {
        // The first selected button wins, since option is set only while it is still -1. The check
        // boxes are recorded for each slot, ticked or not, so an index into checks is the slot
        // number.
        if (choice.option < 0 && after.Opt(i)->isChecked()) choice.option = i;
        choice.checks.push_back(after.Chk(i)->isChecked());
    }
    return choice;
}

bool EngineCountsReport::Plot(graphics::StrataForestPlotArgs& args) {
    // The caller's target is overwritten: the plot goes where the report's text goes.
    args.target = target_;
    return graphics::DrawStrataForestPlot(args);
}

void EngineCountsReport::SetBusy(bool busy) {
    if (busy)
        services::SetBusyCursor();
    else
        services::ClearBusyCursor();
}

void EngineCountsReport::LetEventsThrough() {
    // The 5 is a limit in milliseconds, so a computation that calls this often is not held up by a
    // long queue of events.
    QApplication::processEvents(QEventLoop::AllEvents, 5);
}

}  // namespace korvane::analyses::counts
