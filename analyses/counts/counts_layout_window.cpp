// counts_layout_window.cpp: the sections, layouts and dispatch rows of the chi-square and
// exact sections and of the prospective risk.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/counts/counts_layout_window.h"

#include "analyses/counts/chi_square_report.h"
#include "analyses/counts/exact_tests_report.h"
#include "analyses/counts/mantel_haenszel_report.h"
#include "analyses/counts/prospective_risk_report.h"

namespace korvane::analyses::counts {

namespace {

using P = CountsPrefill;

// Becomes label 4 of Chi 0 and Exact 1, 2 and 5. The two risk tests of section Misc spell out
// their own heading, so a change here does not reach them.
constexpr const char* kCharacteristic = "Characteristic  (press F1 for an example):\nPresent";
constexpr const char* kControlCategory =
    "Control/reference category (press F1 for an example):\nPresent";
constexpr const char* kStrataCaption =
    "A combined analysis may be performed for a series of tables.\nEnter observed frequencies "
    "for each table:";

// Builds Chi 1, 2 and 3. The first two differ in nothing but the index, and their dispatch rows
// tell them apart; the third adds the score column.
CountsLayout TwoByK(int32_t index, bool scores) {
    CountsLayout l;
    l.section = "Chi";
    l.index = index;
    l.caption = "2 by k chi-square test";
    l.labels = {{4, scores ? "\nEnter frequencies and score for each row:"
                           : "\nEnter frequencies for each row:"}};
    l.grid.shown = true;
    l.grid.columns = scores ? 3 : 2;
    l.grid.rows = 3000;
    l.grid.widthTwips = scores ? 4055 : 2985;
    l.grid.heightTwips = 2300;
    // All three headings are given in both cases; with two columns the last one has no column to
    // head.
    l.grid.headings = {"+ success", "- failure", "score"};
    l.grid.horizontalScroll = false;
    // Has to agree with the column count above, 3 with scores and 2 without.
    l.grid.entryColumns = scores ? 3 : 2;
    // These match the Chi indexes of the three 2 by k tests and the r by c test, and OwnLayouts
    // gives the r by c layout the same list. Renumbering those tests means updating both.
    l.grid.keepAfter = {1, 2, 3, 4};
    l.prefill = scores ? P::TwoByK : P::SharedThenTwoByK;
    return l;
}

// Serves Chi 4 and Exact 3, which also share one run function. They differ in keepAfter and
// prefill: the exact one gets an empty list and no prefill.
CountsLayout RxC(const char* section, int32_t index, std::vector<int32_t> keepAfter,
                 CountsPrefill prefill) {
    CountsLayout l;
    l.section = section;
    l.index = index;
    l.caption = "r by c chi-square and exact tests";
    l.labels = {{4, "\nEnter row and column data:"}};
    l.grid.shown = true;
    l.grid.columns = 256;
    l.grid.rows = 3000;
    // Names the first five of the 256 columns.
    l.grid.headings = {"A", "B", "C", "D", "E"};
    l.grid.enterToGrid = true;
    l.grid.entryColumns = 256;
    l.grid.keepAfter = std::move(keepAfter);
    l.prefill = prefill;
    return l;
}

// Meant for index 6 or 7 alone. The captions test for 6 and the untick for 7, so another index
// would get the Woolf captions without the untick.
CountsLayout Strata(int32_t index) {
    CountsLayout l;
    l.section = "Chi";
    l.index = index;
    l.caption =
        index == 6 ? "Mantel Haenzsel test for a two by two series" : "Woolf chi-square analysis";
    l.labels = {{4, kStrataCaption}};
    l.confidencePosition = 4;
    l.optCaption = index == 6 ? "Forest plot" : "Show intermediates";
    l.optUntick = index == 7;
    l.grid.shown = true;
    l.grid.columns = 2;
    l.grid.rows = 900;
    l.grid.widthTwips = 2425;
    l.grid.heightTwips = 1600;
    l.grid.headingBars = false;
    l.grid.horizontalScroll = false;
    l.grid.entryColumns = 2;
    // Each table takes three rows, a separator and two rows of counts, so the 900 rows hold 300
    // tables. Keep the row count a multiple of 3, or the last table is cut short.
    l.grid.separatorPeriod = 3;
    l.grid.keepAfter = {6, 7};
    // Row 1 is the separator of the first table, so row 2 is its first row of counts.
    l.grid.activeRow = 2;
    return l;
}

// Options are listed in index order, as CountsHelpContext reads them by position. Misc lists all
// seven of its tests and Exact its Poisson limits, although the layouts of Misc 1 to 6 and Exact 6
// are joined in from ExtraCountsLayouts. Several options may share a help context, as the three 2
// by k tests do with 1302.
std::vector<CountsSection> OwnSections() {
    return {
        {"Chi",
         "Chi-square tests on counts",
         "Chi \u00b2 Tests",
         120,
         108,
         2055,
         2775,
         {{"&2 by 2", 1301},
          {"2 by k without trend", 1302},
          {"2 by &k (scores 1 to k)", 1302},
          {"2 by k (enter scores)", 1302},
          {"&r by c", 1305},
          {"&Matched pairs", 1104},
          {"Mantel-Haens&zel", 1307},
          {"&Woolf", 1308}}},
        {"Exact",
         "Exact tests on counts",
         "Exact Tests",
         120,
         120,
         2025,
         2520,
         {{"&Sign", 1101},
          {"&Fisher's", 1102},
          {"E&xpanded Fisher's", 1103},
          {"&r by c Fisher's", 1305},
          {"&Matched pairs", 1104},
          {"O&dds ratio CI", 1105},
          {"&Poisson rate CI", 20910}}},
        {"Misc",
         "Miscellaneous methods",
         "Miscellaneous",
         90,
         90,
         2175,
         2385,
         {{"&Risk (prospective)", 1401},
          {"Risk (r&etrospective)", 1409},
          {"&Diagnostic (2 by 2)", 1402},
          {"&Likelihood ratios", 1403},
          {"&No. needed to treat", 1404},
          {"&Kappa && Maxwell", 1405},
          {"&False result probability", 1406}}},
    };
}

// The builders return plain values, so a test that needs one more caption takes the layout,
// appends label 9 beside the heading in label 4, and then adds it to the rows.
std::vector<CountsLayout> OwnLayouts() {
    std::vector<CountsLayout> rows;
    rows.push_back(TwoByTwoLayout("Chi", 0, "2 by 2 chi-square test", kCharacteristic, 1));
    rows.push_back(TwoByK(1, false));
    rows.push_back(TwoByK(2, false));
    rows.push_back(TwoByK(3, true));
    rows.push_back(RxC("Chi", 4, {1, 2, 3, 4}, P::SharedTable));
    CountsLayout pairs =
        TwoByTwoLayout("Chi", 5, "NcNemar and exact matched pairs test", kControlCategory, 1);
    pairs.labels.push_back({9, "Case/index category:"});
    rows.push_back(pairs);
    rows.push_back(Strata(6));
    rows.push_back(Strata(7));

    rows.push_back(BoxesLayout(
        "Exact", 0, "Sign test",
        {{0, "Total observations in your sample"}, {1, "Subjects with study characteristic"}}, 0,
        1));
    CountsLayout fisher = TwoByTwoLayout("Exact", 1, "Fisher's exact test", kCharacteristic, -1);
    fisher.labels.push_back({9, "Outcome:"});
    rows.push_back(fisher);
    CountsLayout expanded =
        TwoByTwoLayout("Exact", 2, "Expanded Fisher-Irwin test", kCharacteristic, -1);
    expanded.labels.push_back({9, "Outcome:"});
    rows.push_back(expanded);
    rows.push_back(RxC("Exact", 3, {}, P::None));
    CountsLayout exactPairs =
        TwoByTwoLayout("Exact", 4, "McNemar and exact matched pairs test", kControlCategory, 1);
    exactPairs.labels.push_back({9, "Case/index category:"});
    rows.push_back(exactPairs);
    CountsLayout orci =
        TwoByTwoLayout("Exact", 5, "Exact confidence limits for 2 by 2 odds", kCharacteristic, 1);
    orci.labels.push_back({9, "Outcome:"});
    rows.push_back(orci);

    rows.push_back(TwoByTwoLayout("Misc", 0, "Risk (prospective)",
                                  "Characteristic (press F1 for an example):\nPresent", 1));
    return rows;
}

// The three 2 by k tests share one run function and one .rtf name; the number after the function,
// 0, 1 or 2 for indexes 1, 2 and 3, is what separates them. AskStudyType is attached to the 2 by 2
// chi-square alone.
std::vector<CountsDispatch> OwnDispatches() {
    return {
        {"Chi", 0, "chi2x2.rtf", RunTwoByTwoChiSquare, 0, AskStudyType},
        {"Chi", 1, "chi2xc.rtf", RunTwoByKChiSquare, 0},
        {"Chi", 2, "chi2xc.rtf", RunTwoByKChiSquare, 1},
        {"Chi", 3, "chi2xc.rtf", RunTwoByKChiSquare, 2},
        {"Chi", 4, "chirxc.rtf", RunTypedRxCTable},
        {"Chi", 5, "mcnamar.rtf", RunMatchedPairs},
        {"Chi", 6, "mantel.rtf", RunTypedMantelHaenszel},
        {"Chi", 7, "woolf.rtf", RunTypedWoolfTest},
        {"Exact", 0, "sign.rtf", RunSignTest},
        {"Exact", 1, "fisher.rtf", RunFisherExact2x2},
        {"Exact", 2, "fisherx.rtf", RunExpandedFisher},
        {"Exact", 3, "chirxc.rtf", RunTypedRxCTable},
        {"Exact", 4, "mcnamar.rtf", RunMatchedPairs},
        {"Exact", 5, "orci.rtf", RunExactOddsRatioCI},
        {"Misc", 0, "relrisk.rtf", RunProspectiveRisk},
    };
}

// Own rows come first. The Find functions return the first match, so if a section and index stood
// in both lists, the own row would win.
template <class Row>
std::vector<Row> Joined(std::vector<Row> own, std::vector<Row> extra) {
    for (Row& r : extra) own.push_back(std::move(r));
    return own;
}

// Compares whole words without regard to case: "chi" matches "Chi", but "Ch" does not.
bool SameWord(const char* word, const QString& other) {
    return other.compare(QString::fromLatin1(word), Qt::CaseInsensitive) == 0;
}

}  // namespace

// Box numbers skip 3, and label 4 is the heading although 4 is also a box, so labels and boxes are
// numbered apart here, unlike in BoxesLayout. Callers adjust the returned layout, for example by
// adding row and column captions.
CountsLayout TwoByTwoLayout(const char* section, int32_t index, const char* caption,
                            const char* heading, int32_t confidence) {
    CountsLayout l;
    l.section = section;
    l.index = index;
    l.caption = caption;
    l.boxes = {1, 2, 4, 5};
    l.twoByTwo = true;
    l.boxesSharedAs = "2 by 2 table of counts";
    l.labels = {{4, heading}};
    l.confidencePosition = confidence;
    l.grid.entryColumns = 2;
    l.enterBox = 5;
    l.prefill = CountsPrefill::Four;
    l.focusBox = 1;
    return l;
}

// Box and label share a number in these layouts, and the boxes keep the order of the labels. The
// list must contain box 0, which gets the focus, and the box named by enterBox.
CountsLayout BoxesLayout(const char* section, int32_t index, const char* caption,
                         std::vector<std::pair<int32_t, const char*>> labels, int32_t confidence,
                         int32_t enterBox) {
    CountsLayout l;
    l.section = section;
    l.index = index;
    l.caption = caption;
    // Must run before the labels are moved away on the next statement.
    for (const auto& [box, text] : labels) l.boxes.push_back(box);
    l.labels = std::move(labels);
    l.confidencePosition = confidence;
    l.enterBox = enterBox;
    l.focusBox = 0;
    return l;
}

// Built on the first call and unchanged until the program ends, so the pointers that
// FindCountsSection hands out stay valid. The same holds for the layouts and dispatch rows below.
const std::vector<CountsSection>& CountsSections() {
    static const std::vector<CountsSection> rows = Joined(OwnSections(), ExtraCountsSections());
    return rows;
}

const std::vector<CountsLayout>& CountsLayouts() {
    static const std::vector<CountsLayout> rows = Joined(OwnLayouts(), ExtraCountsLayouts());
    return rows;
}

const std::vector<CountsDispatch>& CountsDispatches() {
    static const std::vector<CountsDispatch> rows =
        Joined(OwnDispatches(), ExtraCountsDispatches());
    return rows;
}

const CountsSection* FindCountsSection(const QString& word) {
    for (const CountsSection& s : CountsSections())
        if (SameWord(s.word, word)) return &s;
    return nullptr;
}

// The index is compared first, which spares building a string for rows that cannot match. Callers
// must be ready for null, the answer for an unknown section or index.
const CountsLayout* FindCountsLayout(const QString& section, int32_t index) {
    for (const CountsLayout& l : CountsLayouts())
        if (l.index == index && SameWord(l.section, section)) return &l;
    return nullptr;
}

const CountsDispatch* FindCountsDispatch(const QString& section, int32_t index) {
    for (const CountsDispatch& d : CountsDispatches())
        if (d.index == index && SameWord(d.section, section)) return &d;
    return nullptr;
}

// Returns 0 for an unknown section or an index outside its options. The null test has to stand
// first, since the size is read through the pointer, and a negative index must be refused before
// the cast to size_t turns it into a huge one. Chi with index 4 gives 1305, with index 8 it gives
// 0.
int32_t CountsHelpContext(const QString& section, int32_t index) {
    const CountsSection* s = FindCountsSection(section);
    if (s == nullptr || index < 0 || index >= int32_t(s->options.size())) return 0;
    return s->options[size_t(index)].helpContext;
}

}  // namespace korvane::analyses::counts
