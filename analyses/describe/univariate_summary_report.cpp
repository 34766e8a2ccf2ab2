// univariate_summary_report.cpp: the descriptive table of the univariate summary, filled into the
// loaded template "describe.rtf".
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/describe/univariate_summary_report.h"

#include "report/report_template.h"
#include "report/rtf_escape.h"

namespace korvane::analyses::describe {

using namespace report;

// Fills the loaded RTF template with a header of column titles, then one table row per wanted
// result, and closes the text. Entries follow one pattern: repeat the template block, fill its
// field, and drop the block once the last entry is done, so the order of these calls matters.
// WriteDescriptiveReport drives the sequence and lets WriteDescriptiveRow decide for each row
// whether it appears. The template must be loaded beforehand.
void WriteDescriptiveRow(int row, const std::vector<Summary>& summaries,
                         const DescriptiveTicks& ticks, double level) {
    // Leaving before the first RepeatTemplateBlock keeps an unwanted row from leaving an empty
    // copy in the table.
    if (!DescriptiveRowWanted(row, ticks)) return;
    const int32_t lastColumn = int32_t(summaries.size()) - 1;
    RepeatTemplateBlock();
    FillTemplateField(QStringLiteral("title"),
                      RtfEscape(DescriptiveRowTitle(row, summaries, level)));
    // Wide tables wrap after every third value, so rows stay readable on the page.
    for (int32_t i = 0; i <= lastColumn; ++i) {
        RepeatTemplateBlock();
        FillTemplateField(QStringLiteral("result"),
                          DescriptiveValueText(row, summaries[size_t(i)]));
        if ((i + 1) % 3 == 0 && lastColumn > 2) AppendReportLineBreak();
    }
    DropTemplateBlock();
    // Ends a last line that is not full: 5 values break after the third and again here, 6 break
    // after the third and sixth and need nothing more. Up to 3 values stay on one line without
    // breaks.
    if (lastColumn > 2 && (lastColumn + 1) % 3 != 0) AppendReportLineBreak();
}

QString RelativeWeightsNote(const QString& weightTitle) {
    return QStringLiteral(
               "Weights (%1) are relative weights: they are rescaled to sum to the number of rows "
               "with data (over all groups when groups are identified), so Valid data, the "
               "standard error and the confidence limits count "
               "rows, not the weights' total. Counts given as weights are not expanded into "
               "observations.")
        .arg(weightTitle);
}

void WriteDescriptiveReport(const std::vector<Summary>& summaries, const DescriptiveTicks& ticks,
                            double level, const QString& weightTitle) {
    const int32_t columns = int32_t(summaries.size());
    for (int32_t k = 0; k < columns; ++k) {
        RepeatTemplateBlock();
        // Titles come from the worksheet and may hold characters with a meaning in RTF, hence the
        // escape.
        FillTemplateField(QStringLiteral("title"), RtfEscape(summaries[size_t(k)].title));
        if ((k + 1) % 3 == 0 && columns > 3) AppendReportLineBreak();
    }
    DropTemplateBlock();
    for (int row = 0; row < kDescriptiveRows; ++row)
        WriteDescriptiveRow(row, summaries, ticks, level);
    DropTemplateBlock();
    AppendReportLineBreak();
    // The whole note is escaped after the weight title is inserted, while \par is added outside
    // the escape so that it remains a control word. This must come before CloseReportText.
    if (!weightTitle.isEmpty())
        report::AppendReportText(QStringLiteral("\r\n") +
                                 RtfEscape(RelativeWeightsNote(weightTitle)) +
                                 QStringLiteral("\\par"));
    CloseReportText();
}

}  // namespace korvane::analyses::describe
