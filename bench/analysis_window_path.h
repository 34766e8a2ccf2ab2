// analysis_window_path.h: an analysis run as the user runs it, for the benchmarks that time the
// whole path: the program as main() starts it (offscreen, fresh settings), its dialogs and
// selections answered by script, a workbook holding the data, and the menu command timed from
// its trigger through the fetch, the computation and the results window to its report copied
// into a new report window. Modal windows that run their own loop are answered by handlers
// called when they are shown.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "bench/program_start.h"
#include "launch/calculator_launchers.h"
#include "platform/dialogs/message_box.h"
#include "platform/grid/workbook.h"
#include "report/output_chooser.h"
#include "report/report_form.h"
#include "report/report_table.h"
#include "reporteditor/rich_text_editor.h"
#include "shell/document_windows.h"
#include "worksheet/selection_step.h"
#include "worksheet/workbook_table.h"
#include "worksheet/worksheet_form.h"

namespace korvane::bench {

// The started program with its dialogs scripted, made once for the process (outside any timing)
// and left to the end of the process.
class ProgramForAnalyses : public QObject {
public:
    static ProgramForAnalyses& Get() {
        static ProgramForAnalyses* program = new ProgramForAnalyses;
        return *program;
    }
    shell::MainWindow* main() const { return program_->main(); }

    launch::ScopedScriptedCalculatorShow calculators;
    platform::dialogs::ScopedScriptedMessages messages;
    std::shared_ptr<report::ScriptedListChooser> listChooser =
        std::make_shared<report::ScriptedListChooser>();

    // act(w) runs once, from the event loop, on the next window shown that is a T.
    template <class T>
    void WhenShown(std::function<void(T*)> act) {
        handlers_.push_back({[](QWidget* w) { return qobject_cast<T*>(w) != nullptr; },
                             [act = std::move(act)](QWidget* w) { act(qobject_cast<T*>(w)); }});
    }

    // The workbook window of key, made by fill (titles and all) the first time it is asked for;
    // the window of another key is closed first, so that the program holds one workbook, as a
    // user running the command has it (an open window of a million selected rows would repaint
    // beside every later run).
    worksheet::WorksheetForm* Book(int64_t key,
                                   const std::function<void(platform::grid::Workbook&)>& fill) {
        if (book_ != nullptr && bookKey_ == key) return book_;
        if (book_ != nullptr) {
            if (worksheet::WindowRecord* r = book_->record()) r->Changed = false;
            book_->closeWithQuestion(1);
            book_ = nullptr;
            Flush();
        }
        main()->MenuAction(QStringLiteral("New &Workbook"))->trigger();
        Flush();
        worksheet::WorksheetForm* form = worksheet::workbookTable().currentWorkbook();
        if (form == nullptr) return nullptr;
        platform::grid::Workbook& book = form->book();
        book.setRepaint(false);
        fill(book);
        book.setRepaint(true);
        book.commitUndoStep();
        Flush();
        book_ = form;
        bookKey_ = key;
        return form;
    }

    // Closes every report window, as unchanged, so that each run writes a new one.
    static void CloseReports() {
        for (QWidget* w : shell::OpenDocumentWindows()) {
            auto* r = qobject_cast<report::ReportForm*>(w);
            if (r == nullptr) continue;
            bool unchanged = false;
            r->Out->setChanged(unchanged);
            if (worksheet::WindowRecord* rec = r->record()) rec->Changed = false;
            if (QWidget* frame = r->parentWidget()) frame->close();
        }
        Flush();
    }

    // The text of the current report window; empty when there is none.
    static QString ReportText() {
        report::ReportForm* r = report::reportTable().currentReport();
        return r ? r->Out->TextString() : QString();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::Show && watched->isWidgetType()) {
            auto* w = static_cast<QWidget*>(watched);
            for (auto it = handlers_.begin(); it != handlers_.end(); ++it) {
                if (!it->accepts(w)) continue;
                std::function<void(QWidget*)> act = std::move(it->act);
                handlers_.erase(it);
                QTimer::singleShot(0, w, [act, w] { act(w); });
                break;
            }
        }
        return QObject::eventFilter(watched, e);
    }

private:
    struct Handler {
        std::function<bool(QWidget*)> accepts;
        std::function<void(QWidget*)> act;
    };

    ProgramForAnalyses() {
        program_ = std::make_unique<StartedProgram>("korvane_bench_analysis");
        report::SetListChooser(listChooser);
        worksheet::selectionScript().active = true;
        qApp->installEventFilter(this);
    }

    std::unique_ptr<StartedProgram> program_;
    std::vector<Handler> handlers_;
    worksheet::WorksheetForm* book_ = nullptr;
    int64_t bookKey_ = 0;
};

// The item at path below the workbook window's Analysis menu, each caption without its '&'s
// ("Regression  Correlation" for "Regression && Correlation").
inline QAction* AnalysisMenuItem(worksheet::WorksheetForm* form, const QStringList& path) {
    auto caption = [](const QAction* a) { return QString(a->text()).remove(u'&'); };
    std::function<QAction*(QMenu*, const QStringList&)> find = [&](QMenu* menu,
                                                                   const QStringList& rest) {
        emit menu->aboutToShow();
        for (QAction* a : menu->actions()) {
            if (caption(a) != rest.front()) continue;
            if (rest.size() == 1) return a;
            if (a->menu()) return find(a->menu(), rest.mid(1));
        }
        return static_cast<QAction*>(nullptr);
    };
    for (QAction* top : form->menuBar()->actions())
        if (caption(top) == QStringLiteral("Analysis") && top->menu())
            return find(top->menu(), path);
    return nullptr;
}

// The selection the command's next prompt receives: the cells of rows 1..lastRow of columns
// first..last (titles in row 1), or Cancel when first is 0.
inline void SelectNext(int32_t first, int32_t last, int32_t lastRow) {
    using Action = worksheet::ScriptedSelection::Action;
    if (first == 0)
        worksheet::selectionScript().steps.push_back({{}, Action::Cancel});
    else
        worksheet::selectionScript().steps.push_back(
            {{platform::grid::CellRange{1, first, lastRow, last}}, Action::Ok});
}

}  // namespace korvane::bench
