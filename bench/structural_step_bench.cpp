// Cells and rows inserted and deleted near the top, in the middle and near the end of two
// sheets: 100,000 formulas (column A the numbers 1..n, B =A{r}*2+$C$1, D1 =SUM(A1:A{n})) and
// 1,000,000 rows of 10 numbers. Targets: each step, and its Undo, under 50 ms through the menu
// command to the next paint of the grid, costing the formulas whose references it changes, not
// the cells it moves; a Search deletion of 10,000 hits (one structural step) under 2 s.
// BM_Step times the workbook's own call, BM_UndoStep its Undo. BM_ThroughTheMenus starts the
// program, opens a workbook window holding each sheet and times, in its label's words, the
// command of the Edit and Insert menus (Delete/Insert Cells answered "shift cells up/down",
// Delete Row, Insert Row) with the events it posts and the grid's next paint, then Undo Last the
// same way, each the median of three. Beside each step it gives the anchor: LibreOffice Calc's
// time for the same step on the same sheet, made by a headless Basic macro (the sheet's API
// call, then calculate(), which computes every formula the step left dirty; its Undo through
// the document's undo manager the same way), in a fresh office profile. Counters in ms,
// korvane_* and libreoffice_*; without soffice the anchor's counters are missing.
// Run: build/bin/korvane_structural_step_bench [--benchmark_filter=ThroughTheMenus]
// SPDX-License-Identifier: GPL-3.0-or-later
#include <benchmark/benchmark.h>
#include <signal.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/formula_book.h"
#include "bench/program_start.h"
#include "platform/grid/grid_dialogs.h"
#include "platform/grid/grid_widget.h"
#include "platform/grid/workbook.h"
#include "shell/document_windows.h"
#include "worksheet/workbook_table.h"
#include "worksheet/worksheet_commands.h"
#include "worksheet/worksheet_form.h"

using namespace korvane::platform::grid;

namespace {

constexpr int32_t kFormulas = 100000;
constexpr int32_t kNumberRows = 1000000;
constexpr int32_t kNumberColumns = 10;

enum SheetKind { kFormulaSheet = 0, kNumberSheet = 1 };
enum StepKind { kDeleteCell = 0, kInsertCell = 1, kDeleteRow = 2, kInsertRow = 3 };
const char* const kSheetNames[] = {"formulas", "numbers"};
const char* const kPositionNames[] = {"row10", "middle", "end50"};
const char* const kStepNames[] = {"delete_cell", "insert_cell", "delete_row", "insert_row"};

int32_t RowsOf(int sheet) { return sheet == kFormulaSheet ? kFormulas : kNumberRows; }

// Row 10, the middle row and the row fifty above the end.
int32_t RowAt(int sheet, int position) {
    const int32_t n = RowsOf(sheet);
    return position == 0 ? 10 : position == 1 ? n / 2 : n - 50;
}

// The formula sheet with D1 the sum of column A.
std::unique_ptr<Sheet> FormulaSheetWithSum(int32_t formulas) {
    std::unique_ptr<Sheet> sheet = korvane::bench::FormulaSheet(formulas);
    CellContent sum;
    sum.formula = QStringLiteral("SUM(A1:A%1)").arg(formulas);
    sheet->setContent(1, 4, sum);
    return sheet;
}

// Numbers as a CSV of them reads: eighths, so that the LibreOffice macro writes the same doubles.
double NumberAt(int32_t row, int32_t column) {
    return double((int64_t(row) * 7919 + int64_t(column - 1) * 104729) % 1009) / 8;
}

std::unique_ptr<Sheet> NumberSheet(int32_t rows, int32_t columns) {
    auto sheet = std::make_unique<Sheet>(QStringLiteral("Sheet1"));
    sheet->reserveRows(1, columns, rows);
    Sheet::CellWriter writer(*sheet);
    for (int32_t r = 1; r <= rows; ++r)
        for (int32_t c = 1; c <= columns; ++c) writer.setNumber(r, c, NumberAt(r, c));
    return sheet;
}

std::unique_ptr<Sheet> SheetOf(int kind) {
    return kind == kFormulaSheet ? FormulaSheetWithSum(kFormulas)
                                 : NumberSheet(kNumberRows, kNumberColumns);
}

void Apply(Workbook& book, int step, int32_t row) {
    const CellRange cell{row, 1, row, 1};
    switch (step) {
        case kDeleteCell:
            book.deleteRange(cell, ShiftKind::Vertical);
            break;
        case kInsertCell:
            book.insertRange(cell, ShiftKind::Vertical);
            break;
        case kDeleteRow:
            book.deleteRange(cell, ShiftKind::WholeRows);
            break;
        default:
            book.insertRange(cell, ShiftKind::WholeRows);
            break;
    }
}

// One workbook for each sheet, made once: every step is undone before the next.
Workbook& BookOf(int kind) {
    static std::map<int, std::unique_ptr<Workbook>> books;
    auto& book = books[kind];
    if (!book) {
        book = korvane::bench::BookOfSheet(SheetOf(kind));
        book->recalculate();
    }
    return *book;
}

double Milliseconds(std::chrono::steady_clock::time_point from) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from)
        .count();
}

// The workbook's own call, as the grid's command makes it (one Undo step), undone outside the
// time; args: sheet, position, step.
void BM_Step(benchmark::State& state) {
    const int kind = int(state.range(0)), step = int(state.range(2));
    Workbook& book = BookOf(kind);
    const int32_t row = RowAt(kind, int(state.range(1)));
    for (auto _ : state) {
        book.beginUndoStep();
        Apply(book, step, row);
        book.commitUndoStep();
        benchmark::DoNotOptimize(book.number(1, 4));
        state.PauseTiming();
        book.beginUndoStep();
        Apply(book, step, row);
        book.undo();
        book.commitUndoStep();
        state.ResumeTiming();
    }
    state.SetLabel(std::string(kSheetNames[kind]) + " " + kPositionNames[state.range(1)] + " " +
                   kStepNames[step]);
}

// Undo of the step, the step outside the time.
void BM_UndoStep(benchmark::State& state) {
    const int kind = int(state.range(0)), step = int(state.range(2));
    Workbook& book = BookOf(kind);
    const int32_t row = RowAt(kind, int(state.range(1)));
    for (auto _ : state) {
        state.PauseTiming();
        book.beginUndoStep();
        Apply(book, step, row);
        state.ResumeTiming();
        book.undo();
        benchmark::DoNotOptimize(book.number(1, 4));
    }
    state.SetLabel(std::string(kSheetNames[kind]) + " " + kPositionNames[state.range(1)] + " " +
                   kStepNames[step]);
}

void AllCases(benchmark::internal::Benchmark* b) {
    for (int sheet : {kFormulaSheet, kNumberSheet})
        for (int position = 0; position < 3; ++position)
            for (int step = 0; step < 4; ++step) b->Args({sheet, position, step});
}
BENCHMARK(BM_Step)->Apply(AllCases)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoStep)->Apply(AllCases)->Unit(benchmark::kMillisecond);

// As Search with deletion does: every tenth cell of column A a hit, all deleted with the cells
// below moving up, in one Undo step; the sheet's every formula reads a moved cell.
void BM_SearchDeletion(benchmark::State& state) {
    const int32_t hits = int32_t(state.range(0));
    const int32_t n = 10 * hits;
    const std::unique_ptr<Workbook> book = korvane::bench::BookOfSheet(FormulaSheetWithSum(n));
    book->recalculate();
    std::vector<int32_t> rows;
    for (int32_t r = 10; r <= n; r += 10) rows.push_back(r);
    for (auto _ : state) {
        book->beginUndoStep();
        book->setRepaint(false);
        book->deleteCellsUp(1, rows);
        book->setRepaint(true);
        book->commitUndoStep();
        benchmark::DoNotOptimize(book->number(1, 4));
        state.PauseTiming();
        book->undo();
        state.ResumeTiming();
    }
    state.counters["hits"] = hits;
}
BENCHMARK(BM_SearchDeletion)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The LibreOffice Calc macro: builds each sheet as the benchmark does, then for each position
// and step, three times: the step and calculate(), its undo and calculate(), in ms, a line each
// ("sheet position step step_ms undo_ms").
const char* const kOfficeMacro = R"basic(
Function NewDoc()
  Dim args(0) As New com.sun.star.beans.PropertyValue
  args(0).Name = "Hidden" : args(0).Value = True
  NewDoc = StarDesktop.loadComponentFromURL("private:factory/scalc", "_blank", 0, args())
End Function

Sub FillFormulas(s, n As Long)
  Dim chunk As Long, first As Long, last As Long, r As Long
  chunk = 50000
  For first = 1 To n Step chunk
    last = first + chunk - 1
    If last > n Then last = n
    Dim a(), b()
    ReDim a(last - first)
    ReDim b(last - first)
    For r = first To last
      a(r - first) = Array(CDbl(r))
      b(r - first) = Array("=A" & r & "*2+$C$1")
    Next r
    s.getCellRangeByName("A" & first & ":A" & last).setDataArray(a())
    s.getCellRangeByName("B" & first & ":B" & last).setFormulaArray(b())
  Next first
  s.getCellRangeByName("C1").setValue(1)
  s.getCellRangeByName("D1").setFormula("=SUM(A1:A" & n & ")")
End Sub

Sub FillNumbers(s, n As Long, columns As Integer)
  Dim chunk As Long, first As Long, last As Long, r As Long, c As Integer
  chunk = 20000
  For first = 1 To n Step chunk
    last = first + chunk - 1
    If last > n Then last = n
    Dim a()
    ReDim a(last - first)
    For r = first To last
      Dim row()
      ReDim row(columns - 1)
      For c = 0 To columns - 1
        row(c) = CDbl((((r Mod 1009) * 7919 + c * 104729) Mod 1009) / 8)
      Next c
      a(r - first) = row
    Next r
    s.getCellRangeByPosition(0, first - 1, columns - 1, last - 1).setDataArray(a())
  Next first
End Sub

Sub DoStep(s, kind As Integer, row As Long)
  Dim addr As New com.sun.star.table.CellRangeAddress
  addr.Sheet = 0 : addr.StartColumn = 0 : addr.EndColumn = 0
  addr.StartRow = row - 1 : addr.EndRow = row - 1
  Select Case kind
    Case 0 : s.removeRange(addr, com.sun.star.sheet.CellDeleteMode.UP)
    Case 1 : s.insertCells(addr, com.sun.star.sheet.CellInsertMode.DOWN)
    Case 2 : s.getRows().removeByIndex(row - 1, 1)
    Case 3 : s.getRows().insertByIndex(row - 1, 1)
  End Select
End Sub

Sub RunSheet(f As Integer, sheetKind As Integer, n As Long)
  Dim doc, s, t As Long, dt As Long, du As Long
  doc = NewDoc()
  s = doc.getSheets().getByIndex(0)
  If sheetKind = 0 Then
    FillFormulas(s, n)
  Else
    FillNumbers(s, n, 10)
  End If
  doc.calculateAll()
  Dim rows(2) As Long
  rows(0) = 10 : rows(1) = n \ 2 : rows(2) = n - 50
  Dim p As Integer, kind As Integer, k As Integer
  For p = 0 To 2
    For kind = 0 To 3
      For k = 1 To 3
        t = GetSystemTicks()
        DoStep(s, kind, rows(p))
        doc.calculate()
        dt = GetSystemTicks() - t
        t = GetSystemTicks()
        doc.getUndoManager().undo()
        doc.calculate()
        du = GetSystemTicks() - t
        Print #f, sheetKind & " " & p & " " & kind & " " & dt & " " & du
      Next k
    Next kind
  Next p
  doc.close(True)
End Sub

Sub Main
  Dim f As Integer
  f = FreeFile
  Open Environ("OUT") For Output As #f
  RunSheet(f, 0, CLng(Environ("FORMULAS")))
  RunSheet(f, 1, CLng(Environ("NUMBER_ROWS")))
  Close #f
  StarDesktop.terminate()
End Sub
)basic";

struct Times {
    std::vector<double> step, undo;
};
using CaseKey = std::tuple<int, int, int>;  // sheet, position, step

double Median(std::vector<double> v) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Runs soffice headless in a fresh profile (started once to make it, then given the macro as
// its Standard library's module) and reads the macro's lines; empty without soffice.
std::map<CaseKey, Times> OfficeTimes() {
    std::map<CaseKey, Times> times;
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty()) return times;
    QTemporaryDir dir;
    const QString profile = dir.path() + QStringLiteral("/profile");
    const QString out = dir.path() + QStringLiteral("/times.txt");
    const auto run = [&](const QStringList& tail, int timeoutMs) {
        QProcess office;
        office.setStandardInputFile(QProcess::nullDevice());
        office.setProcessChannelMode(QProcess::MergedChannels);
        office.setChildProcessModifier([] { ::setpgid(0, 0); });
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("OUT"), out);
        env.insert(QStringLiteral("FORMULAS"), QString::number(kFormulas));
        env.insert(QStringLiteral("NUMBER_ROWS"), QString::number(kNumberRows));
        office.setProcessEnvironment(env);
        office.start(soffice,
                     QStringList{QStringLiteral("-env:UserInstallation=") +
                                     QUrl::fromLocalFile(profile).toString(),
                                 QStringLiteral("--headless"), QStringLiteral("--norestore"),
                                 QStringLiteral("--nolockcheck")} +
                         tail);
        if (!office.waitForStarted(30000)) return;
        const auto group = static_cast<pid_t>(office.processId());
        office.waitForFinished(timeoutMs);
        ::kill(-group, SIGKILL);
        office.waitForFinished(10000);
    };
    // The first start makes the profile, with the Standard library the macro goes into.
    run({QStringLiteral("--terminate_after_init")}, 120000);
    const QString module = profile + QStringLiteral("/user/basic/Standard/Module1.xba");
    QFile file(module);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return times;
    file.write(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE script:module PUBLIC "
        "\"-//OpenOffice.org//DTD OfficeDocument 1.0//EN\" \"module.dtd\">\n<script:module "
        "xmlns:script=\"http://openoffice.org/2000/script\" script:name=\"Module1\" "
        "script:language=\"StarBasic\">");
    file.write(QString::fromUtf8(kOfficeMacro).toHtmlEscaped().toUtf8());
    file.write("</script:module>\n");
    file.close();
    run({QStringLiteral("macro:///Standard.Module1.Main")}, 1800000);
    QFile result(out);
    if (!result.open(QIODevice::ReadOnly)) return times;
    for (const QByteArray& line : result.readAll().split('\n')) {
        const QList<QByteArray> f = line.trimmed().split(' ');
        if (f.size() != 5) continue;
        Times& t = times[CaseKey{f[0].toInt(), f[1].toInt(), f[2].toInt()}];
        t.step.push_back(f[3].toDouble());
        t.undo.push_back(f[4].toDouble());
    }
    return times;
}

namespace worksheet = korvane::worksheet;

// The window's grid painted now, as the event loop paints it next.
void Paint(worksheet::WorksheetForm& form) {
    korvane::bench::Flush();
    if (GridWidget* grid = form.inp()) grid->repaint();
}

// The command of the menu item, as the menu calls it; cells are shifted as the dialog's
// "Shift cells up/down" answers.
void MenuStep(worksheet::WorksheetForm& form, ScopedScriptedGridDialogs& dialogs, int step) {
    switch (step) {
        case kDeleteCell:
            dialogs->Queue([](GridDialogData& d) { d.shift = ShiftKind::Vertical; });
            worksheet::DeleteCommand(form, 2);
            break;
        case kInsertCell:
            dialogs->Queue([](GridDialogData& d) { d.shift = ShiftKind::Vertical; });
            worksheet::InsertCommand(form, 1);
            break;
        case kDeleteRow:
            worksheet::DeleteCommand(form, 3);
            break;
        default:
            worksheet::InsertCommand(form, 2);
            break;
    }
}

void BM_ThroughTheMenus(benchmark::State& state) {
    const korvane::bench::StartedProgram program("korvane_structural_step_bench");
    if (program.main() == nullptr) {
        state.SkipWithError("the program did not start");
        return;
    }
    std::map<CaseKey, Times> ours;
    for (auto _ : state) {
        for (int kind : {kFormulaSheet, kNumberSheet}) {
            korvane::shell::NewDocumentWindow(0);
            korvane::bench::Flush();
            worksheet::WorksheetForm* form = worksheet::workbookTable().currentWorkbook();
            if (form == nullptr) {
                state.SkipWithError("no workbook window");
                return;
            }
            Workbook& book = form->book();
            std::vector<std::unique_ptr<Sheet>> sheets;
            sheets.push_back(SheetOf(kind));
            book.resetContents(std::move(sheets), StyleTable{}, 1);
            book.beginUndoStep();
            Paint(*form);
            ScopedScriptedGridDialogs dialogs;
            for (int position = 0; position < 3; ++position)
                for (int step = 0; step < 4; ++step)
                    for (int k = 0; k < 3; ++k) {
                        const int32_t row = RowAt(kind, position);
                        book.setActiveCell(row, 1);
                        Paint(*form);
                        auto start = std::chrono::steady_clock::now();
                        MenuStep(*form, dialogs, step);
                        Paint(*form);
                        Times& t = ours[CaseKey{kind, position, step}];
                        t.step.push_back(Milliseconds(start));
                        start = std::chrono::steady_clock::now();
                        worksheet::EditCommand(*form, 7);
                        Paint(*form);
                        t.undo.push_back(Milliseconds(start));
                    }
            if (worksheet::WindowRecord* r = form->record()) r->Changed = false;
            form->closeWithQuestion(1);
            korvane::bench::Flush();
        }
    }
    const std::map<CaseKey, Times> office = OfficeTimes();
    std::printf("\n%-10s %-8s %-12s %10s %10s %14s %14s\n", "sheet", "at", "step", "korvane_ms",
                "undo_ms", "libreoffice_ms", "lo_undo_ms");
    for (const auto& [key, t] : ours) {
        const auto [kind, position, step] = key;
        const std::string name = std::string(kSheetNames[kind]) + "_" + kPositionNames[position] +
                                 "_" + kStepNames[step];
        state.counters["korvane_" + name] = Median(t.step);
        state.counters["korvane_undo_" + name] = Median(t.undo);
        double lo = -1, loUndo = -1;
        if (const auto it = office.find(key); it != office.end()) {
            lo = Median(it->second.step);
            loUndo = Median(it->second.undo);
            state.counters["libreoffice_" + name] = lo;
            state.counters["libreoffice_undo_" + name] = loUndo;
        }
        std::printf("%-10s %-8s %-12s %10.1f %10.1f %14.0f %14.0f\n", kSheetNames[kind],
                    kPositionNames[position], kStepNames[step], Median(t.step), Median(t.undo), lo,
                    loUndo);
    }
    state.SetLabel(office.empty()
                       ? "anchor: none (soffice not found)"
                       : "anchor: LibreOffice Calc headless macro, API step + calculate(), "
                         "its undo manager + calculate()");
}
BENCHMARK(BM_ThroughTheMenus)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
