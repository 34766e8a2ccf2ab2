// counts_layout_extra_window.cpp: the sections, layouts and dispatch rows of the proportion
// and rate sections, of the other miscellaneous tests and of the exact Poisson limits.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QCheckBox>
#include <QLineEdit>

#include "analyses/counts/counts_layout_window.h"
#include "analyses/counts/counts_window.h"
#include "analyses/counts/typed_tests_report.h"
#include "platform/runtime/regional_symbols.h"

namespace korvane::analyses::counts {

namespace {

using P = CountsPrefill;

// A grid of strata for the standardisations: 300 headed rows, Enter left to the grid.
CountsGridSetup StrataGrid(std::vector<const char*> headings, int32_t columnWidth,
                           int32_t widthTwips, int32_t heightTwips) {
    CountsGridSetup g;
    g.shown = true;
    // The count has to be read before the move below, which leaves the passed list in an
    // unspecified state. The three headings of the direct test give 3 columns and 3 entry columns,
    // the two of the indirect test give 2.
    g.columns = int32_t(headings.size());
    g.rows = 1000;
    g.headings = std::move(headings);
    g.enterToGrid = true;
    g.entryColumns = g.columns;
    g.rowHeadingPattern = "Group %1";
    g.rowHeadings = 300;
    g.columnWidth = columnWidth;
    g.widthTwips = widthTwips;
    // Twips run 1440 to the inch, so the direct test's 1560 makes a grid a little over an inch
    // high.
    g.heightTwips = heightTwips;
    return g;
}

// The probability of a single proportion starts at .5 in the user's decimal form.
void SingleProportionDefault(CountsWindow& w) {
    // Box 2 is the probability box by its number in PropLayouts, so renumbering the boxes there
    // means changing it here too. A decimal comma gives ",5".
    w.Value(2)->setText(platform::runtime::DecimalSymbol() + QStringLiteral("5"));
}

// Each choice of the two-rate comparison ticks the conditional analysis again.
void TickConditional(CountsWindow& w) { w.Opt()->setChecked(true); }

// Indexes 1 to 6 of section Misc; index 0, the prospective risk, comes from OwnLayouts. An index
// is also the test's place among the options in OwnSections and the key of its dispatch row, so
// the three must change together.
std::vector<CountsLayout> MiscLayouts() {
    std::vector<CountsLayout> rows;
    rows.push_back(TwoByTwoLayout("Misc", 1, "Risk (retrospective)",
                                  "Characteristic (press F1 for an example):\nPresent", 1));
    // The builder has already set label 4 and the boxes, so the further captions are appended;
    // assigning a new list would drop the heading.
    CountsLayout diagnostic = TwoByTwoLayout("Misc", 2, "Diagnostic test analysis (2 by 2)",
                                             "Disease or feature:\nPresent", 1);
    diagnostic.labels.push_back({9, "Test:"});
    diagnostic.labels.push_back({8, "Positive"});
    diagnostic.labels.push_back({7, "Negative"});
    rows.push_back(diagnostic);

    // A grid test with no value boxes, which neither builder covers, so the fields are set one by
    // one.
    CountsLayout ratios;
    ratios.section = "Misc";
    ratios.index = 3;
    ratios.caption = "Likelihood ratios";
    ratios.labels = {{4, "\nEnter frequencies for each level of test result:"}};
    ratios.confidencePosition = 3;
    ratios.grid.shown = true;
    ratios.grid.columns = 2;
    ratios.grid.rows = 1000;
    ratios.grid.headings = {"+ feature", "- feature"};
    ratios.grid.rowHeadingPattern = "Level %1";
    ratios.grid.rowHeadings = 1000;
    ratios.grid.columnWidth = 2525;
    ratios.grid.widthTwips = 3470;
    ratios.grid.heightTwips = 1695;
    ratios.grid.entryColumns = 2;
    ratios.prefill = P::TwoByK;
    // Equal to the grid's rows and row headings above; a change to one of the three calls for a
    // look at the others.
    ratios.prefillRows = 1000;
    rows.push_back(ratios);

    // The first member of each pair is the box's own number, not its place in the list: the fifth
    // box is number 6. The last argument, enterBox, uses that number as well, so it is 6 and not
    // 4.
    rows.push_back(BoxesLayout("Misc", 4, "Number needed to treat",
                               {{0, "Total number in CONTROL group"},
                                {1, "Number in CONTROL group who suffer an event"},
                                {2, "Total number in TREATED group"},
                                {3, "Number in TREATED group who suffer an event"},
                                {6, "Expected risk of event without treatment (optional)"}},
                               5, 6));

    // Row i stands for value i from rater 1 and column i for value i from rater 2, so agreement
    // lies on the diagonal. Rows, columns and both heading counts therefore share one size, 256,
    // and must be changed together.
    CountsLayout kappa;
    kappa.section = "Misc";
    kappa.index = 5;
    kappa.caption = "Inter-rater agreement and difference (2 raters)";
    kappa.labels = {{4, "\nEnter values assigned by rater 1 (R1) and rater 2 (R2):"}};
    kappa.confidencePosition = 3;
    kappa.grid.shown = true;
    kappa.grid.columns = 256;
    kappa.grid.rows = 256;
    kappa.grid.rowHeadingPattern = "R1 (%1)";
    kappa.grid.rowHeadings = 256;
    kappa.grid.columnHeadingPattern = "R2 (%1)";
    kappa.grid.columnHeadings = 256;
    kappa.grid.widthTwips = 4425;
    kappa.grid.heightTwips = 1695;
    kappa.grid.enterToGrid = true;
    kappa.grid.entryColumns = 256;
    rows.push_back(kappa);

    // Box 2 takes n and not the rate: a condition found in 1 of 200 people is typed as 200, not as
    // 0.005.
    rows.push_back(
        BoxesLayout("Misc", 6, "Screening test errors",
                    {{0,
                      "Probability of a POSITIVE test when subject HAS the test condition "
                      "(i.e. sensitivity)."},
                     {1,
                      "Probability of a POSITIVE test when subject does NOT have the "
                      "condition (i.e. 1-specificity)."},
                     {2, "Enter n where the population case rate for the condition is 1/n."}},
                    -1, 2));
    return rows;
}

std::vector<CountsLayout> PropLayouts() {
    CountsLayout single = BoxesLayout("Prop", 0, "Single proportion",
                                      {{0, "Total number of observations"},
                                       {1, "Number responding"},
                                       {2, "Probability of success on each trial"}},
                                      1, 2);
    // A function and not an entry in defaults, because the layouts are built once and kept, while
    // the decimal symbol is looked up when this runs on the window.
    single.extra = SingleProportionDefault;
    CountsLayout paired = BoxesLayout("Prop", 1, "Paired proportions",
                                      {{0, "TOTAL number in study"},
                                       {1, "Number responding in BOTH categories"},
                                       {2, "Number responding in FIRST category only"},
                                       {3, "Number responding in SECOND category only"}},
                                      2, 3);
    // Box 2 is a count here and a sample total in the next test, but a probability in the single
    // test, so each layout states its own starting text for it.
    paired.defaults = {{2, ""}};
    CountsLayout two = BoxesLayout("Prop", 2, "Two independent proportions",
                                   {{0, "Total observations in SAMPLE 1"},
                                    {1, "Number responding in SAMPLE 1"},
                                    {2, "Total observations in SAMPLE 2"},
                                    {3, "Number responding in SAMPLE 2"}},
                                   2, 3);
    two.defaults = {{2, ""}};
    return {single, paired, two};
}

// Serves Rate 0 and Exact 6, which differ just in section, index and confidence position. Both are
// dispatched to RunPoissonRateInterval, so box 0 must stay the events and box 1 the time for the
// two of them.
CountsLayout PoissonRateLayout(const char* section, int32_t index, int32_t confidence) {
    return BoxesLayout(section, index, "Exact confidence limits for Poisson rates",
                       {{0, "Number of events observed"},
                        {1, "Time at risk of event during observation period (e.g. person-time)"}},
                       confidence, 1);
}

std::vector<CountsLayout> RateLayouts() {
    std::vector<CountsLayout> rows;
    rows.push_back(PoissonRateLayout("Rate", 0, 1));
    // Boxes 1, 2, 4 and 5, the Four prefill and the focus on box 1 are kept from the builder. The
    // changes below have to follow this call, since it sets boxesSharedAs itself.
    CountsLayout two =
        TwoByTwoLayout("Rate", 1, "Comparison of two rates", "Exposure:\nExposed", 1);
    two.labels.push_back({10, "Not exposed"});
    two.labels.push_back({9, "Outcome:"});
    two.labels.push_back({8, "Cases"});
    two.labels.push_back({7, "Person-time"});
    two.optCaption = "Conditional maxiumum likelihood analysis";
    two.boxesSharedAs = nullptr;  // cases and person-time, no table of counts
    two.extra = TickConditional;
    rows.push_back(two);

    CountsLayout direct;
    direct.section = "Rate";
    direct.index = 2;
    direct.caption = "Direct standardization of rates";
    direct.labels = {
        {4, "\nEnter index events and person-time (PT) and reference size for each group/stratum:"},
        {5, "Multiplier for person-time results"}};
    direct.grid = StrataGrid({"Index Events", "Index PT", "Reference Size"}, 3765, 6190, 1560);
    direct.confidencePosition = 3;
    // Turns on the multiplier, whose caption is label 5 above; it is not listed in boxes, which
    // stays without entries for this test.
    direct.multiplier = true;
    rows.push_back(direct);

    CountsLayout indirect;
    indirect.section = "Rate";
    indirect.index = 3;
    indirect.caption = "Indirect standardization of rates and SMR";
    // The observed deaths are the one value outside the grid. Box and label carry the same number,
    // 6, while label 5 again belongs to the multiplier.
    indirect.boxes = {6};
    indirect.labels = {
        {4, "\nEnter reference rates and index person-time (PT) for each group/stratum:"},
        {5, "Multiplier for reference population rates"},
        {6, "Number of deaths observed in index population or sample"}};
    indirect.grid = StrataGrid({"Reference Rate", "Index PT"}, 5300, 5900, 1310);
    indirect.confidencePosition = 3;
    indirect.multiplier = true;
    rows.push_back(indirect);
    return rows;
}

}  // namespace

// The place of an option in its list is the test's index: option 2 of Rate is the direct
// standardization, help context 20930, and its layout and dispatch row are keyed ("Rate", 2). A
// new option goes at the end, or the later indexes shift. In the captions & marks the shortcut
// letter and && shows a plain ampersand.
std::vector<CountsSection> ExtraCountsSections() {
    return {
        {"Prop",
         "Tests on proportions",
         "Proportion Tests",
         120,
         120,
         2052,
         1272,
         {{"&Single", 1201}, {"&Paired", 1202}, {"&Two independent", 1203}}},
        {"Rate",
         "Poisson methods for rates",
         "Rates",
         105,
         435,
         2145,
         1815,
         {{"&Poisson Rate CI", 20910},
          {"Compare &Two Rates", 20920},
          {"&Direct Standardization", 20930},
          {"Indirect Std. && &SMR", 20940}}},
    };
}

std::vector<CountsLayout> ExtraCountsLayouts() {
    std::vector<CountsLayout> rows = MiscLayouts();
    // The two temporary vectors live until the loop ends. Elements of a braced list are const, so
    // the rows are copied, not moved.
    for (const std::vector<CountsLayout>& more : {PropLayouts(), RateLayouts()})
        rows.insert(rows.end(), more.begin(), more.end());
    // The exact section's Poisson limits share the boxes of the rates section's first test.
    rows.push_back(PoissonRateLayout("Exact", 6, 0));
    return rows;
}

// One row for each of the 14 layouts of ExtraCountsLayouts, matched by section and index and not
// by position. A layout added there needs its row here, or FindCountsDispatch returns null for it.
std::vector<CountsDispatch> ExtraCountsDispatches() {
    return {
        {"Misc", 1, "retro_r.rtf", RunRetrospectiveRisk},
        {"Misc", 2, "diagnost.rtf", RunDiagnosticTest2x2},
        {"Misc", 3, "likely.rtf", RunLikelihoodRatios},
        {"Misc", 4, "treat.rtf", RunNumberNeededToTreat},
        {"Misc", 5, "kappa.rtf", RunKappaAndMaxwell},
        {"Misc", 6, "falser.rtf", RunFalseResultProbability},
        {"Prop", 0, "p_sng.rtf", RunSingleProportion},
        {"Prop", 1, "p_pair.rtf", RunPairedProportions},
        {"Prop", 2, "p_unpair.rtf", RunTwoIndependentProportions},
        {"Rate", 0, "prate.rtf", RunPoissonRateInterval},
        {"Rate", 1, "incid.rtf", Rate_Compare_Two},
        {"Rate", 2, "dstdr.rtf", RunTypedDirectStandardization},
        {"Rate", 3, "stdmort.rtf", RunTypedIndirectStandardization},
        {"Exact", 6, "prate.rtf", RunPoissonRateInterval},
    };
}

}  // namespace korvane::analyses::counts
