// nist_regression_window_test.cpp: the NIST StRD linear regression data sets Norris, Pontius,
// Wampler1, Wampler4 and Filip through the regression window of the program as it starts, the
// printed digits against the certified values.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>

#include "analyses/regression/regression_window.h"
#include "platform/grid/workbook.h"
#include "platform/richtext/rich_text_box.h"
#include "report/report_numbers.h"
#include "tests/analyses/regression/regression_window_run.h"
#include "tests/support/started_program.h"
#include "worksheet/worksheet_menus.h"

namespace korvane::analyses::regression {
namespace {

namespace dlg = platform::dialogs;

// The data of NIST/ITL StRD, Linear Least Squares Regression (Norris.dat, Pontius.dat,
// Wampler4.dat, Filip.dat: https://www.itl.nist.gov/div898/strd/lls/lls.shtml).
const char* const kNorrisY =
    "0.1 338.8 118.1 888.0 9.2 228.1 668.5 998.5 449.1 778.9 559.2 0.3 0.1 778.1 668.8 339.3 "
    "448.9 10.8 557.7 228.3 998.0 888.8 119.6 0.3 0.6 557.6 339.3 888.0 998.5 778.9 10.2 117.6 "
    "228.9 668.4 449.2 0.2";
const char* const kNorrisX =
    "0.2 337.4 118.2 884.6 10.1 226.5 666.3 996.3 448.6 777.0 558.2 0.4 0.6 775.5 666.9 338.0 "
    "447.5 11.6 556.0 228.1 995.8 887.6 120.2 0.3 0.3 556.8 339.1 887.2 999.0 779.0 11.1 118.3 "
    "229.2 669.1 448.9 0.5";
const char* const kPontiusY =
    ".11019 .21956 .32949 .43899 .54803 .65694 .76562 .87487 .98292 1.09146 1.20001 1.30822 "
    "1.41599 1.52399 1.63194 1.73947 1.84646 1.95392 2.06128 2.16844 .11052 .22018 .32939 "
    ".43886 .54798 .65739 .76596 .87474 .98300 1.09150 1.20004 1.30818 1.41613 1.52408 1.63159 "
    "1.73965 1.84696 1.95445 2.06177 2.16829";
const char* const kWampler4Y =
    "75901 -204794 204863 -204436 253665 -200894 214131 -185192 221249 -138370 315911 -27644 "
    "455253 197434 783995 608816 1370781 1303798 2205519 2408860 3444321";
const char* const kWampler3Y =
    "760 -2042 2111 -1684 3888 1858 11379 17560 39287 64382 113159 175108 273291 400186 581243 "
    "811568 1121004 1506550 2002767 2611612 3369180";
const char* const kFilipY =
    "0.8116 0.9072 0.9052 0.9039 0.8053 0.8377 0.8667 0.8809 0.7975 0.8162 0.8515 0.8766 0.8885 "
    "0.8859 0.8959 0.8913 0.8959 0.8971 0.9021 0.909 0.9139 0.9199 0.8692 0.8872 0.89 0.891 "
    "0.8977 0.9035 0.9078 0.7675 0.7705 0.7713 0.7736 0.7775 0.7841 0.7971 0.8329 0.8641 0.8804 "
    "0.7668 0.7633 0.7678 0.7697 0.77 0.7749 0.7796 0.7897 0.8131 0.8498 0.8741 0.8061 0.846 "
    "0.8751 0.8856 0.8919 0.8934 0.894 0.8957 0.9047 0.9129 0.9209 0.9219 0.7739 0.7681 0.7665 "
    "0.7703 0.7702 0.7761 0.7809 0.7961 0.8253 0.8602 0.8809 0.8301 0.8664 0.8834 0.8898 0.8964 "
    "0.8963 0.9074 0.9119 0.9228";
const char* const kFilipX =
    "-6.860120914 -4.324130045 -4.358625055 -4.358426747 -6.955852379 -6.661145254 -6.355462942 "
    "-6.118102026 -7.115148017 -6.815308569 -6.519993057 -6.204119983 -5.853871964 -6.109523091 "
    "-5.79832982 -5.482672118 -5.171791386 -4.851705903 -4.517126416 -4.143573228 -3.709075441 "
    "-3.499489089 -6.300769497 -5.953504836 -5.642065153 -5.031376979 -4.680685696 -4.329846955 "
    "-3.928486195 -8.56735134 -8.363211311 -8.107682739 -7.823908741 -7.522878745 -7.218819279 "
    "-6.920818754 -6.628932138 -6.323946875 -5.991399828 -8.781464495 -8.663140179 -8.473531488 "
    "-8.247337057 -7.971428747 -7.676129393 -7.352812702 -7.072065318 -6.774174009 -6.478861916 "
    "-6.159517513 -6.835647144 -6.53165267 -6.224098421 -5.910094889 -5.598599459 -5.290645224 "
    "-4.974284616 -4.64454848 -4.290560426 -3.885055584 -3.408378962 -3.13200249 -8.726767166 "
    "-8.66695597 -8.511026475 -8.165388579 -7.886056648 -7.588043762 -7.283412422 -6.995678626 "
    "-6.691862621 -6.392544977 -6.067374056 -6.684029655 -6.378719832 -6.065855188 -5.752272167 "
    "-5.132414673 -4.811352704 -4.098269308 -3.66174277 -3.2644011";

std::vector<QString> Values(const char* text) {
    std::vector<QString> out;
    for (const QString& v : QString::fromLatin1(text).split(u' ', Qt::SkipEmptyParts))
        out.push_back(v);
    return out;
}

class NistRegression : public korvane::testing::StartedProgramTest {
protected:
    void TearDown() override {
        report::SetDecimalPlaces(6);
        StartedProgramTest::TearDown();
    }
    void Book(const std::vector<std::pair<QString, std::vector<QString>>>& columns) {
        form_ = NewWorkbook();
        ASSERT_NE(form_, nullptr);
        platform::grid::Workbook& book = form_->book();
        for (size_t c = 0; c < columns.size(); ++c) {
            book.setEntry(1, int32_t(c) + 1, columns[c].first);
            for (size_t r = 0; r < columns[c].second.size(); ++r)
                book.setEntry(int32_t(r) + 2, int32_t(c) + 1, columns[c].second[r]);
        }
    }
    void Select(int32_t first, int32_t last, int32_t lastRow) {
        worksheet::selectionScript().steps.push_back(
            {{platform::grid::CellRange{1, first, lastRow, last}},
             worksheet::ScriptedSelection::Action::Ok});
    }
    void Run(const QString& item, std::function<void(RegressionWindow&)> work) {
        korvane::testing::RunRegressionWindow(
            *this, form_, {QStringLiteral("Regression  Correlation"), item}, std::move(work));
    }
    static QString Calculate(RegressionWindow& w, const QString& menu, int32_t option) {
        w.Option(menu, option)->click();
        const int before = int(w.Out()->text().size());
        w.CalcButton()->click();
        return w.Out()->text().mid(before);
    }
    worksheet::WorksheetForm* form_ = nullptr;
};

void ExpectHolds(const QString& text, const std::vector<const char*>& lines) {
    for (const char* line : lines)
        EXPECT_TRUE(text.contains(QString::fromUtf8(line))) << line << "\n" << text.toStdString();
}

// Norris, Simple Linear. Certified: b0 -0.262323073774029 (SE 0.232818234301152), b1
// 1.00211681802045 (SE 0.429796848199937E-03), residual SD 0.884796396144373, R-squared
// 0.999993745883712, SS regression 4255954.13232369, residual 26.6173985294224 (MS
// 0.782864662630069), F 5436385.54079785. The slope's limits b1 -+ qt(0.975, 34) SE (R 4.2
// confint(lm(y ~ x)): 1.001243365735578 to 1.00299027030533).
TEST_F(NistRegression, NorrisSimpleLinearPrintsItsSmallStandardError) {
    Book({{"y", Values(kNorrisY)}, {"x", Values(kNorrisX)}});
    Select(1, 1, 37);
    Select(2, 2, 37);
    QString base, anova;
    Run(QStringLiteral("Simple Linear  Correlation..."), [&](RegressionWindow& w) {
        base = w.Out()->text();
        anova = Calculate(w, "Sel_Simple", 2);
    });
    ExpectHolds(base, {"y = 1.002117 x -0.262323", "Standard error of slope = 4.29797E-04",
                       "95% CI for slope = 1.001243 to 1.00299", "R squared = 0.999994"});
    ExpectHolds(anova, {"4255954.13232\t1\t4255954.13232", "26.617399\t34\t0.782865", "0.884796"});
    // F read from residuals summed themselves holds every printed digit of the certified value
    // (total - regression kept five fewer: 5436385.54101); 12 digits are printed.
    ExpectHolds(anova, {"F = 5436385.5408 "});
}

// Pontius, Multiple Linear of y on x and x^2. Certified: b0 0.673565789473684E-03 (SE
// 0.107938612033077E-03), b1 0.732059160401003E-06 (SE 0.157817399981659E-09), b2
// -0.316081871345029E-14 (SE 0.486652849992036E-16), residual SD 0.205177424076185E-03,
// R-squared 0.999999900178537, SS regression 15.6040343244198 (MS 7.80201716220991), residual
// 0.155761768796992E-05 (MS 0.420977753505385E-07). t = b / SE; limits b -+ qt(0.975, 37) SE
// (R 4.2 confint(lm(y ~ x + I(x^2))), sprintf("%.5e")).
TEST_F(NistRegression, PontiusMultipleLinearKeepsSixDigitsOfTinyFigures) {
    std::vector<QString> x, x2;
    for (int k = 0; k < 40; ++k) {
        const double v = 150000.0 * (k % 20 + 1);
        x.push_back(QString::number(v, 'f', 0));
        x2.push_back(QString::number(v * v, 'f', 0));
    }
    Book({{"y", Values(kPontiusY)}, {"x", x}, {"x2", x2}});
    Select(1, 1, 41);
    Select(2, 3, 41);
    QString base, anova, detail, fine;
    Run(QStringLiteral("Multiple Linear..."), [&](RegressionWindow& w) {
        base = w.Out()->text();
        anova = Calculate(w, "Sel_Multi", 0);
        detail = Calculate(w, "Sel_Multi", 5);
        report::SetDecimalPlaces(12);
        fine = Calculate(w, "Sel_Multi", 5);
    });
    ExpectHolds(base, {"Intercept\tb0\t6.73566E-04\t\tt = 6.240267", "x\tb1\t7.32059E-07\t",
                       "t = 4638.646692", "x2\tb2\t-3.16082E-15\t", "t = -64.950174",
                       "y = 6.73566E-04 +7.32059E-07 x -3.16082E-15 x2"});
    ExpectHolds(anova, {"15.604034\t2\t7.802017", "1.55762E-06\t37\t4.20978E-08",
                        "Root MSE = 2.05177E-04", "R squared = 99.99999%",
                        // Certified F 185330865.995752 to 12 digits; R = sqrt(0.999999900178537)
                        // = 0.9999999500893 is not 1.
                        "F = 185330865.996 ", "Multiple correlation coefficient (R) = 0.99999995"});
    ExpectHolds(detail, {"constant\t6.73566E-04\t1.07939E-04\t4.54861E-04 to 8.92270E-04",
                         "x\t7.32059E-07\t1.57817E-10\t7.31739E-07 to 7.32379E-07",
                         "x2\t-3.16082E-15\t4.86653E-17\t-3.25942E-15 to -3.06221E-15"});
    // At 12 decimals, 12 digits: sprintf("%.11e") of the certified values.
    ExpectHolds(fine, {"x\t7.32059160401E-07\t1.57817399982E-10\t",
                       "x2\t-3.16081871345E-15\t4.86652849992E-17\t"});
    EXPECT_FALSE(base.contains(QStringLiteral("ill-conditioned"))) << base.toStdString();
}

// Two predictors 1e-5 apart, x2 = x1 -+ 1e-5 (1.00001, 1.99999 ...): both VIFs are
// 1 / (1 - r^2) = 85078021879.4504 (1 / VIF 1.17539169E-11) on the stored doubles (exact rational
// arithmetic, fractions.Fraction). They print alike, the setting's significant digits at 6 decimals
// and at 12 the 8 the long double inverse holds, none differing from the exact figure.
TEST_F(NistRegression, AnIllConditionedPairPrintsItsInflationToTheDigitsItHolds) {
    std::vector<QString> y, x1, x2;
    for (int k = 1; k <= 10; ++k) {
        y.push_back(QString::number(k + 0.5 * (k % 3)));
        x1.push_back(QString::number(k));
        x2.push_back(QString::number(k + (k % 2 ? 1e-5 : -1e-5), 'f', 5));
    }
    Book({{"y", y}, {"x1", x1}, {"x2", x2}});
    Select(1, 1, 11);
    Select(2, 3, 11);
    QString detail, fine;
    Run(QStringLiteral("Multiple Linear..."), [&](RegressionWindow& w) {
        detail = Calculate(w, "Sel_Multi", 5);
        report::SetDecimalPlaces(12);
        fine = Calculate(w, "Sel_Multi", 5);
    });
    ExpectHolds(detail, {"x1\t8.50780E+10\t*\t1.17539E-11", "x2\t8.50780E+10\t*\t1.17539E-11",
                         "Mean VIF = 8.50780E+10"});
    ExpectHolds(fine,
                {"x1\t8.5078022E+10\t*\t1.1753917E-11", "x2\t8.5078022E+10\t*\t1.1753917E-11"});
}

// Wampler1, Polynomial of degree 5: y = 1 + x + x^2 + x^3 + x^4 + x^5 exactly. Certified: every
// coefficient 1 with standard error 0, residual SD 0, R-squared 1, SS regression
// 18814317208116.7 on 5 df. Its residuals are within the rounding of the data: the fit is exact.
TEST_F(NistRegression, Wampler1PolynomialStaysExact) {
    std::vector<QString> x, y;
    for (int k = 0; k <= 20; ++k) {
        const double v = k;
        x.push_back(QString::number(k));
        y.push_back(
            QString::number(1 + v + v * v + v * v * v + v * v * v * v + v * v * v * v * v, 'f', 0));
    }
    Book({{"y", y}, {"x", x}});
    Select(1, 1, 22);
    Select(2, 2, 22);
    QString fit, anova;
    Run(QStringLiteral("Polynomial..."), [&](RegressionWindow& w) {
        w.Conf()->setEditText(QStringLiteral("5"));
        w.CalcButton()->click();
        fit = w.Out()->text();
        anova = Calculate(w, "Sel_Poly", 0);
    });
    ExpectHolds(fit, {"The fit is exact (residual sum of squares 0): t and F are unbounded.",
                      "Intercept\tb0\t1\t\tt = infinity", "x^5\tb5\t1\tr = 1\tt = infinity",
                      "y = 1 +1 x +1 x^2 +1 x^3 +1 x^4 +1 x^5"});
    // 12 significant digits, the whole part never rounded away.
    ExpectHolds(anova, {"18814317208117\t5\t", "Residual\t0\t15\t0", "Root MSE = 0"});
}

// Wampler4, Polynomial of degree 5. Certified: every coefficient 1, SEs 215232.624678170,
// 236355.173469681, 77934.3524331583, 10147.5507550350, 564.566512170752, 11.2324854679312,
// so t = 1 / SE; residual SD 236014.502379268, SS regression 18814317208116.7 and residual
// 835542680000.000 on 15 df.
TEST_F(NistRegression, Wampler4PolynomialPrintsItsTinyTValues) {
    std::vector<QString> x;
    for (int k = 0; k <= 20; ++k) x.push_back(QString::number(k));
    Book({{"y", Values(kWampler4Y)}, {"x", x}});
    Select(1, 1, 22);
    Select(2, 2, 22);
    QString fit, anova;
    Run(QStringLiteral("Polynomial..."), [&](RegressionWindow& w) {
        w.Conf()->setEditText(QStringLiteral("5"));
        w.CalcButton()->click();
        fit = w.Out()->text();
        anova = Calculate(w, "Sel_Poly", 0);
    });
    ExpectHolds(fit, {"Intercept\tb0\t1\t\tt = 4.64614E-06", "x\tb1\t1\t", "t = 4.23092E-06",
                      "t = 1.28313E-05", "t = 9.85459E-05", "t = 0.00177127", "t = 0.0890275"});
    ExpectHolds(anova, {"18814317208117\t5\t3762863441623", "\t15\t55702845333.3",
                        "Root MSE = 236014.502379"});
    EXPECT_FALSE(fit.contains(QStringLiteral("ill-conditioned"))) << fit.toStdString();
}

// Wampler3, Polynomial of degree 5. Certified: every coefficient 1, residual SD
// 2360.14502379268 and residual sum 83554268 on 15 df (exact rational least squares agrees:
// 83554268 exactly). The sum printed 83554267.999999, a digit the fit does not hold.
TEST_F(NistRegression, Wampler3PolynomialPrintsItsWholeResidualSum) {
    std::vector<QString> x;
    for (int k = 0; k <= 20; ++k) x.push_back(QString::number(k));
    Book({{"y", Values(kWampler3Y)}, {"x", x}});
    Select(1, 1, 22);
    Select(2, 2, 22);
    QString anova;
    Run(QStringLiteral("Polynomial..."), [&](RegressionWindow& w) {
        w.Conf()->setEditText(QStringLiteral("5"));
        w.CalcButton()->click();
        anova = Calculate(w, "Sel_Poly", 0);
    });
    ExpectHolds(anova, {"\t83554268\t15\t5570284.53333", "Root MSE = 2360.145024"});
}

// Filip, Polynomial of degree 10. Certified: b0..b10 below, with standard errors, residual SD
// 0.334801051324544E-02 and R-squared 0.996727416185620. The powers of x are collinear (R 4.2,
// each power centred and scaled: largest VIF 5.50831E+17, reciprocal condition 2.6E-10; lm()
// drops x^10), but the fit is made on the powers of the centred x, whose largest VIF is 2.2e5,
// and carried back: every printed digit is the certified one, and no note says otherwise.
// Regression: the note said the estimates may have lost digits.
TEST_F(NistRegression, FilipPolynomialPrintsTheCertifiedDigits) {
    Book({{"y", Values(kFilipY)}, {"x", Values(kFilipX)}});
    Select(1, 1, 83);
    Select(2, 2, 83);
    QString fit, anova;
    Run(QStringLiteral("Polynomial..."), [&](RegressionWindow& w) {
        w.Conf()->setEditText(QStringLiteral("10"));
        w.CalcButton()->click();
        fit = w.Out()->text();
        anova = Calculate(w, "Sel_Poly", 0);
    });
    const double b[] = {-1467.48961422980,      -2772.17959193342,     -2316.37108160893,
                        -1127.97394098372,      -354.478233703349,     -75.1242017393757,
                        -10.8753180355343,      -1.06221498588947,     -0.670191154593408E-01,
                        -0.246781078275479E-02, -0.402962525080404E-04};
    const double se[] = {298.084530995537,      559.779865474950,     466.477572127796,
                         227.204274477751,      71.6478660875927,     15.2897178747400,
                         2.23691159816033,      0.221624321934227,    0.142363763154724E-01,
                         0.535617408889821E-03, 0.896632837373868E-05};
    for (int j = 0; j <= 10; ++j) {
        SCOPED_TRACE(j);
        const QString row =
            QStringLiteral("\tb%1\t").arg(j) + report::FormatStat(b[j], 6) + QStringLiteral("\t");
        EXPECT_TRUE(fit.contains(row)) << row.toStdString() << "\n" << fit.toStdString();
        const QString t = QStringLiteral("t = ") + report::FormatStat(b[j] / se[j], 6) + u'\t';
        EXPECT_TRUE(fit.contains(t)) << t.toStdString();
    }
    ExpectHolds(anova, {"Root MSE = 0.00334801", "R squared = 99.672742%"});
    EXPECT_FALSE(fit.contains(QStringLiteral("ill-conditioned"))) << fit.toStdString();
}

}  // namespace
}  // namespace korvane::analyses::regression
