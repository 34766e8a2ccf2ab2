// distribution_window.cpp: the probability distribution window.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "calculator/distribution_window.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QFont>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVariant>
#include <algorithm>
#include <cmath>
#include <vector>

#include "calculator/form_font.h"
#include "launch/standard_messages.h"
#include "launch/window_services.h"
#include "platform/dialogs/dialog_context.h"
#include "platform/dialogs/message_box.h"
#include "platform/help/help_service.h"
#include "platform/runtime/input_parsing.h"
#include "platform/runtime/missing_value.h"
#include "platform/runtime/number_format.h"
#include "platform/runtime/regional_symbols.h"
#include "platform/runtime/vb_conversions.h"
#include "report/report_form.h"
#include "report/report_output.h"
#include "report/report_table.h"
#include "report/report_template.h"
#include "report/rtf_escape.h"
#include "reporteditor/rich_text_editor.h"
#include "services/busy_state.h"
#include "services/window_placement.h"

namespace korvane::calculator {

namespace dlg = platform::dialogs;
namespace rt = platform::runtime;

namespace {

int Px(double twips) { return dlg::TwipsToPixels(twips); }

// In twips: 4875 + 2950 = 7825, which stays 80 inside the window's width of 7905. A longer text
// wraps within this width instead of running off the edge.
constexpr int kLabelWidth = 2950;  // from the labels' left edge to the window's

// The order is the order of DistributionTable(): a caption's position becomes the button's index,
// the row that Layout() reads, the index handed to the calculations and the offset of the help
// page. A new or moved entry has to change in both tables together.
const char* const kOptionCaptions[kDistributionCount] = {
    "&Normal",   "Student's &t", "&F (variance ratio)", "Ch&i-square",     "Studentized range &Q",
    "&Binomial", "&Poisson",     "&Kendall's tau",      "Spearman's &rho", "Non-c&entral t"};

// A typed 1.5 becomes 1 and -0.2 becomes 0. NaN would pass through std::clamp unchanged, so
// InverseFrom() turns it away before calling this.
double ClampProbability(double p) { return std::clamp(p, 0.0, 1.0); }

bool Blank(const QLineEdit* e) { return e->text().trimmed().isEmpty(); }

// The parser reports unreadable text as MissingValue, itself a double, so that value has to be
// tested for as well as NaN before the result is used as a number.
bool IsNumber(const QString& text) {
    const double v = rt::ParseDoubleOrMissing(text);
    return v != rt::MissingValue && !std::isnan(v);
}

// The Poisson inverse solves for the count or the mean; its label then says so, short
// enough to stay clear of the confidence-limit buttons.
const QString kSolvedCount = QStringLiteral("Number of events (solved)");
const QString kSolvedMean = QStringLiteral("Mean (solved)");

}  // namespace

// Builds the controls for all ten distributions once; Layout() later shows, hides and relabels
// them from the table row. No distribution is chosen here: the first showEvent() takes it from the
// window's "Tag" property, so a caller who wants another than the first sets that property before
// showing the window.
DistributionWindow::DistributionWindow(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("pdf"));
    setWindowTitle(QStringLiteral("Probability Distributions"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFont(FormFont(true));
    setFixedSize(Px(7905), Px(3540));
    const QFont plain = FormFont(false);

    auto* frame = new QGroupBox(QStringLiteral("Distributions"), this);
    frame->setObjectName(QStringLiteral("Test_Dist"));
    frame->setFont(plain);
    frame->setGeometry(Px(120), Px(72), Px(2052), Px(3336));
    for (int i = 0; i < kDistributionCount; ++i) {
        auto* b = new QRadioButton(QString::fromUtf8(kOptionCaptions[i]), frame);
        b->setObjectName(QStringLiteral("Test_%1").arg(i));
        b->setFont(plain);
        b->setProperty("HelpContextID", 5101 + i);
        // The first eight buttons stand 300 twips apart, from 300 down to 2400; the last two are
        // placed by hand at 2688 and 2964. The lowest ends at 2964 + 252 = 3216, inside the
        // frame's height of 3336.
        const int top = i < 8 ? 300 + 300 * i : (i == 8 ? 2688 : 2964);
        // The studentized range's caption needs a little more than the designed width.
        const int width = i == 9 ? 1680 : (i == 4 ? 1900 : 1875);
        b->setGeometry(Px(120), Px(top), Px(width), Px(i == 9 ? 252 : 255));
        // clicked comes from the user's click and not from setChecked(), which is why showEvent()
        // calls Layout() itself. A click on the button already chosen also arrives here and
        // empties the boxes again.
        connect(b, &QRadioButton::clicked, this, [this, i] { Layout(i); });
        test_[size_t(i)] = b;
    }

    // The object name is more than a label: eventFilter() stores it on the Calculate button when
    // the box gains focus, and Calculate() finds the box again by comparing names. The names must
    // therefore stay distinct.
    auto field = [&](const char* name, int left, int top, int height) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setFont(plain);
        e->setGeometry(Px(left), Px(top), Px(2400), Px(height));
        e->installEventFilter(this);
        // Only the user's own typing counts; results written by the program do not.
        connect(e, &QLineEdit::textEdited, this, [this, e] { MarkTyped(e); });
        return e;
    };
    auto label = [&](const char* name, int top, const QString& text = QString()) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        l->setFont(plain);
        l->setWordWrap(true);
        // The label's fixed width is set below, so a later adjustSize() changes its height to fit
        // wrapped text and leaves the width alone.
        l->setAttribute(Qt::WA_TranslucentBackground);
        l->move(Px(4875), Px(top));
        l->setFixedWidth(Px(kLabelWidth));
        return l;
    };
    // The boxes first and their labels after them, so that no label stands between two boxes
    // in the tab order and Enter moves on from one box to the next.
    edpdf_ = field("edpdf", 2352, 828, 285);
    eddf_ = field("eddf", 2352, 1248, 288);
    eddf2_ = field("eddf2", 2352, 1668, 288);
    edlp_ = field("edlp", 2352, 2268, 288);
    edup_ = field("edup", 2352, 2688, 288);
    ed2p_ = field("ed2p", 2355, 3108, 288);
    lbpdf_ = label("lbpdf", 840);
    lbdf_ = label("lbdf", 1260, QStringLiteral("Degrees of freedom"));
    lbdf2_ = label("lbdf2", 1680);
    lblp_ = label("lblp", 2280, QStringLiteral("Lower tail P"));
    lbup_ = label("lbup", 2700, QStringLiteral("Upper tail P"));
    lb2p_ = label("lb2p", 3120, QStringLiteral("Two tailed P"));

    auto button = [&](const char* name, const char* caption, int left, int top) {
        auto* b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setFont(plain);
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could then
        // press one of them. Here Enter belongs to the entry boxes and is handled in
        // eventFilter().
        b->setAutoDefault(false);
        b->setGeometry(Px(left), Px(top), Px(1020), Px(372));
        return b;
    };
    calc_ = button("Calc", "&Calculate", 3360, 75);
    save_ = button("Save", "&Save", 4500, 75);
    help_ = button("btHelp", "&Help", 5640, 75);
    close_ = button("btsavepdf", "Cl&ose", 6765, 75);
    ucl_ = button("btn_ucl", "&Upper CL", 6780, 1410);
    lcl_ = button("btn_lcl", "&Lower CL", 6780, 1845);
    comboCl_ = new QComboBox(this);
    comboCl_->setObjectName(QStringLiteral("combo_cl"));
    comboCl_->setFont(plain);
    // The user may type a level that is not in the list, so ConfidenceLimit() has to bring the
    // text into range before using it.
    comboCl_->setEditable(true);
    comboCl_->addItems({QStringLiteral("95"), QStringLiteral("99"), QStringLiteral("90"),
                        QStringLiteral("85"), QStringLiteral("80"), QStringLiteral("75")});
    comboCl_->setGeometry(Px(5910), Px(1635), Px(615), Px(315));
    labelCl_ = new QLabel(QStringLiteral("%"), this);
    labelCl_->setObjectName(QStringLiteral("label_cl"));
    labelCl_->setFont(plain);
    labelCl_->move(Px(6570), Px(1695));
    labelCl_->adjustSize();

    connect(calc_, &QPushButton::clicked, this, [this] { Calculate(); });
    connect(save_, &QPushButton::clicked, this, [this] { SaveLine(); });
    connect(help_, &QPushButton::clicked, this,
            [this] { platform::help::ShowHelpForWindow(this, property("HelpContextID").toInt()); });
    connect(close_, &QPushButton::clicked, this, [this] { close(); });
    connect(lcl_, &QPushButton::clicked, this, [this] { ConfidenceLimit(true); });
    connect(ucl_, &QPushButton::clicked, this, [this] { ConfidenceLimit(false); });

    QWidget* order[] = {edpdf_, eddf_, eddf2_, edlp_, edup_, ed2p_, calc_, save_, help_, close_};
    // The radio buttons were created first and would otherwise lead the tab order. The chain set
    // here runs through the boxes, the command buttons, the distributions and last the confidence
    // controls.
    for (size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
    QWidget* last = close_;
    for (QRadioButton* b : test_) {
        setTabOrder(last, b);
        last = b;
    }
    setTabOrder(last, comboCl_);
    setTabOrder(comboCl_, lcl_);
    setTabOrder(lcl_, ucl_);
}

DistributionWindow::~DistributionWindow() {
    // A window dropped without being closed still hands its log on.
    if (!unloaded_ && !resultsLog_.isEmpty()) QueryUnload();
}

// Gives -1 while no button is checked, as before the first show. The result is used to index the
// table, so test for a negative value first.
int DistributionWindow::DistributionIndex() const {
    for (int i = 0; i < kDistributionCount; ++i)
        if (test_[size_t(i)]->isChecked()) return i;
    return -1;
}

// The tag of the distribution on display, put there by Layout() from its table row. The methods
// below branch on it: "p" for Poisson, "k" and "s" for the rank coefficients, and empty for
// distributions that need no special treatment.
QString DistributionWindow::LabelTag() const { return lbpdf_->property("Tag").toString(); }

// A window that has drawn itself is ready for the user, whatever busy pointer opened it.
void DistributionWindow::paintEvent(QPaintEvent* event) {
    services::ClearBusyCursor();
    QDialog::paintEvent(event);
}

// The set-up runs at the first show and activated_ keeps later shows from wiping the entries. A
// "Tag" that is no number selects distribution 0, and 12 is clamped to 9. suppressExitRecalc_ then
// holds back recalculation on leaving a box until a first calculation has been run.
void DistributionWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (activated_) return;
    activated_ = true;
    const int index =
        std::clamp(rt::CLng(property("Tag").toString()).value_or(0), 0, kDistributionCount - 1);
    Layout(index);
    test_[size_t(index)]->setChecked(true);
    suppressExitRecalc_ = true;
}

// The position found here also indexes typedAt_ and typedText_ and matches the member list in
// MarkResults(); InverseFrom() uses positions 1 and 2 directly. Keep the order the same in all
// these places. A null field gives -1, which RunForward() relies on when it has no source box to
// spare.
int DistributionWindow::FieldIndex(const QObject* field) const {
    const QObject* fields[] = {edpdf_, eddf_, eddf2_, edlp_, edup_, ed2p_};
    for (size_t i = 0; i < std::size(fields); ++i)
        if (fields[i] == field) return int(i);
    return -1;
}

// typingClock_ only counts up, so a larger stamp means typed later and 0 means not typed, or since
// overwritten by a result. With the value stamped 1 and the upper tail stamped 2, Source() starts
// from the upper tail. The text is kept too, because a calculation may rewrite the box.
void DistributionWindow::MarkTyped(QLineEdit* field) {
    const int i = FieldIndex(field);
    if (i < 0) return;
    typedAt_[size_t(i)] = ++typingClock_;
    typedText_[size_t(i)] = field->text();
}

// Switches the window to row index, which must be 0 to 9. Entries, typing stamps and labels are
// first put back to their defaults and the row is applied afterwards; that order matters because a
// null label in the row means that the default text stays.
void DistributionWindow::Layout(int index) {
    const DistributionRow& row = DistributionTable()[size_t(index)];
    typedAt_.fill(0);
    lbpdf_->setProperty("Tag", QString());
    for (QLineEdit* e : {edpdf_, eddf_, eddf2_, edlp_, edup_, ed2p_}) e->clear();
    for (QWidget* w : std::initializer_list<QWidget*>{labelCl_, comboCl_, ucl_, lcl_})
        w->setVisible(false);
    lbdf_->setText(QStringLiteral("Degrees of freedom"));
    lblp_->setText(QStringLiteral("Lower tail P"));
    lbup_->setText(QStringLiteral("Upper tail P"));
    lb2p_->setText(QStringLiteral("Two tailed P"));
    eddf2_->setVisible(false);
    lbdf2_->setVisible(false);
    lbpdf_->setVisible(true);
    edpdf_->setVisible(true);

    setWindowTitle(QString::fromUtf8(row.caption) + QStringLiteral(" distribution"));
    const bool hasValue = row.valueLabel != nullptr;
    lbpdf_->setVisible(hasValue);
    edpdf_->setVisible(hasValue);
    if (hasValue) lbpdf_->setText(QString::fromUtf8(row.valueLabel));
    eddf_->setVisible(row.dfLabel != nullptr);
    lbdf_->setVisible(row.dfLabel != nullptr);
    if (row.dfLabel) lbdf_->setText(QString::fromUtf8(row.dfLabel));
    eddf2_->setVisible(row.df2Label != nullptr);
    lbdf2_->setVisible(row.df2Label != nullptr);
    if (row.df2Label) lbdf2_->setText(QString::fromUtf8(row.df2Label));
    edlp_->setVisible(row.lowerShown);
    lblp_->setVisible(row.lowerShown);
    ed2p_->setVisible(row.twoSidedShown);
    lb2p_->setVisible(row.twoSidedShown);
    if (row.lowerLabel) lblp_->setText(QString::fromUtf8(row.lowerLabel));
    if (row.upperLabel) lbup_->setText(QString::fromUtf8(row.upperLabel));
    const QString tag = QString::fromLatin1(row.tag);
    if (tag == QStringLiteral("b") || tag == QStringLiteral("p")) lb2p_->clear();
    lbpdf_->setProperty("Tag", tag);
    pFieldsEnabled_ = row.probabilityFieldsEnabled;
    if (tag == QStringLiteral("b")) {
        // setText() does not emit textEdited, so the preset would keep the stamp 0 given above and
        // Source() would pass it over. A user who filled in just the other boxes would then get no
        // calculation.
        edpdf_->setText(QStringLiteral(".5").replace(u'.', rt::DecimalSymbol()));
        MarkTyped(edpdf_);  // the preset stands for what the user would type
    }
    for (QWidget* w : std::initializer_list<QWidget*>{labelCl_, comboCl_, ucl_, lcl_})
        w->setVisible(row.confidenceControls);
    for (QLineEdit* e : {edlp_, edup_, ed2p_}) e->setEnabled(pFieldsEnabled_);
    // A disabled box is no candidate in Source(), so a Poisson inverse starts from edup_ or ed2p_
    // and does not reach the lower-tail branch of InverseFrom().
    if (tag == QStringLiteral("p")) edlp_->setEnabled(false);
    for (QLabel* l : {lbpdf_, lbdf_, lbdf2_, lblp_, lbup_, lb2p_}) l->adjustSize();
    // The Help button reads the window's own property, so the chosen distribution's page number is
    // copied up to it.
    setProperty("HelpContextID", test_[size_t(index)]->property("HelpContextID"));
}

DistributionFields DistributionWindow::ReadFields() const {
    DistributionFields f;
    f.edpdf = edpdf_->text();
    f.eddf = eddf_->text();
    f.eddf2 = eddf2_->text();
    f.edlp = edlp_->text();
    f.edup = edup_->text();
    f.ed2p = ed2p_->text();
    f.lblp = lblp_->text();
    f.lbup = lbup_->text();
    f.lb2p = lb2p_->text();
    return f;
}

void DistributionWindow::WriteFields(const DistributionFields& f) {
    // setText() clears the selection and the undo history and moves the cursor to the end, even
    // for the same text. Boxes the calculation left alone are therefore not touched.
    auto put = [](QLineEdit* e, const QString& t) {
        if (e->text() != t) e->setText(t);
    };
    put(edpdf_, f.edpdf);
    put(eddf_, f.eddf);
    put(eddf2_, f.eddf2);
    put(edlp_, f.edlp);
    put(edup_, f.edup);
    put(ed2p_, f.ed2p);
    lblp_->setText(f.lblp);
    lbup_->setText(f.lbup);
    lb2p_->setText(f.lb2p);
    for (QLabel* l : {lblp_, lbup_, lb2p_}) l->adjustSize();
}

// Restores the parameter labels of the table row. A Poisson inverse replaces one of them with
// "(solved)", which would no longer be true after the next calculation.
void DistributionWindow::ShowParameterLabels() {
    const int index = DistributionIndex();
    if (index < 0) return;
    const DistributionRow& row = DistributionTable()[size_t(index)];
    if (row.dfLabel) lbdf_->setText(QString::fromUtf8(row.dfLabel));
    if (row.df2Label) lbdf2_->setText(QString::fromUtf8(row.df2Label));
    lbdf_->adjustSize();
    lbdf2_->adjustSize();
}

// Compares the boxes with their texts from before the calculation and takes the typing stamp from
// those that changed, since they now hold results. The source box keeps its stamp even when
// rewritten, so the next recalculation starts from the same entry. Typed boxes that did not change
// keep theirs too.
void DistributionWindow::MarkResults(const DistributionFields& before, const QLineEdit* source) {
    const QString DistributionFields::*members[] = {
        &DistributionFields::edpdf, &DistributionFields::eddf, &DistributionFields::eddf2,
        &DistributionFields::edlp,  &DistributionFields::edup, &DistributionFields::ed2p};
    const DistributionFields after = ReadFields();
    for (size_t i = 0; i < std::size(members); ++i)
        if (int(i) != FieldIndex(source) && before.*members[i] != after.*members[i])
            typedAt_[i] = 0;
}

// Chooses the box a calculation starts from. Poisson offers eddf2_, the rank coefficients offer
// the coefficient or S or T, and the others their value box; enabled, visible probability boxes
// join them. The other parameter boxes are no candidates: typing in one does not change the
// direction. Null means nothing suitable was typed.
QLineEdit* DistributionWindow::Source() const {
    const QString tag = LabelTag();
    std::vector<QLineEdit*> candidates;
    if (tag == QStringLiteral("p"))
        candidates = {eddf2_};
    else if (tag == QStringLiteral("k") || tag == QStringLiteral("s"))
        candidates = {edpdf_, eddf2_};
    else if (!edpdf_->isHidden())
        candidates = {edpdf_};
    if (pFieldsEnabled_)
        for (QLineEdit* e : {edlp_, edup_, ed2p_})
            if (!e->isHidden() && e->isEnabled()) candidates.push_back(e);
    // Of the boxes that hold text the one typed last; results alone are nothing to start from.
    QLineEdit* best = nullptr;
    quint64 bestAt = 0;
    for (QLineEdit* e : candidates) {
        const quint64 at = typedAt_[size_t(FieldIndex(e))];
        if (!Blank(e) && at > bestAt) {
            best = e;
            bestAt = at;
        }
    }
    return best;
}

// Decides the direction: a probability typed last runs the inverse, anything else Source() returns
// runs the forward calculation. For S or T the coefficient box is emptied first, because the
// forward calculation prefers a coefficient when it finds one and would ignore the new entry.
void DistributionWindow::Compute() {
    QLineEdit* source = Source();
    if (source == nullptr) return;
    if (source == edlp_ || source == edup_ || source == ed2p_) {
        InverseFrom(source);
        return;
    }
    // Kendall and Spearman: the coefficient is worked out from S or T when those were typed.
    const QString tag = LabelTag();
    if (source == eddf2_ && (tag == QStringLiteral("k") || tag == QStringLiteral("s")))
        edpdf_->clear();
    RunForward();
}

// The calculation works on a copy of the texts, which is written back afterwards; the second copy
// lets MarkResults() see what changed. Clearing suppressExitRecalc_ means that from now on leaving
// a box recalculates. The fault message comes last, when the busy pointer is gone.
void DistributionWindow::RunForward() {
    services::SetBusyCursor();
    const int index = DistributionIndex();
    if (index >= 0) {
        DistributionFields f = ReadFields();
        const DistributionFields before = f;
        lastResultLine_ = ComputeTailProbabilities(index, f);
        WriteFields(f);
        ShowParameterLabels();
        MarkResults(before, nullptr);
    }
    services::ClearBusyCursor();
    suppressExitRecalc_ = false;
    NameParameterFault(false);
}

// Looks for a reason only when some box reads "error". shownFault_ is set before the message
// opens, so a recalculation meanwhile would find the fault already named. Once a calculation ends
// without a fault it becomes empty again, and the same slip made later is reported anew.
void DistributionWindow::NameParameterFault(bool inverse) {
    const DistributionFields f = ReadFields();
    const QString error = QStringLiteral("error");
    const QString boxes[] = {f.edpdf, f.eddf, f.eddf2, f.edlp, f.edup, f.ed2p};
    const bool shown = std::any_of(std::begin(boxes), std::end(boxes), [&](const QString& t) {
        return t.trimmed().compare(error, Qt::CaseInsensitive) == 0;
    });
    const QString fault =
        shown ? DistributionParameterFault(DistributionIndex(), f, inverse) : QString();
    // Leaving a box recalculates: the same slip is named once, not at every change of focus.
    if (fault == shownFault_) return;
    shownFault_ = fault;
    if (fault.isEmpty()) return;
    services::ClearBusyCursor();
    dlg::ShowCenteredMessage(launch::InvalidInputText(fault), dlg::kExclamation | dlg::kHelpButton,
                             windowTitle(), std::nullopt, std::nullopt, this);
}

// Reads the probability, brings it into 0 to 1, fills the matching probability boxes and passes
// the tails to RunInverse(). The text saved by MarkTyped() is preferred to what the box shows, so
// repeated calculations start from the user's figure and do not drift with the rewritten one.
void DistributionWindow::InverseFrom(QLineEdit* field) {
    if (!pFieldsEnabled_) return;
    const QString tag = LabelTag();
    const bool poisson = tag == QStringLiteral("p");
    const bool rank = tag == QStringLiteral("k") || tag == QStringLiteral("s");
    // The probability the user asked for, though the box may show the tail reached since.
    const size_t at = size_t(FieldIndex(field));
    const double typed =
        rt::ParseDoubleOrMissing(typedAt_[at] != 0 ? typedText_[at] : field->text());
    if (typed == rt::MissingValue || std::isnan(typed)) {
        // Text that is no number gives no value: the results read "error" and the typed text
        // stays for the user to mend.
        const DistributionFields before = ReadFields();
        QLineEdit* results[] = {poisson ? eddf2_ : edpdf_, rank ? eddf2_ : nullptr};
        for (QLineEdit* e : results)
            if (e != nullptr) e->setText(QStringLiteral("error"));
        for (QLineEdit* e : {edlp_, edup_, ed2p_})
            if (e != field) e->clear();
        lastResultLine_.clear();
        MarkResults(before, field);
        suppressExitRecalc_ = false;
        return;
    }
    const double P = ClampProbability(typed);
    // The other probability boxes are rewritten to match: they hold results from here on.
    for (QLineEdit* e : {edlp_, edup_, ed2p_})
        if (e != field && !poisson) typedAt_[size_t(FieldIndex(e))] = 0;
    if (field == edlp_) {
        edlp_->setText(ProbabilityText(P));
        edup_->setText(ProbabilityText(1.0 - P));
        // Twice the smaller tail: a lower tail of 0.975 leaves 0.025 above it and gives 0.05 here,
        // the same as a lower tail of 0.025.
        ed2p_->setText(ProbabilityText(2.0 * std::min(P, 1.0 - P)));
        RunInverse(field, TailsFromField(P, ProbabilityField::Lower), ProbabilityField::Lower,
                   false);
        return;
    }
    const ProbabilityField which =
        field == edup_ ? ProbabilityField::Upper : ProbabilityField::TwoSided;
    field->setText(ProbabilityText(P));
    if (!poisson) {
        // A two-sided entry is halved into the upper tail: 0.05 gives 0.025 above and 0.975 below.
        // An upper-tail entry is used as it stands.
        const TailPair tails = TailsFromField(P, which);
        edlp_->setText(ProbabilityText(tails.lower));
        if (field == edup_)
            ed2p_->setText(ProbabilityText(2.0 * std::min(P, 1.0 - P)));
        else
            edup_->setText(ProbabilityText(tails.upper));
        RunInverse(field, tails, which, false);
        return;
    }
    // Poisson: the probability belongs to the tail its box names. The count is solved when
    // its box is empty, or holds a result while the user typed the mean.
    const bool solveCount =
        Blank(eddf_) || (typedAt_[1] == 0 && typedAt_[2] != 0 && !Blank(eddf2_));
    // The pair is built by hand because TailsFromField() would halve an entry from ed2p_. For
    // Poisson that box names a single tail, so 0.05 has to stay 0.05; which tail is meant travels
    // in the field argument.
    RunInverse(field, TailPair{P, 1.0 - P}, which, solveCount);
}

// The common end of InverseFrom() and ConfidenceLimit(). source is the box whose probability was
// asked for and keeps its typing stamp; solveCount matters to the Poisson inverse alone, where it
// asks for the count in place of the mean.
void DistributionWindow::RunInverse(QLineEdit* source, const TailPair& tails,
                                    ProbabilityField field, bool solveCount) {
    services::SetBusyCursor();
    const int index = DistributionIndex();
    if (index >= 0) {
        DistributionFields f = ReadFields();
        const DistributionFields before = f;
        InverseServices services;
        services.confirmLongPoissonSearch = [this] {
            // The busy pointer is taken away while the question waits for an answer and comes back
            // only if the search goes on. Returning false declines the search.
            services::ClearBusyCursor();
            const int32_t answer = dlg::ShowCenteredMessage(
                QStringLiteral("This calculation can take a long time with large numbers.\r\n"
                               "\r\nDo you wish to continue?"),
                16676, QStringLiteral("Korvane Poisson Inverse"), std::nullopt, std::nullopt, this);
            if (answer != dlg::kResultYes) return false;
            services::SetBusyCursor();
            return true;
        };
        const QString line = ComputeInverse(index, tails, field, f, services, solveCount);
        WriteFields(f);
        if (LabelTag() == QStringLiteral("p") && !line.isEmpty()) {
            // Say which of the two the probability was turned into.
            const bool count = solveCount || before.eddf.trimmed().isEmpty();
            // Both labels are reset first, so that a "(solved)" left on the other one by an
            // earlier calculation goes. Whether the count was empty is judged from the texts
            // before the calculation, since f may already hold the solved count.
            ShowParameterLabels();
            (count ? lbdf_ : lbdf2_)->setText(count ? kSolvedCount : kSolvedMean);
            (count ? lbdf_ : lbdf2_)->adjustSize();
        }
        MarkResults(before, source);
        // Where the table has no inverse, the line of the last forward calculation stays in place,
        // so Save still has it to record.
        if (DistributionTable()[size_t(index)].inverse != nullptr) lastResultLine_ = line;
    }
    services::ClearBusyCursor();
    suppressExitRecalc_ = false;
    NameParameterFault(true);
}

// The common step after a box has been dealt with, by double-click, Enter, the Calculate button or
// leaving it. It tidies the number, then either goes to the next parameter box if that is still
// empty or calculates. leaving is true while the focus is already moving elsewhere, and the focus
// is then not redirected.
void DistributionWindow::DoubleClick(QLineEdit* field, bool leaving) {
    const QString tag = LabelTag();
    const bool rankTag = tag == QStringLiteral("k") || tag == QStringLiteral("s");
    // Empty boxes and text that is no number are left as they stand: neither is an input.
    if (field == edpdf_) {
        if (IsNumber(edpdf_->text())) edpdf_->setText(xval15(rt::ParseNumberInput(edpdf_->text())));
        if (!eddf_->isHidden() && Blank(eddf_)) {
            // Moving the focus while it passes to the box the user clicked would send the
            // typing meant for that box into this one.
            if (!leaving) eddf_->setFocus();
        } else {
            Compute();
        }
    } else if (field == eddf_) {
        // With a coefficient given, S or T is not needed, so the step below that would send the
        // user to an empty eddf2_ is passed by.
        if (rankTag && !Blank(edpdf_)) {
            Compute();
            return;
        }
        // A negative first parameter is raised to 0: -3 becomes 0. Text that is no number skips
        // this and goes on to the checks below as typed.
        if (IsNumber(eddf_->text()))
            eddf_->setText(xval15(std::max(0.0, rt::ParseNumberInput(eddf_->text()))));
        if (!eddf2_->isHidden() && Blank(eddf2_)) {
            if (!leaving) eddf2_->setFocus();
        } else {
            Compute();
        }
    } else if (field == eddf2_) {
        // Three cases: text that is no number stays as it is, Poisson and non-central t keep
        // decimals, and the rest become whole numbers. With an empty tag an entry of 0 turns into
        // 1, while -3 for Kendall's S stays -3.
        if (!IsNumber(eddf2_->text())) {
        } else if (tag == QStringLiteral("p") || tag == QStringLiteral("nct")) {
            eddf2_->setText(xval15(rt::ParseNumberInput(eddf2_->text())));
        } else {
            int32_t v = rt::ParseLongInput(eddf2_->text());
            // Sample counts and degrees of freedom start at 1; the binomial's successes and
            // the rank statistics S and T may be 0 or below.
            if (v <= 0 && tag.isEmpty()) v = 1;
            eddf2_->setText(rt::FormatGeneral(v));
        }
        Compute();
    } else if (pFieldsEnabled_) {
        Compute();
    }
}

// Enter walks through the parameter boxes on display and calculates from the last of them. A
// distribution with one parameter thus calculates from eddf_, one with two moves on to eddf2_
// first.
void DistributionWindow::Enter(QLineEdit* field) {
    if (field == edpdf_) {
        if (!eddf_->isHidden())
            launch::FocusNextControl(this);
        else
            Calculate();
    } else if (field == eddf_) {
        if (!eddf2_->isHidden())
            launch::FocusNextControl(this);
        else
            Calculate();
    } else if (field == eddf2_) {
        Calculate();
    }
}

// The button's "Tag" still names the box that last had the focus, although the click may have
// moved the focus to the button. Calculation goes on from that box, which includes tidying its
// number and moving to an empty parameter; if no box was entered yet, Compute() runs directly.
void DistributionWindow::Calculate() {
    const QString tag = calc_->property("Tag").toString();
    for (QLineEdit* e : {edpdf_, eddf_, eddf2_, edlp_, edup_, ed2p_})
        if (rt::TextEquals(tag, e->objectName())) {
            DoubleClick(e);
            return;
        }
    Compute();
}

// Puts half of what the confidence level leaves over into one tail and solves for the mean: 95
// gives (1 - 0.95) / 2 = 0.025, in edup_ for the lower limit and in ed2p_ for the upper. Levels of
// 100 or more become 99.99 and those not above 0 become 0.01, so the tail stays strictly between 0
// and 0.5.
void DistributionWindow::ConfidenceLimit(bool lower) {
    if (rt::ParseNumberInput(comboCl_->currentText()) >= 100)
        comboCl_->setEditText(rt::FormatGeneral(99.99));
    if (!(rt::ParseNumberInput(comboCl_->currentText()) > 0))
        comboCl_->setEditText(rt::FormatGeneral(0.01));
    const double c = rt::ParseNumberInput(comboCl_->currentText()) / 100.0;
    QLineEdit* target = lower ? edup_ : ed2p_;
    target->setText(rt::FormatGeneral((1.0 - c) / 2.0));
    // The limits are means for the count observed; without a count there is nothing to do.
    if (Blank(eddf_)) {
        eddf_->setFocus();
        return;
    }
    // The tail was written by the program and needs its stamp set by hand, so that a later
    // recalculation starts from it. This follows the check for a count, so a press that ends there
    // leaves no stamp behind.
    MarkTyped(target);
    RunInverse(target, TailPair{(1.0 - c) / 2.0, 1.0 - (1.0 - c) / 2.0},
               lower ? ProbabilityField::Upper : ProbabilityField::TwoSided, false);
}

// Adds the latest result line as one paragraph to resultsLog_; pressing Save twice records it
// twice. The report itself is not touched until QueryUnload() hands over the whole log.
void DistributionWindow::SaveLine() {
    // Typed text reaches the line: it is made safe for the report here.
    resultsLog_ += report::RtfEscape(lastResultLine_.trimmed()) + QStringLiteral("\\par ");
}

// Sees the events of the six entry boxes before they do. Returning true ends an event here: Enter
// does not go on to the dialog, and a double-click does not select text in the box. Focus changes
// and ordinary keys are passed on after the extra work.
bool DistributionWindow::eventFilter(QObject* watched, QEvent* event) {
    auto* field = qobject_cast<QLineEdit*>(watched);
    if (field == nullptr) return QDialog::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::FocusIn:
            calc_->setProperty("Tag", field->objectName());
            break;
        case QEvent::FocusOut: {
            // Leaving the window is not leaving the field.
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            // Nothing is recalculated before the first calculation has cleared
            // suppressExitRecalc_, nor when the focus goes to another window or a popup, nor while
            // this window is hidden.
            if (!suppressExitRecalc_ && reason != Qt::ActiveWindowFocusReason &&
                reason != Qt::PopupFocusReason && isVisible())
                DoubleClick(field, true);
            break;
        }
        case QEvent::MouseButtonDblClick:
            // A double-click asks for the calculation from this box.
            if (!Blank(field)) MarkTyped(field);
            DoubleClick(field);
            return true;
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                Enter(field);
                return true;
            }
            const QString tag = LabelTag();
            // A new S or T makes the coefficient on display out of date, so it is emptied as the
            // key arrives. Arrow keys carry no text and leave it alone.
            if (field == eddf2_ && !key->text().isEmpty() &&
                (tag == QStringLiteral("k") || tag == QStringLiteral("s")))
                edpdf_->clear();
            break;
        }
        default:
            break;
    }
    return QDialog::eventFilter(watched, event);
}

// Hands the saved lines to the report and puts the window away. closeEvent(), done() and the
// destructor can all lead here, so unloaded_ is set first and later calls return at once. If the
// template does not load or no report window is chosen, the log is dropped.
void DistributionWindow::QueryUnload() {
    if (unloaded_) return;
    unloaded_ = true;
    if (!resultsLog_.isEmpty()) {
        const bool alive = isVisible();
        if (alive) hide();
        services::ClearBusyCursor();
        if (!report::LoadReportTemplate(QStringLiteral("probcal.rtf"))) {
            resultsLog_.clear();
        } else {
            // Every path from here has to reach EndCalculation(), including the one where no
            // report window is chosen.
            services::BeginCalculation();
            if (!report::ChooseReportWindow(true, false, this)) {
                services::EndCalculation();
                resultsLog_.clear();
            } else {
                // The log goes into the template's field as RTF with its own paragraph marks,
                // which is why SaveLine() escapes the text of a line before adding them.
                report::FillTemplateField(QStringLiteral("gr"), resultsLog_);
                report::CloseReportText();
                if (reporteditor::RichTextEditor* out = report::OutputReportEditor()) {
                    report::FlushReportText(out);
                    services::ClearBusyCursor();
                    if (report::ReportForm* form = report::OutputReport())
                        report::reportHost().SelectWindowTab(form->Caption());
                }
                services::EndCalculation();
                resultsLog_.clear();
            }
        }
    }
    hide();
    services::SaveFormPlacement(this);
    services::FocusCurrentDocument();
    services::ClearBusyCursor();
}

void DistributionWindow::closeEvent(QCloseEvent* event) {
    QueryUnload();
    event->accept();
    QDialog::closeEvent(event);
}

// Escape ends a QDialog through reject() and done() and need not pass closeEvent(), so the log is
// handed on here as well.
void DistributionWindow::done(int result) {
    QueryUnload();
    QDialog::done(result);
}

// The window has no parent to delete it, so it belongs to the caller, who can still set its "Tag"
// before the first show.
QDialog* MakeDistributionWindow() { return new DistributionWindow(); }

}  // namespace korvane::calculator
