// report_bench.cpp: loading and saving a report of about 500 pages, and opening reports that hold
// one table of 1e4 and 1e5 cells (one row of them, and rows of three), read, laid out and
// painted as far as the window's first screen. The goal for the tables: the time grows as the
// cells do, and 1e5 cells open in under 2 s.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <memory>

#include "platform/metafile/wmf_recorder.h"
#include "platform/richtext/picture_object.h"
#include "platform/richtext/rich_text_box.h"
#include "platform/richtext/rtf_reader.h"
#include "platform/richtext/rtf_writer.h"

namespace {

using namespace korvane::platform;

void ensureApplication() {
    static int argc = 1;
    static char name[] = "report_bench";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        new QApplication(argc, argv);
    }
}

// 500 sections of a page each: a heading with its help marker, result lines with tabs and a
// superscript, a three-row table, and every tenth section a graph.
QByteArray makeReport() {
    metafile::WmfRecorder rec(1000, 750);
    for (int i = 0; i < 40; ++i) {
        rec.setPen({metafile::wmf::kPsSolid, 2, metafile::wmfRgb(i * 5, 0, 0)});
        rec.drawLine(50, 700 - i * 15, 950, 700 - i * 10);
        rec.textOut(60, 40 + i * 15, QStringLiteral("Label %1").arg(i));
    }
    const QByteArray graph = rec.bytes().toHex();
    QByteArray rtf =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\fmodern Courier "
        "New;}}"
        "{\\colortbl;\\red0\\green0\\blue128;}\\viewkind4\\uc1\\pard\\f0\\fs20\r\n";
    for (int page = 0; page < 500; ++page) {
        rtf += "\\v/h/" + QByteArray::number(1000 + page) + "/\\v0\\b\\fs28\\cf1 Analysis " +
               QByteArray::number(page) + "\\b0\\fs20\\cf0\\par\r\n";
        for (int line = 0; line < 30; ++line)
            rtf += "\\pard\\tx2000\\tx4000 Variable " + QByteArray::number(line) +
                   "\\tab mean = " + QByteArray::number(line * 1.25) +
                   "\\tab SD\\fs14\\up8 2\\nosupersub\\fs20  = 0.5 caf\\'e9 \\u945?\\par\r\n";
        for (int row = 0; row < 3; ++row) {
            rtf += "\\trowd\\cellx2000\\cellx4000\\cellx6000";
            for (int c = 0; c < 3; ++c)
                rtf += "\\pard\\intbl r" + QByteArray::number(row) + "c" + QByteArray::number(c) +
                       "\\cell";
            rtf += "\\row\r\n";
        }
        rtf += "\\pard\\par\r\n";
        if (page % 10 == 0)
            rtf += "{\\pict\\wmetafile8\\picw12095\\pich9071\\picwgoal6857\\pichgoal5143\r\n" +
                   graph + "\r\n}\\par \\par \\par\r\n";
    }
    rtf += "}";
    return rtf;
}

void BM_LoadReport(benchmark::State& state) {
    ensureApplication();
    const QByteArray rtf = makeReport();
    for (auto _ : state) {
        QTextDocument doc;
        richtext::registerPictureHandler(&doc);
        if (!richtext::readRtf(doc, rtf).ok()) state.SkipWithError("the report was refused");
        benchmark::DoNotOptimize(doc.characterCount());
    }
    state.SetBytesProcessed(state.iterations() * rtf.size());
}
BENCHMARK(BM_LoadReport)->Unit(benchmark::kMillisecond);

void BM_SaveReport(benchmark::State& state) {
    ensureApplication();
    QTextDocument doc;
    if (!richtext::readRtf(doc, makeReport()).ok()) state.SkipWithError("the report was refused");
    for (auto _ : state) {
        const QByteArray out = richtext::writeRtf(doc);
        benchmark::DoNotOptimize(out.size());
    }
}
BENCHMARK(BM_SaveReport)->Unit(benchmark::kMillisecond);

// The check made before the whole laid-out report is given another font size.
void BM_FontSizeOfTheWholeReportChecked(benchmark::State& state) {
    ensureApplication();
    QTextDocument doc;
    richtext::registerPictureHandler(&doc);
    if (!richtext::readRtf(doc, makeReport()).ok()) state.SkipWithError("the report was refused");
    doc.setTextWidth(600);
    benchmark::DoNotOptimize(doc.size().height());
    QTextCursor all(&doc);
    all.select(QTextCursor::Document);
    const richtext::FormatChange twelve{[](QTextCharFormat& f) { f.setFontPointSize(12); }, {}};
    for (auto _ : state)
        if (richtext::FormattingWouldPassLayout(all, twelve))
            state.SkipWithError("the change was refused");
}
BENCHMARK(BM_FontSizeOfTheWholeReportChecked)->Unit(benchmark::kMillisecond);

// A report written elsewhere holding one table of `cells` cells: `columns` a row, each cell a
// short number, with a paragraph before and after it.
QByteArray tableReport(int64_t cells, int columns) {
    QByteArray rtf =
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\pard\\f0\\fs20 Table\\par\r\n";
    QByteArray row = "\\trowd";
    for (int c = 1; c <= std::min(columns, 63); ++c)
        row += "\\cellx" + QByteArray::number(c * 1500);
    for (int64_t k = 0; k < cells; ++k) {
        if (k % columns == 0) rtf += row;
        rtf += "\\pard\\intbl " + QByteArray::number(k) + "\\cell";
        if (k % columns == columns - 1 || k == cells - 1) rtf += "\\row\r\n";
    }
    rtf += "\\pard After\\par}";
    return rtf;
}

// Opening the report into a report window's box: the read, the layout the box makes of it, and
// the paint of its first screen.
void BM_OpenTable(benchmark::State& state) {
    ensureApplication();
    const QByteArray rtf = tableReport(state.range(0), int(state.range(1)));
    for (auto _ : state) {
        state.PauseTiming();
        auto box = std::make_unique<richtext::RichTextBox>();
        box->resize(800, 600);
        box->show();
        QApplication::processEvents();
        state.ResumeTiming();
        if (!box->setTextRtf(rtf).ok()) state.SkipWithError("the report was refused");
        box->viewport()->repaint();
        state.PauseTiming();
        box.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["cells"] = double(state.range(0));
}
// Up to the most cells a report holds (richtext::kMaxTableCells): more are refused.
BENCHMARK(BM_OpenTable)
    ->Args({10'000, 3})
    ->Args({48'000, 3})
    ->Args({50'000, 10})
    ->Args({10'000, 10'000})
    ->Args({50'000, 50'000})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
