// program_start.h: the program as main() starts it, for the benchmarks of its windows: offscreen,
// in fresh settings and runtime folders, the opening dialog closed without a choice; and the
// process's resident memory, read between the windows' steps.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/first_call.h"
#include "bench/r_beside.h"
#include "launch/calculator_launchers.h"
#include "launch/option_form.h"
#include "platform/dialogs/input_box.h"
#include "platform/dialogs/message_box.h"
#include "platform/grid/workbook.h"
#include "report/output_chooser.h"
#include "report/report_form.h"
#include "report/report_table.h"
#include "reporteditor/rich_text_editor.h"
#include "shell/close_down.h"
#include "shell/main_window.h"
#include "shell/opening_dialog.h"
#include "shell/startup.h"
#include "worksheet/selection_step.h"
#include "worksheet/workbook_table.h"
#include "worksheet/worksheet_form.h"

namespace korvane::bench {

// Runs what the windows posted, deferred deletes included.
inline void Flush() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// The process's resident memory now, in megabytes (10^6 bytes).
inline double ResidentMegabytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ')[0].toDouble() * 1024 / 1e6;
    return 0;
}

// The opening dialog the start ends with is closed without a choice as soon as it is up.
inline void CloseOpeningDialogWhenShown() {
    if (shell::OpeningDialog* d = shell::CurrentOpeningDialog(); d && d->isVisible())
        d->done(0);
    else
        QTimer::singleShot(5, &CloseOpeningDialogWhenShown);
}

// The program started by main()'s own routine, offscreen, in fresh settings and runtime
// folders, and closed down as File > Exit closes it when the benchmark ends. main() is null when
// it did not start.
class StartedProgram {
public:
    explicit StartedProgram(const char* name) : name_(name) {
        ::chmod(QFile::encodeName(runtime_.path()).constData(), 0700);
        qputenv("KORVANE_SETTINGS_DIR", settings_.path().toUtf8());
        qputenv("XDG_RUNTIME_DIR", runtime_.path().toUtf8());
        qputenv("KORVANE_NUMLIB_DIR", KORVANE_BENCH_BIN_DIR);
        QTimer::singleShot(5, &CloseOpeningDialogWhenShown);
        int code = 0;
        main_ = shell::StartProgram(app_, {}, code);
        if (main_ != nullptr) Flush();
    }
    ~StartedProgram() {
        if (main_ == nullptr) return;
        shell::QueryCloseDown();
        shell::FinishCloseDown();
        delete main_;
        Flush();
    }
    StartedProgram(const StartedProgram&) = delete;
    StartedProgram& operator=(const StartedProgram&) = delete;

    shell::MainWindow* main() const { return main_; }

private:
    static bool Offscreen() {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return true;
    }

    // In the order they are made: the platform is chosen before the application exists.
    bool offscreen_ = Offscreen();
    QByteArray name_;
    int argc_ = 1;
    char* argv_[2] = {name_.data(), nullptr};
    QApplication app_{argc_, argv_};
    QTemporaryDir settings_, runtime_;
    shell::MainWindow* main_ = nullptr;
};

// The started program with every dialog a menu command asks answered by script, for the
// benchmarks of a command's whole path: started once in the process, by the first benchmark
// that asks for it, outside the timing, and left to the process's end.
class ScriptedProgram : public StartedProgram {
public:
    static ScriptedProgram& Get(const char* name) {
        static ScriptedProgram* program = new ScriptedProgram(name);
        return *program;
    }
    platform::dialogs::ScopedScriptedMessages messages;
    platform::dialogs::ScopedScriptedInput inputs;
    launch::ScopedScriptedOptions options;
    launch::ScopedScriptedCalculatorShow calculators;
    std::shared_ptr<report::ScriptedListChooser> lists =
        std::make_shared<report::ScriptedListChooser>();

private:
    explicit ScriptedProgram(const char* name) : StartedProgram(name) {
        report::SetListChooser(lists);
        worksheet::selectionScript().active = true;
    }
};

// A new workbook from the File menu holding the columns under their titles in row 1, as
// numbers; nullptr when none opened.
inline worksheet::WorksheetForm* NewBookOfColumns(StartedProgram& program,
                                                  const std::vector<QString>& titles,
                                                  const std::vector<std::vector<double>>& columns) {
    if (program.main() == nullptr) return nullptr;
    program.main()->MenuAction(QStringLiteral("New &Workbook"))->trigger();
    Flush();
    worksheet::WorksheetForm* form = worksheet::workbookTable().currentWorkbook();
    if (form == nullptr) return nullptr;
    platform::grid::Workbook& book = form->book();
    book.setRepaint(false);
    for (size_t c = 0; c < columns.size(); ++c) {
        book.setEntry(1, int32_t(c) + 1, c < titles.size() ? titles[c] : QString());
        for (size_t r = 0; r < columns[c].size(); ++r)
            book.setNumber(int32_t(r) + 2, int32_t(c) + 1, columns[c][r]);
    }
    book.setRepaint(true);
    Flush();
    return form;
}

// The item at path (texts without their '&') of the workbook window's menu bar, each menu
// shown in turn as the user opens it; nullptr where there is none.
inline QAction* WorkbookMenuItem(worksheet::WorksheetForm* form, const QStringList& path) {
    if (form == nullptr || path.isEmpty()) return nullptr;
    QList<QAction*> actions = form->menuBar()->actions();
    for (qsizetype level = 0; level < path.size(); ++level) {
        QAction* found = nullptr;
        for (QAction* a : actions) {
            QString text = a->text();
            text.remove(u'&');
            if (text == path[level]) found = a;
        }
        if (found == nullptr) return nullptr;
        if (level + 1 == path.size()) return found;
        if (found->menu() == nullptr) return nullptr;
        emit found->menu()->aboutToShow();
        actions = found->menu()->actions();
    }
    return nullptr;
}

// The workbook made the current document, as the fetch of a menu command reads it: activated,
// the events that follow run (a report closed before gives the focus back to a document), and
// activated again; false when it did not become current.
// The scripted selections left from an earlier run are dropped: a command that found its
// area still selected asked for none, and the next would take the old one's area.
inline bool MakeCurrent(worksheet::WorksheetForm* form) {
    worksheet::selectionScript().steps.clear();
    if (form == nullptr) return false;
    form->Activate();
    Flush();
    form->Activate();
    return worksheet::workbookTable().currentWorkbook() == form;
}

// The reports open now.
inline int32_t OpenReports() { return report::reportTable().OpenReportCount; }

// True when a report more than `before` is open and the current one holds text: the command
// wrote a new report, not one left by an earlier run.
inline bool NewReportHolds(int32_t before, const QString& text) {
    const report::ReportForm* r = report::reportTable().currentReport();
    return OpenReports() > before && r != nullptr && r->Out->TextString().contains(text);
}

// The current report closed without a question about keeping it; true when there was one.
inline bool CloseCurrentReport() {
    report::ReportForm* r = report::reportTable().currentReport();
    if (r == nullptr) return false;
    bool unchanged = false;
    r->Out->setChanged(unchanged);
    if (worksheet::WindowRecord* record = r->record()) record->Changed = false;
    if (QWidget* frame = r->parentWidget()) frame->close();
    Flush();
    return true;
}

inline double MedianOf(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// What a menu command's benchmark sets beside its own times: R's time for the same work on the
// same data, run in a fresh Rscript after setup has read it.
struct RAnchor {
    std::string label;  // what R runs, as the output names it
    std::function<void(std::ofstream&)> writeData;
    std::function<std::string(const std::string& csv)> setup;
    std::string expression;
    int repetitions = 5;
};

// Times a menu command's whole path in the started program: prepare() (untimed: the command's
// scripted answers), run() (timed: from the menu command to its report or window painted,
// the posted events flushed; false when it did not get there) and tidy() (untimed: its report
// closed). Counters: the warmed median of the iterations (median_s); the first call in a fresh
// process, its program started outside the timing (first_s, first_cpu_s, the medians of
// kFirstCallProcesses processes); the anchor's first call in a fresh session and warmed median
// (anchor_first_s, anchor_median_s) and our time over the anchor's (first_ratio,
// median_ratio); and the machine's load over the last minute (load_1min). The label names the
// anchor.
template <class Prepare, class Run, class Tidy>
void TimeMenuCommand(benchmark::State& state, const std::string& name, Prepare prepare, Run run,
                     Tidy tidy, const RAnchor& anchor) {
    if (std::getenv(kFirstCallVariable) != nullptr) {
        prepare();
        const double cpu0 = ProcessCpuSeconds();
        QElapsedTimer clock;
        clock.start();
        const bool ok = run();
        const double elapsed = double(clock.nsecsElapsed()) / 1e9;
        const double cpu = ProcessCpuSeconds() - cpu0;
        if (ok) std::printf("first_call %.6f %.6f\n", elapsed, cpu);
        std::fflush(stdout);
        std::_Exit(ok ? 0 : 1);
    }
    std::vector<double> seconds;
    for (auto _ : state) {
        state.PauseTiming();
        prepare();
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        const bool ok = run();
        const double elapsed = double(clock.nsecsElapsed()) / 1e9;
        state.PauseTiming();
        if (!ok) {
            state.SkipWithError("the command did not reach its report");
            state.ResumeTiming();
            return;
        }
        seconds.push_back(elapsed);
        tidy();
        state.ResumeTiming();
    }
    const double median = MedianOf(seconds);
    state.counters["median_s"] = median;
    const FirstCallSeconds first = FirstCallInFreshProcesses(name, state.range(0));
    if (first.ok) {
        state.counters["first_s"] = first.elapsed;
        state.counters["first_cpu_s"] = first.cpu;
    }
    double load[1] = {0};
    if (getloadavg(load, 1) == 1) state.counters["load_1min"] = load[0];
    const std::vector<double> r = RFirstAndMedianSeconds(anchor.writeData, anchor.setup,
                                                         anchor.expression, anchor.repetitions);
    if (r.size() == 2) {
        state.counters["anchor_first_s"] = r[0];
        state.counters["anchor_median_s"] = r[1];
        if (first.ok && r[0] > 0) state.counters["first_ratio"] = first.elapsed / r[0];
        if (r[1] > 0) state.counters["median_ratio"] = median / r[1];
        state.SetLabel("anchor: R " + anchor.label);
    } else {
        state.SetLabel("anchor: R " + anchor.label + " (Rscript failed: no anchor)");
    }
}

}  // namespace korvane::bench
