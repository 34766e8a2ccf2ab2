// function_plotter_window.cpp: the function plotter window.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "graphics/function_plotter_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "graphics/function_plotter.h"
#include "launch/calculator_launchers.h"
#include "launch/input_parsing.h"
#include "numeric/expression_evaluator.h"
#include "platform/chart/chart_view.h"
#include "platform/dialogs/message_box.h"
#include "platform/help/help_service.h"
#include "platform/runtime/app_folders.h"
#include "platform/runtime/missing_value.h"
#include "platform/runtime/regional_symbols.h"
#include "report/report_output.h"
#include "report/report_table.h"
#include "reporteditor/rich_text_editor.h"
#include "services/busy_state.h"
#include "worksheet/result_columns.h"
#include "worksheet/workbook_table.h"
#include "worksheet/worksheet_form.h"

namespace korvane::graphics {

namespace dlg = platform::dialogs;
namespace chart = platform::chart;

namespace {

// Runs the plot dialog: the text boxes are parsed and checked, the points computed and put into
// the chart control, and the chart then copied to a report and, if ticked, to a worksheet. The
// chart holds the only copy of the plotted points, so Insert works from the last graph drawn,
// whatever the boxes say by then. A refused input empties the chart. The first Insert begins a
// calculation that stays open until the window is hidden or destroyed.
constexpr int32_t kMessageStyle = 16432;  // exclamation icon and Help button
constexpr double kMissing = platform::runtime::MissingValue;

QPushButton* Button(QWidget* parent, const char* name, const char* caption, const char* tip) {
    auto* b = new QPushButton(QString::fromLatin1(caption), parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(QString::fromLatin1(tip));
    // Enter belongs to the text boxes, not to a default button.
    b->setAutoDefault(false);
    return b;
}

// The object name is set apart from the visible text, and the parent given here owns the box.
QLineEdit* Box(QWidget* parent, const char* name, const char* text) {
    auto* e = new QLineEdit(QString::fromLatin1(text), parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

}  // namespace

FunctionPlotterWindow::FunctionPlotterWindow(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("PlotFunc"));
    setWindowTitle(QStringLiteral("Plot Function"));
    setWindowFlags(windowFlags() & ~Qt::WindowMinimizeButtonHint);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QGridLayout;
    Func = Box(this, "Func", "");
    Start = Box(this, "Start", ".001");
    Increment = Box(this, "Increment", ".01");
    Steps = Box(this, "Steps", "100");
    form->addWidget(
        new QLabel(QStringLiteral("Enter function to plot in the form fn(VX), e.g. SQR(VX)"), this),
        0, 0, 1, 3);
    form->addWidget(Func, 1, 0, 1, 3);
    form->addWidget(new QLabel(QStringLiteral("Start value for VX"), this), 2, 0);
    form->addWidget(new QLabel(QStringLiteral("Increment size"), this), 2, 1);
    form->addWidget(new QLabel(QStringLiteral("Number of increments to plot (max 1000)"), this), 2,
                    2);
    form->addWidget(Start, 3, 0);
    form->addWidget(Increment, 3, 1);
    form->addWidget(Steps, 3, 2);
    layout->addLayout(form);
    ch = new chart::ChartView(this);
    ch->setObjectName(QStringLiteral("ch"));
    ch->setMinimumSize(480, 340);
    layout->addWidget(ch, 1);
    Check1 = new QCheckBox(QStringLiteral("Save plotted values to worksheet"), this);
    Check1->setObjectName(QStringLiteral("Check1"));
    layout->addWidget(Check1);
    auto* buttons = new QHBoxLayout;
    PlotButton = Button(this, "Plot", "&Plot", "Plot function");
    Copy = Button(this, "Copy", "&Insert", "Copy chart to report");
    Help = Button(this, "Help", "&Help", "Help");
    Cancel = Button(this, "Cancel", "&Close", "Leave function plotter");
    for (QPushButton* b : {PlotButton, Copy, Help, Cancel}) buttons->addWidget(b);
    layout->addLayout(buttons);

    connect(PlotButton, &QPushButton::clicked, this, [this] { Plot(); });
    connect(Copy, &QPushButton::clicked, this, [this] { Insert(); });
    connect(Help, &QPushButton::clicked, this,
            [this] { platform::help::ShowHelpForWindow(this, property("HelpContextID").toInt()); });
    // Close only hides the window. The hide event then ends a calculation that Insert left open,
    // so no clean-up is needed here.
    connect(Cancel, &QPushButton::clicked, this, [this] { hide(); });
    connect(Func, &QLineEdit::returnPressed, this, [this] { Plot(); });
    connect(Steps, &QLineEdit::returnPressed, this, [this] { Plot(); });
    // Load writes to Func and the chart, so it must come after both are created.
    Load();
}

// Once this destructor has run, a hide from the base class no longer reaches this class's
// hideEvent, so a calculation still open has to be ended here.
FunctionPlotterWindow::~FunctionPlotterWindow() {
    if (calculating_) services::EndCalculation();
}

// Fills the chart with a ready-made graph of the square root, without the evaluator. Its 100
// points, 0.001 to 0.991 in steps of 0.01, match the values the constructor puts in the boxes, so
// the picture and the inputs agree when the window opens.
void FunctionPlotterWindow::Load() {
    Func->setText(QStringLiteral("SQR(VX)"));
    chart::ChartControl& c = ch->chart();
    c.SetSetting(15, 1);
    c.OpenData(chart::kValueBlock, 1, 100);
    c.OpenData(chart::kXValueBlock, 1, 100);
    double x = 0.001;
    for (int k = 0; k < 100; ++k) {
        c.SetValue(0, k, std::sqrt(x));
        c.SetXValue(0, k, x);
        x += 0.01;
    }
    c.CloseData(chart::kValueBlock);
    c.CloseData(chart::kXValueBlock);
    c.SetSetting(51, 2);
    c.SetAxisTitle(chart::ChartAxis::Horizontal, QStringLiteral("VX"));
    // The axis title is read from the box, so Func must have been filled first.
    c.SetAxisTitle(chart::ChartAxis::Vertical, Func->text());
    c.SetSetting(75, 1);
}

void FunctionPlotterWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The defaults are adapted once only; on a later showing the user's own entries stay as they
    // are.
    if (!activated_) Activate();
    services::ClearBusyCursor();
}

void FunctionPlotterWindow::hideEvent(QHideEvent* event) {
    QDialog::hideEvent(event);
    // Every way of hiding the window passes here, so the calculation ends whether or not the Close
    // button was used.
    FinishInsert();
}

void FunctionPlotterWindow::Activate() {
    activated_ = true;
    const QString decimal = platform::runtime::DecimalSymbol();
    if (decimal == QStringLiteral(".")) return;
    for (QLineEdit* e : {Start, Increment}) e->setText(QString(e->text()).replace(u'.', decimal));
}

void FunctionPlotterWindow::Refuse(const QString& message, QLineEdit* focus) {
    // The frame no longer shows the earlier graph, so that Insert cannot put it into the
    // report again as if it were the refused function's.
    chart::ChartControl& c = ch->chart();
    // Opening both blocks with 0 points empties the graph, and Insert stops when there are fewer
    // than 3.
    c.OpenData(chart::kValueBlock, 1, 0);
    c.OpenData(chart::kXValueBlock, 1, 0);
    c.SetAxisTitle(chart::ChartAxis::Vertical, QString());
    c.CloseData(chart::kValueBlock);
    c.CloseData(chart::kXValueBlock);
    services::ClearBusyCursor();
    dlg::ShowCenteredMessage(message, kMessageStyle, windowTitle(), std::nullopt,
                             platform::help::CurrentHelpContext(), this);
    // The focus is set after the message call has returned, so that the user lands in the box to
    // be corrected.
    focus->setFocus();
}

// Every check, including the evaluation itself, comes before the chart is opened for the new
// points. An input that fails goes through Refuse, so the chart holds either a complete new graph
// or nothing.
void FunctionPlotterWindow::Plot() {
    const PlotFormula checked = CheckPlotFormula(Func->text());
    if (!checked.ok) {
        Refuse(checked.message, Func);
        return;
    }
    const int32_t n = launch::ParseLongInput(Steps->text());
    if (!PlotStepsValid(n)) {
        // The box is put back to a valid count before the message, so a second try works without
        // retyping it.
        Steps->setText(QStringLiteral("100"));
        Refuse(kInvalidStepsMessage, Steps);
        return;
    }
    const std::vector<PlotPoint> points =
        ComputePlotPoints(checked.formula, launch::ParseNumberInput(Start->text()),
                          launch::ParseNumberInput(Increment->text()), n);
    // Remembers the first point that has a value; it is used only when that point is the only one,
    // to name its x in the message. It points into the vector, which is not changed afterwards.
    const PlotPoint* finite = nullptr;
    int32_t values = 0;
    for (const PlotPoint& p : points)
        if (p.y != kNoPlotValue && ++values == 1) finite = &p;
    // A formula the evaluator cannot read has no value anywhere; one value makes no line.
    if (values == 0) {
        Refuse(kFunctionHasNoValueMessage, Func);
        return;
    }
    if (values == 1) {
        Refuse(FunctionHasOneValueMessage(finite->x), Start);
        return;
    }
    // The user sees the formula as it was evaluated: y=sqr(vx) turns into SQR(VX). The vertical
    // axis title below is taken from this text.
    Func->setText(checked.formula);
    services::SetBusyCursor();
    chart::ChartControl& c = ch->chart();
    c.OpenData(chart::kValueBlock, 1, n);
    c.OpenData(chart::kXValueBlock, 1, n);
    c.SetAxisTitle(chart::ChartAxis::Horizontal, QStringLiteral("VX"));
    c.SetAxisTitle(chart::ChartAxis::Vertical, Func->text());
    // Point i of the run is cell i - 1 of the control.
    for (size_t i = 0; i < points.size(); ++i) {
        c.SetXValue(0, int32_t(i), points[i].x);
        c.SetValue(0, int32_t(i), points[i].y);
    }
    c.CloseData(chart::kValueBlock);
    c.CloseData(chart::kXValueBlock);
    services::ClearBusyCursor();
}

// Reads the points back from the chart instead of computing them again, so the worksheet holds
// what the graph shows. Nothing is written when the columns cannot be prepared or there is no
// current workbook.
void FunctionPlotterWindow::WriteWorksheetColumns(int32_t points) {
    int32_t c = 2;
    if (!worksheet::PrepareResultColumns(c, points)) return;
    worksheet::WorksheetForm* form = worksheet::workbookTable().currentWorkbook();
    if (form == nullptr) return;
    platform::grid::Workbook& book = form->book();
    const chart::ChartControl& chartData = ch->chart();
    // Both columns are counted from c as PrepareResultColumns leaves it: x goes to c + 1 and y to
    // c + 2.
    book.setColumnHeading(c + 1, chartData.ColumnLabel(1, 1));
    book.setColumnHeading(c + 2, chartData.ColumnLabel(2, 1));
    for (int32_t i = 1; i <= points; ++i) {
        // Worksheet rows count from 1 and chart cells from 0, so row 1 takes cell 0.
        const double values[2] = {chartData.XValue(0, i - 1), chartData.Value(0, i - 1)};
        for (int k = 0; k < 2; ++k) {
            // The chart's marker for no value is turned into the missing value first, so the
            // single test below catches both.
            const double v = values[k] == chart::kNoValue ? kMissing : values[k];
            // A point where the function has no value is an empty cell, not the marker's number.
            if (v == kMissing)
                book.setEntry(i, c + 1 + k, QString());
            else
                book.setEntry(i, c + 1 + k, numeric::NumberText(v));
        }
    }
    book.setSelection(1, c + 1, chartData.RowCount(), c + 2);
}

void FunctionPlotterWindow::Insert() {
    const int32_t p = ch->chart().PointCount();
    if (p < 3) {
        services::ClearBusyCursor();
        return;
    }
    // The name is fixed, so each Insert uses the same file again.
    QString path = platform::runtime::PrivateTempDir() + QStringLiteral("~place.wmf");
    ch->chart().ExportChart(chart::kExportMetafile, path);
    // Several Inserts may be made while the window stays open. The flag lets only the first begin
    // a calculation, so that the one end in FinishInsert matches it.
    if (!calculating_) {
        services::BeginCalculation();
        calculating_ = true;
    }
    // The columns are written before the report is chosen, so they stay even if no report is
    // chosen.
    if (Check1->isChecked()) WriteWorksheetColumns(p);
    if (report::ChooseReportWindow(true, false, this)) {
        if (reporteditor::RichTextEditor* editor = report::OutputReportEditor()) {
            // Redrawing is off while the cursor moves and the picture and line breaks go in, and
            // must be switched on again on this same path.
            editor->setRedraw(false);
            editor->CursorEnd();
            QString none;
            editor->InsertPictureFile(path, none);
            QString breaks = QStringLiteral("\r\n\r\n");
            editor->InsertStringHidden(none, breaks);
            editor->setRedraw(true);
            editor->setFocus();
        }
    }
    services::ClearBusyCursor();
    QApplication::processEvents();
}

// Does nothing unless an Insert began a calculation. The flag is cleared before the end is
// signalled, so a second hide or the destructor does not end it twice.
void FunctionPlotterWindow::FinishInsert() {
    if (!calculating_) return;
    calculating_ = false;
    services::EndCalculation();
    services::ClearBusyCursor();
}

void RegisterFunctionPlotterWindow() {
    // The window is created only when the launcher calls the function, and without a parent.
    launch::RegisterCalculatorForm(launch::kPlotFunctionForm,
                                   [] { return new FunctionPlotterWindow; });
}

}  // namespace korvane::graphics
