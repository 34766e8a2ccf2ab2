// principal_components_test.cpp: principal components against R's prcomp, Cronbach's alpha
// against its formulas coded in R and Feldt's lower limit, and both on values with a common
// offset against the same values without it, computed and run from the menu.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>

#include "analyses/regression/principal_components_computation.h"
#include "analyses/regression/regression_window.h"
#include "platform/grid/workbook.h"
#include "platform/richtext/rich_text_box.h"
#include "report/template_checker.h"
#include "tests/analyses/regression/regression_window_run.h"
#include "tests/support/csv_fixture.h"
#include "tests/support/started_program.h"

namespace korvane::analyses::regression {
namespace {

// Four items over eight subjects; the last runs against the others.
std::vector<std::vector<double>> Items() {
    return {{0, 3, 4, 2, 5, 4, 3, 5, 2},
            {0, 2, 4, 3, 5, 5, 3, 4, 1},
            {0, 3, 5, 2, 4, 4, 2, 5, 3},
            {0, 4, 2, 4, 1, 2, 3, 1, 5}};
}

PrincipalComponentsResult Decomposed(int32_t irv,
                                     std::vector<std::vector<double>> columns = Items()) {
    PrincipalComponentsResult r = PreparePrincipalComponents(columns, {"a", "b", "c", "r"}, 8, irv);
    DecomposePrincipalComponents(r);
    return r;
}

TEST(PrincipalComponents, EigenvaluesAgainstPrcomp) {
    // R 4.x: prcomp(d, scale. = TRUE)$sdev^2 and prcomp(d)$sdev^2
    const double correlation[] = {3.3890736017407, 0.4742551243306, 0.1218301218256,
                                  0.0148411521031};
    const double covariance[] = {6.0541939276829, 0.7662065800241, 0.2059195704473,
                                 0.0272513504171};
    const PrincipalComponentsResult c = Decomposed(1), v = Decomposed(2);
    ASSERT_EQ(c.fault, 0);
    for (int k = 1; k <= 4; ++k) {
        EXPECT_NEAR(c.eigenvalues[size_t(k)], correlation[k - 1], 1e-12);
        EXPECT_NEAR(v.eigenvalues[size_t(k)], covariance[k - 1], 1e-12);
    }
    // cor(d)["a", "r"]; the first coefficient of r is -0.532548185393 up to the sign.
    EXPECT_NEAR(c.XR(1, 4), -0.963863194683, 1e-12);
    EXPECT_NEAR(std::fabs(c.v(4, 1)), 0.532548185393, 1e-10);
    EXPECT_LT(c.v(4, 1) * c.v(1, 1), 0);
}

TEST(PrincipalComponents, ReversedScaleIsFoundWhateverTheComponentsSign) {
    PrincipalComponentsResult r = Decomposed(1);
    for (int32_t j = 1; j <= 4; ++j) r.v(j, 1) = -r.v(j, 1);  // the other sign of the same vector
    for (const PrincipalComponentsResult& d : {Decomposed(1), r}) {
        const std::vector<bool> flags = ReversedVariables(d);
        EXPECT_EQ(flags, (std::vector<bool>{false, false, false, false, true}));
    }
    PrincipalComponentsResult corrected = Decomposed(1);
    EXPECT_EQ(ReverseVariables(corrected, ReversedVariables(corrected)),
              "Sign was reversed for: r");
    DecomposePrincipalComponents(corrected);
    EXPECT_NEAR(corrected.eigenvalues[1], 3.3890736017407, 1e-12);
    EXPECT_NEAR(corrected.XR(1, 4), 0.963863194683, 1e-12);
    // R: head(scale(d2) %*% prcomp(d2, scale. = TRUE)$rotation, 2), up to the sign
    EXPECT_NEAR(std::fabs(ComponentScore(corrected, 1, 1)), 1.32944857648, 1e-10);
    EXPECT_NEAR(std::fabs(ComponentScore(corrected, 2, 2)), 0.653060451084, 1e-10);
}

TEST(CronbachAlpha, AgainstItsFormulas) {
    PrincipalComponentsResult r = Decomposed(2);
    ReverseVariables(r, ReversedVariables(r));
    DecomposePrincipalComponents(r);
    // R 4.x on d2 (r negated): k/(k-1) (1 - sum(apply(d2, 2, var)) / var(rowSums(d2))), the
    // standardised form k rbar / (1 + (k - 1) rbar), each item left out in turn, and the
    // limits 1 - (1 - a) qf(0.05, 7, 21, lower = FALSE).
    const CronbachAlphaResult a = ComputeCronbachAlpha(r, 0.95);
    EXPECT_NEAR(a.alpha, 0.936448128611, 1e-11);
    EXPECT_NEAR(a.standardised, 0.938189422478, 1e-11);
    EXPECT_NEAR(a.alphaLower, 0.841909781703, 1e-9);
    EXPECT_NEAR(a.standardisedLower, 0.846241385503, 1e-9);
    const double deleted[] = {0.890322580645, 0.930481283422, 0.957520091848, 0.879389312977};
    const double standardised[] = {0.888292380909, 0.935632025346, 0.960933163121, 0.884964321490};
    for (int m = 1; m <= 4; ++m) {
        EXPECT_NEAR(a.deleted[size_t(m)], deleted[m - 1], 1e-11);
        EXPECT_NEAR(a.standardisedDeleted[size_t(m)], standardised[m - 1], 1e-11);
    }
    // Two items: nothing is left when one is deleted.
    PrincipalComponentsResult two =
        PreparePrincipalComponents({Items()[0], Items()[1]}, {"a", "b"}, 8, 2);
    DecomposePrincipalComponents(two);
    const CronbachAlphaResult t = ComputeCronbachAlpha(two, 0.95);
    EXPECT_EQ(t.deleted[1], MissingValue);
    EXPECT_EQ(t.standardisedDeleted[2], MissingValue);
}

// R datasets::state.x77 (tests/fixtures/reliability/state_x77.csv) as eight items over fifty
// subjects.
std::vector<std::vector<double>> StateItems(std::vector<QString>* titles = nullptr) {
    std::vector<std::vector<double>> columns;
    for (const korvane::testing::CsvColumn& c :
         korvane::testing::ReadCsvFixture(QStringLiteral("reliability/state_x77.csv"))) {
        std::vector<double> v(1, 0.0);
        for (const QString& cell : c.cells) v.push_back(cell.toDouble());
        columns.push_back(v);
        if (titles) titles->push_back(c.title);
    }
    return columns;
}

TEST(CronbachAlpha, FeldtLowerLimitLiesBelowANegativeAlpha) {
    // Feldt's limit 1 - (1 - a) qf(c, n - 1, (n - 1)(k - 1)) as it comes, never 0 above a
    // negative alpha. Raw and standardised alpha: psych::alpha(d)$total (R 4.2, psych 2.2).
    struct Case {
        const char* name;
        std::vector<std::vector<double>> items;
        double confidence, alpha, standardised, alphaLower, standardisedLower;
    };
    const std::vector<std::vector<double>> weak = {{0, 4, 2, 5, 1, 3, 4, 2, 5, 3, 1},
                                                   {0, 3, 4, 2, 3, 3, 2, 4, 3, 1, 4},
                                                   {0, 3, 3, 4, 2, 2, 5, 1, 4, 3, 2}};
    const Case cases[] = {
        // state.x77, all eight columns: qf(0.95, 49, 343) = 1.39156115365957.
        {"state.x77", StateItems(), 0.95, 0.00891467757730943, -0.0458265409909733,
         -0.379155834645587, -0.455331587909197},
        // Three weakly related items over ten subjects (alpha3.R below the table's values):
        // qf(0.95, 9, 18) and qf(0.90, 9, 18).
        {"weak items 95%", weak, 0.95, -0.0833333333333334, -0.451233441939917, -1.66097124492254,
         -2.56463734646654},
        {"weak items 90%", weak, 0.90, -0.0833333333333334, -0.451233441939917, -1.17172987412541,
         -1.90924955709917},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t rows = int32_t(c.items[0].size()) - 1;
        PrincipalComponentsResult r = PreparePrincipalComponents(c.items, {}, rows, 2);
        DecomposePrincipalComponents(r);
        const CronbachAlphaResult a = ComputeCronbachAlpha(r, c.confidence);
        EXPECT_NEAR(a.alpha, c.alpha, 1e-12);
        EXPECT_NEAR(a.standardised, c.standardised, 1e-12);
        EXPECT_NEAR(a.alphaLower, c.alphaLower, 1e-10);
        EXPECT_NEAR(a.standardisedLower, c.standardisedLower, 1e-10);
        EXPECT_LT(a.alphaLower, a.alpha);
        EXPECT_LT(a.standardisedLower, a.standardised);
    }
    // psych::alpha(state.x77)$alpha.drop: Area left out, raw and standardised.
    PrincipalComponentsResult r = PreparePrincipalComponents(StateItems(), {}, 50, 2);
    DecomposePrincipalComponents(r);
    const CronbachAlphaResult a = ComputeCronbachAlpha(r, 0.95);
    EXPECT_NEAR(a.deleted[8], 0.0553759604017377, 1e-12);
    EXPECT_NEAR(a.standardisedDeleted[8], -0.557101783739126, 1e-12);
}

// Values near 0 to 5 with many decimals, 2000 rows of three variables, the last running
// against the first: offset, their raw sums round by units of the last place.
std::vector<std::vector<double>> ManyRows() {
    std::vector<std::vector<double>> c(3, std::vector<double>(1, 0.0));
    for (int32_t i = 1; i <= 2000; ++i) {
        const double a = std::fmod(0.37 * i, 5.0), b = std::fmod(1.13 * i + 0.21 * a, 4.0);
        c[0].push_back(a);
        c[1].push_back(b + 0.3 * a);
        c[2].push_back(5 - a + 0.2 * std::fmod(0.71 * i, 3.0));
    }
    return c;
}

TEST(CommonOffset, ComponentsAndAlphaAreThoseOfTheValuesWithoutIt) {
    // x + offset against (x + offset) - offset, the same doubles less the offset exactly: the
    // matrices, eigenvalues, scores and alphas agree far below any printed digit. Raw sums
    // carry the rounding of a sum of 2e15 into the mean and every deviation.
    for (const double offset : {1e6, 1e9, 1e12}) {
        SCOPED_TRACE(offset);
        std::vector<std::vector<double>> shifted = ManyRows(), plain = shifted;
        for (size_t j = 0; j < shifted.size(); ++j)
            for (size_t i = 1; i < shifted[j].size(); ++i) {
                shifted[j][i] += offset;
                plain[j][i] = shifted[j][i] - offset;
            }
        for (const int32_t irv : {1, 2}) {
            PrincipalComponentsResult a = PreparePrincipalComponents(shifted, {}, 2000, irv),
                                      b = PreparePrincipalComponents(plain, {}, 2000, irv);
            DecomposePrincipalComponents(a);
            DecomposePrincipalComponents(b);
            for (int32_t i = 1; i <= 3; ++i) {
                EXPECT_NEAR(a.eigenvalues[size_t(i)], b.eigenvalues[size_t(i)],
                            1e-11 * b.eigenvalues[1]);
                for (int32_t j = 1; j <= 3; ++j) {
                    EXPECT_NEAR(a.XR(i, j), b.XR(i, j), 1e-12);
                    EXPECT_NEAR(a.xc(i, j), b.xc(i, j), 1e-11 * std::fabs(b.xc(i, i)));
                }
            }
            if (irv == 1) {
                for (const int32_t row : {1, 977, 2000})
                    EXPECT_NEAR(std::fabs(ComponentScore(a, row, 1)),
                                std::fabs(ComponentScore(b, row, 1)), 1e-10);
            }
            const CronbachAlphaResult ca = ComputeCronbachAlpha(a, 0.95),
                                      cb = ComputeCronbachAlpha(b, 0.95);
            EXPECT_NEAR(ca.alpha, cb.alpha, 1e-12);
            EXPECT_NEAR(ca.standardised, cb.standardised, 1e-12);
            EXPECT_NEAR(ca.alphaLower, cb.alphaLower, 1e-12);
            for (int32_t m = 1; m <= 3; ++m)
                EXPECT_NEAR(ca.deleted[size_t(m)], cb.deleted[size_t(m)], 1e-12);
        }
    }
}

class PrincipalComponentsRun : public korvane::testing::StartedProgramTest {
protected:
    // The columns, titled, in a new workbook, all selected.
    worksheet::WorksheetForm* Book(
        const std::vector<std::pair<QString, std::vector<QString>>>& columns) {
        worksheet::WorksheetForm* form = NewWorkbook();
        EXPECT_NE(form, nullptr);
        platform::grid::Workbook& book = form->book();
        int32_t rows = 0;
        for (size_t c = 0; c < columns.size(); ++c) {
            book.setEntry(1, int32_t(c) + 1, columns[c].first);
            for (size_t r = 0; r < columns[c].second.size(); ++r)
                book.setEntry(int32_t(r) + 2, int32_t(c) + 1, columns[c].second[r]);
            rows = std::max(rows, int32_t(columns[c].second.size()));
        }
        worksheet::selectionScript().steps.push_back(
            {{platform::grid::CellRange{1, 1, rows + 1, int32_t(columns.size())}},
             worksheet::ScriptedSelection::Action::Ok});
        return form;
    }
    static QString Calculate(RegressionWindow& w, int32_t option) {
        w.Option("Sel_Principal", option)->click();
        const int before = int(w.Out()->text().size());
        w.CalcButton()->click();
        return w.Out()->text().mid(before);
    }
};

void ExpectComponentsHold(const QString& text, const std::vector<const char*>& lines) {
    for (const char* line : lines)
        EXPECT_TRUE(text.contains(QString::fromUtf8(line))) << line << "\n" << text.toStdString();
}

TEST_F(PrincipalComponentsRun, StateItemsPrintFeldtsLimitsBelowTheirAlphas) {
    std::vector<QString> titles;
    const std::vector<std::vector<double>> items = StateItems(&titles);
    std::vector<std::pair<QString, std::vector<QString>>> columns;
    for (size_t j = 0; j < items.size(); ++j) {
        std::vector<QString> cells;
        for (size_t i = 1; i < items[j].size(); ++i)
            cells.push_back(QString::number(items[j][i], 'g', 17));
        columns.push_back({titles[j], cells});
    }
    worksheet::WorksheetForm* form = Book(columns);
    // Life Exp runs against the first component: kept as it is, as the figures above take it.
    messages->Queue(platform::dialogs::kResultNo);
    report::TemplateChecker check;
    QString alpha;
    korvane::testing::RunRegressionWindow(
        *this, form,
        {QStringLiteral("Agreement"), QStringLiteral("Reliability  Reducibility (Alpha...)")},
        [&](RegressionWindow& w) { alpha = Calculate(w, 3); });
    EXPECT_TRUE(check.Problems().isEmpty()) << check.Summary().toStdString();
    // As FeldtLowerLimitLiesBelowANegativeAlpha (to six significant digits): raw, then
    // standardised, and psych::alpha's alpha.drop of Area.
    ExpectComponentsHold(
        alpha, {"alpha = 0.00891468", "95% lower confidence limit = -0.379156", "Area\t0.055376\t*",
                "alpha = -0.0458265", "95% lower confidence limit = -0.455332", "Area\t-0.557102"});
}

TEST_F(PrincipalComponentsRun, OffsetItemsPrintTheFiguresOfTheItemsWithoutIt) {
    // The items of PrincipalComponentsWithScaleReversalAndAlpha in regression_window_test.cpp,
    // each plus a common offset: R's prcomp, cor and the alpha formulas of
    // CronbachAlpha.AgainstItsFormulas on the items without it, the reversed scale included.
    const std::vector<std::vector<int>> items = {{3, 4, 2, 5, 4, 3, 5, 2},
                                                 {2, 4, 3, 5, 5, 3, 4, 1},
                                                 {3, 5, 2, 4, 4, 2, 5, 3},
                                                 {4, 2, 4, 1, 2, 3, 1, 5}};
    const char* names[] = {"a", "b", "c", "r"};
    for (const double offset : {0.0, 1e6, 1e9, 1e12}) {
        SCOPED_TRACE(offset);
        std::vector<std::pair<QString, std::vector<QString>>> columns;
        for (size_t j = 0; j < items.size(); ++j) {
            std::vector<QString> cells;
            for (int v : items[j]) cells.push_back(QString::number(offset + v, 'f', 0));
            columns.push_back({QString::fromLatin1(names[j]), cells});
        }
        worksheet::WorksheetForm* form = Book(columns);
        messages->Queue(platform::dialogs::kResultYes);  // correct the reversed scale
        QString base, matrix, alpha;
        korvane::testing::RunRegressionWindow(
            *this, form,
            {QStringLiteral("Regression  Correlation"), QStringLiteral("Principal Components"),
             QStringLiteral("Correlation...")},
            [&](RegressionWindow& w) {
                base = w.Out()->text();
                matrix = Calculate(w, 2);
                alpha = Calculate(w, 3);
            });
        ExpectComponentsHold(base, {"Sign was reversed for: r", "1\t3.389074\t84.73\t84.73",
                                    "4\t0.0148412\t0.37\t100"});
        ExpectComponentsHold(matrix, {"a\t1\t0.806505\t0.8\t0.963863"});
        ExpectComponentsHold(alpha, {"alpha = 0.936448", "95% lower confidence limit = 0.84191",
                                     "c\t0.95752\t*\t0.021072", "alpha = 0.938189"});
    }
}

}  // namespace
}  // namespace korvane::analyses::regression
