// chart_options_dialog.cpp: the chart settings dialog and the plot option front ends.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "graphics/chart_options_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <vector>

#include "graphics/graph_state.h"
#include "platform/dialogs/dialog_context.h"
#include "platform/help/help_service.h"

namespace korvane::graphics {
namespace {

namespace dlg = platform::dialogs;

// These sizes are in twips. Frames start at 105 and end at 105 + 5600 = 5705, which leaves the
// button column at 5900 to 7100 inside the form's 7300.
constexpr int kFormWidth = 7300;
constexpr int kFrameWidth = 5600;
constexpr int kRow = 255;  // a check box or label
constexpr int kBox = 315;  // a text box

void PlaceAt(QWidget* w, int left, int top) {
    w->move(dlg::TwipsToPixels(left), dlg::TwipsToPixels(top));
}

// The series labels' caption at the left and the list beside it, clear of the caption's end,
// to the frames' right edge.
void PlaceSeries(QLabel* caption, QWidget* list, int top) {
    caption->setGeometry(dlg::TwipsToPixels(105), dlg::TwipsToPixels(top),
                         std::max(dlg::TwipsToPixels(990), caption->sizeHint().width()),
                         dlg::TwipsToPixels(kRow));
    // QRect::right() is the last pixel inside, hence the + 1 before the gap of 6 pixels. A caption
    // at x = 7 that is 80 wide has right() = 86, so the list can start no further left than 93.
    const int left = std::max(dlg::TwipsToPixels(1095), caption->geometry().right() + 1 + 6);
    // Subtracting left keeps the list's right edge fixed: a longer caption narrows the list
    // instead of pushing it under the buttons.
    list->setGeometry(left, dlg::TwipsToPixels(top), dlg::TwipsToPixels(105 + kFrameWidth) - left,
                      dlg::TwipsToPixels(1700));
}

template <class T>
T* Make(QWidget* parent, const QString& caption, int left, int top, int width, int height) {
    // The parent owns the widget and deletes it, and the position is relative to that parent, so
    // controls in a frame are placed from the frame's corner.
    T* w = new T(caption, parent);
    w->setGeometry(dlg::TwipsToPixels(left), dlg::TwipsToPixels(top), dlg::TwipsToPixels(width),
                   dlg::TwipsToPixels(height));
    return w;
}

QLineEdit* TextBox(QWidget* parent, int left, int top, int width) {
    auto* t = new QLineEdit(parent);
    t->setGeometry(dlg::TwipsToPixels(left), dlg::TwipsToPixels(top), dlg::TwipsToPixels(width),
                   dlg::TwipsToPixels(kBox));
    return t;
}

// An axis' frame: its label box, and two choices under a caption with the first one chosen.
void AxisFrame(QWidget* parent, const QString& title, int top, const QString& choiceCaption,
               const QString& firstChoice, const QString& secondChoice, QGroupBox*& frame,
               QLineEdit*& label, QRadioButton*& first, QRadioButton*& second) {
    // Both radio buttons get this frame as parent. Qt makes sibling radio buttons exclusive, so
    // the two axis frames keep separate choices.
    frame = Make<QGroupBox>(parent, title, 105, top, kFrameWidth, 1290);
    Make<QLabel>(frame, QStringLiteral("Label:"), 120, 330, 800, kRow);
    // The box spans 990 to 990 + 4500 = 5490, just inside the frame's 5600.
    label = TextBox(frame, 990, 300, kFrameWidth - 1100);
    Make<QLabel>(frame, choiceCaption, 120, 750, 1500, kRow);
    first = Make<QRadioButton>(frame, firstChoice, 1700, 720, 3000, kRow);
    second = Make<QRadioButton>(frame, secondChoice, 1700, 980, 3000, kRow);
    first->setChecked(true);
}

// Rows of captions and boxes laid out in columns: a caption is as wide as its text needs in the
// dialog's font (in every row of its column), a box keeps its width, and each column starts
// where it was designed or past the column before it, whichever is further right. Returns the
// right edge of the last column.
int FitColumns(const std::vector<std::vector<QWidget*>>& rows) {
    // Rows must be non-empty and equally long, since the first row decides how many columns are
    // visited. Positions and gaps here are in pixels, unlike the design coordinates.
    const int gap = dlg::TwipsToPixels(90);
    int x = rows.front().front()->x();
    for (size_t j = 0; j < rows.front().size(); ++j) {
        int width = 0;
        for (const auto& row : rows) {
            QWidget* w = row[j];
            // x arrives holding the previous column's right edge plus the gap. If column 0 stands
            // at 20 and needs 130 with a gap of 6, a column designed at 110 moves to 156, while
            // one designed at 200 stays there.
            x = std::max(x, w->x());
            // QAbstractButton takes in check boxes, whose text needs room just as a label's does.
            // Edit and combo boxes keep their designed width.
            const bool caption = qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w);
            width =
                std::max(width, caption ? std::max(w->width(), w->sizeHint().width()) : w->width());
        }
        // A second pass is needed because the column's width and left edge are known only after
        // all its rows have been measured.
        for (const auto& row : rows) row[j]->setGeometry(x, row[j]->y(), width, row[j]->height());
        x += width + gap;
    }
    return x - gap;
}

// One use of the dialog: shown through the service, outcome read from the Tag.
bool Run(ChartOptionsForm& f) {
    QCoreApplication::processEvents();
    // The form's Tag starts as "Cancel", so a dialog that ends without an accepted OK reads as
    // cancelled here.
    ShowGraphDialog(f);
    return f.Tag().isEmpty();
}

}  // namespace

// Without a command's help context, F1 and Help open the page on chart settings.
ChartOptionsForm::ChartOptionsForm() : GraphOptionDialog(nullptr, 15220) {
    setWindowTitle(QStringLiteral("Chart settings"));
    // The title bar's close button is removed, and reject() sends the remaining ways out through
    // the Cancel button.
    setWindowFlag(Qt::WindowCloseButtonHint, false);
    setFixedWidth(dlg::TwipsToPixels(kFormWidth));
    SetHeightTwips(7065);
    // Anything but OK counts as cancelled.
    SetTag(QStringLiteral("Cancel"));

    Label1 = Make<QLabel>(this, QStringLiteral("Title:"), 105, 150, 900, kRow);
    title = TextBox(this, 1095, 120, kFrameWidth - 990);

    AxisFrame(this, QStringLiteral("Y axis"), 1140, QStringLiteral("Label position:"),
              QStringLiteral("Top (horizontal text)"), QStringLiteral("Left (vertical text)"),
              yaxis, ylabel, opt_ytop, opt_yleft);
    AxisFrame(this, QStringLiteral("X axis"), 2450, QStringLiteral("Axis data type:"),
              QStringLiteral("Numerical"), QStringLiteral("Dates"), xaxis, xlabel, opt_xnumber,
              opt_xdate);

    autoscale = Make<QCheckBox>(this, QStringLiteral("Use &automatic scaling of axes"), 105, 3780,
                                4500, kRow);
    // The initial ticks and choices are set before the signals are connected further down, so none
    // of the click handlers runs during construction.
    autoscale->setChecked(true);
    boxin = Make<QCheckBox>(this, QStringLiteral("Box in axes (lines top and right)"), 105, 4080,
                            4500, kRow);
    join = Make<QCheckBox>(this, QStringLiteral("Join markers with lines"), 105, 4380, 4500, kRow);
    Label2 = Make<QLabel>(this, QStringLiteral("Series labels:"), 105, 4740, 990, kRow);
    series = new SeriesLabelList(this);

    // This frame takes the same area as the join box and the series list. The front ends show one
    // or the other: Common hides the frame, and ShowControlChartOptions hides the join box and the
    // list.
    ccframe =
        Make<QGroupBox>(this, QStringLiteral("Control chart lines"), 105, 4350, kFrameWidth, 3500);
    const char* chkCaptions[4] = {"Mean", "\u00b1 1 Standard Deviation",
                                  "\u00b1 2 Standard Deviations", "\u00b1 3 Standard Deviations"};
    // Two columns by two rows: i = 3 gives column 1, row 1, so left is 120 + 2700 = 2820 and top
    // is 300 + 300 = 600.
    for (size_t i = 0; i < 4; ++i)
        chk[i] = Make<QCheckBox>(ccframe, QString::fromUtf8(chkCaptions[i]),
                                 120 + 2700 * static_cast<int>(i % 2),
                                 300 + 300 * static_cast<int>(i / 2), 2600, kRow);
    Label7 = Make<QLabel>(ccframe, QStringLiteral("Use the first"), 120, 1020, 1100, kRow);
    klist = new QComboBox(ccframe);
    // Editable, so a count that is not in the list can be typed; it is read back as text.
    klist->setEditable(true);
    klist->setGeometry(dlg::TwipsToPixels(1250), dlg::TwipsToPixels(990), dlg::TwipsToPixels(900),
                       dlg::TwipsToPixels(kBox));
    Label8 = Make<QLabel>(ccframe, QStringLiteral("observations to calcuate the statistics above"),
                          2250, 1020, 3300, kRow);
    usermeansd = Make<QCheckBox>(ccframe, QStringLiteral("Specify mean and standard deviation"),
                                 120, 1440, 5000, kRow);
    Label9 = Make<QLabel>(ccframe, QStringLiteral("Mean:"), 400, 1800, 800, kRow);
    mean = TextBox(ccframe, 1250, 1770, 1200);
    Label10 = Make<QLabel>(ccframe, QStringLiteral("Standard deviation:"), 2600, 1800, 1600, kRow);
    sd = TextBox(ccframe, 4250, 1770, 1200);
    userlimits = Make<QCheckBox>(ccframe, QStringLiteral("Specify warning and control limits"), 120,
                                 2250, 5000, kRow);
    Label11 = Make<QLabel>(ccframe, QStringLiteral("Lower warning:"), 400, 2610, 1300, kRow);
    lwarn = TextBox(ccframe, 1700, 2580, 1000);
    Label12 = Make<QLabel>(ccframe, QStringLiteral("Upper warning:"), 2900, 2610, 1300, kRow);
    uwarn = TextBox(ccframe, 4250, 2580, 1000);
    Label13 = Make<QLabel>(ccframe, QStringLiteral("Lower control:"), 400, 3000, 1300, kRow);
    lcontrol = TextBox(ccframe, 1700, 2970, 1000);
    Label14 = Make<QLabel>(ccframe, QStringLiteral("Upper control:"), 2900, 3000, 1300, kRow);
    ucontrol = TextBox(ccframe, 4250, 2970, 1000);
    // Every caption in full, each box clear of its caption; the frame and the form grow to hold
    // what no longer fits.
    int right = FitColumns({{chk[0], chk[1]}, {chk[2], chk[3]}});
    right = std::max(right, FitColumns({{Label7, klist, Label8}}));
    right = std::max(right, FitColumns({{Label9, mean, Label10, sd}}));
    right = std::max(right, FitColumns({{Label11, lwarn, Label12, uwarn},
                                        {Label13, lcontrol, Label14, ucontrol}}));
    // These two stand alone on their rows, so they need no aligning and are just measured for the
    // right edge.
    for (QCheckBox* c : {usermeansd, userlimits})
        right = std::max(right, c->x() + std::max(c->width(), c->sizeHint().width()));
    const int margin = dlg::TwipsToPixels(120);
    // The frame is widened before the form is compared with it. Both steps only enlarge, so text
    // that fits leaves the designed widths as they are.
    if (right + margin > ccframe->width()) ccframe->resize(right + margin, ccframe->height());
    if (ccframe->geometry().right() + margin > width())
        setFixedWidth(ccframe->geometry().right() + margin);
    // Neither box ticked: the typed mean, SD and limits wait for theirs.
    for (QWidget* w : {static_cast<QWidget*>(mean), static_cast<QWidget*>(sd),
                       static_cast<QWidget*>(lwarn), static_cast<QWidget*>(uwarn),
                       static_cast<QWidget*>(lcontrol), static_cast<QWidget*>(ucontrol)})
        w->setEnabled(false);

    OK = Make<QPushButton>(this, QStringLiteral("&OK"), 5900, 150, 1200, 375);
    // Enter presses OK, as the dialog's default button.
    OK->setDefault(true);
    Cancel = Make<QPushButton>(this, QStringLiteral("&Cancel"), 5900, 600, 1200, 375);
    Help = Make<QPushButton>(this, QStringLiteral("&Help"), 5900, 1050, 1200, 375);

    // The grid reads in the title box's font.
    series->setFont(title->font());
    PlaceSeries(Label2, series, 4740);

    // Dates need no X label, so choosing them disables the label box. Checking "Dates" unchecks
    // this button, which is what triggers the signal.
    connect(opt_xnumber, &QRadioButton::toggled, this, [this](bool on) { xlabel->setEnabled(on); });
    connect(usermeansd, &QCheckBox::toggled, this, [this](bool on) { meanSdClicked(on); });
    connect(userlimits, &QCheckBox::toggled, this, [this](bool on) { limitsClicked(on); });
    // A label still being edited in the grid is committed by this step; otherwise Labels() could
    // miss the last text typed. A list hidden by the front end has no edit to commit.
    ConnectOkCancelHelp(OK, QString(), Cancel, Help, [this] {
        if (!series->isHidden()) series->CommitPendingEdit();
    });
}

// Ticking the box opens the mean and SD and disables the observation count, the limits and the
// limits' tick box, so a second manual mode cannot be switched on beside this one. The four line
// boxes stay usable here, unlike in limitsClicked.
void ChartOptionsForm::meanSdClicked(bool on) {
    mean->setEnabled(on);
    sd->setEnabled(on);
    for (QWidget* w :
         std::initializer_list<QWidget*>{klist, lwarn, uwarn, lcontrol, ucontrol, userlimits,
                                         Label7, Label8, Label11, Label12, Label13, Label14})
        w->setEnabled(!on);
}

// With typed limits on, the mean, the SD, the count and the four line boxes are all disabled,
// along with the other manual mode's tick box.
void ChartOptionsForm::limitsClicked(bool on) {
    for (QWidget* w : std::initializer_list<QWidget*>{lwarn, uwarn, lcontrol, ucontrol})
        w->setEnabled(on);
    for (QWidget* w :
         std::initializer_list<QWidget*>{mean, sd, klist, chk[0], chk[1], chk[2], chk[3],
                                         usermeansd, Label7, Label8, Label9, Label10})
        w->setEnabled(!on);
}

// All three answers go through click(), so answering from code runs the same handlers as a real
// press, and a disabled button would ignore it.
void ChartOptionsForm::PressOk() { OK->click(); }
void ChartOptionsForm::PressCancel() { Cancel->click(); }
void ChartOptionsForm::reject() { Cancel->click(); }

// The result comes from whole pixels, so it can differ slightly from the designed value. With 15
// twips to a pixel, 2450 lands on pixel 163 and reads back as 2445.
QPoint ChartOptionsForm::PositionTwips(const QWidget* w) {
    return QPoint(static_cast<int>(std::lround(dlg::PixelsToTwips(w->x()))),
                  static_cast<int>(std::lround(dlg::PixelsToTwips(w->y()))));
}

namespace {

// Owns the form for the length of one front end call. The front ends test form again after the
// dialog has run, before they read the widgets back.
struct Prepared {
    OwnedDialog<ChartOptionsForm> form;
    ChartOptionsForm& f() { return *form.get(); }
};

// Shared start for the ladder, spread and XY plots: no control chart lines and no date axis. The
// control chart front end does not call it, since it needs both.
void Common(ChartOptionsForm& f) {
    f.SetHelpContextID(platform::help::CurrentHelpContext());
    f.ccframe->setEnabled(false);
    f.ccframe->setVisible(false);
    f.opt_xdate->setEnabled(false);
    f.opt_xnumber->setChecked(true);  // "Dates" cleared
}

// Ladder and spread: the switches and the grid under the one axis frame left.
void PlaceSwitches(ChartOptionsForm& f, int top) {
    // With top = 2450 the switches stand at 2450 and 2810 and the series list at 3260. The list is
    // 1700 high and ends at 4960, within the form's 5530.
    PlaceAt(f.autoscale, 105, top);
    PlaceAt(f.boxin, 105, top + 360);
    PlaceSeries(f.Label2, f.series, top + 360 + 450);
    f.SetHeightTwips(5530);
}

void FillSwitches(ChartOptionsForm& f) {
    const GraphOptions& o = Graph().Options;
    f.boxin->setChecked(o.BoxIn);
    // The box and the flag have opposite senses: a ticked box means RequestScales is false. Each
    // front end inverts it again when writing back.
    f.autoscale->setChecked(!o.RequestScales);
}

}  // namespace

bool ShowLadderPlotOptions(QString& title, QString& yLabel, QStringList& columnTitles) {
    Prepared p;
    ChartOptionsForm& f = p.f();
    Common(f);
    f.join->setVisible(false);
    f.xaxis->setVisible(false);
    // 2450 is where the hidden X axis frame stood, so the switches move up into its place.
    PlaceSwitches(f, 2450);
    f.title->setText(title);
    f.ylabel->setText(yLabel);
    f.series->SetLabels(columnTitles);
    // When RotateY is false this changes nothing, and the "Top" choice made in the constructor
    // stands.
    f.opt_yleft->setChecked(Graph().Options.RotateY);
    FillSwitches(f);
    // Up to here the arguments and the graph's options have only been read, which is why a cancel
    // can simply return.
    if (!Run(f) || !p.form) return false;
    GraphOptions& o = Graph().Options;
    title = f.title->text();
    yLabel = f.ylabel->text();
    o.RotateY = f.opt_yleft->isChecked();
    o.RequestScales = !f.autoscale->isChecked();
    o.BoxIn = f.boxin->isChecked();
    columnTitles = f.series->Labels();
    return true;
}

bool ShowSpreadPlotOptions(QString& title, QString& xLabel, QStringList& columnTitles) {
    Prepared p;
    ChartOptionsForm& f = p.f();
    Common(f);
    f.join->setVisible(false);
    f.yaxis->setVisible(false);
    // This plot neither shows nor writes back RotateY, so the flag keeps the value it had before
    // the dialog.
    f.opt_yleft->setEnabled(false);
    // The X frame takes the hidden Y frame's place at the top.
    PlaceAt(f.xaxis, 105, 1140);
    PlaceSwitches(f, 2445);
    f.title->setText(title);
    f.xlabel->setText(xLabel);
    f.series->SetLabels(columnTitles);
    FillSwitches(f);
    if (!Run(f) || !p.form) return false;
    GraphOptions& o = Graph().Options;
    title = f.title->text();
    xLabel = f.xlabel->text();
    o.RequestScales = !f.autoscale->isChecked();
    o.BoxIn = f.boxin->isChecked();
    columnTitles = f.series->Labels();
    return true;
}

bool ShowXYPlotOptions(QString& title, QString& yLabel, QString& xLabel, QStringList& seriesTitles,
                       bool lock) {
    Prepared p;
    ChartOptionsForm& f = p.f();
    Common(f);
    f.join->setVisible(true);
    // With fewer than two series there is no grid, and the form is shortened to 5300, which still
    // clears the join box ending at 4380 + 255 = 4635.
    const bool grid = seriesTitles.size() >= 2;
    f.Label2->setVisible(grid);
    f.series->setVisible(grid);
    if (grid) {
        PlaceSeries(f.Label2, f.series, 4740);
    }
    f.SetHeightTwips(grid ? 7065 : 5300);
    // Locked boxes are neither filled from the options nor written back. What they display
    // therefore says nothing about BoxIn and Join, which keep their values.
    if (lock) {
        f.boxin->setEnabled(false);
        f.join->setEnabled(false);
    }
    const GraphOptions& o = Graph().Options;
    f.title->setText(title);
    f.ylabel->setText(yLabel);
    f.xlabel->setText(xLabel);
    if (grid) f.series->SetLabels(seriesTitles);
    f.opt_yleft->setChecked(o.RotateY);
    if (!lock) {
        f.boxin->setChecked(o.BoxIn);
        f.join->setChecked(o.Join);
    }
    f.autoscale->setChecked(!o.RequestScales);
    if (!Run(f) || !p.form) return false;
    GraphOptions& w = Graph().Options;
    title = f.title->text();
    yLabel = f.ylabel->text();
    xLabel = f.xlabel->text();
    w.RotateY = f.opt_yleft->isChecked();
    w.RequestScales = !f.autoscale->isChecked();
    if (!lock) {
        w.BoxIn = f.boxin->isChecked();
        w.Join = f.join->isChecked();
    }
    if (grid) {
        const QStringList labels = f.series->Labels();
        // Labels are copied by position up to the shorter list, so seriesTitles keeps its size,
        // which callers use as the number of series.
        for (int i = 0; i < seriesTitles.size() && i < labels.size(); ++i)
            seriesTitles[i] = labels[i];
    }
    return true;
}

bool ShowControlChartOptions(QString& title, QString& yLabel, QString& xLabel,
                             ControlChartValues& values) {
    Prepared p;
    ChartOptionsForm& f = p.f();
    f.SetHelpContextID(platform::help::CurrentHelpContext());
    f.join->setVisible(false);
    f.Label2->setVisible(false);
    f.series->setVisible(false);
    f.ccframe->setVisible(true);
    f.ccframe->setEnabled(true);
    PlaceAt(f.ccframe, 105, 4350);
    // The frame starts at 4350 and is 3500 high, so it ends at 7850 and leaves a margin below it.
    f.SetHeightTwips(8235);

    const GraphOptions& o = Graph().Options;
    f.klist->clear();
    f.klist->addItems(ControlChartKEntries(values.k));
    // Must follow addItems: adding to an empty combo box selects the first entry and would
    // overwrite the text with it.
    f.klist->setEditText(QString::number(values.k));
    f.title->setText(title);
    f.ylabel->setText(yLabel);
    f.xlabel->setText(xLabel);
    // Set in this order, each running its click behaviour.
    f.opt_yleft->setChecked(o.RotateY);
    // "Numerical" is already chosen by the constructor, so just the date case needs an action. It
    // also disables the X label box through the toggled signal.
    if (o.DateX) f.opt_xdate->setChecked(true);
    f.boxin->setChecked(o.BoxIn);
    f.autoscale->setChecked(!o.RequestScales);
    f.chk[0]->setChecked(o.ShowMean);
    f.chk[1]->setChecked(o.Show1SD);
    f.chk[2]->setChecked(o.Show2SD);
    f.chk[3]->setChecked(o.Show3SD);
    // Ticking either box runs its handler and opens its typed fields. An unticked box set to false
    // sends no signal, so with both flags off those fields stay disabled as the constructor left
    // them.
    f.usermeansd->setChecked(o.Manual1);
    f.userlimits->setChecked(o.Manual2);
    if (!Run(f) || !p.form) return false;

    GraphOptions& w = Graph().Options;
    title = f.title->text();
    yLabel = f.ylabel->text();
    xLabel = f.xlabel->text();
    w.ShowMean = f.chk[0]->isChecked();
    w.Show1SD = f.chk[1]->isChecked();
    w.Show2SD = f.chk[2]->isChecked();
    w.Show3SD = f.chk[3]->isChecked();
    w.RotateY = f.opt_yleft->isChecked();
    w.DateX = f.opt_xdate->isChecked();
    // The label box is disabled for dates but may still hold text, so that text is dropped here.
    if (w.DateX) xLabel.clear();
    w.RequestScales = !f.autoscale->isChecked();
    w.BoxIn = f.boxin->isChecked();
    // The typed entries are passed on as raw text with the two mode flags; no number is parsed in
    // this function. The call comes last because it also receives the options, which by then hold
    // the new choices.
    ControlChartEntries e;
    e.userLimits = f.userlimits->isChecked();
    e.userMeanSd = f.usermeansd->isChecked();
    e.mean = f.mean->text();
    e.sd = f.sd->text();
    e.lowerWarning = f.lwarn->text();
    e.upperWarning = f.uwarn->text();
    e.lowerControl = f.lcontrol->text();
    e.upperControl = f.ucontrol->text();
    e.kText = f.klist->currentText();
    ApplyControlChartEntries(e, values, w);
    return true;
}

}  // namespace korvane::graphics
