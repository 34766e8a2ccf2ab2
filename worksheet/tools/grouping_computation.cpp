// grouping_computation.cpp: stacking and splitting by group.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "worksheet/tools/grouping_computation.h"

#include <algorithm>

#include "platform/runtime/input_parsing.h"
#include "platform/runtime/missing_value.h"
#include "worksheet/tools/column_transform_computation.h"

namespace korvane::worksheet::tools {

using platform::runtime::MissingValue;

namespace {

// head "~" part "=" value; false when the title is not of that form.
bool SplitTitle(const QString& title, QString& head, QString& part, QString& value) {
    // The first "~" and the first "=" decide the split: "Weight~Sex=M" gives head "Weight", part
    // "Sex" and value "M". A further "=" stays in the value, while an "=" in front of the "~"
    // makes the title plain. The outputs are untouched when false is returned.
    const qsizetype tilde = title.indexOf(u'~');
    const qsizetype equals = title.indexOf(u'=');
    if (tilde < 0 || equals < 0 || tilde > equals) return false;
    head = title.left(tilde);
    part = title.mid(tilde + 1, equals - tilde - 1);
    value = title.mid(equals + 1);
    return true;
}

}  // namespace

// Titles are read back as split titles when they share one head and one part. A single plain or
// differing title sends the whole selection to the fallback, where the full column titles serve as
// identifiers.
StackedColumns StackColumns(const std::vector<QString>& titles,
                            const std::vector<std::vector<double>>& values) {
    StackedColumns out;
    std::vector<QString> groupValues(titles.size());
    bool split = !titles.empty();
    QString lastHead, lastPart;
    for (size_t k = 0; k < titles.size() && split; ++k) {
        QString head, part;
        split = SplitTitle(titles[k], head, part, groupValues[k]);
        if (!split) break;
        // For the first title lastHead and lastPart are still empty, so there is nothing to
        // compare it with.
        if (!lastHead.isEmpty() && lastHead.compare(head, Qt::CaseInsensitive) != 0) split = false;
        if (!lastPart.isEmpty() && lastPart.compare(part, Qt::CaseInsensitive) != 0) split = false;
        lastHead = head;
        lastPart = part;
    }
    // The spelling comes from the last column, since the loop overwrites lastHead and lastPart:
    // "Weight~Sex=M" followed by "weight~Sex=F" gives the data title "weight".
    out.idTitle = split ? lastPart : QStringLiteral("Group ID");
    out.dataTitle = split ? lastHead : QStringLiteral("Data");
    // Filler for index 0, which makes values one longer than ids: ids[i] belongs to values[i + 1].
    out.values.push_back(0);
    // Column after column, missing cells included, so columns of 2 and 3 rows give 5 stacked rows.
    for (size_t k = 0; k < values.size() && k < titles.size(); ++k)
        for (size_t i = 1; i < values[k].size(); ++i) {
            out.ids.push_back(split ? groupValues[k] : titles[k]);
            out.values.push_back(values[k][i]);
        }
    return out;
}

// The result has labels.size() * dataTitles.size() columns. data needs an entry for each data
// title, as data[j] is read unchecked.
std::vector<SplitColumn> SplitByGroup(const QString& idTitle, const std::vector<QString>& labels,
                                      const std::vector<double>& codes,
                                      const std::vector<QString>& dataTitles,
                                      const std::vector<std::vector<double>>& data) {
    // The default titles of StackColumns are dropped again here: "Group ID" and "Data" with label
    // "M" give the title "M", whereas "Sex" and "Weight" give "Weight~Sex=M".
    const bool plainIds = idTitle.compare(QStringLiteral("Group ID"), Qt::CaseInsensitive) == 0;
    std::vector<SplitColumn> out;
    for (size_t m = 0; m < labels.size(); ++m) {
        const QString label = plainIds ? labels[m] : idTitle + u'=' + labels[m];
        // The missing group still uses up its number, so the groups behind it keep m + 1.
        const double code =
            labels[m].compare(QStringLiteral("* (missing)"), Qt::CaseInsensitive) == 0
                ? MissingValue
                : double(m + 1);
        for (size_t j = 0; j < dataTitles.size(); ++j) {
            SplitColumn column;
            column.title = dataTitles[j].compare(QStringLiteral("Data"), Qt::CaseInsensitive) == 0
                               ? label
                               : dataTitles[j] + u'~' + label;
            column.values.push_back(0);
            // Matching rows are closed up in worksheet order. A short data column is padded with
            // MissingValue, which keeps the columns of one group equally long. A group without
            // rows yields just the filler.
            for (size_t r = 1; r < codes.size(); ++r)
                if (codes[r] == code)
                    column.values.push_back(r < data[j].size() ? data[j][r] : MissingValue);
            out.push_back(std::move(column));
        }
    }
    return out;
}

namespace {

// A missingCode of 0 or less switches the second test off, leaving MissingValue as the one mark of
// a missing row.
bool IsMissingCode(double code, int32_t missingCode) {
    return code == MissingValue || (missingCode > 0 && code == double(missingCode));
}

}  // namespace

std::vector<CategoryEntry> SortedCategories(const std::vector<double>& codes,
                                            const std::vector<QString>& labels,
                                            int32_t missingCode) {
    std::vector<CategoryEntry> out;
    std::vector<bool> seen(labels.size() + 1, false);
    for (size_t r = 1; r < codes.size(); ++r) {
        if (IsMissingCode(codes[r], missingCode)) continue;
        const int32_t code = int32_t(codes[r]);
        // Labels count from 1, so code 0 is refused along with codes that have no label and those
        // already listed.
        if (code < 1 || size_t(code) >= labels.size() || seen[size_t(code)]) continue;
        seen[size_t(code)] = true;
        out.push_back({labels[size_t(code)], code});
    }
    std::stable_sort(out.begin(), out.end(), [](const CategoryEntry& a, const CategoryEntry& b) {
        const double x = platform::runtime::ParseDoubleOrMissing(a.label);
        const double y = platform::runtime::ParseDoubleOrMissing(b.label);
        if (x != MissingValue && y != MissingValue) return x < y;
        return a.label.compare(b.label, Qt::CaseInsensitive) < 0;
    });
    return out;
}

QString MostPrevalentLabel(const std::vector<int32_t>& counts, const std::vector<QString>& labels,
                           int32_t missingCode) {
    QString label;
    // Starting at 0 keeps unused categories from winning; if no count is positive the label stays
    // empty. Counts 5, 7, 7 for codes 1 to 3 give label 2.
    int32_t best = 0;
    for (size_t i = 1; i < counts.size() && i < labels.size(); ++i)
        if (int32_t(i) != missingCode && counts[i] > best) {
            best = counts[i];
            label = labels[i];
        }
    return label;
}

std::vector<std::vector<double>> DummyColumns(const std::vector<double>& codes,
                                              const std::vector<CategoryEntry>& categories,
                                              int32_t dropped, int32_t missingCode) {
    std::vector<std::vector<double>> out;
    for (size_t j = 0; j < categories.size(); ++j) {
        // dropped is a position in categories, counted from 0, and not a category code.
        if (int32_t(j) == dropped) continue;
        std::vector<double> column(codes.size(), 0);
        // Missing is tested first, so such a row is blank in all the columns. A row of the dropped
        // category is 0 in all of them.
        for (size_t r = 1; r < codes.size(); ++r)
            column[r] = IsMissingCode(codes[r], missingCode)
                            ? kEmptyResult
                            : (codes[r] == double(categories[j].code) ? 1 : 0);
        out.push_back(std::move(column));
    }
    return out;
}

}  // namespace korvane::worksheet::tools
