// categorical_agreement_test.cpp: the agreement of two raters end to end from each of its
// three menu rows, against R.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/tables/tables_routines.h"
#include "launch/option_form.h"
#include "report/template_checker.h"
#include "services/settings.h"
#include "tests/analyses/tables/tables_test_support.h"
#include "worksheet/worksheet_menus.h"

namespace korvane::analyses::tables {
namespace {

using analyses::testing::AnalysisTest;
using testing::RecordColumns;

class AgreementTest : public AnalysisTest {
public:
    void SetUp() override {
        AnalysisTest::SetUp();
        RegisterTablesRoutines();
        services::Settings().DefaultConfidence = 95;
    }
    launch::ScopedScriptedOptions options;
};

// Rater 1 by rater 2: 10 4 2 / 6 12 3 / 1 5 9 over the categories a, b, c, one subject rated
// by one rater only.
std::vector<analyses::testing::SheetColumn> ThreeCategories() {
    std::vector<testing::RecordGroup> g;
    const char* cat[3] = {"a", "b", "c"};
    const int counts[3][3] = {{10, 4, 2}, {6, 12, 3}, {1, 5, 9}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) g.push_back({{cat[i], cat[j]}, counts[i][j]});
    g.push_back({{"b", "*"}, 1});
    return RecordColumns({"Rater one", "Rater two"}, g);
}

TEST_F(AgreementTest, TwoRatersAgreeWithR) {
    NewBook(ThreeCategories());
    Select(Columns({1, 2}, 54));
    ChooseReport("New Report");
    report::TemplateChecker check;
    worksheet::CallMenuRoutine("RunCategoricalAgreement", worksheet::MenuCall{1405, 0});
    EXPECT_TRUE(check.Problems().isEmpty()) << check.Summary().toStdString();
    ASSERT_EQ(options->Shown().size(), 1u);
    EXPECT_EQ(options->Shown()[0].caption, "Select method for weighted kappa");
    const QString text = ReportText();
    // R 4.2, the Fleiss-Cohen-Everitt formulas coded directly: Po 59.615385%, Pe 34.134615%,
    // kappa 0.3868613139, se 0.09852574795, z 3.92649964, 1 - pnorm(z) = 4.3e-05; linear
    // weights: weighted kappa 0.447787610619469, se 0.106436925902281; Maxwell: Stuart's
    // statistic 0.134328358208955, mcnemar.test (Bowker) 1.23333333333333 on 3 df. The limits
    // use the large-sample standard errors of kappa_test.cpp's LimitsUseTheLargeSampleError...
    ExpectTextHolds(
        text, {"a\t10\t4\t2", "b\t6\t12\t3", "Observed agreement = 59.62%",
               "Expected agreement = 34.13%", "Kappa = 0.386861 (se = 0.0985257)",
               "95% confidence interval = 0.182172 to 0.59155", "z (for k = 0) = 3.9265",
               "Kappa = 0.447788 (se = 0.106437)", "95% confidence interval = 0.246364 to 0.649212",
               "1\t0.5\t0", "Marginal homogeneity: chi-square = 0.134328 (DF = 2)",
               "Symmetry: chi-square = 1.233333 (DF = 3)"});
    EXPECT_FALSE(text.contains("dichotomous"));
    EXPECT_EQ(Report()->Out->property("HelpContextID").toInt(), 1405);
}

TEST_F(AgreementTest, DichotomousRatingGetsItsLimits) {
    NewBook(RecordColumns(
        {"First", "Second"},
        {{{"yes", "yes"}, 20}, {{"yes", "no"}, 5}, {{"no", "yes"}, 10}, {{"no", "no"}, 15}}));
    Select(Columns({1, 2}, 51));
    ChooseReport("New Report");
    worksheet::CallMenuRoutine("RunCategoricalAgreement", worksheet::MenuCall{1405, 0});
    // Sorted no, yes: 15 10 / 5 20. R 4.2: kappa 0.4, Scott's pi 0.393939; the goodness-of-fit
    // roots as in kappa_test.cpp: 0.1181758760358 to 0.613801942279825.
    ExpectTextHolds(ReportText(),
                    {"Kappa = 0.4 (se = 0.138564)", "Pi = 0.393939", "= 0.118176 to 0.613802"});
}

TEST_F(AgreementTest, OneCategoryIsRefused) {
    NewBook(RecordColumns({"First", "Second"}, {{{"yes", "yes"}, 4}}));
    Select(Columns({1, 2}, 5));
    worksheet::CallMenuRoutine("RunCategoricalAgreement", worksheet::MenuCall{1405, 0});
    ASSERT_FALSE(MessagePrompts().empty());
    // The columns and their one category are named, and why they are refused, before the
    // question of weights.
    EXPECT_EQ(MessagePrompts().back(),
              "Error: invalid data input.\nThe columns A and B hold one category only, \"yes\": "
              "agreement needs two categories or more.");
    EXPECT_EQ(OpenReports(), 0);
}

TEST_F(AgreementTest, SeveralRatersAgreeWithFleiss) {
    // Seven subjects rated by three raters and one blank row, which is left out.
    NewBook({{"First", {"a", "a", "b", "c", "c", "a", "", "b"}},
             {"Second", {"a", "b", "b", "c", "c", "c", "", "b"}},
             {"Third", {"a", "a", "b", "b", "c", "b", "", "a"}}});
    Select(Columns({1, 2, 3}, 9));
    ChooseReport("New Report");
    report::TemplateChecker check;
    worksheet::CallMenuRoutine("RunCategoricalAgreement", worksheet::MenuCall{1405, 0});
    EXPECT_TRUE(check.Problems().isEmpty()) << check.Summary().toStdString();
    // R 4.2, Fleiss (1971) coded directly over the seven rated subjects: category kappas
    // 0.357142857143, 0.192307692308, 0.533333333333, each with SE sqrt(2 / (7 x 3 x 2)) =
    // 0.218217890236; the average 0.352739726027 (also Fleiss' overall kappa) with SE
    // 0.15483809834, z 2.27811972511, 1 - pnorm(z) = 0.0114.
    ExpectTextHolds(ReportText(), {"Ratings per subject: 3", "a\t0.357143\t0.218218", "b\t0.192308",
                                   "c\t0.533333", "Overall kappa = 0.35274", "SE = 0.154838",
                                   "z = 2.27812", "P = 0.0114"});
}

TEST_F(AgreementTest, SeveralRatersTwoCategories) {
    NewBook({{"First", {"yes", "yes", "no", "yes", "no", "yes"}},
             {"Second", {"yes", "no", "no", "yes", "no", "yes"}},
             {"Third", {"yes", "yes", "no", "no", "no", "yes"}}});
    Select(Columns({1, 2, 3}, 7));
    ChooseReport("New Report");
    worksheet::CallMenuRoutine("RunCategoricalAgreement", worksheet::MenuCall{1405, 0});
    // R 4.2: the mean-squares kappa (BMS - WMS) / (BMS + (m - 1) WMS) = 0.55 (Fleiss' kappa
    // too); with three ratings each, SE = sqrt(2 (m - 1)) / ((m - 1) sqrt(n m)) =
    // 0.235702260396.
    ExpectTextHolds(ReportText(), {"Kappa = 0.55", "SE = 0.235702", "z = 2.333452"});
}

}  // namespace
}  // namespace korvane::analyses::tables
