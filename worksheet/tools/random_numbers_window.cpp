// random_numbers_window.cpp: the Random Numbers items.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "worksheet/tools/random_numbers_window.h"

#include <QApplication>
#include <cmath>

#include "launch/standard_messages.h"
#include "numeric/expression_evaluator.h"
#include "numeric/generator_seed.h"
#include "numeric/random_fill.h"
#include "platform/dialogs/input_box.h"
#include "platform/dialogs/message_box.h"
#include "platform/grid/workbook.h"
#include "platform/runtime/input_parsing.h"
#include "platform/runtime/missing_value.h"
#include "services/busy_state.h"
#include "worksheet/analysis_data.h"
#include "worksheet/random_fill.h"
#include "worksheet/tools/tool_road.h"
#include "worksheet/workbook_table.h"
#include "worksheet/worksheet_form.h"

namespace korvane::worksheet::tools {

namespace {

namespace dlg = platform::dialogs;
using numeric::FillDistribution;
using platform::runtime::MissingValue;

// Fills worksheet columns with random deviates from a distribution picked by menu position. A
// table gives each menu item its distribution, title and parameter questions, so
// RunRandomNumberFill handles them all by one path: the counts of columns and rows, the
// parameters, the seed, a check of the parameters together, the target, then the fill. Nothing is
// written to a sheet until all questions are answered and the parameters accepted. Counts and seed
// are read through LeadingNumber, parameters through the platform's own parsers.
struct Prompt {
    const char* text;
    double proposed;
};

// count says how many of the two prompts are in use. An unused prompt is empty and its text is a
// null pointer, so loops must stop at count and not at the array's size.
struct RandomItem {
    FillDistribution distribution;
    const char* title;
    Prompt prompts[2];
    int count;
};

// In the submenu's order.
const RandomItem kItems[] = {
    {FillDistribution::Uniform, "", {}, 0},
    {FillDistribution::Uniform, "Uniform a to b deviates", {{"From a", 0}, {"To b", 1}}, 2},
    {FillDistribution::Normal,
     "Normal/Gaussian deviates",
     {{"Population mean", 0}, {"Population standard deviation", 1}},
     2},
    {FillDistribution::Lognormal,
     "Lognormal deviates",
     {{"Log mean", 0}, {"Log standard deviation", 1}},
     2},
    {FillDistribution::Binomial,
     "Binomial deviates",
     {{"Number of trials", 2}, {"Probability of success on each trial", 0.5}},
     2},
    {FillDistribution::Poisson, "Poisson deviates", {{"Mean", 1}, {}}, 1},
    {FillDistribution::Gamma,
     "Gamma deviates",
     {{"A (shaping parameter)", 1}, {"B (scaling parameter)", 1}},
     2},
    {FillDistribution::Exponential, "Exponential deviates", {{"Rate", 1}, {}}, 1},
    {FillDistribution::ChiSquare, "Chi-square deviates", {{"Degrees of freedom", 2}, {}}, 1},
    {FillDistribution::F,
     "F deviates",
     {{"Numerator degrees of freedom", 2}, {"Denominator degrees of freedom", 2}},
     2},
    {FillDistribution::StudentT, "Student's t deviates", {{"Degrees of freedom", 2}, {}}, 1},
    {FillDistribution::Logistic,
     "Logistic deviates",
     {{"Mu (location parameter)", 0}, {"Sigma (scale parameter)", 1}},
     2},
    {FillDistribution::Geometric,
     "Geometric deviates",
     {{"P (probability of success on each trial; each deviate counts the failures "
       "before the first success, from 0)",
       0.5},
      {}},
     1},
    {FillDistribution::NegativeBinomial,
     "Negative binomial deviates",
     {{"N (size parameter)", 0}, {"P (prob parameter)", 0.5}},
     2},
    {FillDistribution::Cauchy,
     "Cauchy deviates",
     {{"L (location parameter)", 0}, {"S (scale parameter)", 1}},
     2},
    {FillDistribution::Weibull,
     "Weibull deviates",
     {{"A (shape parameter)", 1}, {"Sigma (scale parameter)", 1}},
     2},
    {FillDistribution::Beta,
     "Beta deviates",
     {{"A (shape parameter)", 1}, {"B (second shape parameter)", 1}},
     2},
};

// Captions the boxes for counts and seed; parameter boxes carry the item's own title. The first
// item's title is empty, which never shows since it asks for no parameters.
const QString kTitle = QStringLiteral("Random Numbers");
const QString kNotAcceptable = QStringLiteral("The parameters are not acceptable.");
// Added to the prompts for parameters and seed, where 0 may be a usable value. AskCount leaves it
// out, because there 0 is refused and asked again.
const QString kNotANumberGivesZero = QStringLiteral("\r\n\r\n(text that is not a number gives 0)");

// The leading number of an answer, blanks ignored, a full stop as decimal point.
double LeadingNumber(const QString& answer) {
    QString t = answer;
    // Blanks go first, so that "1 000" is read as 1000 and not as 1.
    t.remove(u' ');
    qsizetype n = 0;
    // A sign counts only in first place, and scanning stops at the first other character: "12abc"
    // gives 12, "3,5" gives 3 and "1e5" gives 1.
    while (n < t.size() && (t.at(n).isDigit() || t.at(n) == u'.' ||
                            (n == 0 && (t.at(n) == u'-' || t.at(n) == u'+'))))
        ++n;
    bool ok = false;
    const double v = t.left(n).toDouble(&ok);
    // The scan lets through texts that are still no number, such as "-" or "1.2.3"; their
    // conversion fails and they become 0.
    return ok ? v : 0;
}

// Asks until the answer lies in 1..maximum, saying what is needed after any other answer;
// false on Cancel.
bool AskCount(const QString& prompt, const QString& proposed, int32_t maximum, bool roundHalfEven,
              int32_t& out) {
    for (;;) {
        const QString answer = dlg::AskValue(prompt, proposed, kTitle);
        // Cancel must be told apart before parsing, which would turn its answer into a number like
        // any other text.
        if (answer == dlg::kCancelAnswer) return false;
        const double v = LeadingNumber(answer);
        // The clamp keeps the value within 32 bits before the cast, as a larger one would be
        // undefined; 1e9 still fails the range test below. Halves go to the even neighbour, so 2.5
        // becomes 2 and 3.5 becomes 4.
        out = roundHalfEven ? int32_t(std::nearbyint(std::clamp(v, -1e9, 1e9)))
                            : platform::runtime::ParseLongInput(numeric::NumberText(v));
        // out is overwritten by refused answers too, so a caller may use it only after true.
        if (out >= 1 && out <= maximum) return true;
        QApplication::beep();
        dlg::ShowCenteredMessage(
            QStringLiteral("Please enter a whole number from 1 to %1.").arg(maximum),
            dlg::kStyleOkExclamation, kTitle);
    }
}

}  // namespace

void RunRandomNumberFill(int16_t index) {
    // The table has 17 entries and index counts from 1. Adding a distribution means extending both
    // the table and this limit.
    if (index < 1 || index > 17) return;
    const RandomItem& item = kItems[index - 1];
    services::SetBusyCursor();
    int32_t columns = 0, rows = 0;
    // Cancelling the first question skips the second. Only columns are rounded to even here; the
    // rows take the other branch of AskCount.
    if (!AskCount(QStringLiteral("How many columns to fill? (Max 50)"), QStringLiteral("1"), 50,
                  true, columns) ||
        !AskCount(QStringLiteral("How many rows to fill? (Max 65000)"), QStringLiteral("100"),
                  65000, false, rows))
        return services::ClearBusyCursor();
    // Parameters the distribution does not have stay at MissingValue and are passed on like that:
    // both of them for the first item, the second for Poisson.
    double values[2] = {MissingValue, MissingValue};
    for (int k = 0; k < item.count; ++k) {
        // A parameter is taken as typed, text that is no number as 0; the prompt says so.
        const QString answer = dlg::AskValue(
            QString::fromLatin1(item.prompts[k].text) + kNotANumberGivesZero,
            numeric::NumberText(item.prompts[k].proposed), QString::fromLatin1(item.title));
        if (answer == dlg::kCancelAnswer) return services::ClearBusyCursor();
        // The number of trials is a count, so it goes through the whole-number parser; the
        // probability and all other parameters may have decimals.
        values[k] = item.distribution == FillDistribution::Binomial && k == 0
                        ? double(platform::runtime::ParseLongInput(answer))
                        : platform::runtime::ParseNumberInput(answer);
        // A parameter outside its range is named with the range at once, before any further
        // question.
        const QString rule = numeric::FillParameterRule(item.distribution, k, values[k]);
        // An empty rule means the value is accepted. Otherwise the run ends here rather than
        // asking again, and the message quotes both the prompt and the answer as typed.
        if (!rule.isEmpty()) {
            services::ClearBusyCursor();
            dlg::ShowCenteredMessage(
                kNotAcceptable + u'\n' +
                    launch::ReasonSentence(
                        launch::BoxHolding(
                            QStringLiteral("\"%1\"").arg(QString::fromLatin1(item.prompts[k].text)),
                            answer),
                        QStringLiteral("it must be ") + rule),
                dlg::kExclamation | dlg::kHelpButton, numeric::FillCaption(item.distribution));
            return ReleaseAnalysisData();
        }
    }
    // A fresh seed is proposed on each run; typing a seed of one's own in its place gives the
    // generator a chosen starting point.
    const QString seedAnswer =
        dlg::AskValue(QStringLiteral("Seed for random number generator") + kNotANumberGivesZero,
                      QString::number(numeric::MakeDefaultSeed()), kTitle);
    if (seedAnswer == dlg::kCancelAnswer) return services::ClearBusyCursor();
    // The seed takes the same road as the row count, so "42abc" is taken as 42, and text without a
    // leading number as 0.
    const int32_t seed =
        platform::runtime::ParseLongInput(numeric::NumberText(LeadingNumber(seedAnswer)));
    // Parameters outside the distribution's range are refused before a worksheet is chosen.
    if (numeric::CheckFillParameters(item.distribution, rows, {values[0], values[1]}) != 0) {
        services::ClearBusyCursor();
        dlg::ShowCenteredMessage(kNotAcceptable, dlg::kExclamation | dlg::kHelpButton,
                                 numeric::FillCaption(item.distribution));
        return ReleaseAnalysisData();
    }
    // The target is asked for only now, so a cancelled question or a refused parameter leaves the
    // worksheets alone.
    ResultTarget target;
    if (!ChooseResultTarget(columns, rows, target)) return ReleaseAnalysisData();
    // Looked up after the target has been chosen, so the fill goes to the workbook that is current
    // at that point.
    WorksheetForm* form = workbookTable().currentWorkbook();
    if (form == nullptr) return ReleaseAnalysisData();
    platform::grid::Workbook& book = form->book();
    const int32_t f = target.offset + 1;
    int32_t counter = 0;
    FillDeviates(item.distribution, counter, f, rows, columns, {values[0], values[1]}, seed, &book);
    book.fitColumnWidths(platform::grid::CellRange{1, f, platform::grid::kMaxRows, f});
    book.setSelection(1, f, rows + 1, f);
    // A form may have no record, hence the test; where there is one, the sheet is marked as
    // changed.
    if (WindowRecord* record = form->record()) record->Changed = true;
    ReleaseAnalysisData();
}

}  // namespace korvane::worksheet::tools
