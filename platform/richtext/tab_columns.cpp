// tab_columns.cpp: tables set with tab stops, kept with every column under its heading.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/richtext/tab_columns.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QHash>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>
#include <limits>
#include <vector>

#include "platform/richtext/rtf_format.h"

namespace korvane::platform::richtext {

namespace {

// What a fit leaves in the document so that a later fit, at another width, starts from the table
// as the template wrote it: the template's stops on each paragraph, and on each line break that
// broke a cell, the text the break took the place of in each cell (a space, or nothing after
// "_"). A copy through RTF keeps neither: it is then fitted as the text it holds.
constexpr int kTemplateStops = QTextFormat::UserProperty + 40;  // QVariantList of positions
constexpr int kBreakJoints = QTextFormat::UserProperty + 41;    // QStringList, one per cell

QList<QTextOption::Tab> templateStops(const QTextBlockFormat& format) {
    if (!format.hasProperty(kTemplateStops)) {
        // A left stop in either of its forms is one.
        QList<QTextOption::Tab> tabs = format.tabPositions();
        for (QTextOption::Tab& t : tabs)
            if (isLeftTab(t)) t = QTextOption::Tab(t.position, QTextOption::LeftTab);
        return tabs;
    }
    QList<QTextOption::Tab> tabs;
    for (const QVariant& v : format.property(kTemplateStops).toList())
        tabs.append(QTextOption::Tab(v.toReal(), QTextOption::LeftTab));
    return tabs;
}

// A stretch of text in one format.
struct Run {
    QString text;
    QTextCharFormat format;
};
using Runs = std::vector<Run>;

void append(Runs& runs, QStringView text, const QTextCharFormat& format) {
    if (text.isEmpty()) return;
    if (!runs.empty() && runs.back().format == format)
        runs.back().text += text;
    else
        runs.push_back({text.toString(), format});
}

// The text between two tabs of a row: one line, or several once it is broken.
struct Cell {
    std::vector<Runs> lines = std::vector<Runs>(1);
    std::vector<qreal> lineWidths = std::vector<qreal>(1, 0.0);
    // For each line after the first, the text its break took the place of.
    std::vector<QString> joints = std::vector<QString>(1);
    qreal width() const { return *std::max_element(lineWidths.begin(), lineWidths.end()); }
};

// One line of a paragraph as it was read: its cells, where its first line begins and where a
// further line of it would, and the format of its tabs.
struct Row {
    std::vector<Cell> cells;
    qreal start = 0;
    qreal furtherStart = 0;
    QTextCharFormat tabFormat;
    // A line of the table's first paragraph, its heading: every cell of it may break, where in
    // the rows below only the first cell (the label) does; a figure is read whole.
    bool heading = false;
    // The right end of the first cell's widest line, measured from the left of the text, each
    // line taking at most cap.
    qreal firstCellEnd(qreal cap) const {
        const std::vector<qreal>& widths = cells.front().lineWidths;
        qreal end = start + std::min(widths.front(), cap);
        for (size_t i = 1; i < widths.size(); ++i)
            end = std::max(end, furtherStart + std::min(widths[i], cap));
        return end;
    }
};

struct TableBlock {
    QTextBlock block;
    std::vector<Row> rows;
    bool broken = false;  // a cell was (or had been) broken: the paragraph's text is written anew
};

class Measure {
public:
    explicit Measure(const QTextDocument* document)
        : document_(document),
          device_(document->documentLayout() ? document->documentLayout()->paintDevice()
                                             : nullptr) {}
    // The width the layout gives the text; hidden text takes none.
    qreal width(const Run& run) const {
        if (run.text.isEmpty()) return 0;
        Metrics* m = metricsOf(run.format);
        if (m->hidden) return 0;
        // A table repeats its texts ("0", "12", "100.00%"): each is shaped once per format.
        auto it = m->widths.constFind(run.text);
        if (it == m->widths.constEnd())
            it = m->widths.insert(run.text, m->metrics.horizontalAdvance(run.text));
        return *it;
    }
    qreal width(const Runs& runs) const {
        qreal w = 0;
        for (const Run& r : runs) w += width(r);
        return w;
    }

private:
    struct Metrics {
        QTextCharFormat format;
        QFontMetricsF metrics;
        bool hidden;
        QHash<QString, qreal> widths;
    };
    // The metrics of a format's font, made once per format: a table of thousands of cells has a
    // few formats, and metrics made for a widget ask it for its screen each time.
    Metrics* metricsOf(const QTextCharFormat& format) const {
        for (Metrics& m : metrics_)
            if (m.format == format) return &m;
        // Past a few dozen formats a look-up would cost more than it saves.
        if (metrics_.size() >= kKeptFormats) metrics_.pop_back();
        const QFont font = format.font().resolve(document_->defaultFont());
        metrics_.push_back({format, QFontMetricsF(font, device_), isHidden(format), {}});
        return &metrics_.back();
    }
    static constexpr size_t kKeptFormats = 32;
    const QTextDocument* document_;
    const QPaintDevice* device_;
    // A deque keeps the addresses handed out (the last one is only good until the next call).
    mutable std::deque<Metrics> metrics_;
};

bool leftStopsOnly(const QTextBlockFormat& format) {
    const QList<QTextOption::Tab> tabs = format.tabPositions();
    if (tabs.isEmpty()) return false;
    return std::all_of(tabs.begin(), tabs.end(), isLeftTab);
}

// A paragraph that can be a row of a table: left tab stops only, and text only (a picture
// has a width of its own).
bool tableParagraph(const QTextBlock& block) {
    return leftStopsOnly(block.blockFormat()) &&
           !block.text().contains(QChar::ObjectReplacementCharacter);
}

TableBlock readParagraph(const QTextBlock& block, const Measure& measure) {
    TableBlock t{block, {}, false};
    const QTextBlockFormat format = block.blockFormat();
    const auto newRow = [&](bool first) {
        Row row;
        row.start = format.leftMargin() + (first ? format.textIndent() : 0);
        row.furtherStart = format.leftMargin();
        row.cells.emplace_back();
        t.rows.push_back(std::move(row));
    };
    newRow(true);
    // On a line that an earlier fit broke off, each cell's text goes back onto the end of the
    // same cell of its row, after the text its break took the place of.
    bool further = false;
    QStringList joints;
    size_t cell = 0;
    std::vector<bool> joined;
    const auto add = [&](QStringView text, const QTextCharFormat& f) {
        if (!further) {
            append(t.rows.back().cells.back().lines.front(), text, f);
            return;
        }
        if (text.isEmpty()) return;
        std::vector<Cell>& cells = t.rows.back().cells;
        const size_t c = std::min(cell, cells.size() - 1);
        if (c < joined.size() && !joined[c]) {
            joined[c] = true;
            append(cells[c].lines.front(), joints.value(qsizetype(c)), f);
        }
        append(cells[c].lines.front(), text, f);
    };
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (!fragment.isValid()) continue;
        const QString text = fragment.text();
        const QTextCharFormat f = fragment.charFormat();
        qsizetype from = 0;
        for (qsizetype i = 0; i <= text.size(); ++i) {
            const bool end = i == text.size();
            const QChar ch = end ? QChar() : text[i];
            if (!end && ch != u'\t' && ch != QChar::LineSeparator) continue;
            add(QStringView(text).mid(from, i - from), f);
            from = i + 1;
            if (end) break;
            if (ch == u'\t') {
                if (further) {
                    ++cell;
                    continue;
                }
                Row& row = t.rows.back();
                if (row.cells.size() == 1) row.tabFormat = f;
                row.cells.emplace_back();
            } else if (f.hasProperty(kBreakJoints)) {
                further = true;
                t.broken = true;
                joints = f.property(kBreakJoints).toStringList();
                cell = 0;
                joined.assign(t.rows.back().cells.size(), false);
            } else {
                further = false;
                newRow(false);
            }
        }
    }
    for (Row& row : t.rows)
        for (Cell& c : row.cells) c.lineWidths.front() = measure.width(c.lines.front());
    return t;
}

// The pieces a cell may break into: after a space, which the break takes the place of, or after
// "_", which stays at the end of its line.
struct Piece {
    Runs runs;
    Runs space;  // the spaces after it
    qreal width = 0, spaceWidth = 0;
};

std::vector<Piece> pieces(const Runs& line, const Measure& measure) {
    std::vector<Piece> out(1);
    bool breakBefore = false;
    for (const Run& run : line) {
        for (qsizetype i = 0; i < run.text.size(); ++i) {
            const QStringView ch = QStringView(run.text).mid(i, 1);
            if (ch.front() == u' ') {
                append(out.back().space, ch, run.format);
                breakBefore = true;
                continue;
            }
            if (breakBefore) out.emplace_back();
            breakBefore = ch.front() == u'_';
            append(out.back().runs, ch, run.format);
        }
    }
    // A relation sign binds the words on either side of it: "P < 0.0001" and "P >= 0.05" are
    // one value, never split over two lines.
    const auto text = [](const Runs& runs) {
        QString t;
        for (const Run& r : runs) t += r.text;
        return t;
    };
    const auto relation = [&](const Piece& p) {
        static const QStringList signs = {QStringLiteral("<"),  QStringLiteral(">"),
                                          QStringLiteral("="),  QStringLiteral("<="),
                                          QStringLiteral(">="), QStringLiteral("<>")};
        return signs.contains(text(p.runs));
    };
    const auto join = [](Piece& into, Piece& next) {
        for (const Run& r : into.space) append(into.runs, r.text, r.format);
        for (const Run& r : next.runs) append(into.runs, r.text, r.format);
        into.space = std::move(next.space);
    };
    std::vector<Piece> bound;
    bool afterSign = false;
    for (Piece& p : out) {
        const bool sign = relation(p);
        if (!bound.empty() && (sign || afterSign) && !bound.back().space.empty())
            join(bound.back(), p);
        else
            bound.push_back(std::move(p));
        afterSign = sign;
    }
    for (Piece& p : bound) {
        p.width = measure.width(p.runs);
        p.spaceWidth = measure.width(p.space);
    }
    return bound;
}

qreal widestPiece(const Cell& cell, const Measure& measure) {
    qreal widest = 0;
    for (const Piece& p : pieces(cell.lines.front(), measure)) widest = std::max(widest, p.width);
    return widest;
}

// The cell broken greedily into lines no wider than width, where its pieces allow.
void breakCell(Cell& cell, qreal width, const Measure& measure) {
    const std::vector<Piece> parts = pieces(cell.lines.front(), measure);
    std::vector<Runs> lines;
    std::vector<QString> joints(1);
    Runs line;
    qreal lineWidth = 0;
    const Piece* before = nullptr;
    for (const Piece& p : parts) {
        if (before != nullptr) {
            const qreal joined = lineWidth + before->spaceWidth + p.width;
            if (joined <= width || line.empty()) {
                for (const Run& r : before->space) append(line, r.text, r.format);
                lineWidth = joined;
            } else {
                lines.push_back(std::move(line));
                QString joint;
                for (const Run& r : before->space) joint += r.text;
                joints.push_back(joint);
                line = {};
                lineWidth = p.width;
            }
        } else {
            lineWidth = p.width;
        }
        for (const Run& r : p.runs) append(line, r.text, r.format);
        before = &p;
    }
    // Spaces that end the cell stay with it.
    if (before != nullptr)
        for (const Run& r : before->space) append(line, r.text, r.format);
    lines.push_back(std::move(line));
    cell.lines = std::move(lines);
    cell.joints = std::move(joints);
    cell.lineWidths.clear();
    for (const Runs& l : cell.lines) cell.lineWidths.push_back(measure.width(l));
}

// The paragraph's text written anew from its rows: the lines of a broken cell each go on a line
// of their own, under the cell's column, joined by line breaks.
void writeParagraph(const TableBlock& t) {
    Runs out;
    bool firstLine = true;
    for (const Row& row : t.rows) {
        size_t lineCount = 0;
        for (const Cell& cell : row.cells) lineCount = std::max(lineCount, cell.lines.size());
        for (size_t i = 0; i < lineCount; ++i) {
            if (!firstLine) {
                QTextCharFormat f = !out.empty() ? out.back().format : row.tabFormat;
                f.clearProperty(kBreakJoints);
                if (i > 0) {
                    QStringList joints;
                    for (const Cell& cell : row.cells)
                        joints << (i < cell.joints.size() ? cell.joints[i] : QString());
                    f.setProperty(kBreakJoints, joints);
                }
                append(out, QString(QChar::LineSeparator), f);
            }
            firstLine = false;
            // A further line stops after its last cell with text; the first keeps every tab.
            size_t last = row.cells.size() - 1;
            if (i > 0)
                while (last > 0 &&
                       (row.cells[last].lines.size() <= i || row.cells[last].lines[i].empty()))
                    --last;
            for (size_t c = 0; c <= last; ++c) {
                if (c > 0) append(out, QStringLiteral("\t"), row.tabFormat);
                if (i < row.cells[c].lines.size())
                    for (const Run& r : row.cells[c].lines[i]) append(out, r.text, r.format);
            }
        }
    }
    QTextCursor cursor(t.block);
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    for (const Run& r : out) cursor.insertText(r.text, r.format);
}

// A position in whole twips, at or after the one given, as the RTF of the report keeps it.
qreal wholeTwips(qreal units) {
    return std::ceil(units * kTwipsPerDocumentUnit - 1e-6) / kTwipsPerDocumentUnit;
}

// The stops that put column c at at[c] in every paragraph of the table, and the paragraphs
// with broken cells written anew. A table that fits keeps each of its lines whole, as a table
// does: the layout breaks none of them where the fit did not, so "P < 0.0001" stays on the line
// and in the column of its heading.
void apply(std::vector<TableBlock>& table, const QList<QTextOption::Tab>& tabs,
           const std::vector<qreal>& at, size_t columns, bool fits) {
    QList<QTextOption::Tab> fitted = tabs;
    for (size_t c = 1; c < columns; ++c) {
        const int i = int(c - 1);
        if (i < fitted.size())
            fitted[i].position = at[c];
        else
            fitted.append(QTextOption::Tab(at[c], QTextOption::LeftTab));
    }
    // Stops no cell reaches keep their distance from the one before them.
    for (int i = int(columns) - 1; i < fitted.size(); ++i)
        if (i > 0)
            fitted[i].position =
                std::max(tabs[i].position,
                         fitted[i - 1].position + (tabs[i].position - tabs[i - 1].position));
    // A table's rows are laid out again at every edit and width: its stops take the form laid
    // out in linear time, where the paragraph runs left to right.
    QList<QTextOption::Tab> linear;
    for (const QTextOption::Tab& t : fitted) linear.append(linearLeftTab(t.position));
    QVariantList original;
    for (const QTextOption::Tab& t : tabs) original << t.position;
    for (TableBlock& t : table) {
        if (t.broken) writeParagraph(t);
        QTextBlockFormat f = t.block.blockFormat();
        const QTextBlockFormat before = f;
        f.setTabPositions(t.block.textDirection() == Qt::LeftToRight ? linear : fitted);
        f.setProperty(kTemplateStops, original);
        f.setNonBreakableLines(fits);
        if (f != before) QTextCursor(t.block).setBlockFormat(f);
    }
}

void fitTable(const std::vector<QTextBlock>& blocks, qreal rightEdge, const Measure& measure) {
    std::vector<TableBlock> table;
    table.reserve(blocks.size());
    for (const QTextBlock& b : blocks) table.push_back(readParagraph(b, measure));
    const QList<QTextOption::Tab> tabs = templateStops(blocks.front().blockFormat());
    std::vector<qreal> stops;
    for (const QTextOption::Tab& t : tabs) stops.push_back(t.position);
    std::vector<Row*> rows;
    size_t columns = 0;
    qreal edge = rightEdge;
    qreal leftmost = 0;
    bool anyRow = false;
    for (TableBlock& t : table) {
        edge = std::min(edge, rightEdge - t.block.blockFormat().rightMargin());
        for (Row& r : t.rows) {
            r.heading = &t == &table.front();
            rows.push_back(&r);
            columns = std::max(columns, r.cells.size());
            leftmost = anyRow ? std::min(leftmost, r.start) : r.start;
            anyRow = true;
        }
    }
    if (columns < 2) return;

    // The widest line of each cell, read once: the placing below runs over every cell many
    // times while it looks for the width that fits.
    std::vector<std::vector<qreal>> cellWidths(rows.size());
    const auto readWidths = [&] {
        for (size_t i = 0; i < rows.size(); ++i) {
            cellWidths[i].clear();
            for (const Cell& cell : rows[i]->cells) cellWidths[i].push_back(cell.width());
        }
    };
    readWidths();
    // Where each column begins (entry c for column c >= 1) when no line of a cell of column k
    // is wider than capOf(k): never before the template's own stop, never over the text before
    // it.
    using CapOf = std::function<qreal(size_t)>;
    bool templateRoom = true;
    const auto place = [&](const CapOf& capOf) {
        std::vector<qreal> at(columns, 0);
        for (size_t c = 1; c < columns; ++c) {
            qreal s = templateRoom && c - 1 < stops.size() ? stops[c - 1] : 0;
            if (c > 1) s = std::max(s, at[c - 1] + 1);
            const qreal cap = capOf(c - 1);
            for (size_t i = 0; i < rows.size(); ++i) {
                const Row* r = rows[i];
                if (r->cells.size() <= c) continue;
                const qreal end =
                    c == 1 ? r->firstCellEnd(cap) : at[c - 1] + std::min(cellWidths[i][c - 1], cap);
                s = std::max(s, end + kTabColumnGap);
            }
            at[c] = wholeTwips(s);
        }
        return at;
    };
    // How far right the rows reach; a line without a tab is text, not a row of the table.
    const auto reach = [&](const std::vector<qreal>& at, const CapOf& capOf) {
        qreal far = 0;
        for (size_t i = 0; i < rows.size(); ++i) {
            const Row* r = rows[i];
            if (r->cells.size() < 2) continue;
            const size_t last = r->cells.size() - 1;
            far = std::max(far, at[last] + std::min(cellWidths[i][last], capOf(last)));
        }
        return far;
    };
    const CapOf asTheyAre = [](size_t) { return std::numeric_limits<qreal>::infinity(); };

    std::vector<qreal> at = place(asTheyAre);
    if (rightEdge <= 0) {
        apply(table, tabs, at, columns, false);
        return;
    }
    if (reach(at, asTheyAre) > edge) {
        // Columns closer than the template set them, before any label breaks.
        templateRoom = false;
        const std::vector<qreal> close = place(asTheyAre);
        if (reach(close, asTheyAre) <= edge) {
            apply(table, tabs, close, columns, true);
            return;
        }
    }
    if (reach(at, asTheyAre) > edge) {
        // Each column is narrowed to a common width at most, but never below its widest
        // unbreakable piece (a figure is one) nor below the room the template gave it: the
        // widest are broken first, and only as far as the page needs.
        std::vector<qreal> natural(columns, 0), widest(columns, 0);
        for (const Row* r : rows)
            for (size_t c = 0; c < r->cells.size(); ++c) {
                natural[c] = std::max(natural[c], r->cells[c].width());
                const bool breaks = c == 0 || r->heading;
                widest[c] = std::max(
                    widest[c], breaks ? widestPiece(r->cells[c], measure) : r->cells[c].width());
            }
        std::vector<qreal> floor(columns, 0);
        const auto setFloors = [&](bool withRoom) {
            templateRoom = withRoom;
            for (size_t c = 0; c < columns; ++c) {
                qreal room = 0;
                if (withRoom && c == 0 && !stops.empty())
                    room = stops[0] - leftmost - kTabColumnGap;
                else if (withRoom && c > 0 && c < stops.size())
                    room = stops[c] - stops[c - 1] - kTabColumnGap;
                floor[c] = std::min(natural[c], std::max(widest[c], room));
            }
        };
        const auto capped = [&](qreal level) -> CapOf {
            return [&, level](size_t c) { return std::max(floor[c], level); };
        };
        const auto fits = [&](qreal level) {
            const CapOf w = capped(level);
            return reach(place(w), w) <= edge;
        };
        // Where keeping the room of the template's columns is what stands in the way (stops
        // that an earlier fit moved, read back from RTF), only the unbreakable pieces set the
        // least width. Breaking that cannot bring the table within the page only spreads it
        // over more lines: the moved stops then stand as they are.
        setFloors(true);
        if (!fits(0)) setFloors(false);
        if (!fits(0)) {
            apply(table, tabs, at, columns, false);
            return;
        }
        qreal low = 0, high = *std::max_element(natural.begin(), natural.end());
        for (int i = 0; i < 40 && high - low > 0.25; ++i) {
            const qreal mid = (low + high) / 2;
            (fits(mid) ? low : high) = mid;
        }
        const qreal level = low;
        for (TableBlock& t : table)
            for (Row& r : t.rows)
                for (size_t c = 0; c < r.cells.size(); ++c) {
                    const qreal cap = std::max(floor[c], level);
                    if (r.cells[c].width() <= cap + 0.01) continue;
                    breakCell(r.cells[c], cap, measure);
                    t.broken = t.broken || r.cells[c].lines.size() > 1;
                }
        readWidths();
        at = place(asTheyAre);
    }
    apply(table, tabs, at, columns, true);
}

}  // namespace

void FitTabColumns(QTextDocument* document, int from, int to, qreal rightEdge) {
    if (document == nullptr) return;
    // A document laid out at a fixed width keeps its margin inside it on both sides: a row
    // that reached the page's edge there would wrap its last word back to the left.
    if (rightEdge > 0 && document->textWidth() > 0)
        rightEdge = std::min(rightEdge, document->textWidth() - 2 * document->documentMargin());
    QTextBlock b = document->findBlock(std::max(from, 0));
    const QTextBlock end = document->findBlock(to);
    const int lastNumber = end.isValid() ? end.blockNumber() : document->lastBlock().blockNumber();
    std::vector<std::vector<QTextBlock>> tables;
    while (b.isValid() && b.blockNumber() <= lastNumber) {
        if (!tableParagraph(b)) {
            b = b.next();
            continue;
        }
        // A table fitted before is one by the stops its template gave it.
        const QList<QTextOption::Tab> stops = templateStops(b.blockFormat());
        std::vector<QTextBlock> table;
        bool tab = false;
        while (b.isValid() && b.blockNumber() <= lastNumber && tableParagraph(b) &&
               templateStops(b.blockFormat()) == stops) {
            tab = tab || b.text().contains(u'\t');
            table.push_back(b);
            b = b.next();
        }
        if (tab) tables.push_back(std::move(table));
    }
    if (tables.empty()) return;
    const Measure measure(document);
    QTextCursor edit(document);
    edit.beginEditBlock();
    for (const std::vector<QTextBlock>& table : tables) fitTable(table, rightEdge, measure);
    edit.endEditBlock();
}

}  // namespace korvane::platform::richtext
