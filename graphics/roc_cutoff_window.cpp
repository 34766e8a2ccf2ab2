// roc_cutoff_window.cpp: the ROC cut-off calculator window and RocReport.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "graphics/roc_cutoff_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include "graphics/graph_host.h"
#include "graphics/text_metrics.h"
#include "platform/dialogs/dialog_context.h"
#include "platform/dialogs/window_centering.h"
#include "platform/runtime/input_parsing.h"
#include "platform/runtime/missing_value.h"
#include "platform/runtime/vb_conversions.h"
#include "report/report_numbers.h"

namespace korvane::graphics {

using platform::runtime::MissingValue;
using platform::runtime::ParseNumberInput;

namespace {

// The design is laid out in twips; 15 twips make a pixel at 96 pixels an inch.
QRect Twips(int left, int top, int width, int height) {
    // Whole-number division drops any fraction of a pixel: 195 twips give 13 pixels, and 2448 give
    // 163.
    return QRect(left / 15, top / 15, width / 15, height / 15);
}

QLabel* ValueBox(QWidget* parent, int left, int top) {
    auto* box = new QLabel(parent);
    box->setGeometry(Twips(left, top, 1500, 300));
    // Without this the label would not paint the white set in its palette below.
    box->setAutoFillBackground(true);
    QPalette p = box->palette();
    p.setColor(QPalette::Window, Qt::white);
    box->setPalette(p);
    box->setFrameStyle(QFrame::Box | QFrame::Plain);
    return box;
}

QString WholeText(int32_t v) { return QString::number(v); }

QString PredictiveText(double v) {
    // An asterisk stands for a predictive value whose denominator was 0. ShownNumber does not take
    // it for a number, which is how activate() recognises it.
    return v == MissingValue ? QStringLiteral("*") : report::FormatStatDefault(v);
}

// A shown number for saving or summing: nothing when the text is no number.
bool ShownNumber(const QLabel* box, double& value) {
    // On failure value is left as it was, so the caller's starting value stands.
    if (!platform::runtime::IsNumeric(box->text())) return false;
    value = ParseNumberInput(box->text());
    return true;
}

}  // namespace

CutoffSpinButton::CutoffSpinButton(bool up, QWidget* parent) : QWidget(parent), up_(up) {}

// Changes only the look and emits nothing. Cutfrm::press() calls it too, and a signal from here
// would lead straight back into press().
void CutoffSpinButton::setDown(bool down) {
    down_ = down;
    update();
}

void CutoffSpinButton::mousePressEvent(QMouseEvent*) {
    // Emits press and release separately instead of a click, so that the window can keep stepping
    // for as long as the button is held.
    setDown(true);
    emit pressed();
}

void CutoffSpinButton::mouseReleaseEvent(QMouseEvent*) {
    setDown(false);
    emit released();
}

void CutoffSpinButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // One pixel is taken off so that the lines along the right and bottom edges fall inside the
    // widget.
    const QRect r = rect().adjusted(0, 0, -1, -1);
    p.fillRect(r, palette().button());
    // Light above and left with dark below and right looks raised; swapping the two while the
    // button is down makes it look sunken.
    p.setPen(down_ ? palette().dark().color() : palette().light().color());
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(down_ ? palette().light().color() : palette().dark().color());
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
    // The arrow moves one pixel down and right with the pressed button.
    const int cx = r.center().x() + (down_ ? 1 : 0), cy = r.center().y() + (down_ ? 1 : 0);
    // A quarter of the height sets the arrow's size, and at least 1 keeps it visible. The 10 pixel
    // buttons of this window give 9 / 4 = 2, an arrow 8 wide and 4 high.
    const int h = std::max(1, r.height() / 4);
    QPolygon arrow;
    if (up_)
        arrow << QPoint(cx - 2 * h, cy + h) << QPoint(cx + 2 * h, cy + h) << QPoint(cx, cy - h);
    else
        arrow << QPoint(cx - 2 * h, cy - h) << QPoint(cx + 2 * h, cy - h) << QPoint(cx, cy + h);
    p.setPen(Qt::NoPen);
    p.setBrush(palette().buttonText());
    p.drawPolygon(arrow);
}

// Builds the controls and connects them but shows no figures; ShowRocCutoff fills these in before
// the window opens. The child controls are given this window as parent, so they are destroyed with
// it.
Cutfrm::Cutfrm(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("ROC Cut-Off Calculator"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(6540 / 15, 2865 / 15);
    QFont bold(MapFontFace(QStringLiteral("MS Sans Serif")));
    bold.setPointSizeF(8.25);
    bold.setBold(true);
    setFont(bold);
    QFont regular = bold;
    regular.setBold(false);

    struct Caption {
        int index, left, top;
        const char* text;
    };
    // The index is the slot in Label1, which does not follow the numbering of the l1 boxes:
    // caption B is Label1[4], but its figure is l1[1]. Slot 0 is the cut-off caption, which
    // ShowRocCutoff rewrites to include the sign of the rule.
    static constexpr Caption captions[] = {
        {1, 210, 60, "A"},
        {4, 2070, 60, "B"},
        {2, 210, 660, "C"},
        {3, 2070, 660, "D"},
        {6, 180, 1245, "sensitivity"},
        {5, 2070, 1245, "specificity"},
        {9, 4080, 1260, "sens. + spec."},
        {7, 150, 1815, "+ve predictive value"},
        {8, 2070, 1815, "-ve predictive value"},
        {0, 4095, 1830, "cut-off"},
    };
    for (const Caption& c : captions) {
        auto* label = new QLabel(QString::fromLatin1(c.text), this);
        label->setFont(regular);
        label->setGeometry(Twips(c.left, c.top, 1800, 195));
        Label1[size_t(c.index)] = label;
    }
    // In order the boxes for a, b, c, d, sensitivity, specificity and the sum of the last two.
    // SetBox, activate() and recount() address them by these positions, so the order must not
    // change.
    static constexpr int boxes[7][2] = {{180, 240},  {2070, 240},  {195, 825},  {2070, 825},
                                        {180, 1425}, {2070, 1425}, {4065, 1440}};
    for (size_t i = 0; i < l1.size(); ++i) {
        l1[i] = ValueBox(this, boxes[i][0], boxes[i][1]);
        l1[i]->setFont(regular);
    }
    lblppv = ValueBox(this, 165, 1995);
    lblnpv = ValueBox(this, 2070, 1995);
    lblppv->setFont(regular);
    lblnpv->setFont(regular);
    cut = new QLineEdit(this);
    cut->setFont(regular);
    cut->setGeometry(Twips(4068, 2004, 1305, 300));
    bup = new CutoffSpinButton(true, this);
    bup->setGeometry(Twips(5415, 1995, 240, 150));
    bdn = new CutoffSpinButton(false, this);
    bdn->setGeometry(Twips(5415, 2160, 240, 150));
    Command1 = new QPushButton(QStringLiteral("&OK"), this);
    Command1->setGeometry(Twips(4305, 105, 975, 375));
    Command1->setDefault(true);
    Reset = new QPushButton(QStringLiteral("&Reset"), this);
    Reset->setGeometry(Twips(5430, 105, 975, 375));
    // In a dialog a focused push button would otherwise become the default, and Enter would then
    // reset the figures.
    Reset->setAutoDefault(false);
    Label2 = new QLabel(this);
    Label2->setFont(regular);
    Label2->setGeometry(Twips(180, 2448, 5148, 384));
    t1 = new QTimer(this);
    // In milliseconds, so a held button or arrow key makes up to 40 steps a second.
    t1->setInterval(25);

    connect(bup, &CutoffSpinButton::pressed, this, [this] { press(+1); });
    connect(bdn, &CutoffSpinButton::pressed, this, [this] { press(-1); });
    connect(bup, &CutoffSpinButton::released, this, [this] { release(); });
    connect(bdn, &CutoffSpinButton::released, this, [this] { release(); });
    connect(t1, &QTimer::timeout, this, &Cutfrm::TimerTick);
    connect(Command1, &QPushButton::clicked, this, [this] { QDialog::accept(); });
    connect(Reset, &QPushButton::clicked, this, &Cutfrm::resetFigures);
    // The window sees the arrow keys before any control does.
    installEventFilter(this);
    // Runs last, when all the controls exist; one added after this loop would keep the arrow keys
    // to itself.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
}

// Figures are written through here so that the sum in l1[6] follows sensitivity and specificity.
// While the window is being filled one of the two is still empty, and the sum waits for both. It
// adds the numbers as shown, not the unformatted values behind them.
void Cutfrm::SetBox(QLabel* box, const QString& text) {
    box->setText(text);
    if (box != l1[4] && box != l1[5]) return;
    if (l1[4]->text().isEmpty() || l1[5]->text().isEmpty()) return;
    double s = 0, p = 0;
    if (ShownNumber(l1[4], s) && ShownNumber(l1[5], p))
        l1[6]->setText(platform::runtime::CStr(s + p));
}

void Cutfrm::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Done on the first showing only, so that a later show event cannot replace the opening
    // figures that Reset brings back.
    if (!activated_) activate();
}

void Cutfrm::paintEvent(QPaintEvent* e) {
    CurrentGraphHost().ClearBusyCursor();
    QDialog::paintEvent(e);
}

void Cutfrm::closeEvent(QCloseEvent* e) {
    // The close box accepts the figures on show, as OK does.
    e->accept();
    QDialog::accept();
}

// Takes the opening state from the texts already in the window, so these must be set before it is
// shown.
void Cutfrm::activate() {
    activated_ = true;
    working_ = ParseNumberInput(cut->text());
    // The step is fixed once from the opening cut-off: 60 gives 0.2 a tick, or about 8 units for
    // each second a button is held.
    baseStep_ = working_ / 300;
    opening_ = working_;
    // The order fixes what each place in saved_ means, and resetFigures() reads them back by the
    // same positions.
    QLabel* const shown[8] = {l1[0], l1[1], l1[2], l1[3], l1[4], l1[5], lblppv, lblnpv};
    // ShownNumber stands first because the call itself does the saving. Only the last two boxes,
    // the predictive values, are marked missing when they show no number.
    for (size_t i = 0; i < saved_.size(); ++i)
        if (!ShownNumber(shown[i], saved_[i]) && i >= 6) saved_[i] = MissingValue;
}

// Sees key events ahead of the control they are meant for. Arrow keys drive the stepping wherever
// the focus is, Enter in the cut-off field recounts, and everything else goes on to the dialog.
bool Cutfrm::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) {
        auto* k = static_cast<QKeyEvent*>(e);
        const bool arrow = k->key() == Qt::Key_Up || k->key() == Qt::Key_Down;
        if (arrow) {
            // A held key repeats through the window's own timer, not the keyboard's.
            if (!k->isAutoRepeat()) {
                if (e->type() == QEvent::KeyPress)
                    press(k->key() == Qt::Key_Up ? +1 : -1);
                else
                    release();
            }
            // Swallows the arrows entirely, repeats and releases included, so they do not also
            // move the focus or the text cursor.
            return true;
        }
        if (watched == cut && e->type() == QEvent::KeyPress) {
            // From the first key pressed in the cut-off field OK stops being the default button,
            // so that Enter there applies the typed value instead of closing the window.
            Command1->setDefault(false);
            Command1->setAutoDefault(false);
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                // Stored as the working value too, so that later steps go on from the typed
                // cut-off.
                working_ = ParseNumberInput(cut->text());
                recount(working_);
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, e);
}

// Starts the stepping in one direction; the first change comes with the first timer tick, not with
// the press itself. An arrow key reaches this without touching a button, so the button is shown as
// down here.
void Cutfrm::press(double direction) {
    (direction > 0 ? bup : bdn)->setDown(true);
    step_ = direction * baseStep_;
    t1->start();
}

void Cutfrm::release() {
    // Both buttons are raised because the release does not say which direction has ended.
    bup->setDown(false);
    bdn->setDown(false);
    t1->stop();
}

void Cutfrm::TimerTick() {
    // The sum is kept in working_ and never read back from the field, so the formatting of the
    // text does not add an error at each step.
    working_ += step_;
    cut->setText(report::FormatStatDefault(working_));
    recount(working_);
}

// The one way from a cut-off to new figures, used by the timer and by Enter. It counts the shared
// series, so that must still hold its values while the window is open.
void Cutfrm::recount(double cutoff) {
    if (cutoff == lastComputed_) return;
    lastComputed_ = cutoff;
    int32_t a = 0, b = 0, c = 0, d = 0;
    double sens = 0, specificity = 0, ppv = 0, npv = 0;
    RocCompute(cutoff, a, b, c, d, sens, specificity, ppv, npv);
    SetBox(l1[0], WholeText(a));
    SetBox(l1[1], WholeText(b));
    SetBox(l1[2], WholeText(c));
    SetBox(l1[3], WholeText(d));
    // Updates the sum with the old specificity for a moment; the next call puts it right before
    // the window can repaint.
    SetBox(l1[4], report::FormatStatDefault(sens));
    SetBox(l1[5], report::FormatStatDefault(specificity));
    SetBox(lblppv, PredictiveText(ppv));
    SetBox(lblnpv, PredictiveText(npv));
}

// Writes back the figures saved by activate() instead of counting again, so the caller's own
// opening figures return as they were given.
void Cutfrm::resetFigures() {
    for (size_t i = 0; i < 4; ++i) SetBox(l1[i], platform::runtime::CStr(saved_[i]));
    SetBox(l1[4], report::FormatStatDefault(saved_[4]));
    SetBox(l1[5], report::FormatStatDefault(saved_[5]));
    SetBox(lblppv, report::FormatStatDefault(saved_[6]));
    SetBox(lblnpv, report::FormatStatDefault(saved_[7]));
    cut->setText(report::FormatStatDefault(opening_));
}

namespace {

// The calculator over the series the caller has put in CurrentRocCutoffSeries().
void ShowRocCutoff(int32_t& a, int32_t& b, int32_t& c, int32_t& d, double& sensitivity,
                   double& specificity, double& cutoff, double weighting, CutoffRule rule,
                   const QString& captionSuffix) {
    GraphHost& host = CurrentGraphHost();
    // The caller is taken to be busy: the cursor is freed while the user works in the window and
    // set to busy again at the end.
    host.ClearBusyCursor();
    // The pointer turns null if the window is destroyed while it runs, for example along with its
    // parent, and the test after exec() depends on that.
    QPointer<Cutfrm> form = new Cutfrm(platform::dialogs::MainWindow());
    form->setWindowTitle(form->windowTitle() + captionSuffix);
    // The boxes are filled before exec(), because the first show event makes activate() read them
    // as the opening figures.
    form->SetBox(form->l1[0], WholeText(a));
    form->SetBox(form->l1[1], WholeText(b));
    form->SetBox(form->l1[2], WholeText(c));
    form->SetBox(form->l1[3], WholeText(d));
    form->SetBox(form->l1[4], report::FormatStatDefault(sensitivity));
    form->SetBox(form->l1[5], report::FormatStatDefault(specificity));
    // The caller passes no predictive values, so they are worked out from its counts: a = 8 and b
    // = 5 give 8 / 13. The test for 0 comes before the division, as in RocCompute.
    form->SetBox(form->lblppv,
                 a + b == 0 ? QStringLiteral("*") : report::FormatStatDefault(double(a) / (a + b)));
    form->SetBox(form->lblnpv,
                 c + d == 0 ? QStringLiteral("*") : report::FormatStatDefault(double(d) / (c + d)));
    form->cut->setText(report::FormatStatDefault(cutoff));
    form->Label2->setText(QStringLiteral("For optimum, sensitivity:specificity weighting = ") +
                          platform::runtime::CStr(weighting).trimmed() + QStringLiteral(":1"));
    form->Label1[0]->setText(QStringLiteral("cut-off ") + CutoffRuleSign(rule));

    platform::dialogs::CenterFormOnParent(form, platform::dialogs::MainWindow());
    QCoreApplication::processEvents();
    form->exec();
    if (form) {
        // The caller's variables take what the window shows, however it was closed, since the
        // result of exec() is not looked at.
        cutoff = ParseNumberInput(form->cut->text());
        auto whole = [](const QLabel* box) {
            // A text that cannot be turned into a whole number gives 0.
            return platform::runtime::CLng(ParseNumberInput(box->text())).value_or(0);
        };
        a = whole(form->l1[0]);
        b = whole(form->l1[1]);
        c = whole(form->l1[2]);
        d = whole(form->l1[3]);
        sensitivity = ParseNumberInput(form->l1[4]->text());
        specificity = ParseNumberInput(form->l1[5]->text());
        // Deleted by hand, because otherwise the window would live on until its parent is
        // destroyed.
        delete form.data();
    }
    RocCutoffSeries& s = CurrentRocCutoffSeries();
    // Lets go of the copied cases; the counts and the rule stay until the next RocReport sets
    // them.
    s.negatives.clear();
    s.positives.clear();
    host.SetBusyCursor();
}

}  // namespace

// Takes one series out of lists that already leave index 0 unused. Each overload sets all five
// fields of the shared series, since it still holds the counts and rule of the previous run.
void RocReport(int32_t series, int32_t& a, int32_t& b, int32_t& c, int32_t& d, double& sensitivity,
               double& specificity, double& cutoff, int32_t nNegative, int32_t nPositive,
               const std::vector<std::vector<double>>& negatives,
               const std::vector<std::vector<double>>& positives, double weighting, CutoffRule rule,
               const QString& captionSuffix) {
    RocCutoffSeries& s = CurrentRocCutoffSeries();
    auto copy = [series](const std::vector<std::vector<double>>& from, int32_t n) {
        // A negative n is raised to 0 first, as it would otherwise turn into a huge size. The list
        // has n + 1 places whatever the source holds, so indexes 1 to n exist.
        std::vector<double> values(size_t(std::max(n, 0)) + 1, 0.0);
        if (series >= 0 && size_t(series) < from.size()) {
            const std::vector<double>& row = from[size_t(series)];
            // Stops at the shorter of n and the row, so a short row is not read past its end.
            for (int32_t i = 1; i <= n && size_t(i) < row.size(); ++i)
                values[size_t(i)] = row[size_t(i)];
        }
        return values;
    };
    s.negatives = copy(negatives, nNegative);
    s.positives = copy(positives, nPositive);
    s.nNegative = nNegative;
    s.nPositive = nPositive;
    s.rule = rule;
    ShowRocCutoff(a, b, c, d, sensitivity, specificity, cutoff, weighting, rule, captionSuffix);
}

// Takes plain lists that start at index 0, and their sizes serve as the group counts.
void RocReport(int32_t& a, int32_t& b, int32_t& c, int32_t& d, double& sensitivity,
               double& specificity, double& cutoff, const std::vector<double>& negatives,
               const std::vector<double>& positives, double weighting, CutoffRule rule,
               const QString& captionSuffix) {
    RocCutoffSeries& s = CurrentRocCutoffSeries();
    auto copy = [](const std::vector<double>& from) {
        std::vector<double> values;
        values.reserve(from.size() + 1);
        // The extra leading 0 moves the values up to start at index 1, where the counting expects
        // them: 5, 7 becomes 0, 5, 7.
        values.push_back(0);
        values.insert(values.end(), from.begin(), from.end());
        return values;
    };
    s.negatives = copy(negatives);
    s.positives = copy(positives);
    s.nNegative = int32_t(negatives.size());
    s.nPositive = int32_t(positives.size());
    s.rule = rule;
    ShowRocCutoff(a, b, c, d, sensitivity, specificity, cutoff, weighting, rule, captionSuffix);
}

}  // namespace korvane::graphics
