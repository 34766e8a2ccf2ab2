// meta_report_text_test.cpp: the stratified meta-analyses and the proportion meta-analysis run
// from the Analysis menu of the program as it starts, each report's whole text, the messages
// shown and a digest of its rich text (the plots included) compared with the stored copies: a
// rework of the report fillers and plot calls must leave each of them as it was.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QCryptographicHash>

#include "platform/grid/workbook.h"
#include "services/settings.h"
#include "tests/analyses/counts/stored_report_text.h"
#include "tests/support/analysis_menu.h"
#include "tests/support/started_program.h"

namespace korvane::analyses::meta {
namespace {

// Columns from column 1, each a title and its entries.
using MetaSheet = std::vector<std::pair<const char*, std::vector<const char*>>>;

const MetaSheet kPlainStrata = {{"nT", {"50", "100", "30", "75"}},
                                {"eT", {"10", "20", "4", "12"}},
                                {"nC", {"50", "98", "32", "70"}},
                                {"eC", {"15", "30", "9", "11"}},
                                {"study", {"Ames", "B & C", "Cole", "Dunn"}}};
// Empty arms and empty cells: continuity corrections, open limits and Cornfield rows.
const MetaSheet kSparseStrata = {{"nT", {"20", "30", "25", "40", "12"}},
                                 {"eT", {"0", "5", "3", "8", "12"}},
                                 {"nC", {"22", "28", "30", "38", "10"}},
                                 {"eC", {"4", "0", "6", "9", "3"}},
                                 {"study", {"one", "two", "three", "four", "five"}}};
const MetaSheet kProportions = {{"n", {"10", "40", "15", "25"}},
                                {"r", {"3", "10", "0", "20"}},
                                {"study", {"p1", "p2", "p3", "p4"}}};

class MetaReportTextTest : public korvane::testing::StartedProgramTest {
public:
    struct Case {
        const char* name;  // the stored text's file name
        const char* item;  // below Analysis, Meta-Analysis
        const MetaSheet* sheet;
        bool exact = false;
        bool delayedCorrection = false;
    };

    // The report's text, then each message shown and the digest of its rich text.
    QString Run(const Case& c) {
        worksheet::WorksheetForm* form = NewWorkbook();
        EXPECT_NE(form, nullptr);
        if (form == nullptr) return {};
        services::Settings().DefaultConfidence = 95;
        services::Settings().Meta = {0.5, c.delayedCorrection, c.exact, 1, true};
        platform::grid::Workbook& book = form->book();
        const MetaSheet& sheet = *c.sheet;
        for (size_t k = 0; k < sheet.size(); ++k) {
            const int32_t column = int32_t(k) + 1;
            book.setEntry(1, column, QString::fromLatin1(sheet[k].first));
            for (size_t i = 0; i < sheet[k].second.size(); ++i)
                book.setEntry(int32_t(i) + 2, column, QString::fromLatin1(sheet[k].second[i]));
        }
        const int32_t lastRow = int32_t(sheet[0].second.size()) + 1;
        for (int32_t column = 1; column <= int32_t(sheet.size()); ++column)
            worksheet::selectionScript().steps.push_back(
                {{platform::grid::CellRange{1, column, lastRow, column}},
                 worksheet::ScriptedSelection::Action::Ok});
        listChooser->answers.push_back(QStringLiteral("New Report"));
        messages->ClearShown();
        QAction* item = korvane::testing::AnalysisMenuItem(
            form, {QStringLiteral("Meta-Analysis"), QString::fromLatin1(c.item)});
        EXPECT_NE(item, nullptr) << c.item;
        if (item == nullptr) return {};
        item->trigger();
        korvane::testing::FlushEvents();
        QString out;
        report::ReportForm* report = report::reportTable().currentReport();
        if (report != nullptr && report->Out != nullptr) {
            out = report->Out->TextString();
            out += QStringLiteral("\n[rich text] ") +
                   QString::fromLatin1(QCryptographicHash::hash(report->Out->RTFString().toUtf8(),
                                                                QCryptographicHash::Sha1)
                                           .toHex());
        }
        for (const auto& m : messages->Shown()) out += QStringLiteral("\n[message] ") + m.prompt;
        return out;
    }
};

TEST_F(MetaReportTextTest, EveryReportAsStored) {
    const Case cases[] = {
        {"odds_ratio_logit", "Odds Ratio", &kPlainStrata},
        {"odds_ratio_exact", "Odds Ratio", &kPlainStrata, true},
        {"odds_ratio_sparse", "Odds Ratio", &kSparseStrata},
        {"odds_ratio_sparse_exact_late", "Odds Ratio", &kSparseStrata, true, true},
        {"relative_risk", "Relative Risk", &kPlainStrata},
        {"relative_risk_sparse_exact", "Relative Risk", &kSparseStrata, true},
        {"risk_difference", "Risk Difference", &kPlainStrata},
        {"risk_difference_sparse_exact", "Risk Difference", &kSparseStrata, true},
        {"proportion", "Proportion", &kProportions},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        counts::testing::ExpectStoredReportText(c.name, Run(c), "meta");
    }
}

}  // namespace
}  // namespace korvane::analyses::meta
