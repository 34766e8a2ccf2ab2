// The categorical modes of the worksheet data fetch.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "worksheet/categorical_fetch.h"

#include "platform/dialogs/dialog_context.h"
#include "platform/dialogs/message_box.h"
#include "platform/grid/workbook.h"
#include "worksheet/analysis_data.h"
#include "worksheet/cell_access.h"

#include <QHash>

#include <algorithm>

namespace korvane::worksheet {

using platform::grid::Workbook;
namespace dialogs = platform::dialogs;

namespace {

bool isBlankOrStar(const QString& t) { return t.isEmpty() || t == QLatin1String("*"); }

// Distinct texts in order of first appearance; equal without regard to letter case.
class CategoryList {
public:
    CategoryList() : m_labels(1), m_counts(1, 0) {}
    // The code of the text, counting it.
    int32_t add(const QString& text) {
        const QString key = text.toCaseFolded();
        auto it = m_index.constFind(key);
        if (it != m_index.constEnd()) {
            ++m_counts[size_t(*it)];
            return *it;
        }
        const int32_t code = int32_t(m_labels.size());
        m_index.insert(key, code);
        m_labels.push_back(text);
        m_counts.push_back(1);
        return code;
    }
    void storeIn(ColumnRecord& rec) {
        rec.CategoryCount = int32_t(m_labels.size()) - 1;
        rec.CategoryLabels = std::move(m_labels);
        rec.CategoryCounts = std::move(m_counts);
    }

private:
    QHash<QString, int32_t> m_index;
    std::vector<QString> m_labels;
    std::vector<int32_t> m_counts;
};

}  // namespace

bool ReadCategoricalColumns(const Workbook& book, int32_t mode, const ColumnSelection& s, const FetchOptions& options,
                            std::vector<FetchedSpan>& spans) {
    AnalysisData& d = analysisData();
    int32_t R = s.maxRowCount;
    const size_t count = size_t(s.count);

    // Each column's own cells only; positions below a shorter range stay empty.
    std::vector<std::vector<QString>> block(count, std::vector<QString>(size_t(R) + 1));
    for (size_t k = 0; k < count; ++k) {
        const int32_t rows = std::min(s.rowCounts[k], R);
        for (int32_t p = 1; p <= rows; ++p)
            block[k][size_t(p)] = book.text(s.firstRows[k] + p - 1, s.columns[k]).trimmed();
    }

    bool titles = true, shortTop = false;
    for (size_t k = 0; k < count && titles; ++k) {
        const QString& top = block[k][1];
        if (top.size() < 3) shortTop = true;
        const int32_t rows = std::min(s.rowCounts[k], R);
        for (int32_t p = 2; p <= rows; ++p) {
            const QString& t = block[k][size_t(p)];
            if (!t.isEmpty() && t.compare(top, Qt::CaseInsensitive) == 0) {
                titles = false;
                break;
            }
        }
    }
    if (shortTop && titles) {
        dialogs::ClearBusyCursor();
        const int32_t answer = dialogs::ShowCenteredMessage(
            QStringLiteral("Does the top row of your selection contain titles?"), dialogs::kStyleYesNoCancelQuestionHelp,
            QStringLiteral("Worksheet Categorical Data Selection"));
        if (answer == dialogs::kResultCancel) return false;
        titles = answer == dialogs::kResultYes;
    }
    const int32_t titleRows = titles ? 1 : 0;
    const int32_t firstPos = titleRows + 1;

    for (size_t k = 0; k < count; ++k) {
        int32_t p = 1;
        while (p <= R && block[k][size_t(p)].isEmpty()) ++p;
        d.ColumnRecords[k].FirstRow = (p <= R ? s.firstRows[k] + p - 1 : s.firstRows[k]) + titleRows;
        spans.push_back({s.columns[k], s.firstRows[k] + titleRows, s.rowCounts[k] - titleRows});
    }

    if (mode == 4) {
        int32_t last = titleRows;
        for (size_t k = 0; k < count; ++k)
            for (int32_t p = R; p >= firstPos; --p)
                if (!isBlankOrStar(block[k][size_t(p)])) {
                    last = std::max(last, p);
                    break;
                }
        R = last;
        for (size_t k = 0; k < count; ++k)
            for (int32_t p = firstPos; p <= R; ++p)
                if (isBlankOrStar(block[k][size_t(p)])) block[k][size_t(p)] = kMissingCategoryLabel;
    }

    auto titleOf = [&](size_t k) {
        return GetColumnTitle(book, titles ? s.firstRows[k] : 0, s.columns[k]).trimmed();
    };
    auto noteRows = [&](int32_t n) {
        d.Bounds.DataMinRows = std::min(d.Bounds.DataMinRows, n);
        d.Bounds.DataMaxRows = std::max(d.Bounds.DataMaxRows, n);
    };

    if (mode == 5) {
        ColumnRecord& rec = d.ColumnRecords[0];
        std::vector<double>& out = d.DataMatrix[0];
        CategoryList list;
        int32_t e = 0;
        QString label;
        for (int32_t p = firstPos; p <= R; ++p) {
            bool dropped = false;
            label.clear();
            for (size_t k = 0; k < count; ++k) {
                const QString& t = block[k][size_t(p)];
                if (isBlankOrStar(t)) {
                    dropped = true;
                    break;
                }
                if (k > 0) label += QLatin1String(", ");
                label += t;
            }
            if (dropped) {
                if (options.keepEveryRow) out[size_t(++e)] = MissingValue;
                continue;
            }
            const int32_t code = list.add(label);
            out[size_t(++e)] = label.contains(kMissingCategoryLabel, Qt::CaseInsensitive) ? MissingValue : double(code);
        }
        list.storeIn(rec);
        rec.N = e;
        noteRows(e);
        QStringList names;
        for (size_t k = 0; k < count; ++k) names << titleOf(k);
        rec.Title = names.join(QLatin1String(", "));
        return true;
    }

    const bool keep = options.keepEveryRow && mode == 3;
    for (size_t k = 0; k < count; ++k) {
        ColumnRecord& rec = d.ColumnRecords[k];
        std::vector<double>& out = d.DataMatrix[k];
        CategoryList list;
        int32_t g = 0;
        for (int32_t p = firstPos; p <= R; ++p) {
            const QString& t = block[k][size_t(p)];
            if (isBlankOrStar(t)) {
                if (keep) out[size_t(++g)] = MissingValue;
                continue;
            }
            const int32_t code = list.add(t);
            out[size_t(++g)] = t.compare(kMissingCategoryLabel, Qt::CaseInsensitive) == 0 ? MissingValue : double(code);
        }
        list.storeIn(rec);
        rec.N = g;
        noteRows(g);
        rec.Title = titleOf(k);
    }
    return true;
}

}  // namespace korvane::worksheet
