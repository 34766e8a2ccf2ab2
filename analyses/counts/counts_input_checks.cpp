// counts_input_checks.cpp: the input rules of the counts calculator's tests and their check.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/counts/counts_input_checks.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <optional>

#include "analyses/counts/counts_layout_window.h"
#include "platform/grid/formula.h"
#include "platform/runtime/input_parsing.h"
#include "platform/runtime/vb_conversions.h"

namespace korvane::analyses::counts {

namespace {

using E = CountsEntry;

// The four boxes of a 2 by 2 entry, each a count.
std::vector<CountsBoxRule> TableOfCounts() {
    // The order sets which fault is reported first: boxes 1 and 4 share the upper row of the table
    // and 2 and 5 the lower, as CountsBoxName pairs them, so the table is checked row by row.
    return {{1, E::Count}, {4, E::Count}, {2, E::Count}, {5, E::Count}};
}

// The leading true is what makes CheckCountsInput go on to CheckGrid. The columns list may be
// shorter than the grid, since ColumnEntry repeats its last kind.
CountsGridRule Grid(std::vector<CountsEntry> columns, bool strata = false) {
    return {true, std::move(columns), strata};
}

// Each row holds section, index, box rules, sum rules and grid rule. A sum rule lists parts and
// then their total: {{1, 2, 3}, 0} means boxes 1, 2 and 3 together may not exceed box 0. Keep each
// pair of section and index unique, because the lookup stops at the first match.
std::vector<CountsInputRules> Rules() {
    const std::vector<CountsBoxRule> none;
    // The events of a Poisson rate are a count: a fraction has no Poisson distribution.
    const std::vector<CountsBoxRule> poisson = {{0, E::Count}, {1, E::Positive}};
    return {
        {"Chi", 0, TableOfCounts(), {}, {}},
        {"Chi", 1, none, {}, Grid({E::Count, E::Count})},
        {"Chi", 2, none, {}, Grid({E::Count, E::Count})},
        {"Chi", 3, none, {}, Grid({E::Count, E::Count, E::Number})},
        {"Chi", 4, none, {}, Grid({E::Count})},
        {"Chi", 5, TableOfCounts(), {}, {}},
        {"Chi", 6, none, {}, Grid({E::Count}, true)},
        {"Chi", 7, none, {}, Grid({E::Count}, true)},
        {"Exact", 0, {{0, E::Total}, {1, E::Count}}, {{{1}, 0}}, {}},
        {"Exact", 1, TableOfCounts(), {}, {}},
        {"Exact", 2, TableOfCounts(), {}, {}},
        {"Exact", 3, none, {}, Grid({E::Count})},
        {"Exact", 4, TableOfCounts(), {}, {}},
        {"Exact", 5, TableOfCounts(), {}, {}},
        {"Exact", 6, poisson, {}, {}},
        {"Misc", 0, TableOfCounts(), {}, {}},
        {"Misc", 1, TableOfCounts(), {}, {}},
        {"Misc", 2, TableOfCounts(), {}, {}},
        {"Misc", 3, none, {}, Grid({E::Count, E::Count})},
        {"Misc",
         4,
         {{0, E::Total}, {1, E::Count}, {2, E::Total}, {3, E::Count}, {6, E::Number}},
         {{{1}, 0}, {{3}, 2}},
         {}},
        {"Misc", 5, none, {}, Grid({E::Count})},
        {"Misc", 6, {{0, E::Number}, {1, E::Number}, {2, E::Number}}, {}, {}},
        {"Prop", 0, {{0, E::Total}, {1, E::Count}, {2, E::Number}}, {{{1}, 0}}, {}},
        {"Prop",
         1,
         {{0, E::Total}, {1, E::Count}, {2, E::Count}, {3, E::Count}},
         {{{1, 2, 3}, 0}},
         {}},
        {"Prop",
         2,
         {{0, E::Total}, {1, E::Count}, {2, E::Total}, {3, E::Count}},
         {{{1}, 0}, {{3}, 2}},
         {}},
        {"Rate", 0, poisson, {}, {}},
        {"Rate", 1, {{1, E::Count}, {4, E::Count}, {2, E::Positive}, {5, E::Positive}}, {}, {}},
        {"Rate", 2, none, {}, Grid({E::Count, E::Positive, E::NonNegative})},
        // An empty observed count has its own question in the test.
        {"Rate", 3, {{6, E::Count}}, {}, Grid({E::NonNegative, E::NonNegative})},
    };
}

bool SameWord(const char* word, const QString& other) {
    return other.compare(QString::fromLatin1(word), Qt::CaseInsensitive) == 0;
}

// A typed text as the tests read it: empty reads 0, text that is no number has no value.
std::optional<double> TypedValue(const QString& text) {
    // Blank text passes as 0, so an empty Count box is accepted, while an empty Total or Positive
    // box is refused by the range test in EntryFault.
    if (text.trimmed().isEmpty()) return 0.0;
    if (!platform::runtime::CDbl(text)) return std::nullopt;
    return platform::runtime::ParseNumberInput(text);
}

// Why the value does not fit the entry; empty when it fits.
QString EntryFault(double x, CountsEntry entry) {
    // NaN and infinities fail this test. The range checks below include it, so a non-finite value
    // in a count box gets the message about counts and not the general one.
    const bool finite = std::isfinite(x);
    const bool counted = entry == E::Count || entry == E::Total;
    // The floor comparison refuses fractions such as 2.5. A Total starts at 1 and a Count at 0, so
    // 0 events are accepted but a group of 0 is not.
    if ((entry == E::Count || entry == E::Total) &&
        (!finite || x < (entry == E::Total ? 1 : 0) || x != std::floor(x)))
        return QStringLiteral("must hold a count: a whole number of %1 or more")
            .arg(entry == E::Total ? 1 : 0);
    if (entry == E::NonNegative && !(finite && x >= 0))
        return QStringLiteral("must hold a number of 0 or more");
    if (entry == E::Positive && !(finite && x > 0))
        return QStringLiteral("must hold a number above 0");
    // Reached by a non-finite value only for a kind without a range of its own, such as Number,
    // which otherwise accepts negative values and fractions.
    if (!finite) return QStringLiteral("does not hold a number");
    // Only counts have an upper bound; the bound itself is still accepted.
    if (counted && x > kLargestCount)
        return QStringLiteral("holds a count above %1, the largest the tests take")
            .arg(platform::runtime::CStr(kLargestCount));
    return {};
}

// The fault must begin with a verb to complete the sentence. Passing both texts to one arg call
// fills them in a single pass, so a percent sign in a caption is not taken for a place marker.
QString Refusal(const QString& name, const QString& fault) {
    return QStringLiteral("Error: %1 %2.").arg(name, fault);
}

// The caption of a label as the layout writes it, from the 2 by 2 captions up.
QString LabelText(const CountsLayout& l, int32_t label) {
    // The 2 by 2 defaults go in first so that a caption in the layout's own list replaces them. A
    // label found in neither place gives an empty text.
    QString text;
    if (l.twoByTwo) {
        if (label == 7 || label == 10) text = QStringLiteral("Absent");
        if (label == 8) text = QStringLiteral("Present");
    }
    for (const auto& [index, caption] : l.labels)
        if (index == label) text = QString::fromUtf8(caption);
    return text;
}

QString Quoted(const QString& caption) {
    // simplified turns line breaks and runs of spaces into single spaces, so a caption of several
    // lines fits in one message; the colons at its end are then dropped.
    QString c = caption.simplified();
    while (c.endsWith(QLatin1Char(':'))) c.chop(1);
    return QLatin1Char('"') + c + QLatin1Char('"');
}

// Columns count from 1. With the kinds Count, Positive and NonNegative, column 5 gives min(5, 3) -
// 1 = 2 and so NonNegative. A column below 1 would index outside the list.
CountsEntry ColumnEntry(const CountsGridRule& g, int32_t column) {
    if (g.columns.empty()) return E::Number;
    return g.columns[size_t(std::min<int32_t>(column, int32_t(g.columns.size())) - 1)];
}

// True for rows 1, 4, 7 and so on; the tables between them take rows 2 and 3, 5 and 6, and so on.
bool SeparatorRow(int32_t row) { return (row - 1) % 3 == 0; }

QString CheckBoxes(const QString& section, int32_t index, const CountsInputRules& rules,
                   const CountsInput& input) {
    // Every box is checked alone before the sums, so the sums below add only values that already
    // fit their kinds. The first fault ends the check.
    for (const CountsBoxRule& r : rules.boxes) {
        const QString name = CountsBoxName(section, index, r.box);
        const std::optional<double> x = TypedValue(input.values.at(size_t(r.box)));
        if (!x) return Refusal(name, QStringLiteral("does not hold a number"));
        const QString fault = EntryFault(*x, r.entry);
        if (!fault.isEmpty()) return Refusal(name, fault);
    }
    for (const CountsPartsRule& p : rules.parts) {
        double sum = 0;
        QStringList names;
        for (int32_t box : p.parts) {
            sum += input.Number(box);
            names << CountsBoxName(section, index, box);
        }
        // Equality passes: with a total of 10, parts of 4, 3 and 3 are accepted and 4, 4 and 3 are
        // refused.
        if (sum <= input.Number(p.total)) continue;
        const QString total = CountsBoxName(section, index, p.total);
        if (names.size() == 1)
            return QStringLiteral("Error: %1 holds more than %2.").arg(names.front(), total);
        QStringList captions;
        // Cuts the words before the opening quote from each name, because the message says "the
        // boxes" once for all of them.
        for (QString& n : names) captions << n.mid(n.indexOf(QLatin1Char('"')));
        // At least two captions are left here, as a single part has returned above; the last is
        // taken off to follow "and".
        const QString last = captions.takeLast();
        return QStringLiteral("Error: the boxes %1 and %2 add up to more than %3.")
            .arg(captions.join(QStringLiteral(", ")), last, total);
    }
    return {};
}

QString CheckGrid(const QString& section, int32_t index, const CountsGridRule& g,
                  const CountsInput& input) {
    const CountsGrid& grid = input.grid;
    int32_t lastRow = grid.LastRow(), lastColumn = grid.LastColumn();
    // Cells with text that is no number are kept apart from the numbers. The bounds are widened to
    // cover them, or a text beyond the last number might never be visited and refused.
    for (const auto& [cell, text] : grid.texts) {
        if (g.strata && SeparatorRow(cell.first)) continue;
        lastRow = std::max(lastRow, cell.first);
        lastColumn = std::max(lastColumn, cell.second);
    }
    // A stratum is a 2 by 2 table, so columns after the second are not checked.
    if (g.strata) lastColumn = std::min(lastColumn, 2);
    if (g.strata) {
        // The strata are read up to the first empty table, so a table after a gap would be
        // left out without a word.
        int32_t firstEmpty = 0;
        // The upper row of each table is 2, 5, 8 and so on, giving (2 + 1) / 3 = 1, then 2, then 3
        // as the table number.
        for (int32_t top = 2; top <= lastRow; top += 3) {
            const int32_t table = (top + 1) / 3;
            int32_t typed = 0;
            // A cell with unreadable text counts as typed, so a full table with one bad cell
            // passes here and the cell itself is named by the loop below.
            for (int32_t r = top; r <= top + 1; ++r)
                for (int32_t c = 1; c <= 2; ++c)
                    typed += grid.HasNumber(r, c) || grid.texts.count({r, c}) != 0 ? 1 : 0;
            if (typed != 0 && typed != 4)
                return QStringLiteral(
                           "Error: Table %1 holds %2 of its four counts; type all four, "
                           "or clear the table.")
                    .arg(table)
                    .arg(typed);
            // Only the first gap is remembered. With Tables 1 and 3 filled and 2 empty, the pass
            // for Table 3 reports 2 and 3; empty tables after the last filled one are accepted.
            if (typed == 0 && firstEmpty == 0) firstEmpty = table;
            if (typed == 4 && firstEmpty != 0)
                return QStringLiteral(
                           "Error: Table %1 is empty but Table %2 holds counts; type the "
                           "tables one after another from Table 1.")
                    .arg(firstEmpty)
                    .arg(table);
        }
    }
    // Cells are visited row by row, so the fault reported is the first in reading order.
    for (int32_t r = 1; r <= lastRow; ++r) {
        if (g.strata && SeparatorRow(r)) continue;
        for (int32_t c = 1; c <= lastColumn; ++c) {
            const auto text = grid.texts.find({r, c});
            if (text != grid.texts.end())
                return Refusal(CountsCellName(section, index, r, c),
                               QStringLiteral("does not hold a number"));
            // The strata's empty tables are not read.
            if (g.strata && !grid.HasNumber(r, c)) continue;
            // Without strata an empty cell also arrives here, and what grid.Number gives for it
            // must fit the column's kind.
            const QString fault = EntryFault(grid.Number(r, c), ColumnEntry(g, c));
            if (!fault.isEmpty()) return Refusal(CountsCellName(section, index, r, c), fault);
        }
    }
    return {};
}

}  // namespace

// The table is built once, on the first call, and lives until the program ends, so the pointers
// FindCountsInputRules hands out stay valid.
const std::vector<CountsInputRules>& CountsInputRuleTable() {
    static const std::vector<CountsInputRules> rows = Rules();
    return rows;
}

const CountsInputRules* FindCountsInputRules(const QString& section, int32_t index) {
    for (const CountsInputRules& r : CountsInputRuleTable())
        if (r.index == index && SameWord(r.section, section)) return &r;
    return nullptr;
}

// An empty result means the input is accepted, and a test with no row in the table is accepted
// unchecked. Boxes come before the grid, so a test with both, such as Rate 3, reports a box fault
// first.
QString CheckCountsInput(const QString& section, int32_t index, const CountsInput& input) {
    const CountsInputRules* rules = FindCountsInputRules(section, index);
    if (rules == nullptr) return {};
    const QString boxes = CheckBoxes(section, index, *rules, input);
    if (!boxes.isEmpty()) return boxes;
    // Two rates are compared through their cases: with none in either group there is no ratio,
    // difference or test to give.
    if (SameWord("Rate", section) && index == 1 && input.Number(1) == 0 && input.Number(4) == 0)
        return QStringLiteral(
                   "Error: %1 and %2 are both 0; at least one case is needed to compare the "
                   "rates.")
            .arg(CountsBoxName(section, index, 1), CountsBoxName(section, index, 4));
    // boxes is empty at this point, so a test without a grid is accepted.
    if (!rules->grid.used) return boxes;
    return CheckGrid(section, index, rules->grid, input);
}

QString CountsBoxName(const QString& section, int32_t index, int32_t box) {
    const CountsLayout* l = FindCountsLayout(section, index);
    if (l == nullptr) return QStringLiteral("box %1").arg(box + 1);
    // Labels 8 and 7 caption the rows and 4 and 10 the columns: box 4 is named by row 8 and column
    // 10, box 2 by row 7 and column 4.
    if (l->twoByTwo && (box == 1 || box == 2 || box == 4 || box == 5)) {
        const QString row = LabelText(*l, box == 1 || box == 4 ? 8 : 7);
        // The first column's caption is the last line of the caption over the table.
        const QString column = box == 1 || box == 2
                                   ? LabelText(*l, 4).split(QLatin1Char('\n')).last()
                                   : LabelText(*l, 10);
        return QStringLiteral("the box in row %1, column %2").arg(Quoted(row), Quoted(column));
    }
    // Outside the 2 by 2 table, a box takes the caption of the label with its own index.
    return QStringLiteral("the box ") + Quoted(LabelText(*l, box));
}

QString CountsCellName(const QString& section, int32_t index, int32_t row, int32_t column) {
    const CountsLayout* l = FindCountsLayout(section, index);
    // Row 6 gives table (6 + 1) / 3 = 2 and row (6 - 1) % 3 = 2. A separator row would come out as
    // row 0, but CheckGrid skips those in strata grids.
    if (l != nullptr && l->grid.separatorPeriod == 3)
        return QStringLiteral("the cell in Table %1, row %2, column %3")
            .arg((row + 1) / 3)
            .arg((row - 1) % 3)
            .arg(column);
    // The plain row number and column letters remain wherever the layout has no heading for that
    // position.
    QString rowName = QString::number(row);
    QString columnName = platform::grid::columnLetters(column);
    if (l != nullptr) {
        const CountsGridSetup& g = l->grid;
        if (g.rowHeadingPattern != nullptr && row <= g.rowHeadings)
            rowName = Quoted(QString::fromUtf8(g.rowHeadingPattern).arg(row));
        // A numbered pattern takes precedence over the list of headings, and an empty heading in
        // the list leaves the column letter.
        if (g.columnHeadingPattern != nullptr && column <= g.columnHeadings)
            columnName = Quoted(QString::fromUtf8(g.columnHeadingPattern).arg(column));
        else if (column <= int32_t(g.headings.size()) && column <= g.columns &&
                 *g.headings[size_t(column - 1)] != '\0')
            columnName = Quoted(QString::fromUtf8(g.headings[size_t(column - 1)]));
    }
    return QStringLiteral("the cell in row %1, column %2").arg(rowName, columnName);
}

}  // namespace korvane::analyses::counts
