// One import of a delimited file into a new workbook, in a process of its own: the program's
// first import, whose memory is fresh pages. Prints the import's elapsed seconds, the rows read
// and the import's CPU seconds, user and system (the kernel's share: mostly the zeroing of fresh
// pages); korvane_grid_bench spawns it (BM_FirstImportInFreshProcess).
// With --to-painted-grid it is instead the program as main() starts it with the file on its
// command line, the user's whole path from the start to the imported sheet on screen: it prints
// "painted <grid> <first>", the steady clock's seconds (the clock every process shares) when the
// workbook's grid had been painted holding the file's rows (at least `rows` rows used) and
// when the first window had been painted, and ends; korvane_start_to_grid_bench spawns it and
// times it from the spawn.
// Run: build/bin/korvane_first_import file.csv
//      build/bin/korvane_first_import --to-painted-grid rows file.csv
// SPDX-License-Identifier: GPL-3.0-or-later
#include <sys/resource.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/grid/grid_files.h"
#include "platform/grid/grid_widget.h"
#include "platform/grid/workbook.h"
#include "shell/startup.h"
#include "worksheet/workbook_table.h"
#include "worksheet/worksheet_form.h"

using namespace korvane::platform::grid;

namespace {

double seconds(const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; }

double SteadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Notes the first paint of any window and the first of a workbook grid holding the file's rows;
// once the latter is done (the next turn of the event loop), prints both and ends the process.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(int32_t rows) : rows_(rows) {}

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() != QEvent::Paint || done_) return QObject::eventFilter(watched, e);
        if (first_ == 0) first_ = SteadySeconds();
        auto* w = qobject_cast<QWidget*>(watched);
        auto* view = w ? qobject_cast<GridTableView*>(w->parentWidget()) : nullptr;
        if (view != nullptr && view->viewport() == w) {
            korvane::worksheet::WorksheetForm* form =
                korvane::worksheet::workbookTable().currentWorkbook();
            if (form != nullptr && form->book().lastUsedRow() >= rows_) {
                done_ = true;
                const double first = first_;
                QTimer::singleShot(0, [first] {
                    std::printf("painted %.6f %.6f\n", SteadySeconds(), first);
                    std::fflush(stdout);
                    std::_Exit(0);
                });
            }
        }
        return QObject::eventFilter(watched, e);
    }

private:
    int32_t rows_;
    double first_ = 0;
    bool done_ = false;
};

int ToPaintedGrid(int argc, char** argv) {
    // As main() starts the program, with the file as the only argument after the program.
    int args = 2;
    char* forApp[] = {argv[0], argv[3], nullptr};
    QApplication app(args, forApp);
    PaintWatch watch(std::atoi(argv[2]));
    app.installEventFilter(&watch);
    (void)argc;
    return korvane::shell::RunProgram(app, QCoreApplication::arguments().mid(1));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--to-painted-grid") == 0)
        return ToPaintedGrid(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s file.csv | --to-painted-grid rows file.csv\n", argv[0]);
        return 2;
    }
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    const auto start = std::chrono::steady_clock::now();
    Workbook book;
    const DelimitedImport r =
        importDelimitedFile(book, QString::fromLocal8Bit(argv[1]), CellRef{1, 1}, nullptr);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    if (!r.ok) {
        std::fprintf(stderr, "%s\n", r.error.toLocal8Bit().constData());
        return 1;
    }
    std::printf("%.6f %d %.6f %.6f\n", elapsed.count(), int(book.lastUsedRow()),
                seconds(after.ru_utime) - seconds(before.ru_utime),
                seconds(after.ru_stime) - seconds(before.ru_stime));
    return 0;
}
