// The categorical modes of the worksheet data fetch.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "worksheet/categorical_fetch.h"

#include <QHash>
#include <QStringList>
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <unordered_map>

#include "platform/dialogs/dialog_context.h"
#include "platform/dialogs/message_box.h"
#include "platform/grid/workbook.h"
#include "worksheet/analysis_data.h"
#include "worksheet/cell_access.h"

namespace korvane::worksheet {

using platform::grid::Workbook;
namespace dialogs = platform::dialogs;

namespace {

bool IsBlankOrStar(const QString& t) { return t.isEmpty() || t == QLatin1String("*"); }

// Distinct texts in order of first appearance; equal without regard to letter case.
class CategoryList {
public:
    CategoryList() : labels_(1), counts_(1, 0) {}
    // The code of the text, adding it when new; counting is the caller's.
    int32_t codeOf(const QString& text) {
        const QString key = text.toCaseFolded();
        auto it = index_.constFind(key);
        if (it != index_.constEnd()) return *it;
        const int32_t code = int32_t(labels_.size());
        index_.insert(key, code);
        labels_.push_back(text);
        counts_.push_back(0);
        return code;
    }
    void count(int32_t code) { ++counts_[size_t(code)]; }
    void storeIn(ColumnRecord& rec) {
        rec.CategoryCount = int32_t(labels_.size()) - 1;
        rec.CategoryLabels = std::move(labels_);
        rec.CategoryCounts = std::move(counts_);
    }

private:
    QHash<QString, int32_t> index_;
    std::vector<QString> labels_;
    std::vector<int32_t> counts_;
};

// A column's trimmed cell texts, held as ids of its distinct exact texts (0 the empty text),
// so that each distinct text is examined once however many cells hold it.
struct ColumnTexts {
    std::vector<int32_t> ids;  // positions 1..R
    std::vector<QString> texts{QString()};
    QHash<QString, int32_t> index;

    int32_t idOf(const QString& text) {
        if (text.isEmpty()) return 0;
        auto it = index.constFind(text);
        if (it != index.constEnd()) return *it;
        const int32_t id = int32_t(texts.size());
        index.insert(text, id);
        texts.push_back(text);
        return id;
    }
    const QString& at(int32_t position) const { return texts[size_t(ids[size_t(position)])]; }
    // Per distinct text: empty or "*".
    std::vector<char> blankOrStar() const {
        std::vector<char> out(texts.size());
        for (size_t i = 0; i < texts.size(); ++i) out[i] = IsBlankOrStar(texts[i]);
        return out;
    }
};

QString CellText(const Workbook& book, int32_t row, int32_t column) {
    // A text cell displays its text: no need to go through the number formats.
    const platform::grid::Sheet& sheet = book.current();
    if (sheet.kind(row, column) == platform::grid::ValueKind::Text)
        return sheet.textAt(row, column).trimmed();
    return book.formattedText(row, column).trimmed();
}

// The ids of rows first..first+rows-1 of a column into ids[1..rows]. A column of numbers is
// read by their values, in one pass down its blocks, and each distinct number (under each
// style) is formatted once: its text is the one the cell displays, as formattedText makes it.
void ReadColumnTexts(const Workbook& book, int32_t first, int32_t rows, int32_t column,
                     ColumnTexts& out) {
    if (rows <= 0) return;
    const platform::grid::Sheet& sheet = book.current();
    const std::vector<uint16_t> styles = sheet.numberStylesInColumn(column);
    const bool oneStyle = styles.size() <= 1;
    std::vector<char> read(size_t(rows) + 1, 0);
    // Key: the number's bits; beside them, where the column's numbers are in more than one
    // style, the style, and for a logical its kind (it shows TRUE or FALSE, not 1 or 0).
    struct Key {
        uint64_t bits;
        uint32_t styleAndKind;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const {
            return std::hash<uint64_t>()(k.bits * 0x9E3779B97F4A7C15ull ^ k.styleAndKind);
        }
    };
    std::unordered_map<Key, int32_t, KeyHash> idOfNumber;
    // Codes are mostly small whole numbers: those in one style are looked up by their value.
    constexpr double kSmallWhole = 65536;
    std::vector<int32_t> idOfSmall;  // id + 1; 0 not yet seen
    sheet.forEachNumber(column, first, first + rows - 1, [&](int32_t row, double v) {
        const auto p = size_t(row - first + 1);
        read[p] = 1;
        if (oneStyle && v >= 2 && v < kSmallWhole && v == std::floor(v)) {
            if (idOfSmall.empty()) idOfSmall.assign(size_t(kSmallWhole), 0);
            int32_t& id = idOfSmall[size_t(v)];
            if (id == 0) id = out.idOf(book.formattedText(row, column).trimmed()) + 1;
            out.ids[p] = id - 1;
            return;
        }
        Key key{std::bit_cast<uint64_t>(v), 0};
        // A logical holds 0 or 1; only those values need the cell's kind.
        if (!oneStyle) {
            const platform::grid::CellContent c = sheet.content(row, column);
            key.styleAndKind = uint32_t(c.style) << 8 | uint32_t(c.kind);
        } else if (v == 0 || v == 1) {
            key.styleAndKind = uint32_t(sheet.kind(row, column));
        }
        auto [it, added] = idOfNumber.try_emplace(key, 0);
        if (added) it->second = out.idOf(book.formattedText(row, column).trimmed());
        out.ids[p] = it->second;
    });
    for (int32_t p = 1; p <= rows; ++p)
        if (!read[size_t(p)]) out.ids[size_t(p)] = out.idOf(CellText(book, first + p - 1, column));
}

}  // namespace

bool ReadCategoricalColumns(const Workbook& book, int32_t mode, const ColumnSelection& s,
                            const FetchOptions& options, std::vector<FetchedSpan>& spans) {
    AnalysisData& d = analysisData();
    int32_t R = s.maxRowCount;
    const size_t count = size_t(s.count);

    // Each column's own cells only; positions below a shorter range stay empty.
    std::vector<ColumnTexts> block(count);
    for (size_t k = 0; k < count; ++k) {
        block[k].ids.assign(size_t(R) + 1, 0);
        ReadColumnTexts(book, s.firstRows[k], std::min(s.rowCounts[k], R), s.columns[k], block[k]);
    }

    bool titles = true, shortTop = false, topsEmpty = true;
    for (size_t k = 0; k < count && titles; ++k) {
        const ColumnTexts& c = block[k];
        const QString& top = c.at(1);
        if (top.size() < 3) shortTop = true;
        if (!top.isEmpty()) topsEmpty = false;
        std::vector<char> same(c.texts.size());
        for (size_t i = 1; i < c.texts.size(); ++i)
            same[i] = c.texts[i].compare(top, Qt::CaseInsensitive) == 0;
        const int32_t rows = std::min(s.rowCounts[k], R);
        for (int32_t p = 2; p <= rows; ++p)
            if (same[size_t(c.ids[size_t(p)])]) {
                titles = false;
                break;
            }
    }
    // An empty top row names nothing: its cells are the first, missing, values.
    if (titles && topsEmpty) titles = false;
    if (shortTop && titles) {
        dialogs::ClearBusyCursor();
        const int32_t answer = dialogs::ShowCenteredMessage(
            QStringLiteral("Does the top row of your selection contain titles?"),
            dialogs::kStyleYesNoCancelQuestionHelp,
            QStringLiteral("Worksheet Categorical Data Selection"));
        if (answer == dialogs::kResultCancel) return false;
        titles = answer == dialogs::kResultYes;
    }
    const int32_t titleRows = titles ? 1 : 0;
    const int32_t firstPos = titleRows + 1;

    // Codes kept on their rows start at the first data row, empty or not, so that they pair
    // with other columns row by row.
    const bool inPlace = mode == 4 || (options.keepEveryRow && (mode == 3 || mode == 5));
    for (size_t k = 0; k < count; ++k) {
        int32_t p = 1;
        while (!inPlace && p <= R && block[k].ids[size_t(p)] == 0) ++p;
        d.ColumnRecords[k].FirstRow =
            (p <= R ? s.firstRows[k] + p - 1 : s.firstRows[k]) + titleRows;
        spans.push_back({s.columns[k], s.firstRows[k] + titleRows, s.rowCounts[k] - titleRows});
    }

    if (mode == 4) {
        int32_t last = titleRows;
        for (size_t k = 0; k < count; ++k) {
            const std::vector<char> skip = block[k].blankOrStar();
            for (int32_t p = R; p >= firstPos; --p)
                if (!skip[size_t(block[k].ids[size_t(p)])]) {
                    last = std::max(last, p);
                    break;
                }
        }
        R = last;
        for (size_t k = 0; k < count; ++k) {
            const std::vector<char> skip = block[k].blankOrStar();
            const int32_t missing = block[k].idOf(kMissingCategoryLabel);
            for (int32_t p = firstPos; p <= R; ++p)
                if (skip[size_t(block[k].ids[size_t(p)])]) block[k].ids[size_t(p)] = missing;
        }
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
        std::vector<std::vector<char>> skip(count);
        for (size_t k = 0; k < count; ++k) skip[k] = block[k].blankOrStar();
        // A row's combination of text ids walks a trie of nodes; each final node is labelled
        // once, so the joined label is built per distinct combination, not per row.
        std::unordered_map<uint64_t, int32_t> next;
        std::vector<int32_t> nodeCode{0};
        std::vector<char> nodeMissing{0};
        CategoryList list;
        int32_t e = 0;
        for (int32_t p = firstPos; p <= R; ++p) {
            bool dropped = false;
            int32_t node = 0;
            for (size_t k = 0; k < count; ++k) {
                const int32_t id = block[k].ids[size_t(p)];
                if (skip[k][size_t(id)]) {
                    dropped = true;
                    break;
                }
                const uint64_t key = (uint64_t(uint32_t(node)) << 32) | uint32_t(id);
                auto [it, added] = next.try_emplace(key, int32_t(nodeCode.size()));
                if (added) {
                    nodeCode.push_back(0);
                    nodeMissing.push_back(0);
                }
                node = it->second;
            }
            if (dropped) {
                if (options.keepEveryRow) out[size_t(++e)] = MissingValue;
                continue;
            }
            if (nodeCode[size_t(node)] == 0) {
                QStringList parts;
                for (size_t k = 0; k < count; ++k) parts << block[k].at(p);
                const QString label = parts.join(QLatin1String(", "));
                nodeCode[size_t(node)] = list.codeOf(label);
                nodeMissing[size_t(node)] =
                    label.contains(kMissingCategoryLabel, Qt::CaseInsensitive);
            }
            const int32_t code = nodeCode[size_t(node)];
            list.count(code);
            out[size_t(++e)] = nodeMissing[size_t(node)] ? MissingValue : double(code);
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
        const ColumnTexts& c = block[k];
        const std::vector<char> skip = c.blankOrStar();
        std::vector<int32_t> codeOfId(c.texts.size(), 0);
        std::vector<char> missingOfId(c.texts.size(), 0);
        CategoryList list;
        int32_t g = 0;
        for (int32_t p = firstPos; p <= R; ++p) {
            const int32_t id = c.ids[size_t(p)];
            if (skip[size_t(id)]) {
                if (keep) out[size_t(++g)] = MissingValue;
                continue;
            }
            if (codeOfId[size_t(id)] == 0) {
                codeOfId[size_t(id)] = list.codeOf(c.texts[size_t(id)]);
                missingOfId[size_t(id)] =
                    c.texts[size_t(id)].compare(kMissingCategoryLabel, Qt::CaseInsensitive) == 0;
            }
            list.count(codeOfId[size_t(id)]);
            out[size_t(++g)] =
                missingOfId[size_t(id)] ? MissingValue : double(codeOfId[size_t(id)]);
        }
        list.storeIn(rec);
        rec.N = g;
        noteRows(g);
        rec.Title = titleOf(k);
    }
    return true;
}

}  // namespace korvane::worksheet
