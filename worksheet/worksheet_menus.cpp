// The analysis menu table, its routine registry and the batch-mode handler.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "worksheet/worksheet_menus.h"

#include <QAction>
#include <QCheckBox>
#include <QHash>
#include <QMenu>
#include <QPointer>

#include "platform/help/help_service.h"
#include "worksheet/analysis_data.h"
#include "worksheet/selection_step.h"
#include "worksheet/worksheet_host.h"

namespace korvane::worksheet {

namespace {

QHash<QString, MenuRoutine>& registry() {
    static QHash<QString, MenuRoutine> routines;
    return routines;
}

bool callRoutine(const QString& name, const MenuCall& call) {
    const auto it = registry().constFind(name);
    if (it == registry().constEnd() || !it.value()) return false;
    // Copied: a routine may rebind names while it runs.
    const MenuRoutine routine = it.value();
    return routine(call);
}

// Builds the rows; `at` sets the menu path for the rows that follow.
class TableBuilder {
public:
    std::vector<MenuRow> rows;
    void at(const QString& menu, const QStringList& path) {
        m_menu = menu;
        m_path = path;
    }
    MenuRow& add(const QString& control, int16_t index, const QString& caption, int32_t help,
                 const QString& routine, MenuArgs args, int16_t k, bool loop) {
        MenuRow r;
        r.menu = m_menu;
        r.path = m_path;
        r.control = control;
        r.index = index;
        r.caption = caption;
        r.help = help;
        r.routine = routine;
        r.args = args;
        r.k = k;
        r.loop = loop;
        r.graphics = m_menu == QLatin1String("Graphics");
        rows.push_back(r);
        return rows.back();
    }
    // A worksheet analysis: (help), repeated in batch mode.
    MenuRow& sheet(const QString& control, int16_t index, const QString& caption, int32_t help,
                   const QString& routine) {
        return add(control, index, caption, help, routine, MenuArgs::Help, 0, true);
    }
    // A calculator for typed-in data: (help, k), never repeated.
    MenuRow& calc(const QString& control, int16_t index, const QString& caption, int32_t help,
                  const QString& routine, int16_t k) {
        return add(control, index, caption, help, routine, MenuArgs::HelpSub, k, false);
    }

private:
    QString m_menu;
    QStringList m_path;
};

std::vector<MenuRow> buildTable() {
    TableBuilder b;
    const QString data = QStringLiteral("Data"), analysis = QStringLiteral("Analysis"),
                  graphics = QStringLiteral("Graphics");

    // Data menu.
    b.at(data, {QStringLiteral("&Transformations")});
    const char* const transforms[] = {"&Log (Natural)", "Log (Base &10)", "Lo&git",
                                      "&Probit",        "&Angular",       "&Cumulative"};
    const int32_t transformHelp[] = {140706, 140706, 140702, 140703, 140704, 140705};
    for (int16_t i = 0; i < 6; ++i)
        b.add(QStringLiteral("M_transform"), int16_t(i + 1), QString::fromLatin1(transforms[i]),
              transformHelp[i], QStringLiteral("RunTransformColumns"), MenuArgs::Mode, i, true);
    b.add(QStringLiteral("M_transform"), 7, QStringLiteral("La&dder of Powers"), 140709,
          QStringLiteral("RunLadderOfPowers"), MenuArgs::None, 0, true);
    // The Sort submenu follows here; its items are the window's own commands.
    b.at(data, {QStringLiteral("Rando&m Numbers")});
    const char* const randoms[] = {"&Uniform 0 to 1",
                                   "Uniform &a to b",
                                   "&Normal",
                                   "&Lognormal",
                                   "B&inomial",
                                   "&Poisson",
                                   "&Gamma",
                                   "&Exponential",
                                   "&Chi-square",
                                   "&F (Variance Ratio)",
                                   "&Student's t",
                                   "L&ogistic",
                                   "G&eometric",
                                   "Negati&ve Binomial",
                                   "Cauch&y",
                                   "&Weibull",
                                   "&Beta"};
    for (int16_t i = 1; i <= 17; ++i)
        b.add(QStringLiteral("m_rand_fill"), i, QString::fromLatin1(randoms[i - 1]), 140790,
              QStringLiteral("RunRandomNumberFill"), MenuArgs::Mode, i, true);
    b.at(data, {QStringLiteral("&Pairwise")});
    b.add(QStringLiteral("M_Pairwise"), 1, QStringLiteral("&Differences"), 140756,
          QStringLiteral("RunPairwiseColumns"), MenuArgs::Mode, 1, true);
    b.add(QStringLiteral("M_Pairwise"), 2, QStringLiteral("&Means"), 140757,
          QStringLiteral("RunPairwiseColumns"), MenuArgs::Mode, 2, true);
    b.add(QStringLiteral("M_Pairwise"), 3, QStringLiteral("&Slopes"), 140758,
          QStringLiteral("RunPairwiseColumns"), MenuArgs::Mode, 3, true);
    b.at(data, {QStringLiteral("&Grouping")});
    b.add(QStringLiteral("M_Grp"), 0, QStringLiteral("Cate&gorise"), 140777,
          QStringLiteral("RunCategorise"), MenuArgs::None, 0, true);
    b.sheet(QStringLiteral("M_Grp"), 1, QStringLiteral("&Extract"), 140775,
            QStringLiteral("LaunchVariableExtraction"));
    b.add(QStringLiteral("M_Grp"), 2, QStringLiteral("&Combine"), 140765,
          QStringLiteral("RunCombineColumns"), MenuArgs::None, 0, true);
    b.add(QStringLiteral("M_Grp"), 3, QStringLiteral("&Split"), 140760,
          QStringLiteral("RunSplitByGroup"), MenuArgs::None, 0, true);
    b.add(QStringLiteral("M_Grp"), 4, QStringLiteral("&Tabulate"), 140782,
          QStringLiteral("RunTabulate"), MenuArgs::None, 0, true);
    b.add(QStringLiteral("M_Grp"), 5, QStringLiteral("&Detabulate"), 140783,
          QStringLiteral("RunDetabulate"), MenuArgs::None, 0, true);
    b.at(data, {});
    b.add(QStringLiteral("M_Datax"), 0, QStringLiteral("&Apply Function"), 140710,
          QStringLiteral("RunApplyFunction"), MenuArgs::None, 0, true)
        .separatorBefore = true;
    b.sheet(QStringLiteral("M_Datax"), 1, QStringLiteral("C&lear Missing Data"), 140773,
            QStringLiteral("RunClearMissingData"));
    b.sheet(QStringLiteral("M_Datax"), 2, QStringLiteral("&Date && Time Intervals"), 140707,
            QStringLiteral("RunDateIntervals"));
    b.add(QStringLiteral("M_Datax"), 3, QStringLiteral("Dummy &Variables"), 140766,
          QStringLiteral("RunDummyVariables"), MenuArgs::None, 0, true);
    b.add(QStringLiteral("M_Datax"), 4, QStringLiteral("&Fill Series"), 140711,
          QStringLiteral("RunFillSeries"), MenuArgs::None, 0, true);
    b.add(QStringLiteral("M_Datax"), 5, QStringLiteral("&Normal Scores"), 140740,
          QStringLiteral("RunNormalScores"), MenuArgs::None, 0, true);
    b.add(QStringLiteral("M_Datax"), 6, QStringLiteral("&Rank"), 140720,
          QStringLiteral("RunRankColumns"), MenuArgs::None, 0, true);
    b.add(QStringLiteral("M_Datax"), 7, QStringLiteral("R&otate Data Block"), 140750,
          QStringLiteral("RunRotateBlock"), MenuArgs::None, 0, true);
    b.sheet(QStringLiteral("M_Datax"), 8, QStringLiteral("Searc&h && Replace"), 140770,
            QStringLiteral("LaunchWorksheetSearch"));
    b.add(QStringLiteral("M_Datax"), 9, QStringLiteral("Standardi&zation"), 140745,
          QStringLiteral("RunStandardizeColumns"), MenuArgs::None, 0, true);
    b.add(QStringLiteral("M_Datax"), 10, QStringLiteral("Te&xt to Numbers"), 140767,
          QStringLiteral("RunTextToNumbers"), MenuArgs::None, 0, true);

    // Analysis menu: descriptive statistics.
    const QString descriptive = QStringLiteral("&Descriptive");
    b.at(analysis, {descriptive});
    b.add(QStringLiteral("M_Univariate"), 1, QStringLiteral("&Univariate Summary"), 140100,
          QStringLiteral("RunUnivariateDescriptives"), MenuArgs::HelpSub, 1, true);
    b.add(QStringLiteral("M_Univariate"), 2, QStringLiteral("&Weighted Univariate Summary"), 140100,
          QStringLiteral("RunUnivariateDescriptives"), MenuArgs::HelpSub, 2, true);
    MenuRow& quick =
        b.add(QStringLiteral("M_Summary"), -1, QStringLiteral("&Quick Univariate Summary"), 140101,
              QStringLiteral("ShowQuickSummary"), MenuArgs::Mode, -1, false);
    quick.quickSummary = true;
    b.sheet(QStringLiteral("m_Frequency"), -1, QStringLiteral("&Frequencies"), 140780,
            QStringLiteral("RunFrequencyAnalysis"));
    b.sheet(QStringLiteral("M_CrossTabs"), -1, QStringLiteral("Cr&osstabs"), 140650,
            QStringLiteral("RunCrosstabs"));

    // Parametric.
    const QString parametric = QStringLiteral("&Parametric");
    b.at(analysis, {parametric});
    b.sheet(QStringLiteral("M_t_Paired"), -1, QStringLiteral("&Paired t"), 140201,
            QStringLiteral("RunPairedTTest"));
    b.sheet(QStringLiteral("M_t_Single"), -1, QStringLiteral("&Single Sample t"), 140202,
            QStringLiteral("RunSingleSampleTTest"));
    b.sheet(QStringLiteral("M_t_Unpaired"), -1, QStringLiteral("&Unpaired t"), 140203,
            QStringLiteral("RunUnpairedTTest"));
    b.sheet(QStringLiteral("M_Parametric"), 0, QStringLiteral("&F (Variance Ratio)"), 140204,
            QStringLiteral("RunVarianceRatioTest"));
    b.add(QStringLiteral("M_Parametric"), 1, QStringLiteral("Single Sample &z"), 140205,
          QStringLiteral("RunZTest"), MenuArgs::ModeHelp, 1, true);
    b.add(QStringLiteral("M_Parametric"), 2, QStringLiteral("U&npaired z"), 140205,
          QStringLiteral("RunZTest"), MenuArgs::ModeHelp, 2, true);
    b.sheet(QStringLiteral("M_Parametric"), 3, QStringLiteral("&Reference Range"), 140209,
            QStringLiteral("RunReferenceRange"));
    b.sheet(QStringLiteral("M_Parametric"), 4, QStringLiteral("Poisson &Confidence Interval"),
            140207, QStringLiteral("RunPoissonConfidenceInterval"));
    b.sheet(QStringLiteral("M_Parametric"), 5, QStringLiteral("Shapiro-&Wilk"), 140206,
            QStringLiteral("RunShapiroWilkTest"));
    b.at(analysis, {parametric, QStringLiteral("Summary &Data t")});
    b.add(QStringLiteral("M_t_SSsum"), -1, QStringLiteral("&Single Sample"), 140202,
          QStringLiteral("RunSingleSampleTFromSummary"), MenuArgs::Help, 0, false);
    b.add(QStringLiteral("M_t_UPsum"), -1, QStringLiteral("&Unpaired"), 140203,
          QStringLiteral("RunUnpairedTFromSummary"), MenuArgs::Help, 0, false);

    // Nonparametric.
    b.at(analysis, {QStringLiteral("&Nonparametric")});
    const struct {
        const char* caption;
        int32_t help;
        const char* routine;
    } nonparametric[] = {
        {"&Mann-Whitney", 140301, "RunMannWhitney"},
        {"&Wilcoxon Signed Ranks", 140302, "RunWilcoxonSignedRanks"},
        {"&Kendall Rank Correlation", 140304, "RunKendallCorrelation"},
        {"&Spearman Rank Correlation", 140303, "RunSpearmanCorrelation"},
        {"Nonparametric Linear &Regression", 140309, "RunNonparametricRegression"},
        {"&Cuzick Trend Test", 140305, "RunCuzickTrendTest"},
        {"Smirnov &Two Sample", 140306, "RunSmirnovTwoSample"},
        {"&Quantile Confidence Interval", 140307, "RunQuantileConfidenceInterval"},
        {"Kr&uskal-Wallis...", 140407, "LaunchKruskalWallisTest"},
        {"&Friedman...", 140408, "LaunchFriedmanTest"},
        {"Chi-Square &Goodness of Fit", 140308, "RunChiSquareGoodnessOfFit"},
        {"R&OC Curve Analysis", 151200, "PlotRocCurves"},
        {"G&ini Coefficient of Inequality", 151202, "RunGiniCoefficient"},
        {"&Diversity of Classes", 151203, "RunDiversityIndices"},
    };
    for (int16_t i = 0; i < 14; ++i)
        b.sheet(QStringLiteral("M_nonparametric"), int16_t(i + 1),
                QString::fromLatin1(nonparametric[i].caption), nonparametric[i].help,
                QString::fromLatin1(nonparametric[i].routine));

    // Analysis of variance.
    b.at(analysis, {QStringLiteral("Analysis of &Variance")});
    const struct {
        const char* caption;
        int32_t help;
        const char* routine;
    } anova[] = {
        {"&One Way...", 140401, "LaunchOneWayAnova"},
        {"&Two Way...", 140402, "LaunchTwoWayAnova"},
        {"&Replicate Two Way...", 140403, "LaunchReplicateTwoWayAnova"},
        {"Fully &Nested...", 140404, "LaunchNestedAnova"},
        {"&Latin Square...", 140406, "RunLatinSquare"},
        {"&Crossover...", 140405, "RunCrossover"},
        {"&Kruskal-Wallis...", 140407, "LaunchKruskalWallisTest"},
        {"&Friedman...", 140408, "LaunchFriedmanTest"},
    };
    for (int16_t i = 0; i < 8; ++i)
        b.sheet(QStringLiteral("M_ANOVA"), int16_t(i + 1), QString::fromLatin1(anova[i].caption),
                anova[i].help, QString::fromLatin1(anova[i].routine));
    b.add(QStringLiteral("M_ANOVA"), 9, QStringLiteral("&Agreement"), 140409,
          QStringLiteral("RunContinuousAgreement"), MenuArgs::None, 0, true);

    // Regression and correlation.
    const QString regression = QStringLiteral("&Regression && Correlation");
    b.at(analysis, {regression});
    b.sheet(QStringLiteral("M_Simple"), -1, QStringLiteral("&Simple Linear && Correlation..."),
            140501, QStringLiteral("LaunchSimpleRegression"));
    b.sheet(QStringLiteral("M_Multiple"), -1, QStringLiteral("&Multiple Linear..."), 140502,
            QStringLiteral("LaunchMultipleRegression"));
    b.at(analysis, {regression, QStringLiteral("&Grouped Linear")});
    b.sheet(QStringLiteral("M_GrpReplicates"), -1, QStringLiteral("&Linearity"), 170130,
            QStringLiteral("RunReplicateLinearityRegression"));
    b.sheet(QStringLiteral("M_GrpCovar"), -1, QStringLiteral("&Covariance"), 170120,
            QStringLiteral("RunGroupedCovarianceAnalysis"));
    b.at(analysis, {regression, QStringLiteral("&Principal Components")});
    b.add(QStringLiteral("M_Principal"), 0, QStringLiteral("&Correlation..."), 140507,
          QStringLiteral("LaunchPrincipalComponents"), MenuArgs::ModeHelp, 0, true);
    b.add(QStringLiteral("M_Principal"), 1, QStringLiteral("C&ovariance..."), 140507,
          QStringLiteral("LaunchPrincipalComponents"), MenuArgs::ModeHelp, 1, true);
    b.at(analysis, {regression});
    b.sheet(QStringLiteral("M_Linear"), -1, QStringLiteral("&Linearized Estimates..."), 140505,
            QStringLiteral("LaunchLinearizedEstimates"));
    b.sheet(QStringLiteral("M_Poly"), -1, QStringLiteral("Pol&ynomial..."), 140504,
            QStringLiteral("LaunchPolynomialRegression"));
    b.sheet(QStringLiteral("M_Logistic"), -1, QStringLiteral("L&ogistic..."), 140508,
            QStringLiteral("LaunchLogisticRegression"));
    b.sheet(QStringLiteral("M_Clogit"), -1, QStringLiteral("Con&ditional Logistic"), 140509,
            QStringLiteral("RunConditionalLogisticRegression"));
    b.sheet(QStringLiteral("M_Poisreg"), -1, QStringLiteral("&Poisson"), 140511,
            QStringLiteral("LaunchPoissonRegression"));
    b.at(analysis, {regression, QStringLiteral("Pro&bit Analysis")});
    b.add(QStringLiteral("M_Probit"), 0, QStringLiteral("&Probit Model..."), 140506,
          QStringLiteral("LaunchProbitAnalysis"), MenuArgs::ModeHelp, 0, true);
    b.add(QStringLiteral("M_Probit"), 1, QStringLiteral("&Logit Model..."), 140506,
          QStringLiteral("LaunchProbitAnalysis"), MenuArgs::ModeHelp, 1, true);
    b.at(analysis, {regression, QStringLiteral("&Nonparametric")});
    b.sheet(QStringLiteral("M_RC_NPM"), 1, QStringLiteral("&Kendall Rank Correlation"), 140304,
            QStringLiteral("RunKendallCorrelation"));
    b.sheet(QStringLiteral("M_RC_NPM"), 2, QStringLiteral("Spearman &Rank Correlation"), 140303,
            QStringLiteral("RunSpearmanCorrelation"));
    b.sheet(QStringLiteral("M_RC_NPM"), 3, QStringLiteral("&Nonparametric Linear Regression"),
            140309, QStringLiteral("RunNonparametricRegression"));
    b.sheet(QStringLiteral("M_RC_NPM"), 4, QStringLiteral("&Cox Regression"), 140605,
            QStringLiteral("RunCoxRegression"));

    // Agreement.
    b.at(analysis, {QStringLiteral("A&greement")});
    b.add(QStringLiteral("M_Agreement"), 0, QStringLiteral("&Continuous (Intra-Class...)"), 140409,
          QStringLiteral("RunContinuousAgreement"), MenuArgs::None, 0, true);
    b.sheet(QStringLiteral("M_Agreement"), 1, QStringLiteral("Ca&tegorical (Kappa...)"), 1405,
            QStringLiteral("RunCategoricalAgreement"));
    b.add(QStringLiteral("M_Agreement"), 2,
          QStringLiteral("&Reliability && Reducibility (Alpha...)"), 140507,
          QStringLiteral("LaunchPrincipalComponents"), MenuArgs::ModeHelp, 1, true);

    // Survival.
    b.at(analysis, {QStringLiteral("&Survival")});
    const struct {
        const char* caption;
        int32_t help;
        const char* routine;
    } survival[] = {
        {"&Kaplan-Meier", 140601, "RunKaplanMeier"},
        {"&Follow-Up Life Table", 140602, "RunFollowUpLifeTable"},
        {"&Abridged Life Table", 140606, "RunAbridgedLifeTable"},
        {"&Log-Rank && Wilcoxon", 140603, "RunLogRankTests"},
        {"&Wei-Lachin", 140604, "RunWeiLachin"},
        {"&Cox Regression", 140605, "RunCoxRegression"},
    };
    for (int16_t i = 0; i < 6; ++i)
        b.sheet(QStringLiteral("M_Survival"), int16_t(i + 1),
                QString::fromLatin1(survival[i].caption), survival[i].help,
                QString::fromLatin1(survival[i].routine));

    // Meta-analysis.
    const QString meta = QStringLiteral("&Meta-Analysis");
    b.at(analysis, {meta});
    const struct {
        const char* caption;
        int32_t help;
        const char* routine;
    } metas[] = {
        {"&Odds Ratio", 1307, "RunMantelHaenszelOddsRatioMeta"},
        {"&Peto Odds Ratio", 140906, "RunPetoOddsRatioMeta"},
        {"&Relative Risk", 140902, "RunRelativeRiskMeta"},
        {"Risk &Difference", 140903, "RunRiskDifferenceMeta"},
        {"&Summary", 140907, "RunSummaryStatisticMeta"},
        {"&Effect Size", 140904, "RunEffectSizeMeta"},
        {"Proportio&n", 140909, "RunProportionMeta"},
    };
    for (int16_t i = 0; i < 7; ++i)
        b.sheet(QStringLiteral("M_Meta"), int16_t(i + 1), QString::fromLatin1(metas[i].caption),
                metas[i].help, QString::fromLatin1(metas[i].routine));
    b.at(analysis, {meta, QStringLiteral("&Incidence Rate")});
    b.add(QStringLiteral("M_Meta_IR"), 1, QStringLiteral("&Ratio"), 140905,
          QStringLiteral("RunIncidenceRateMeta"), MenuArgs::HelpSub, 2, true);
    b.add(QStringLiteral("M_Meta_IR"), 2, QStringLiteral("&Difference"), 140905,
          QStringLiteral("RunIncidenceRateMeta"), MenuArgs::HelpSub, 1, true);
    b.at(analysis, {meta});
    b.add(QStringLiteral("M_Meta_Options"), 1, QStringLiteral("Calculation O&ptions..."), 140911,
          QStringLiteral("EditMetaOptions"), MenuArgs::Mode, 0, false)
        .separatorBefore = true;
    b.add(QStringLiteral("M_Meta_Options"), 2, QStringLiteral("P&lot Options..."), 140911,
          QStringLiteral("EditMetaOptions"), MenuArgs::Mode, -1, false);

    // Exact tests.
    b.at(analysis, {QStringLiteral("&Exact Tests")});
    const char* const exact[] = {"&Sign",           "&Fisher",        "&Expanded Fisher",
                                 "&r by c Fisher",  "&Matched Pairs", "&Odds Ratio CI",
                                 "&Poisson Rate CI"};
    const int32_t exactHelp[] = {1101, 1102, 1103, 1305, 1104, 1105, 20910};
    for (int16_t i = 0; i < 7; ++i)
        b.calc(QStringLiteral("M_Exact"), int16_t(i + 1), QString::fromLatin1(exact[i]),
               exactHelp[i], QStringLiteral("LaunchExactTestsCalculator"), i);

    // Chi-square tests.
    const QString chi = QStringLiteral("&Chi-Square Tests");
    const QString chiCalc = QStringLiteral("LaunchChiSquareCalculator");
    b.at(analysis, {chi});
    b.calc(QStringLiteral("M_Chi_22"), -1, QStringLiteral("&2 by 2"), 1301, chiCalc, 0);
    b.at(analysis, {chi, QStringLiteral("2 by &k")});
    b.calc(QStringLiteral("M_Chi_2k_nt"), -1, QStringLiteral("&Without Trend"), 1302, chiCalc, 1);
    b.calc(QStringLiteral("M_Chi_2k_tk"), -1, QStringLiteral("&Trend Scores 1 to k"), 1302, chiCalc,
           2);
    b.calc(QStringLiteral("M_Chi_2k_ts"), -1, QStringLiteral("&Enter Trend Scores"), 1302, chiCalc,
           3);
    b.at(analysis, {chi, QStringLiteral("&r by c")});
    b.calc(QStringLiteral("M_Chi_rc_screen"), -1, QStringLiteral("&Screen Data"), 1305, chiCalc, 4);
    b.sheet(QStringLiteral("M_Chi_rc_worksheet"), -1, QStringLiteral("&Worksheet Data"), 1305,
            QStringLiteral("RunRxCTableFromWorksheet"));
    b.at(analysis, {chi});
    b.calc(QStringLiteral("M_Chi_mcnemar"), -1, QStringLiteral("&McNemar"), 1104, chiCalc, 5);
    b.at(analysis, {chi, QStringLiteral("Mantel-&Haenszel")});
    b.calc(QStringLiteral("M_chi_mh_screen"), -1, QStringLiteral("&Screen Data"), 1307, chiCalc, 6);
    b.sheet(QStringLiteral("M_chi_mh_worksheet"), -1, QStringLiteral("&Worksheet Data"), 1307,
            QStringLiteral("RunMantelHaenszelOddsRatioMeta"));
    b.at(analysis, {chi, QStringLiteral("W&oolf")});
    b.calc(QStringLiteral("M_Chi_Woolf_screen"), -1, QStringLiteral("&Screen Data"), 1308, chiCalc,
           7);
    b.sheet(QStringLiteral("M_Chi_Woolf_Worksheet"), -1, QStringLiteral("&Worksheet Data"), 1308,
            QStringLiteral("RunWoolfTestFromWorksheet"));
    b.at(analysis, {chi, QStringLiteral("Ma&xwell")});
    b.calc(QStringLiteral("M_Chi_Maxwell_Screen"), -1, QStringLiteral("&Screen Data"), 1405,
           QStringLiteral("LaunchClinicalEpiCalculator"), 5);
    b.sheet(QStringLiteral("M_Chi_Maxwell_Worksheet"), -1, QStringLiteral("&Worksheet Data"), 1405,
            QStringLiteral("RunCategoricalAgreement"));

    // Proportions and rates.
    b.at(analysis, {QStringLiteral("Pr&oportions")});
    const char* const proportions[] = {"&Single", "&Paired", "&Two Independent"};
    for (int16_t i = 0; i < 3; ++i)
        b.calc(QStringLiteral("M_Proportions"), int16_t(i + 1), QString::fromLatin1(proportions[i]),
               1201 + i, QStringLiteral("LaunchProportionsCalculator"), i);
    const QString rates = QStringLiteral("R&ates");
    b.at(analysis, {rates});
    b.calc(QStringLiteral("M_Rate"), 1, QStringLiteral("&Poisson Rate CI"), 20910,
           QStringLiteral("LaunchRatesCalculator"), 0);
    b.calc(QStringLiteral("M_Rate"), 2, QStringLiteral("&Compare Two Crude Rates"), 20920,
           QStringLiteral("LaunchRatesCalculator"), 1);
    b.add(QStringLiteral("M_Rate"), 3, QStringLiteral("&Standardize && Compare Two Rates"), 20925,
          QStringLiteral("RunStandardizedRateComparison"), MenuArgs::Help, 0, false);
    b.at(analysis, {rates, QStringLiteral("&Direct Standardization")});
    b.sheet(QStringLiteral("M_Rate_Direct"), 1, QStringLiteral("&Worksheet Data"), 20930,
            QStringLiteral("RunDirectStandardization"));
    b.calc(QStringLiteral("M_Rate_Direct"), 2, QStringLiteral("&Screen Data"), 20930,
           QStringLiteral("LaunchRatesCalculator"), 2);
    b.at(analysis, {rates, QStringLiteral("&Indirect Standardization (SMR)")});
    b.sheet(QStringLiteral("M_Rate_SMR"), 1, QStringLiteral("&Worksheet Data"), 20940,
            QStringLiteral("RunIndirectStandardization"));
    b.calc(QStringLiteral("M_Rate_SMR"), 2, QStringLiteral("&Screen Data"), 20940,
           QStringLiteral("LaunchRatesCalculator"), 3);

    // Clinical epidemiology.
    const QString clinical = QStringLiteral("C&linical Epidemiology");
    const QString misc = QStringLiteral("LaunchClinicalEpiCalculator");
    b.at(analysis, {clinical});
    b.calc(QStringLiteral("M_Misc_RR"), -1, QStringLiteral("&Risk (Prospective)"), 1401, misc, 0);
    b.calc(QStringLiteral("M_Misc_RTR"), -1, QStringLiteral("Risk (R&etrospective)"), 1409, misc,
           1);
    b.calc(QStringLiteral("M_Misc_Diag"), -1, QStringLiteral("&Diagnostic Test (2 by 2)"), 1402,
           misc, 2);
    b.calc(QStringLiteral("M_Misc_LR"), -1, QStringLiteral("&Likelihood Ratios (2 by k)"), 1403,
           misc, 3);
    b.calc(QStringLiteral("M_Misc_NNT"), -1, QStringLiteral("&Number Needed to Treat"), 1404, misc,
           4);
    b.at(analysis, {clinical, QStringLiteral("&Kappa && Maxwell")});
    b.calc(QStringLiteral("M_Misc_Kappa_Screen"), -1, QStringLiteral("&Screen Data"), 1405, misc,
           5);
    b.sheet(QStringLiteral("M_Misc_Kappa_Worksheet"), -1, QStringLiteral("&Worksheet Data"), 1405,
            QStringLiteral("RunCategoricalAgreement"));
    b.at(analysis, {clinical});
    b.calc(QStringLiteral("M_Misc_False"), -1, QStringLiteral("Screening &Test Errors"), 1406, misc,
           6);

    // Distributions, sample size, randomization.
    b.at(analysis, {QStringLiteral("Dis&tributions")});
    const char* const distributions[] = {
        "&Normal",       "Student's &t",           "&F (Variance Ratio)",
        "&Chi-Square",   "Studentized Range (&Q)", "&Binomial",
        "&Poisson",      "&Kendall's tau",         "&Spearman's rho",
        "&Non-Central t"};
    for (int16_t i = 0; i < 10; ++i)
        b.calc(QStringLiteral("M_Distributions"), int16_t(i + 1),
               QString::fromLatin1(distributions[i]), 5101 + i,
               QStringLiteral("LaunchDistributionCalculator"), i);
    b.at(analysis, {QStringLiteral("Sample Si&ze")});
    const char* const sizes[] = {
        "Paired and 1 sample &t", "&Unpaired t",           "&Independent Case-Control",
        "Independent Coho&rt",    "&Matched Case-Control", "&Paired Cohort",
        "Population &Survey",     "Sur&vival Times",       "&Correlation"};
    for (int16_t i = 0; i < 9; ++i)
        b.calc(QStringLiteral("M_Sample"), int16_t(i + 1), QString::fromLatin1(sizes[i]), 2201 + i,
               QStringLiteral("LaunchSampleSizeCalculator"), i);
    b.at(analysis, {QStringLiteral("Randomi&zation")});
    const char* const randomization[] = {"&Series x to y", "&Intervention-Control Pairs",
                                         "&Two Independent Groups", "&Blocks"};
    const int32_t randomizationHelp[] = {20701, 20702, 20703, 20709};
    for (int16_t i = 0; i < 4; ++i)
        b.calc(QStringLiteral("M_Randomization"), int16_t(i + 1),
               QString::fromLatin1(randomization[i]), randomizationHelp[i],
               QStringLiteral("LaunchRandomizationCalculator"), i);
    b.sheet(QStringLiteral("M_Randomization"), 5, QStringLiteral("&Preference Allocation"), 20704,
            QStringLiteral("RunPreferenceAllocation"));

    // Graphics menu.
    b.at(graphics, {});
    const struct {
        const char* caption;
        int32_t help;
        const char* routine;
        MenuArgs args;
        int16_t k;
        GraphSend send;
        bool loop;
        bool reset;
    } graphs[] = {
        {"&Box && Whisker", 150200, "PlotBoxAndWhisker", MenuArgs::Mode, 0, GraphSend::Picture,
         true, true},
        {"B&ox && Whisker (Text)", 150100, "PlotBoxAndWhisker", MenuArgs::Mode, -1, GraphSend::Text,
         true, true},
        {"&Control", 150330, "PlotControlChart", MenuArgs::None, 0, GraphSend::Picture, true, true},
        {"&Error Bar", 150300, "PlotErrorBars", MenuArgs::None, 0, GraphSend::Picture, true, false},
        {"&Forest (Meta-Analysis)", 150250, "PlotForestFromWorksheet", MenuArgs::None, 0,
         GraphSend::Picture, true, true},
        {"&Histogram", 150500, "PlotHistogram", MenuArgs::Mode, 0, GraphSend::None, true, false},
        {"H&istogram (Text)", 150400, "PlotHistogram", MenuArgs::Mode, -1, GraphSend::None, true,
         false},
        {"&Ladder", 150600, "PlotLadder", MenuArgs::None, 0, GraphSend::Picture, true, false},
        {"&Normal", 150700, "PlotNormalScores", MenuArgs::None, 0, GraphSend::Picture, true, false},
        {"Plot &Function", 151310, "LaunchPlotFunction", MenuArgs::Help, 0, GraphSend::None, false,
         false},
        {"&Population Pyramid", 151300, "PlotPopulationPyramid", MenuArgs::None, 0,
         GraphSend::Picture, true, false},
        {"&ROC", 151200, "PlotRocCurves", MenuArgs::Help, 0, GraphSend::None, true, false},
        {"&Scatter", 150900, "PlotScatter", MenuArgs::Mode, 0, GraphSend::Picture, true, false},
        {"Sca&tter (Text)", 150800, "PlotScatter", MenuArgs::Mode, -1, GraphSend::Text, true,
         false},
        {"Sprea&d", 151000, "PlotSpread", MenuArgs::None, 0, GraphSend::Picture, true, true},
        {"S&urvival", 151100, "PlotSurvivalCurves", MenuArgs::None, 0, GraphSend::Picture, true,
         false},
    };
    for (int16_t i = 0; i < 16; ++i) {
        const auto& g = graphs[i];
        MenuRow& r =
            b.add(QStringLiteral("M_Graphics"), int16_t(i + 1), QString::fromLatin1(g.caption),
                  g.help, QString::fromLatin1(g.routine), g.args, g.k, g.loop);
        r.send = g.send;
        r.resetGraph = g.reset;
        r.unlockReport = QLatin1String(g.routine) == QLatin1String("PlotHistogram");
    }
    return b.rows;
}

constexpr const char* kRowProperty = "korvaneMenuRow";

void collectActions(QMenu& menu, std::vector<QAction*>& out) {
    for (QAction* a : menu.actions()) {
        if (a->menu())
            collectActions(*a->menu(), out);
        else if (a->property(kRowProperty).isValid())
            out.push_back(a);
    }
}

}  // namespace

const std::vector<MenuRow>& MenuTable() {
    static const std::vector<MenuRow> table = buildTable();
    return table;
}

void RegisterMenuRoutine(const QString& name, MenuRoutine routine) {
    if (routine)
        registry().insert(name, std::move(routine));
    else
        registry().remove(name);
}

bool IsMenuRoutineRegistered(const QString& name) { return registry().contains(name); }

bool CallMenuRoutine(const QString& name, const MenuCall& call) { return callRoutine(name, call); }

void RunMenuRow(const MenuRow& row) {
    SelectionPanel& panel = worksheetHost().Panel();
    MenuCall call;
    call.help = row.help;
    call.k = row.k;
    if (row.quickSummary) {
        // Its own prompt must not start a cycle, nor may it change the help context.
        QCheckBox* batch = panel.findChild<QCheckBox*>();
        if (batch) batch->setEnabled(false);
        callRoutine(row.routine, call);
        if (batch) batch->setEnabled(true);
        return;
    }
    platform::help::SetCurrentHelpContext(row.help);
    for (bool repeated = false;; repeated = true) {
        // Every wait for a selection ends by setting the panel's outcome.
        bool prompted = false;
        const QMetaObject::Connection watch = QObject::connect(
            &panel, &SelectionPanel::outcomeSet, &panel, [&prompted] { prompted = true; });
        const bool drawn = callRoutine(row.routine, call);
        QObject::disconnect(watch);
        const int32_t help = platform::help::CurrentHelpContext();
        if (drawn && row.send == GraphSend::Picture)
            callRoutine(kSendGraphToReport, MenuCall{help, 0});
        if (drawn && row.send == GraphSend::Text)
            callRoutine(kSendTextGraphToReport, MenuCall{help, 0});
        if (row.unlockReport) callRoutine(kUnlockReportChoice, MenuCall{help, 0});
        if (!row.loop || !panel.isBatchMode()) break;
        if (repeated && !prompted) {
            // A repetition starts on a single cell and must ask for data; one that did not
            // would repeat without end, so the cycle ends.
            panel.setBatchMode(false);
            break;
        }
        CollapseSelectionToActiveCell();
    }
    if (row.resetGraph) callRoutine(kResetGraphState, MenuCall{row.help, 0});
    if (row.graphics) ReleaseAnalysisData();
}

void BuildTableMenu(QMenu& menu, const QString& name, QAction* before) {
    const std::vector<MenuRow>& table = MenuTable();
    QHash<QString, QMenu*> submenus;
    for (size_t i = 0; i < table.size(); ++i) {
        const MenuRow& row = table[i];
        if (row.menu != name) continue;
        QMenu* target = &menu;
        QString key;
        for (const QString& caption : row.path) {
            key += u'|' + caption;
            QMenu*& sub = submenus[key];
            if (!sub) {
                sub = new QMenu(caption, target);
                if (target == &menu && before)
                    menu.insertMenu(before, sub);
                else
                    target->addMenu(sub);
            }
            target = sub;
        }
        if (row.separatorBefore) {
            if (target == &menu && before)
                menu.insertSeparator(before);
            else
                target->addSeparator();
        }
        auto* action = new QAction(row.caption, target);
        action->setObjectName(row.index >= 0 ? row.control + u'_' + QString::number(row.index)
                                             : row.control);
        action->setProperty(kRowProperty, int(i));
        action->setEnabled(IsMenuRoutineRegistered(row.routine));
        QObject::connect(action, &QAction::triggered, action, [i] { RunMenuRow(MenuTable()[i]); });
        if (target == &menu && before)
            menu.insertAction(before, action);
        else
            target->addAction(action);
    }
    // Refresh on every opening, so routines bound later enable their items.
    QObject::connect(&menu, &QMenu::aboutToShow, &menu, [m = QPointer<QMenu>(&menu)] {
        if (m) RefreshTableMenu(*m);
    });
}

void RefreshTableMenu(QMenu& menu) {
    std::vector<QAction*> actions;
    collectActions(menu, actions);
    const std::vector<MenuRow>& table = MenuTable();
    for (QAction* a : actions) {
        const int i = a->property(kRowProperty).toInt();
        if (i >= 0 && size_t(i) < table.size())
            a->setEnabled(IsMenuRoutineRegistered(table[size_t(i)].routine));
    }
}

}  // namespace korvane::worksheet
