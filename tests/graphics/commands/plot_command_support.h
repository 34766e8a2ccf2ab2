// plot_command_support.h: a started program with a small workbook, preset selections, a
// Graphics menu item run by its caption, and the picture read back from the graph metafile.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAction>
#include <QFile>
#include <QMenu>
#include <algorithm>

#include "graphics/graph_state.h"
#include "platform/metafile/wmf_player.h"
#include "tests/support/started_program.h"

// Readable QString values in failure output.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace korvane::graphics::testing {

using Kind = WmfPrimitive::Kind;
namespace wmf = platform::metafile::wmf;
using Action = worksheet::ScriptedSelection::Action;

struct Drawn {
    Kind kind;
    std::vector<QPoint> points;  // logical units, y up
    QString text;
    WmfPen pen;
};

class PlotCommandTest : public korvane::testing::StartedProgramTest {
protected:
    // Types the columns from column 1: a title in row 1, values below.
    worksheet::WorksheetForm* Book(const std::vector<std::pair<QString, QStringList>>& columns) {
        worksheet::WorksheetForm* book = NewWorkbook();
        EXPECT_NE(book, nullptr);
        if (!book) return nullptr;
        for (size_t c = 0; c < columns.size(); ++c) {
            book->book().setEntry(1, int32_t(c) + 1, columns[c].first);
            for (qsizetype r = 0; r < columns[c].second.size(); ++r)
                book->book().setEntry(int32_t(r) + 2, int32_t(c) + 1, columns[c].second[r]);
        }
        return book;
    }
    static void Select(int32_t column1, int32_t column2, int32_t lastRow,
                       Action action = Action::Ok) {
        worksheet::selectionScript().steps.push_back(
            {{platform::grid::CellRange{1, column1, lastRow, column2}}, action});
    }
    // The sent graph leaves its report the current window; a later run starts from the book.
    static void Run(worksheet::WorksheetForm* book, QMenu* menu, const QString& caption) {
        book->Activate();
        korvane::testing::FlushEvents();
        for (QAction* a : menu->actions())
            if (a->text() == caption) {
                ASSERT_TRUE(a->isEnabled());
                a->trigger();
                korvane::testing::FlushEvents();
                return;
            }
        FAIL() << "no menu item " << caption.toStdString();
    }
    // The picture the command left in the graph metafile, with the canvas height it was drawn
    // on.
    static std::vector<Drawn> Picture() {
        QFile file(GraphMetafilePath());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const auto picture = platform::metafile::WmfPicture::fromBytes(file.readAll());
        EXPECT_TRUE(picture.isValid()) << picture.error().toStdString();
        const int h = picture.bounds().height();
        std::vector<Drawn> out;
        for (const WmfPrimitive& p : picture.primitives()) {
            Drawn d{p.kind, {}, p.text, p.pen};
            for (const QPoint& q : p.points) d.points.emplace_back(q.x(), h - q.y());
            out.push_back(d);
        }
        return out;
    }
    static bool HasLine(const std::vector<Drawn>& all, QPoint a, QPoint b, WmfColor colour) {
        return std::any_of(all.begin(), all.end(), [&](const Drawn& d) {
            return d.kind == Kind::Line && d.pen.color == colour && d.points.size() == 2 &&
                   d.points[0] == a && d.points[1] == b;
        });
    }
    static const Drawn* FindText(const std::vector<Drawn>& all, const QString& text) {
        for (const Drawn& d : all)
            if (d.kind == Kind::Text && d.text == text) return &d;
        return nullptr;
    }
    static QString ReportText() {
        report::ReportForm* report = report::reportTable().currentReport();
        return report ? report->Out->RTFString() : QString();
    }
};

}  // namespace korvane::graphics::testing
