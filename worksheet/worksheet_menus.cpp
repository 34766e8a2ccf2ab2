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

// Maps a routine name to its callable and is shared by registration, menu enabling and calls. A
// table row holds just the name, so the menus can be built before the analyses are bound: a row
// whose name has no entry here shows as a disabled item.
QHash<QString, MenuRoutine>& Registry() {
    // A function-local static is constructed on first use, so a registration made during static
    // initialisation of another source file still finds a live map.
    static QHash<QString, MenuRoutine> routines;
    return routines;
}

// Returns what the routine returns, and false as well when no routine is bound under the name.
// Callers cannot tell the two apart; RunMenuRow treats both as nothing drawn and sends no graph.
bool CallRoutine(const QString& name, const MenuCall& call) {
    const auto it = Registry().constFind(name);
    if (it == Registry().constEnd() || !it.value()) return false;
    // Copied: a routine may rebind names while it runs.
    const MenuRoutine routine = it.value();
    return routine(call);
}

// The menu table as data. A heading sets the top-level menu and the submenu path (captions
// joined by '|') of the rows that follow; Sheet rows are worksheet analyses, called with
// (help) and repeated in batch mode; Calc rows are calculators for typed-in data, called with
// (help, k) and never repeated; Row gives every field.
enum RowFlag : uint8_t {
    // The values are single bits, so a row can combine several with | in its 8-bit flags field,
    // and buildTable splits them into separate booleans.
    kSeparatorBefore = 1,
    // Makes RunMenuRow call kResetGraphState once, after the last pass of the command, whether or
    // not a graph was drawn.
    kResetGraph = 2,
    // Makes RunMenuRow call kUnlockReportChoice after each pass, even when the routine returned
    // false.
    kUnlockReport = 4,
    // Sends the row down a separate short path in RunMenuRow: one call with the batch check box
    // disabled, no change of help context and no follow-up steps.
    kQuickSummary = 8,
};

// One record type serves headings and item rows, told apart by menu: non-null means a heading,
// null an item. Each member has a default, so Heading can fill two of them and leave the rest.
struct MenuEntry {
    const char* menu = nullptr;  // set on a heading only
    const char* path = nullptr;
    const char* control = nullptr;
    // Suffix of the action's object name; -1 means none. M_Grp with index 0 becomes M_Grp_0, while
    // M_Summary with -1 stays M_Summary, so 0 is a real index.
    int16_t index = -1;
    const char* caption = nullptr;
    // Becomes the current help context before the routine runs and is also passed to the routine
    // in MenuCall.
    int32_t help = 0;
    const char* routine = nullptr;
    // Copied into the MenuRow as it is. RunMenuRow fills in both help and k for a call, whatever
    // value stands here.
    MenuArgs args = MenuArgs::Help;
    // Selects the variant when several rows share one routine: the LaunchChiSquareCalculator rows
    // differ in k, from 0 for 2 by 2 to 7 for Woolf.
    int16_t k = 0;
    // Permits repetition in batch mode. With false the routine runs once for each choice of the
    // item, even while the panel is in batch mode.
    bool loop = true;
    // Which graph goes to the report after a pass; it takes effect when the routine returns true.
    GraphSend send = GraphSend::None;
    uint8_t flags = 0;
};

// The path must not be null, since buildTable splits it without a test; an empty string puts the
// rows directly into the top-level menu.
constexpr MenuEntry Heading(const char* menu, const char* path) {
    MenuEntry e;
    e.menu = menu;
    e.path = path;
    return e;
}

constexpr MenuEntry Row(const char* control, int16_t index, const char* caption, int32_t help,
                        const char* routine, MenuArgs args, int16_t k, bool loop = true,
                        GraphSend send = GraphSend::None, uint8_t flags = 0) {
    // The initialiser is positional, so its order must match the member order of MenuEntry. The
    // leading null menu is what marks the entry as an item; a non-null value there would make
    // buildTable take it for a heading.
    return {nullptr, nullptr, control, index, caption, help, routine, args, k, loop, send, flags};
}

constexpr MenuEntry Sheet(const char* control, int16_t index, const char* caption, int32_t help,
                          const char* routine, uint8_t flags = 0) {
    // For example, the Shapiro-Wilk row becomes control M_Parametric, index 5, help 140206, k 0,
    // loop true and no graph to send.
    return Row(control, index, caption, help, routine, MenuArgs::Help, 0, true, GraphSend::None,
               flags);
}

constexpr MenuEntry Calc(const char* control, int16_t index, const char* caption, int32_t help,
                         const char* routine, int16_t k) {
    // The false is the loop argument: a calculator takes typed-in data, so there is no worksheet
    // selection to repeat it on.
    return Row(control, index, caption, help, routine, MenuArgs::HelpSub, k, false);
}

// Order here is order on screen. A heading may come back to an earlier path, as "&Meta-Analysis"
// does after its Incidence Rate submenu, and its rows then continue the same submenu, provided the
// captions match exactly, ampersands included. In captions a single & marks the shortcut letter
// and && shows a literal ampersand. Binding one routine name enables each row that uses it, such
// as both Cox Regression items.
constexpr MenuEntry kMenuEntries[] = {
    // Data menu.
    Heading("Data", "&Transformations"),
    Row("M_transform", 1, "&Log (Natural)", 140706, "RunTransformColumns", MenuArgs::Mode, 0),
    Row("M_transform", 2, "Log (Base &10)", 140706, "RunTransformColumns", MenuArgs::Mode, 1),
    Row("M_transform", 3, "Lo&git", 140702, "RunTransformColumns", MenuArgs::Mode, 2),
    Row("M_transform", 4, "&Probit", 140703, "RunTransformColumns", MenuArgs::Mode, 3),
    Row("M_transform", 5, "&Angular", 140704, "RunTransformColumns", MenuArgs::Mode, 4),
    Row("M_transform", 6, "&Cumulative", 140705, "RunTransformColumns", MenuArgs::Mode, 5),
    Row("M_transform", 7, "La&dder of Powers", 140709, "RunLadderOfPowers", MenuArgs::None, 0),
    // The Sort submenu follows here; its items are the window's own commands.
    Heading("Data", "Rando&m Numbers"),
    Row("m_rand_fill", 1, "&Uniform 0 to 1", 140790, "RunRandomNumberFill", MenuArgs::Mode, 1),
    Row("m_rand_fill", 2, "Uniform &a to b", 140790, "RunRandomNumberFill", MenuArgs::Mode, 2),
    Row("m_rand_fill", 3, "&Normal", 140790, "RunRandomNumberFill", MenuArgs::Mode, 3),
    Row("m_rand_fill", 4, "&Lognormal", 140790, "RunRandomNumberFill", MenuArgs::Mode, 4),
    Row("m_rand_fill", 5, "B&inomial", 140790, "RunRandomNumberFill", MenuArgs::Mode, 5),
    Row("m_rand_fill", 6, "&Poisson", 140790, "RunRandomNumberFill", MenuArgs::Mode, 6),
    Row("m_rand_fill", 7, "&Gamma", 140790, "RunRandomNumberFill", MenuArgs::Mode, 7),
    Row("m_rand_fill", 8, "&Exponential", 140790, "RunRandomNumberFill", MenuArgs::Mode, 8),
    Row("m_rand_fill", 9, "&Chi-square", 140790, "RunRandomNumberFill", MenuArgs::Mode, 9),
    Row("m_rand_fill", 10, "&F (Variance Ratio)", 140790, "RunRandomNumberFill", MenuArgs::Mode,
        10),
    Row("m_rand_fill", 11, "&Student's t", 140790, "RunRandomNumberFill", MenuArgs::Mode, 11),
    Row("m_rand_fill", 12, "L&ogistic", 140790, "RunRandomNumberFill", MenuArgs::Mode, 12),
    Row("m_rand_fill", 13, "G&eometric", 140790, "RunRandomNumberFill", MenuArgs::Mode, 13),
    Row("m_rand_fill", 14, "Negati&ve Binomial", 140790, "RunRandomNumberFill", MenuArgs::Mode, 14),
    Row("m_rand_fill", 15, "Cauch&y", 140790, "RunRandomNumberFill", MenuArgs::Mode, 15),
    Row("m_rand_fill", 16, "&Weibull", 140790, "RunRandomNumberFill", MenuArgs::Mode, 16),
    Row("m_rand_fill", 17, "&Beta", 140790, "RunRandomNumberFill", MenuArgs::Mode, 17),
    Heading("Data", "&Pairwise"),
    Row("M_Pairwise", 1, "&Differences", 140756, "RunPairwiseColumns", MenuArgs::Mode, 1),
    Row("M_Pairwise", 2, "&Means", 140757, "RunPairwiseColumns", MenuArgs::Mode, 2),
    Row("M_Pairwise", 3, "&Slopes", 140758, "RunPairwiseColumns", MenuArgs::Mode, 3),
    Heading("Data", "&Grouping"),
    Row("M_Grp", 0, "Cate&gorise", 140777, "RunCategorise", MenuArgs::None, 0),
    Sheet("M_Grp", 1, "&Extract", 140775, "LaunchVariableExtraction"),
    Row("M_Grp", 2, "&Combine", 140765, "RunCombineColumns", MenuArgs::None, 0),
    Row("M_Grp", 3, "&Split", 140760, "RunSplitByGroup", MenuArgs::None, 0),
    Row("M_Grp", 4, "&Tabulate", 140782, "RunTabulate", MenuArgs::None, 0),
    Row("M_Grp", 5, "&Detabulate", 140783, "RunDetabulate", MenuArgs::None, 0),
    Heading("Data", ""),
    Row("M_Datax", 0, "&Apply Function", 140710, "RunApplyFunction", MenuArgs::None, 0, true,
        GraphSend::None, kSeparatorBefore),
    Sheet("M_Datax", 1, "C&lear Missing Data", 140773, "RunClearMissingData"),
    Sheet("M_Datax", 2, "&Date && Time Intervals", 140707, "RunDateIntervals"),
    Row("M_Datax", 3, "Dummy &Variables", 140768, "RunDummyVariables", MenuArgs::None, 0),
    Row("M_Datax", 4, "&Fill Series", 140711, "RunFillSeries", MenuArgs::None, 0),
    Row("M_Datax", 5, "&Normal Scores", 140740, "RunNormalScores", MenuArgs::None, 0),
    Row("M_Datax", 6, "&Rank", 140720, "RunRankColumns", MenuArgs::None, 0),
    Row("M_Datax", 7, "R&otate Data Block", 140750, "RunRotateBlock", MenuArgs::None, 0),
    Sheet("M_Datax", 8, "Searc&h && Replace", 140770, "LaunchWorksheetSearch"),
    Row("M_Datax", 9, "Standardi&zation", 140745, "RunStandardizeColumns", MenuArgs::None, 0),
    Row("M_Datax", 10, "Te&xt to Numbers", 140767, "RunTextToNumbers", MenuArgs::None, 0),
    // Analysis menu.
    Heading("Analysis", "&Descriptive"),
    Row("M_Univariate", 1, "&Univariate Summary", 140100, "RunUnivariateDescriptives",
        MenuArgs::HelpSub, 1),
    Row("M_Univariate", 2, "&Weighted Univariate Summary", 140100, "RunUnivariateDescriptives",
        MenuArgs::HelpSub, 2),
    Row("M_Summary", -1, "&Quick Univariate Summary", 140101, "ShowQuickSummary", MenuArgs::Mode,
        -1, false, GraphSend::None, kQuickSummary),
    Sheet("m_Frequency", -1, "&Frequencies", 140780, "RunFrequencyAnalysis"),
    Sheet("M_CrossTabs", -1, "Cr&osstabs", 140650, "RunCrosstabs"),
    Heading("Analysis", "&Parametric"),
    Sheet("M_t_Paired", -1, "&Paired t", 140201, "RunPairedTTest"),
    Sheet("M_t_Single", -1, "&Single Sample t", 140202, "RunSingleSampleTTest"),
    Sheet("M_t_Unpaired", -1, "&Unpaired t", 140203, "RunUnpairedTTest"),
    Sheet("M_Parametric", 0, "&F (Variance Ratio)", 140204, "RunVarianceRatioTest"),
    Row("M_Parametric", 1, "Single Sample &z", 140205, "RunZTest", MenuArgs::ModeHelp, 1),
    Row("M_Parametric", 2, "U&npaired z", 140205, "RunZTest", MenuArgs::ModeHelp, 2),
    Sheet("M_Parametric", 3, "&Reference Range", 140209, "RunReferenceRange"),
    Sheet("M_Parametric", 4, "Poisson &Confidence Interval", 140207,
          "RunPoissonConfidenceInterval"),
    Sheet("M_Parametric", 5, "Shapiro-&Wilk", 140206, "RunShapiroWilkTest"),
    Heading("Analysis", "&Parametric|Summary &Data t"),
    Row("M_t_SSsum", -1, "&Single Sample", 140202, "RunSingleSampleTFromSummary", MenuArgs::Help, 0,
        false),
    Row("M_t_UPsum", -1, "&Unpaired", 140203, "RunUnpairedTFromSummary", MenuArgs::Help, 0, false),
    Heading("Analysis", "&Nonparametric"),
    Sheet("M_nonparametric", 1, "&Mann-Whitney", 140301, "RunMannWhitney"),
    Sheet("M_nonparametric", 2, "&Wilcoxon Signed Ranks", 140302, "RunWilcoxonSignedRanks"),
    Sheet("M_nonparametric", 3, "&Kendall Rank Correlation", 140304, "RunKendallCorrelation"),
    Sheet("M_nonparametric", 4, "&Spearman Rank Correlation", 140303, "RunSpearmanCorrelation"),
    Sheet("M_nonparametric", 5, "Nonparametric Linear &Regression", 140309,
          "RunNonparametricRegression"),
    Sheet("M_nonparametric", 6, "&Cuzick Trend Test", 140305, "RunCuzickTrendTest"),
    Sheet("M_nonparametric", 7, "Smirnov &Two Sample", 140306, "RunSmirnovTwoSample"),
    Sheet("M_nonparametric", 8, "&Quantile Confidence Interval", 140307,
          "RunQuantileConfidenceInterval"),
    Sheet("M_nonparametric", 9, "Kr&uskal-Wallis...", 140407, "LaunchKruskalWallisTest"),
    Sheet("M_nonparametric", 10, "&Friedman...", 140408, "LaunchFriedmanTest"),
    Sheet("M_nonparametric", 11, "Chi-Square &Goodness of Fit", 140308,
          "RunChiSquareGoodnessOfFit"),
    Sheet("M_nonparametric", 12, "R&OC Curve Analysis", 151200, "PlotRocCurves"),
    Sheet("M_nonparametric", 13, "G&ini Coefficient of Inequality", 151202, "RunGiniCoefficient"),
    Sheet("M_nonparametric", 14, "&Diversity of Classes", 151203, "RunDiversityIndices"),
    Heading("Analysis", "Analysis of &Variance"),
    Sheet("M_ANOVA", 1, "&One Way...", 140401, "LaunchOneWayAnova"),
    Sheet("M_ANOVA", 2, "&Two Way...", 140402, "LaunchTwoWayAnova"),
    Sheet("M_ANOVA", 3, "&Replicate Two Way...", 140403, "LaunchReplicateTwoWayAnova"),
    Sheet("M_ANOVA", 4, "Fully &Nested...", 140404, "LaunchNestedAnova"),
    Sheet("M_ANOVA", 5, "&Latin Square...", 140406, "RunLatinSquare"),
    Sheet("M_ANOVA", 6, "&Crossover...", 140405, "RunCrossover"),
    Sheet("M_ANOVA", 7, "&Kruskal-Wallis...", 140407, "LaunchKruskalWallisTest"),
    Sheet("M_ANOVA", 8, "&Friedman...", 140408, "LaunchFriedmanTest"),
    Row("M_ANOVA", 9, "&Agreement", 140409, "RunContinuousAgreement", MenuArgs::None, 0),
    Heading("Analysis", "&Regression && Correlation"),
    Sheet("M_Simple", -1, "&Simple Linear && Correlation...", 140501, "LaunchSimpleRegression"),
    Sheet("M_Multiple", -1, "&Multiple Linear...", 140502, "LaunchMultipleRegression"),
    Heading("Analysis", "&Regression && Correlation|&Grouped Linear"),
    Sheet("M_GrpReplicates", -1, "&Linearity", 170130, "RunReplicateLinearityRegression"),
    Sheet("M_GrpCovar", -1, "&Covariance", 170120, "RunGroupedCovarianceAnalysis"),
    Heading("Analysis", "&Regression && Correlation|&Principal Components"),
    Row("M_Principal", 0, "&Correlation...", 140507, "LaunchPrincipalComponents",
        MenuArgs::ModeHelp, 0),
    Row("M_Principal", 1, "C&ovariance...", 140507, "LaunchPrincipalComponents", MenuArgs::ModeHelp,
        1),
    Heading("Analysis", "&Regression && Correlation"),
    Sheet("M_Linear", -1, "&Linearized Estimates...", 140505, "LaunchLinearizedEstimates"),
    Sheet("M_Poly", -1, "Pol&ynomial...", 140504, "LaunchPolynomialRegression"),
    Sheet("M_Logistic", -1, "L&ogistic...", 140508, "LaunchLogisticRegression"),
    Sheet("M_Clogit", -1, "Con&ditional Logistic", 140509, "RunConditionalLogisticRegression"),
    Sheet("M_Poisreg", -1, "&Poisson", 140511, "LaunchPoissonRegression"),
    Heading("Analysis", "&Regression && Correlation|Pro&bit Analysis"),
    Row("M_Probit", 0, "&Probit Model...", 140506, "LaunchProbitAnalysis", MenuArgs::ModeHelp, 0),
    Row("M_Probit", 1, "&Logit Model...", 140506, "LaunchProbitAnalysis", MenuArgs::ModeHelp, 1),
    Heading("Analysis", "&Regression && Correlation|&Nonparametric"),
    Sheet("M_RC_NPM", 1, "&Kendall Rank Correlation", 140304, "RunKendallCorrelation"),
    Sheet("M_RC_NPM", 2, "Spearman &Rank Correlation", 140303, "RunSpearmanCorrelation"),
    Sheet("M_RC_NPM", 3, "&Nonparametric Linear Regression", 140309, "RunNonparametricRegression"),
    Sheet("M_RC_NPM", 4, "&Cox Regression", 140605, "RunCoxRegression"),
    Heading("Analysis", "A&greement"),
    Row("M_Agreement", 0, "&Continuous (Intra-Class...)", 140409, "RunContinuousAgreement",
        MenuArgs::None, 0),
    Sheet("M_Agreement", 1, "Ca&tegorical (Kappa...)", 1405, "RunCategoricalAgreement"),
    Row("M_Agreement", 2, "&Reliability && Reducibility (Alpha...)", 140507,
        "LaunchPrincipalComponents", MenuArgs::ModeHelp, 1),
    Heading("Analysis", "&Survival"),
    Sheet("M_Survival", 1, "&Kaplan-Meier", 140601, "RunKaplanMeier"),
    Sheet("M_Survival", 2, "&Follow-Up Life Table", 140602, "RunFollowUpLifeTable"),
    Sheet("M_Survival", 3, "&Abridged Life Table", 140606, "RunAbridgedLifeTable"),
    Sheet("M_Survival", 4, "&Log-Rank && Wilcoxon", 140603, "RunLogRankTests"),
    Sheet("M_Survival", 5, "&Wei-Lachin", 140604, "RunWeiLachin"),
    Sheet("M_Survival", 6, "&Cox Regression", 140605, "RunCoxRegression"),
    Heading("Analysis", "&Meta-Analysis"),
    Sheet("M_Meta", 1, "&Odds Ratio", 140901, "RunMantelHaenszelOddsRatioMeta"),
    Sheet("M_Meta", 2, "&Peto Odds Ratio", 140906, "RunPetoOddsRatioMeta"),
    Sheet("M_Meta", 3, "&Relative Risk", 140908, "RunRelativeRiskMeta"),
    Sheet("M_Meta", 4, "Risk &Difference", 140903, "RunRiskDifferenceMeta"),
    Sheet("M_Meta", 5, "&Summary", 140907, "RunSummaryStatisticMeta"),
    Sheet("M_Meta", 6, "&Effect Size", 140904, "RunEffectSizeMeta"),
    Sheet("M_Meta", 7, "Proportio&n", 140909, "RunProportionMeta"),
    Heading("Analysis", "&Meta-Analysis|&Incidence Rate"),
    Row("M_Meta_IR", 1, "&Ratio", 140905, "RunIncidenceRateMeta", MenuArgs::HelpSub, 2),
    Row("M_Meta_IR", 2, "&Difference", 140905, "RunIncidenceRateMeta", MenuArgs::HelpSub, 1),
    Heading("Analysis", "&Meta-Analysis"),
    Row("M_Meta_Options", 1, "Calculation O&ptions...", 140911, "EditMetaOptions", MenuArgs::Mode,
        0, false, GraphSend::None, kSeparatorBefore),
    Row("M_Meta_Options", 2, "P&lot Options...", 140911, "EditMetaOptions", MenuArgs::Mode, -1,
        false),
    Heading("Analysis", "&Exact Tests"),
    Calc("M_Exact", 1, "&Sign", 1101, "LaunchExactTestsCalculator", 0),
    Calc("M_Exact", 2, "&Fisher", 1102, "LaunchExactTestsCalculator", 1),
    Calc("M_Exact", 3, "&Expanded Fisher", 1103, "LaunchExactTestsCalculator", 2),
    Calc("M_Exact", 4, "&r by c Fisher", 1305, "LaunchExactTestsCalculator", 3),
    Calc("M_Exact", 5, "&Matched Pairs", 1104, "LaunchExactTestsCalculator", 4),
    Calc("M_Exact", 6, "&Odds Ratio CI", 1105, "LaunchExactTestsCalculator", 5),
    Calc("M_Exact", 7, "&Poisson Rate CI", 20910, "LaunchExactTestsCalculator", 6),
    Heading("Analysis", "&Chi-Square Tests"),
    Calc("M_Chi_22", -1, "&2 by 2", 1301, "LaunchChiSquareCalculator", 0),
    Heading("Analysis", "&Chi-Square Tests|2 by &k"),
    Calc("M_Chi_2k_nt", -1, "&Without Trend", 1302, "LaunchChiSquareCalculator", 1),
    Calc("M_Chi_2k_tk", -1, "&Trend Scores 1 to k", 1302, "LaunchChiSquareCalculator", 2),
    Calc("M_Chi_2k_ts", -1, "&Enter Trend Scores", 1302, "LaunchChiSquareCalculator", 3),
    Heading("Analysis", "&Chi-Square Tests|&r by c"),
    Calc("M_Chi_rc_screen", -1, "&Screen Data", 1305, "LaunchChiSquareCalculator", 4),
    Sheet("M_Chi_rc_worksheet", -1, "&Worksheet Data", 1305, "RunRxCTableFromWorksheet"),
    Heading("Analysis", "&Chi-Square Tests"),
    Calc("M_Chi_mcnemar", -1, "&McNemar", 1104, "LaunchChiSquareCalculator", 5),
    Heading("Analysis", "&Chi-Square Tests|Mantel-&Haenszel"),
    Calc("M_chi_mh_screen", -1, "&Screen Data", 1307, "LaunchChiSquareCalculator", 6),
    Sheet("M_chi_mh_worksheet", -1, "&Worksheet Data", 1307, "RunMantelHaenszelOddsRatioMeta"),
    Heading("Analysis", "&Chi-Square Tests|W&oolf"),
    Calc("M_Chi_Woolf_screen", -1, "&Screen Data", 1308, "LaunchChiSquareCalculator", 7),
    Sheet("M_Chi_Woolf_Worksheet", -1, "&Worksheet Data", 1308, "RunWoolfTestFromWorksheet"),
    Heading("Analysis", "&Chi-Square Tests|Ma&xwell"),
    Calc("M_Chi_Maxwell_Screen", -1, "&Screen Data", 1405, "LaunchClinicalEpiCalculator", 5),
    Sheet("M_Chi_Maxwell_Worksheet", -1, "&Worksheet Data", 1405, "RunCategoricalAgreement"),
    Heading("Analysis", "Pr&oportions"),
    Calc("M_Proportions", 1, "&Single", 1201, "LaunchProportionsCalculator", 0),
    Calc("M_Proportions", 2, "&Paired", 1202, "LaunchProportionsCalculator", 1),
    Calc("M_Proportions", 3, "&Two Independent", 1203, "LaunchProportionsCalculator", 2),
    Heading("Analysis", "R&ates"),
    Calc("M_Rate", 1, "&Poisson Rate CI", 20910, "LaunchRatesCalculator", 0),
    Calc("M_Rate", 2, "&Compare Two Crude Rates", 20920, "LaunchRatesCalculator", 1),
    Row("M_Rate", 3, "&Standardize && Compare Two Rates", 20925, "RunStandardizedRateComparison",
        MenuArgs::Help, 0, false),
    Heading("Analysis", "R&ates|&Direct Standardization"),
    Sheet("M_Rate_Direct", 1, "&Worksheet Data", 20930, "RunDirectStandardization"),
    Calc("M_Rate_Direct", 2, "&Screen Data", 20930, "LaunchRatesCalculator", 2),
    Heading("Analysis", "R&ates|&Indirect Standardization (SMR)"),
    Sheet("M_Rate_SMR", 1, "&Worksheet Data", 20940, "RunIndirectStandardization"),
    Calc("M_Rate_SMR", 2, "&Screen Data", 20940, "LaunchRatesCalculator", 3),
    Heading("Analysis", "C&linical Epidemiology"),
    Calc("M_Misc_RR", -1, "&Risk (Prospective)", 1401, "LaunchClinicalEpiCalculator", 0),
    Calc("M_Misc_RTR", -1, "Risk (R&etrospective)", 1409, "LaunchClinicalEpiCalculator", 1),
    Calc("M_Misc_Diag", -1, "&Diagnostic Test (2 by 2)", 1402, "LaunchClinicalEpiCalculator", 2),
    Calc("M_Misc_LR", -1, "&Likelihood Ratios (2 by k)", 1403, "LaunchClinicalEpiCalculator", 3),
    Calc("M_Misc_NNT", -1, "&Number Needed to Treat", 1404, "LaunchClinicalEpiCalculator", 4),
    Heading("Analysis", "C&linical Epidemiology|&Kappa && Maxwell"),
    Calc("M_Misc_Kappa_Screen", -1, "&Screen Data", 1405, "LaunchClinicalEpiCalculator", 5),
    Sheet("M_Misc_Kappa_Worksheet", -1, "&Worksheet Data", 1405, "RunCategoricalAgreement"),
    Heading("Analysis", "C&linical Epidemiology"),
    Calc("M_Misc_False", -1, "Screening &Test Errors", 1406, "LaunchClinicalEpiCalculator", 6),
    Heading("Analysis", "Dis&tributions"),
    Calc("M_Distributions", 1, "&Normal", 5101, "LaunchDistributionCalculator", 0),
    Calc("M_Distributions", 2, "Student's &t", 5102, "LaunchDistributionCalculator", 1),
    Calc("M_Distributions", 3, "&F (Variance Ratio)", 5103, "LaunchDistributionCalculator", 2),
    Calc("M_Distributions", 4, "&Chi-Square", 5104, "LaunchDistributionCalculator", 3),
    Calc("M_Distributions", 5, "Studentized Range (&Q)", 5105, "LaunchDistributionCalculator", 4),
    Calc("M_Distributions", 6, "&Binomial", 5106, "LaunchDistributionCalculator", 5),
    Calc("M_Distributions", 7, "&Poisson", 5107, "LaunchDistributionCalculator", 6),
    Calc("M_Distributions", 8, "&Kendall's tau", 5108, "LaunchDistributionCalculator", 7),
    Calc("M_Distributions", 9, "&Spearman's rho", 5109, "LaunchDistributionCalculator", 8),
    Calc("M_Distributions", 10, "&Non-Central t", 5110, "LaunchDistributionCalculator", 9),
    Heading("Analysis", "Sample Si&ze"),
    Calc("M_Sample", 1, "Paired and 1 sample &t", 2201, "LaunchSampleSizeCalculator", 0),
    Calc("M_Sample", 2, "&Unpaired t", 2202, "LaunchSampleSizeCalculator", 1),
    Calc("M_Sample", 3, "&Independent Case-Control", 2203, "LaunchSampleSizeCalculator", 2),
    Calc("M_Sample", 4, "Independent Coho&rt", 2204, "LaunchSampleSizeCalculator", 3),
    Calc("M_Sample", 5, "&Matched Case-Control", 2205, "LaunchSampleSizeCalculator", 4),
    Calc("M_Sample", 6, "&Paired Cohort", 2206, "LaunchSampleSizeCalculator", 5),
    Calc("M_Sample", 7, "Population &Survey", 2207, "LaunchSampleSizeCalculator", 6),
    Calc("M_Sample", 8, "Sur&vival Times", 2208, "LaunchSampleSizeCalculator", 7),
    Calc("M_Sample", 9, "&Correlation", 2209, "LaunchSampleSizeCalculator", 8),
    Heading("Analysis", "Randomi&zation"),
    Calc("M_Randomization", 1, "&Series x to y", 20701, "LaunchRandomizationCalculator", 0),
    Calc("M_Randomization", 2, "&Intervention-Control Pairs", 20702,
         "LaunchRandomizationCalculator", 1),
    Calc("M_Randomization", 3, "&Two Independent Groups", 20703, "LaunchRandomizationCalculator",
         2),
    Calc("M_Randomization", 4, "&Blocks", 20709, "LaunchRandomizationCalculator", 3),
    Sheet("M_Randomization", 5, "&Preference Allocation", 20704, "RunPreferenceAllocation"),
    // Graphics menu.
    Heading("Graphics", ""),
    Row("M_Graphics", 1, "&Box && Whisker", 150200, "PlotBoxAndWhisker", MenuArgs::Mode, 0, true,
        GraphSend::Picture, kResetGraph),
    Row("M_Graphics", 2, "B&ox && Whisker (Text)", 150100, "PlotBoxAndWhisker", MenuArgs::Mode, -1,
        true, GraphSend::Text, kResetGraph),
    Row("M_Graphics", 3, "&Control", 150330, "PlotControlChart", MenuArgs::None, 0, true,
        GraphSend::Picture, kResetGraph),
    Row("M_Graphics", 4, "&Error Bar", 150300, "PlotErrorBars", MenuArgs::None, 0, true,
        GraphSend::Picture),
    Row("M_Graphics", 5, "&Forest (Meta-Analysis)", 150250, "PlotForestFromWorksheet",
        MenuArgs::None, 0, true, GraphSend::Picture, kResetGraph),
    Row("M_Graphics", 6, "&Histogram", 150500, "PlotHistogram", MenuArgs::Mode, 0, true,
        GraphSend::None, kUnlockReport),
    Row("M_Graphics", 7, "H&istogram (Text)", 150400, "PlotHistogram", MenuArgs::Mode, -1, true,
        GraphSend::None, kUnlockReport),
    Row("M_Graphics", 8, "&Ladder", 150600, "PlotLadder", MenuArgs::None, 0, true,
        GraphSend::Picture),
    Row("M_Graphics", 9, "&Normal", 150700, "PlotNormalScores", MenuArgs::None, 0, true,
        GraphSend::Picture),
    Row("M_Graphics", 10, "Plot &Function", 151310, "LaunchPlotFunction", MenuArgs::Help, 0, false),
    Row("M_Graphics", 11, "&Population Pyramid", 151300, "PlotPopulationPyramid", MenuArgs::None, 0,
        true, GraphSend::Picture),
    Sheet("M_Graphics", 12, "&ROC", 151200, "PlotRocCurves"),
    Row("M_Graphics", 13, "&Scatter", 150900, "PlotScatter", MenuArgs::Mode, 0, true,
        GraphSend::Picture),
    Row("M_Graphics", 14, "Sca&tter (Text)", 150800, "PlotScatter", MenuArgs::Mode, -1, true,
        GraphSend::Text),
    Row("M_Graphics", 15, "Sprea&d", 151000, "PlotSpread", MenuArgs::None, 0, true,
        GraphSend::Picture, kResetGraph),
    Row("M_Graphics", 16, "S&urvival", 151100, "PlotSurvivalCurves", MenuArgs::None, 0, true,
        GraphSend::Picture),
};

// Flattens the headings into the rows. The loop remembers the latest menu and path and stamps them
// on the items that follow, so the first item becomes menu Data, path "&Transformations", control
// M_transform, index 1. Headings yield no row, so a position in the result differs from the
// position in kMenuEntries.
std::vector<MenuRow> buildTable() {
    std::vector<MenuRow> rows;
    QString menu;
    QStringList path;
    for (const MenuEntry& e : kMenuEntries) {
        if (e.menu) {
            // Latin-1 decoding turns each byte into one character, so the table text has to stay
            // within that set; a UTF-8 literal with accented letters would come out garbled.
            menu = QString::fromLatin1(e.menu);
            // "&Parametric|Summary &Data t" gives two levels. Skipping empty parts turns "" into
            // an empty list; without it the split would yield one empty caption and BuildTableMenu
            // would make a nameless submenu.
            path = QString::fromLatin1(e.path).split(QLatin1Char('|'), Qt::SkipEmptyParts);
            continue;
        }
        MenuRow r;
        r.menu = menu;
        r.path = path;
        r.control = QString::fromLatin1(e.control);
        r.index = e.index;
        r.caption = QString::fromLatin1(e.caption);
        r.help = e.help;
        r.routine = QString::fromLatin1(e.routine);
        r.args = e.args;
        r.k = e.k;
        r.loop = e.loop;
        r.send = e.send;
        // The masked value is 0 or the bit itself, and conversion to bool makes it false or true:
        // flags 2 & kResetGraph is 2, hence true.
        r.resetGraph = e.flags & kResetGraph;
        r.unlockReport = e.flags & kUnlockReport;
        // Derived from the menu and not from the routine. PlotRocCurves therefore counts as
        // graphics when chosen from the Graphics menu, but not from Analysis, Nonparametric. The
        // comparison needs the exact heading text, so renaming that menu means changing it here
        // too.
        r.graphics = menu == QLatin1String("Graphics");
        r.quickSummary = e.flags & kQuickSummary;
        r.separatorBefore = e.flags & kSeparatorBefore;
        rows.push_back(r);
    }
    return rows;
}

// Dynamic property that ties an action to its row number in MenuTable(). Its presence also sets
// table items apart from other commands placed in the same menu.
constexpr const char* kRowProperty = "korvaneMenuRow";

// Walks the menu depth first and appends the table's own actions to out, which is not cleared
// first. Separators and the window's own commands lack the property and are passed over, so a
// refresh leaves their enabled state alone.
void CollectActions(QMenu& menu, std::vector<QAction*>& out) {
    for (QAction* a : menu.actions()) {
        // An action that carries a submenu is descended into and never collected itself, so
        // submenu titles are not enabled or disabled by the refresh.
        if (a->menu())
            CollectActions(*a->menu(), out);
        else if (a->property(kRowProperty).isValid())
            out.push_back(a);
    }
}

}  // namespace

// Built on the first call and constant from then on. Actions store row numbers and RunMenuRow
// holds a reference to a row while it runs, so the table must not be reordered or rebuilt during
// the program.
const std::vector<MenuRow>& MenuTable() {
    static const std::vector<MenuRow> table = buildTable();
    return table;
}

// Binds a name, replacing an earlier binding; an empty routine removes it. Menus already built do
// not change at once: their items take up the new state when RefreshTableMenu next runs, which
// happens each time the menu opens.
void RegisterMenuRoutine(const QString& name, MenuRoutine routine) {
    if (routine)
        Registry().insert(name, std::move(routine));
    else
        Registry().remove(name);
}

// Presence of the key is enough, because RegisterMenuRoutine stores no empty routine: a name found
// here can be called.
bool IsMenuRoutineRegistered(const QString& name) { return Registry().contains(name); }

// Makes the bare call, with the same false result for an unbound name. The help context, the batch
// cycle and the graph sends belong to RunMenuRow and do not happen here.
bool CallMenuRoutine(const QString& name, const MenuCall& call) { return CallRoutine(name, call); }

// Runs one menu command from start to end: set the help context, call the routine, send its graph,
// and in batch mode repeat on a fresh selection. The cycle ends when the row does not loop, when
// batch mode is off after a pass, or when a repetition asked for no data. The graph reset and the
// release of analysis data follow once, after the last pass.
void RunMenuRow(const MenuRow& row) {
    SelectionPanel& panel = worksheetHost().Panel();
    MenuCall call;
    call.help = row.help;
    call.k = row.k;
    if (row.quickSummary) {
        // Its own prompt must not start a cycle, nor may it change the help context.
        QCheckBox* batch = panel.findChild<QCheckBox*>();
        if (batch) batch->setEnabled(false);
        CallRoutine(row.routine, call);
        if (batch) batch->setEnabled(true);
        // Leaves before the loop and the clean-up, so the other flags of a quick-summary row would
        // have no effect.
        return;
    }
    // Set once, ahead of the loop, so that help asked for during the routine's prompts belongs to
    // this command. Later passes do not set it again.
    platform::help::SetCurrentHelpContext(row.help);
    // The first pass runs with repeated false. It has to be told apart because it may work on
    // cells selected before the command was chosen, without asking.
    for (bool repeated = false;; repeated = true) {
        // Every wait for a selection ends by setting the panel's outcome.
        bool prompted = false;
        // Connected anew for each pass, so prompted tells about this pass alone. The lambda runs
        // directly when the signal is emitted in the panel's thread, so the flag is already set
        // when the routine returns.
        const QMetaObject::Connection watch = QObject::connect(
            &panel, &SelectionPanel::outcomeSet, &panel, [&prompted] { prompted = true; });
        const bool drawn = CallRoutine(row.routine, call);
        // Must come before the end of the pass, because the lambda refers to the local prompted.
        // Disconnecting right after the routine also keeps an outcome set during the sends below
        // from counting as a prompt for data.
        QObject::disconnect(watch);
        // Read back after the call, since the routine may have changed the context while it ran;
        // the follow-up calls then carry the topic of what was actually done, not the one of the
        // menu item.
        const int32_t help = platform::help::CurrentHelpContext();
        if (drawn && row.send == GraphSend::Picture)
            CallRoutine(kSendGraphToReport, MenuCall{help, 0});
        if (drawn && row.send == GraphSend::Text)
            CallRoutine(kSendTextGraphToReport, MenuCall{help, 0});
        // Does not depend on drawn, so the report choice is also unlocked after a pass that was
        // cancelled or failed.
        if (row.unlockReport) CallRoutine(kUnlockReportChoice, MenuCall{help, 0});
        // Tested after the routine, so the command runs at least once, and batch mode switched on
        // or off during the pass counts from here on.
        if (!row.loop || !panel.isBatchMode()) break;
        // Example with a block selected and batch mode on: pass 1 uses the block without prompting
        // and the cycle goes on, as repeated is still false. If pass 2 prompts, the cycle
        // continues; if it does not, both conditions hold and it stops.
        if (repeated && !prompted) {
            // A repetition starts on a single cell and must ask for data; one that did not
            // would repeat without end, so the cycle ends.
            panel.setBatchMode(false);
            break;
        }
        // Shrinks the selection before the next pass, so the routine does not find the block it
        // has just analysed and silently run on it again.
        CollapseSelectionToActiveCell();
    }
    // Uses row.help and not the context read back in the loop, and runs even when no pass returned
    // true.
    if (row.resetGraph) CallRoutine(kResetGraphState, MenuCall{row.help, 0});
    if (row.graphics) ReleaseAnalysisData();
}

// Adds the rows of one top-level menu to an existing QMenu. With before set, top-level entries go
// in front of that action, which should belong to menu; with null they are appended. Repeated
// insertion before the same action keeps table order: A, then B, before X gives A, B, X. A second
// call on the same menu would add the items again.
void BuildTableMenu(QMenu& menu, const QString& name, QAction* before) {
    const std::vector<MenuRow>& table = MenuTable();
    // Holds the submenus made during this call, by full path, so that a path returning later in
    // the table finds its submenu. Submenus already in the menu are not looked up.
    QHash<QString, QMenu*> submenus;
    for (size_t i = 0; i < table.size(); ++i) {
        const MenuRow& row = table[i];
        // Compares with the heading text exactly, so the name is "Data", "Analysis" or "Graphics",
        // without an ampersand.
        if (row.menu != name) continue;
        QMenu* target = &menu;
        QString key;
        for (const QString& caption : row.path) {
            // The key grows level by level: "|&Parametric", then "|&Parametric|Summary &Data t".
            // The whole path is needed because a caption can occur under different parents:
            // "&Nonparametric" is a submenu of Analysis and also of Regression and Correlation,
            // and keyed by caption alone the two would merge.
            key += u'|' + caption;
            // Looking up an unknown key inserts a null pointer, and the reference lets the new
            // submenu be stored in that slot. The reference is valid until the hash is next
            // changed, so insert nothing into submenus while sub is in use.
            QMenu*& sub = submenus[key];
            if (!sub) {
                // Parented to the menu it opens from, so it is deleted together with it.
                sub = new QMenu(caption, target);
                // The before action lies in the top-level menu, so it can position entries there
                // but not inside a submenu, where entries are appended. The separator and the
                // action below follow the same rule.
                if (target == &menu && before)
                    menu.insertMenu(before, sub);
                else
                    target->addMenu(sub);
            }
            target = sub;
        }
        // Added before the action is created, so the line lands between the earlier entries of
        // target and this item.
        if (row.separatorBefore) {
            if (target == &menu && before)
                menu.insertSeparator(before);
            else
                target->addSeparator();
        }
        auto* action = new QAction(row.caption, target);
        action->setObjectName(row.index >= 0 ? row.control + u'_' + QString::number(row.index)
                                             : row.control);
        // The row number is the position in MenuTable(), counted over all three menus, not within
        // this one. RefreshTableMenu uses it to find the routine name again.
        action->setProperty(kRowProperty, int(i));
        action->setEnabled(IsMenuRoutineRegistered(row.routine));
        // Captures the row number and looks the row up when triggered. With the action as context
        // object, the connection ends when the action is destroyed.
        QObject::connect(action, &QAction::triggered, action, [i] { RunMenuRow(MenuTable()[i]); });
        if (target == &menu && before)
            menu.insertAction(before, action);
        else
            target->addAction(action);
    }
    // Refresh on every opening, so routines bound later enable their items.
    QObject::connect(&menu, &QMenu::aboutToShow, &menu, [m = QPointer<QMenu>(&menu)] {
        // Connected for the top-level menu alone; the refresh descends into the submenus, so their
        // items are up to date before the user can open them.
        if (m) RefreshTableMenu(*m);
    });
}

// Sets each table item to enabled exactly when its routine is bound at this moment. It changes
// nothing else, so it can be called at any time, also directly after a registration.
void RefreshTableMenu(QMenu& menu) {
    std::vector<QAction*> actions;
    CollectActions(menu, actions);
    const std::vector<MenuRow>& table = MenuTable();
    for (QAction* a : actions) {
        const int i = a->property(kRowProperty).toInt();
        // Guards the table access: a property value outside the table leaves the action as it is.
        if (i >= 0 && size_t(i) < table.size())
            a->setEnabled(IsMenuRoutineRegistered(table[size_t(i)].routine));
    }
}

}  // namespace korvane::worksheet
