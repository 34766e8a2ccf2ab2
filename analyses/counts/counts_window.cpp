// counts_window.cpp: the counts calculator window.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/counts/counts_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>

#include "analyses/counts/counts_input_checks.h"
#include "analyses/counts/shared_work_table_computation.h"
#include "launch/confidence_options.h"
#include "launch/input_parsing.h"
#include "launch/window_services.h"
#include "platform/grid/grid_widget.h"
#include "platform/grid/workbook.h"
#include "platform/help/help_service.h"
#include "platform/richtext/rich_text_box.h"
#include "platform/runtime/number_format.h"
#include "services/busy_state.h"

namespace korvane::analyses::counts {

namespace grid = platform::grid;

namespace {

// Shows one section's tests as option buttons, arranges the inputs for the chosen test and runs
// it. The constructor builds the controls hidden; FirstActivation shows the frame named by the
// window's tag and calls ApplyLayout, as a click on an option does later. ApplyLayout turns a
// layout row into texts, positions, grid cells and focus, and RunCalculation takes a snapshot of
// the inputs, checks it and hands it to the test of the dispatch row with the same index. The
// keyboard handlers of the grid share gridSeparatorPeriod_ and gridEntryColumns_, which
// ApplyLayout sets for the layout shown.
constexpr int kTwips = 15;
// Twips to pixels by whole division, dropping the rest: 2325 gives 155, and 1128 gives 75 rather
// than 75.2.
int Px(int twips) { return twips / kTwips; }

// The labels end here at the most, wrapping their text.
constexpr int kLabelsRight = 9150;

// Key codes and modifier bits as the grid's keyDown handler passes them; they are not Qt::Key
// values, which eventFilter compares instead.
constexpr int kKeyEnter = 13;
constexpr int kKeyInsert = 45;
constexpr int kKeyDelete = 46;
constexpr int kKeyBackspace = 8;
constexpr int kShift = 1;
constexpr int kCtrl = 2;
// OK with the exclamation icon and a Help button.
constexpr int32_t kInputRefusedButtons = 48 + 16384;

struct Place {
    int left, top;
};
// Boxes 1 and 2 stand one above the other, with 4 and 5 to their right, so these four form the 2
// by 2 table that X_IsFour fills.
constexpr Place kValuePlaces[7] = {{2325, 720},  {2325, 1128}, {2325, 1560}, {2325, 1980},
                                   {4065, 1140}, {4065, 1560}, {2325, 2550}};
constexpr Place kLabelPlaces[11] = {{3945, 720},  {3945, 1170}, {3945, 1605}, {3945, 2010},
                                    {2325, 720},  {3885, 600},  {3945, 2595}, {5715, 1605},
                                    {5715, 1200}, {5700, 915},  {4080, 915}};
// ReadInputs hands a test the chosen item's text, not its index, so a changed wording here changes
// what the tests receive.
constexpr const char* kMultipliers[9] = {"1 (rate)",      "per 10",         "per 100",
                                         "per 1,000",     "per 10,000",     "per 100,000",
                                         "per 1,000,000", "per 10,000,000", "per 100,000,000"};

// The window's own report: the engine into Out, the questions owned by the window, which
// marks them so that their end is no return from another window.
class WindowReport final : public EngineCountsReport {
public:
    WindowReport(QWidget* out, QWidget* window, int32_t& ownDialogs)
        : EngineCountsReport(out, window), ownDialogs_(ownDialogs) {}
    int32_t Message(const QString& prompt, int32_t buttons, const QString& title) override {
        Own own(ownDialogs_);
        return EngineCountsReport::Message(prompt, buttons, title);
    }
    QString AskValue(const QString& prompt, const QString& proposed,
                     const QString& title) override {
        Own own(ownDialogs_);
        return EngineCountsReport::AskValue(prompt, proposed, title);
    }
    std::optional<CountsChoice> AskOptions(const QString& items, const QString& caption,
                                           bool noLists) override {
        Own own(ownDialogs_);
        return EngineCountsReport::AskOptions(items, caption, noLists);
    }
    void InvalidInput() override {
        Own own(ownDialogs_);
        EngineCountsReport::InvalidInput();
    }
    void CalculationError() override {
        Own own(ownDialogs_);
        EngineCountsReport::CalculationError();
    }

private:
    // Counts a question as open for as long as the object lives, whichever way the call ends.
    // changeEvent reads the count; a copy would lower it twice, hence no copying.
    struct Own {
        explicit Own(int32_t& n) : n_(n) { ++n_; }
        ~Own() { --n_; }
        Own(const Own&) = delete;
        Own& operator=(const Own&) = delete;
        int32_t& n_;
    };
    // Refers to the window's own counter, so the report must not outlive the window;
    // RunCalculation keeps it as a local.
    int32_t& ownDialogs_;
};

bool Contains(const std::vector<int32_t>& v, int32_t x) {
    return std::find(v.begin(), v.end(), x) != v.end();
}

}  // namespace

// Each control is created once and hidden; layouts later move, fill and show these same controls.
// The object names carry the index, as in "Value(3)", and match the places in the member arrays.
CountsWindow::CountsWindow()
    : ResultBoxWindow(QStringLiteral("Analysis"), QStringLiteral("Clearb")) {
    setWindowTitle(QStringLiteral("Chi-Square Tests"));
    setWindowFlags(windowFlags() & ~Qt::WindowMinimizeButtonHint);
    QFont regular = font();
    regular.setBold(false);
    for (QPushButton* b : {CalcButton(), HelpButton(), CloseButton(), ClearButton()})
        b->setFont(regular);
    CloseButton()->setText(QStringLiteral("Cl&ose"));
    ClearButton()->setText(QStringLiteral("Cl&ear Results"));
    for (int i = 0; i < 7; ++i) {
        auto* v = new QLineEdit(this);
        v->setObjectName(QStringLiteral("Value(%1)").arg(i));
        v->setGeometry(Px(kValuePlaces[i].left), Px(kValuePlaces[i].top), Px(1575), Px(285));
        v->installEventFilter(this);
        v->hide();
        values_[size_t(i)] = v;
    }
    connect(values_[6], &QLineEdit::textChanged, this, [this] { TailChanged(); });
    for (int i = 0; i < 11; ++i) {
        auto* l = new QLabel(this);
        l->setObjectName(QStringLiteral("label(%1)").arg(i));
        l->setFont(regular);
        l->setWordWrap(true);
        l->move(Px(kLabelPlaces[i].left), Px(kLabelPlaces[i].top));
        l->hide();
        labels_[size_t(i)] = l;
    }
    labels_[4]->setText(QStringLiteral("4"));
    labels_[5]->setText(QStringLiteral("Multiplier"));
    times_ = new QComboBox(this);
    times_->setObjectName(QStringLiteral("Times"));
    times_->setFont(regular);
    times_->setGeometry(Px(2325), Px(540), Px(1500), Px(315));
    times_->hide();
    conf_ = new QComboBox(this);
    conf_->setObjectName(QStringLiteral("Conf"));
    conf_->setEditable(true);
    conf_->setGeometry(Px(2325), Px(2880), Px(855), Px(315));
    conf_->hide();
    // This signal comes for typed text and for an item picked from the list alike, so both bring
    // the tails up to date.
    connect(conf_, &QComboBox::editTextChanged, this, [this] { ConfidenceChanged(); });
    for (int i = 0; i < 2; ++i) {
        auto* c = new QLineEdit(this);
        c->setObjectName(QStringLiteral("Con(%1)").arg(i));
        c->setGeometry(Px(i == 0 ? 4440 : 6000), Px(3165), Px(435), Px(285));
        c->hide();
        con_[size_t(i)] = c;
    }
    const char* conCaptions[3] = {"Confidence (%)", "Lower tail (%)", "Upper tail (%)"};
    const Place conPlaces[3] = {{3210, 2925}, {4920, 3225}, {6480, 3225}};
    for (int i = 0; i < 3; ++i) {
        auto* l = new QLabel(QString::fromLatin1(conCaptions[i]), this);
        l->setObjectName(QStringLiteral("Conlab(%1)").arg(i));
        l->move(Px(conPlaces[i].left), Px(conPlaces[i].top));
        l->adjustSize();
        l->hide();
        conlab_[size_t(i)] = l;
    }
    opt_ = new QCheckBox(this);
    opt_->setObjectName(QStringLiteral("Opt"));
    opt_->setFont(regular);
    opt_->setGeometry(Px(2325), Px(3210), Px(5355), Px(255));
    opt_->hide();
    // The window's private workbook, which the grid widget shows. It is a different one from the
    // user's worksheet that the prefill methods read.
    datBook_ = new grid::Workbook(this);
    dat_ = new grid::GridWidget(datBook_, this);
    dat_->setObjectName(QStringLiteral("Dat"));
    dat_->setToolTip(QStringLiteral("Tip: you can enter formulae, e.g. =1024-64"));
    dat_->setSheetTabsVisible(false);
    dat_->setGeometry(Px(2325), Px(1140), Px(6150), Px(1305));
    dat_->hide();
    // The grid's own movement on Enter is off because GridKeyDown makes the move itself.
    dat_->table()->enterMovesDown = false;
    dat_->table()->clickScrolls = false;
    // The key is passed by reference: a handler that sets it to 0 keeps the grid from acting on it
    // as well.
    dat_->table()->keyDown = [this](int& key, int shift) { GridKeyDown(key, shift); };
    dat_->table()->keyTyped = [this](int& key) { GridKeyTyped(key); };
    connect(dat_, &grid::GridWidget::activeCellChanged, this,
            [this](int, int) { GridActiveCellChanged(); });
    // Enter that ends a cell edit reaches the editor, not the grid: the window watches it.
    qApp->installEventFilter(this);
    BuildFrames();
    resize(Px(9330), Px(7050));
}

// Removed before the members go, since eventFilter compares against them for events of the whole
// application.
CountsWindow::~CountsWindow() { qApp->removeEventFilter(this); }

// Builds a hidden frame for each section, because the tag that picks one is read only at
// FirstActivation. Frames and buttons are stored under the lower-case word, so Frame and
// SectionOption find them in any letter case.
void CountsWindow::BuildFrames() {
    for (const CountsSection& s : CountsSections()) {
        const QString word = QString::fromLatin1(s.word);
        auto* frame = new QGroupBox(QString::fromUtf8(s.frameCaption), this);
        frame->setObjectName(QStringLiteral("Test_") + word);
        frame->setGeometry(Px(s.left), Px(s.top), Px(s.width), Px(s.height));
        frame->hide();
        std::vector<QRadioButton*> buttons;
        for (size_t i = 0; i < s.options.size(); ++i) {
            auto* b = new QRadioButton(QString::fromUtf8(s.options[i].caption), frame);
            b->setObjectName(QStringLiteral("Sel_%1(%2)").arg(word).arg(i));
            QFont f = b->font();
            f.setBold(false);
            b->setFont(f);
            // As wide as its caption needs: the frame grows with its widest option.
            const int width = std::max(Px(s.width - 200), b->sizeHint().width());
            // The options stand 300 twips apart: option 2 starts at 270 + 600 = 870 twips, which
            // is 58 pixels below the frame's top.
            b->setGeometry(Px(120), Px(270 + 300 * int(i)), width, Px(255));
            frame->resize(std::max(frame->width(), Px(120) + width + Px(80)), frame->height());
            // The clicked signal comes from the user and not from setChecked, so ApplyLayout can
            // tick a button without calling itself again.
            connect(b, &QRadioButton::clicked, this,
                    [this, word, i] { ApplyLayout(word, int32_t(i)); });
            buttons.push_back(b);
        }
        if (!buttons.empty()) buttons.front()->setChecked(true);
        frames_.insert(word.toLower(), frame);
        sectionOptions_.insert(word.toLower(), buttons);
    }
}

QGroupBox* CountsWindow::Frame(const QString& section) const {
    return frames_.value(section.toLower(), nullptr);
}

QRadioButton* CountsWindow::SectionOption(const QString& section, int index) const {
    const std::vector<QRadioButton*> b = sectionOptions_.value(section.toLower());
    // An unknown section yields an empty list, so it ends in null just as an index out of range
    // does.
    return index >= 0 && index < int(b.size()) ? b[size_t(index)] : nullptr;
}

// The lists are filled before the layout is applied, so a layout's extra step finds them ready.
// The section's caption is set first and is then replaced by the test's title when ApplyLayout
// finds a row.
void CountsWindow::FirstActivation() {
    gridSeparatorPeriod_ = 0;
    launch::FillConfidenceList(conf_);
    times_->clear();
    for (const char* m : kMultipliers) times_->addItem(QString::fromLatin1(m));
    times_->setCurrentIndex(0);
    const CountsSection* section = FindCountsSection(Tag());
    if (section != nullptr) {
        const QString word = QString::fromLatin1(section->word);
        setWindowTitle(QString::fromUtf8(section->caption));
        if (QGroupBox* f = Frame(word)) {
            f->show();
            // This comes before ApplyLayout because the width allowed to a label depends on where
            // it starts.
            ShiftInputsClearOf(*f);
        }
        ApplyLayout(word, SubItem());
    }
    LayOut();
}

// Moves the inputs right when the frame has grown over their column, which starts at pixel 155. A
// frame whose right edge is at pixel 170 gives 170 + 6 - 155 = 21.
void CountsWindow::ShiftInputsClearOf(const QGroupBox& frame) {
    const int shift = std::max(0, frame.geometry().right() + Px(90) - Px(2325));
    // The controls move by the difference from the shift already made, so a second call with the
    // same frame moves nothing. resizeEvent adds the stored shift to the smallest width.
    const int dx = shift - inputShift_;
    inputShift_ = shift;
    if (dx == 0) return;
    std::vector<QWidget*> inputs = {conf_, opt_, times_, dat_};
    inputs.insert(inputs.end(), values_.begin(), values_.end());
    inputs.insert(inputs.end(), labels_.begin(), labels_.end());
    inputs.insert(inputs.end(), con_.begin(), con_.end());
    inputs.insert(inputs.end(), conlab_.begin(), conlab_.end());
    for (QWidget* w : inputs) w->move(w->x() + dx, w->y());
}

// Has to run after ApplyInputVisibility, which decides whether the caption over the grid is
// visible and how many lines it takes.
void CountsWindow::PlaceGrid(const CountsGridSetup& g) {
    // The grid starts below the caption over it, however many lines the caption wraps to.
    const int top = Px(1140);
    const int below = labels_[4]->isVisible() ? labels_[4]->geometry().bottom() + 3 : top;
    const int drop = std::max(0, below - top);
    // Without a horizontal scroll bar each column shows whole, beside the row headings and the
    // vertical scroll bar, in whatever font the program runs with.
    int width = Px(g.widthTwips);
    if (!g.horizontalScroll) {
        const QTableView* t = dat_->table();
        int need = 2 * t->frameWidth() + t->verticalHeader()->sizeHint().width() +
                   t->verticalScrollBar()->sizeHint().width();
        for (int32_t c = 0; c < g.columns; ++c) need += t->columnWidth(c);
        width = std::max(width, need);
    }
    // What the top loses is taken off the height, so the bottom edge stays put: with a drop of 17
    // pixels, 2300 twips give 153 - 17 = 136 pixels of height.
    dat_->setGeometry(dat_->x(), top + drop, width, Px(g.heightTwips) - drop);
    if (g.horizontalScroll) return;
    // The estimate leaves out what the grid's own frame and the headers take once laid out:
    // when the view has settled, a column still under the scroll bar widens the grid.
    const int32_t columns = g.columns;
    // Tied to this window, so the call is dropped if the window is destroyed first. It only ever
    // widens the grid.
    QTimer::singleShot(0, this, [this, columns] {
        const QTableView* t = dat_->table();
        int sum = 0;
        for (int32_t c = 0; c < columns; ++c) sum += t->columnWidth(c);
        const int missing = sum - t->viewport()->width();
        if (missing > 0) dat_->resize(dat_->width() + missing, dat_->height());
    });
}

// The order of steps matters throughout: old texts are kept before new ones are written,
// visibility is settled before the grid is measured, and the prefill follows the clearing of the
// grid.
void CountsWindow::ApplyLayout(const QString& sectionWord, int32_t index) {
    const QString key = sectionWord.toLower();
    // ApplyInputVisibility processes pending events, which may bring another click on an option of
    // this section. Such a nested call returns here, before it can mix two layouts.
    if (layoutBusy_.value(key)) return;
    layoutBusy_[key] = true;
    valueBoxVisible_.fill(false);
    labelVisible_.fill(false);
    // RunCalculation uses this index to find the dispatch row, so layout and dispatch rows of one
    // test must carry the same index.
    selectedTest_ = index;
    if (QRadioButton* b = SectionOption(sectionWord, index)) b->setChecked(true);
    if (const CountsLayout* l = FindCountsLayout(sectionWord, index)) {
        // At the section's first layout there is no earlier index and so nothing to keep. Keeping
        // must come before RestoreBoxTexts, which overwrites the boxes the two layouts have in
        // common.
        if (previousIndex_.contains(key))
            if (const CountsLayout* before = FindCountsLayout(sectionWord, previousIndex_[key]))
                KeepBoxTexts(*before);
        RestoreBoxTexts(*l);
        setWindowTitle(QString::fromUtf8(l->caption));
        // The checked access throws on a box index outside 0 to 6 instead of writing past the
        // array.
        for (int32_t box : l->boxes) valueBoxVisible_.at(size_t(box)) = true;
        // Comes before the row's own labels, so a row can replace one of the standard captions.
        if (l->twoByTwo) SetTwoByTwoLabels();
        for (const auto& [label, text] : l->labels) {
            labels_.at(size_t(label))->setText(QString::fromUtf8(text));
            labelVisible_.at(size_t(label)) = true;
        }
        // Written after the kept texts, so a box with a default shows the default again at each
        // return to the layout.
        for (const auto& [box, text] : l->defaults)
            values_.at(size_t(box))->setText(QString::fromUtf8(text));
        gridEntryColumns_ = l->grid.entryColumns;
        if (l->grid.shown) {
            // previousIndex_ still names the layout being left, as it is updated at the very end.
            // With keepAfter holding 2, coming from option 2 keeps the cells, and coming from
            // option 0 clears them.
            const bool keep = previousIndex_.contains(key) &&
                              Contains(l->grid.keepAfter, previousIndex_.value(key));
            SetUpGrid(l->grid, keep);
        }
        if (l->optCaption != nullptr) {
            opt_->setText(QString::fromUtf8(l->optCaption));
            // Without this the tick made for another test would carry over, since one check box
            // serves them all.
            if (l->optUntick) opt_->setChecked(false);
        }
        calculateOnEnterBox_ = l->enterBox;
        PlaceConfidenceRow(l->tails, l->confidencePosition);
        ApplyInputVisibility(l->optCaption != nullptr, l->grid.shown, l->multiplier);
        if (l->grid.shown) {
            PlaceGrid(l->grid);
            // Set only now because ApplyInputVisibility has just put the period back to 0.
            gridSeparatorPeriod_ = l->grid.separatorPeriod;
            if (l->grid.activeRow != 1) dat_->goToCell(l->grid.activeRow, 1);
            // Gives GridActiveCellChanged a starting row from which to tell the direction of the
            // next move.
            lastGridRow_ = datBook_->activeCell().row;
        }
        switch (l->prefill) {
            case CountsPrefill::None:
                break;
            case CountsPrefill::Four:
                X_IsFour();
                break;
            case CountsPrefill::TwoByK:
                X_IsTwobyK(l->prefillRows);
                break;
            case CountsPrefill::SharedTable:
            case CountsPrefill::SharedThenTwoByK: {
                const SharedTable& t = SharedWorkTable();
                // A shared table with fewer than two rows is left out. The copy overwrites the
                // cells it covers and leaves the others as they are.
                if (t.UpperBound1() >= 2)
                    for (int32_t i = 1; i <= t.UpperBound1(); ++i)
                        for (int32_t j = 1; j <= t.UpperBound2(); ++j)
                            datBook_->setNumber(i, j, t.At(i, j));
                // The worksheet selection goes in last, so where it has the right shape it
                // replaces the shared table's first two columns.
                if (l->prefill == CountsPrefill::SharedThenTwoByK) X_IsTwobyK(l->prefillRows);
                break;
            }
        }
        if (l->extra != nullptr) l->extra(*this);
        // The focus is set after the extra step, so that step cannot leave it elsewhere.
        if (l->focusBox >= 0)
            values_.at(size_t(l->focusBox))->setFocus();
        else
            dat_->table()->setFocus();
    }
    const int32_t help = CountsHelpContext(sectionWord, index);
    SetHelpContextID(help);
    platform::help::SetCurrentHelpContext(help);
    layoutBusy_[key] = false;
    // Recorded even when no layout row was found; the next call then finds no row for it either
    // and keeps no texts.
    previousIndex_[key] = index;
}

namespace {

// Option 3 of section "Chi" gets the key "Chi 3", while layouts with a shared name use that name
// alone. A shared name must therefore not look like a section word followed by a number.
QString BoxTextsKey(const CountsLayout& l) {
    if (l.boxesSharedAs != nullptr) return QString::fromUtf8(l.boxesSharedAs);
    return QStringLiteral("%1 %2").arg(QString::fromLatin1(l.section)).arg(l.index);
}

}  // namespace

// Only the layout's own boxes are stored. When layouts share a key, entries for boxes that this
// one does not show stay as they were.
void CountsWindow::KeepBoxTexts(const CountsLayout& l) {
    QMap<int32_t, QString>& kept = boxTexts_[BoxTextsKey(l)];
    for (int32_t box : l.boxes) kept[box] = values_.at(size_t(box))->text();
}

// A layout shown for the first time has no entries, so its boxes are emptied rather than left with
// the previous test's numbers.
void CountsWindow::RestoreBoxTexts(const CountsLayout& l) {
    const QMap<int32_t, QString> kept = boxTexts_.value(BoxTextsKey(l));
    for (int32_t box : l.boxes) values_.at(size_t(box))->setText(kept.value(box));
}

void CountsWindow::SetUpGrid(const CountsGridSetup& g, bool keep) {
    // Clearing takes the separator captions away too, so they are written again at once for a
    // strata layout.
    if (!keep) {
        datBook_->clearAll();
        if (g.separatorPeriod > 0) WriteSeparatorRows();
    }
    dat_->setExtent(g.rows, g.columns);
    // The first eight columns are written even without a heading of their own: with two headings
    // and three columns the third gets "", which removes what an earlier layout left there.
    for (int32_t c = 1; c <= std::min<int32_t>(g.columns, 8); ++c) {
        const char* h = c <= int32_t(g.headings.size()) ? g.headings[size_t(c - 1)] : "";
        datBook_->setColumnHeading(c, QString::fromUtf8(h));
    }
    // Written after the fixed headings and so replaces them; the pattern "R1 (%1)" gives "R1 (2)"
    // over column 2.
    if (g.columnHeadingPattern != nullptr)
        for (int32_t c = 1; c <= g.columnHeadings; ++c)
            datBook_->setColumnHeading(c, QString::fromUtf8(g.columnHeadingPattern).arg(c));
    if (g.rowHeadingPattern != nullptr)
        for (int32_t r = 1; r <= g.rowHeadings; ++r)
            datBook_->setRowHeading(r, QString::fromUtf8(g.rowHeadingPattern).arg(r));
    // A row's column width counts 1/256ths of the grid's 7-pixel character; the workbook counts
    // pixels. No headed column is narrower than its heading in the header's bold font.
    if (g.columnWidth > 0) {
        QFont bold = dat_->table()->horizontalHeader()->font();
        bold.setBold(true);
        const QFontMetrics heading(bold);
        // A setting of 2560 gives 2560 * 7 / 256 = 70 pixels. The widest heading plus 12 pixels
        // may raise this, and the result applies to all columns alike.
        int width = g.columnWidth * 7 / 256;
        for (const char* h : g.headings)
            width = std::max(width, heading.horizontalAdvance(QString::fromUtf8(h)) + 12);
        datBook_->setColumnWidth(1, g.columns, width);
    }
    dat_->setHeadingBarsVisible(g.headingBars);
    dat_->table()->setHorizontalScrollBarPolicy(g.horizontalScroll ? Qt::ScrollBarAsNeeded
                                                                   : Qt::ScrollBarAlwaysOff);
    gridEnterToGrid_ = g.enterToGrid;
}

// Writes captions into rows 1, 4, 7 up to 898, that is "Table 1" to "Table 300". These are the
// rows the keyboard handlers recognise by (row - 1) % 3 == 0, and the last pair of count rows, 899
// and 900, ends where CountsGrid::StrataCount stops by default.
void CountsWindow::WriteSeparatorRows() {
    services::SetBusyCursor();
    // The earlier state is put back at the end instead of plain true, so a caller that had
    // painting off keeps it off.
    const bool repaint = datBook_->repaint();
    datBook_->setRepaint(false);
    grid::CellStyle shade;
    shade.fillColour = 0xFFC0C0C0u;
    shade.borders = grid::kBorderLeft | grid::kBorderTop | grid::kBorderRight | grid::kBorderBottom;
    for (int32_t i = 1; i <= 898; i += 3) {
        // Whole division numbers the tables: row 1 gives 0 + 1, row 4 gives 1 + 1, row 898 gives
        // 299 + 1.
        datBook_->setText(i, 1, QStringLiteral("Table %1").arg(i / 3 + 1));
        datBook_->applyStyle(grid::CellRange{i, 1, i, 2}, shade,
                             grid::kStyleFillColour | grid::kStyleBorders);
    }
    datBook_->setRepaint(repaint);
    services::ClearBusyCursor();
}

void CountsWindow::PlaceConfidenceRow(bool showTails, int32_t position) {
    // Each pair holds the top of the input row and the top of its captions, in twips. Position 3
    // puts the boxes at pixel 196 and the captions at 200, a little lower.
    static const int tops[6][2] = {{1560, 1620}, {1980, 2040}, {2460, 2520},
                                   {2940, 3000}, {2830, 2890}, {2880, 2930}};
    const bool placed = position >= 0 && position <= 5;
    if (placed) {
        const int row = Px(tops[position][0]);
        const int caption = Px(tops[position][1]);
        // Only the height changes; the horizontal place is kept because ShiftInputsClearOf may
        // have moved it.
        conf_->move(conf_->x(), row);
        con_[0]->move(con_[0]->x(), row);
        con_[1]->move(con_[1]->x(), row);
        for (QLabel* l : conlab_) l->move(l->x(), caption);
    }
    conf_->setVisible(placed);
    conlab_[0]->setVisible(placed);
    // The tails follow their own flag, not the position: with a position of -1 and tails on, they
    // show at the height they last had.
    for (int i = 0; i < 2; ++i) con_[size_t(i)]->setVisible(showTails);
    conlab_[1]->setVisible(showTails);
    conlab_[2]->setVisible(showTails);
}

// Applies the flags that ApplyLayout gathered in valueBoxVisible_ and labelVisible_, then takes
// the grid back to its first cell. The caption over the inputs is placed after the loop because
// its drop depends on the sized multiplier label.
void CountsWindow::ApplyInputVisibility(bool showOption, bool showGrid, bool showMultiplier) {
    for (int i = 0; i < 7; ++i) values_[size_t(i)]->setVisible(valueBoxVisible_[size_t(i)]);
    for (int i = 0; i < 11; ++i) {
        labels_[size_t(i)]->setVisible(labelVisible_[size_t(i)]);
        if (!labelVisible_[size_t(i)]) continue;
        // As wide as its text needs, within the window; as tall as the wrapped text.
        QLabel* l = labels_[size_t(i)];
        const int width =
            std::min(l->fontMetrics().size(0, l->text()).width() + 4, Px(kLabelsRight) - l->x());
        l->resize(width, l->heightForWidth(width));
    }
    // The caption over the inputs keeps its text below the multiplier row, whose own caption
    // may wrap; its leading empty line may stand beside the row.
    QLabel* caption = labels_[4];
    int drop = 0;
    if (showMultiplier) {
        const int place = Px(kLabelPlaces[4].top);
        const int rowBottom =
            std::max(times_->geometry().bottom(), labels_[5]->geometry().bottom());
        const int blank = caption->text().startsWith(QLatin1Char('\n')) ? 1 : 0;
        drop = std::max(0, rowBottom + 2 - (place + blank * caption->fontMetrics().lineSpacing()));
    }
    // Counted from the fixed place and not from the current one, so repeated layouts do not push
    // the caption further down.
    caption->move(caption->x(), Px(kLabelPlaces[4].top) + drop);
    dat_->goToCell(1, 1);
    dat_->setFirstVisibleRow(1);
    // Turned off for layouts without strata; ApplyLayout sets it again afterwards for those that
    // have them.
    gridSeparatorPeriod_ = 0;
    opt_->setVisible(showOption);
    dat_->setVisible(showGrid);
    times_->setVisible(showMultiplier);
    // Overrides what the loop did for this label: it belongs to the multiplier list and follows
    // that flag alone.
    labels_[5]->setVisible(showMultiplier);
    // Lets the changes of visibility take effect before PlaceGrid measures. It can also deliver a
    // further click, which the busy flag in ApplyLayout turns away.
    QApplication::processEvents();
}

// Labels 8 and 7 name the two rows from the right-hand side, and 10 stands over the second column
// of boxes.
void CountsWindow::SetTwoByTwoLabels() {
    for (int i = 7; i <= 10; ++i) labelVisible_[size_t(i)] = true;
    labels_[10]->setText(QStringLiteral("Absent"));
    labels_[9]->setText(QStringLiteral("Outcome:"));
    labels_[7]->setText(QStringLiteral("Absent"));
    labels_[8]->setText(QStringLiteral("Present"));
}

namespace {

// The current workbook's grid when the current document is a workbook.
grid::Workbook* CurrentWorksheet() {
    const services::DocumentWindows* w = services::CurrentDocumentWindows();
    // Null here means there is no worksheet to copy from, and both prefill methods then leave the
    // inputs as they are.
    if (w == nullptr || w->CurrentWindowKind() != 0) return nullptr;
    auto* g = qobject_cast<grid::GridWidget*>(w->CurrentDocumentControl());
    return g != nullptr ? g->workbook() : nullptr;
}

}  // namespace

void CountsWindow::X_IsFour() {
    const grid::Workbook* book = CurrentWorksheet();
    if (book == nullptr || book->selectionCount() != 1) return;
    const grid::CellRange r = book->selectionRange(0);
    // Anything but exactly two rows by two columns is ignored, and so is a selection in several
    // parts.
    if (r.row2 != r.row1 + 1 || r.column2 != r.column1 + 1) return;
    using platform::runtime::FormatGeneral;
    // The boxes are numbered down the columns: a selection of 10, 20 over 30, 40 puts 10 and 30
    // into Value(1) and Value(2), and 20 and 40 into Value(4) and Value(5).
    values_[1]->setText(FormatGeneral(book->number(r.row1, r.column1)));
    values_[2]->setText(FormatGeneral(book->number(r.row2, r.column1)));
    values_[4]->setText(FormatGeneral(book->number(r.row1, r.column2)));
    values_[5]->setText(FormatGeneral(book->number(r.row2, r.column2)));
}

// Copies to the top of the grid whatever row the selection starts in: worksheet rows 5 to 9 with a
// limit of 3 put rows 5, 6 and 7 into grid rows 1, 2 and 3. Grid rows below the copied ones are
// not cleared.
void CountsWindow::X_IsTwobyK(int32_t rows) {
    const grid::Workbook* book = CurrentWorksheet();
    if (book == nullptr || book->selectionCount() != 1) return;
    const grid::CellRange r = book->selectionRange(0);
    if (r.column2 - r.column1 != 1) return;
    int32_t i = 1;
    for (int32_t row = r.row1; row <= r.row2; ++row, ++i) {
        if (rows > 0 && i > rows) break;
        datBook_->setNumber(i, 1, book->number(row, r.column1));
        datBook_->setNumber(i, 2, book->number(row, r.column2));
    }
}

// Copies everything a test reads, so events processed during a long test cannot change its input.
CountsInput CountsWindow::ReadInputs() const {
    CountsInput in;
    for (int i = 0; i < 7; ++i) in.values[size_t(i)] = values_[size_t(i)]->text();
    in.confidence = conf_->currentText();
    in.option = opt_->isChecked();
    in.multiplier = times_->currentText();
    const int32_t rows = dat_->extentRows();
    const int32_t columns = dat_->extentColumns();
    const grid::Sheet& sheet = datBook_->current();
    for (int32_t c = 1; c <= columns; ++c)
        sheet.forEachInColumn(c, 1, rows, [&](int32_t r, const grid::CellContent&) {
            // The sign of the type is dropped, so cells are sorted by kind alone. A cell with
            // nothing but blanks counts as empty and reaches neither map.
            const int type = std::abs(datBook_->cellType(r, c));
            if (type == grid::kTypeNumber)
                in.grid.Set(r, c, datBook_->number(r, c));
            else if (type != grid::kTypeEmpty && !datBook_->text(r, c).trimmed().isEmpty())
                in.grid.texts[{r, c}] = datBook_->text(r, c);
        });
    // Set has raised the extent only as far as the last number; the grid's full extent replaces it
    // here, after the loop.
    in.grid.rows = rows;
    in.grid.columns = columns;
    return in;
}

// Takes the test from the window's tag and the selected option. Nothing runs when either the
// section or the dispatch row is missing.
void CountsWindow::RunCalculation() {
    // A test may process events while it computes, so a second Calculate can arrive before the
    // first has ended.
    if (running_) return;
    if (dat_->isVisible()) {
        // A cell still in edit goes into the grid before the test reads it.
        dat_->commitEdit();
        dat_->table()->setFocus();
        QApplication::processEvents();
        CalcButton()->setFocus();
    }
    const CountsSection* section = FindCountsSection(Tag());
    if (section == nullptr) return;
    const CountsDispatch* d = FindCountsDispatch(QString::fromLatin1(section->word), selectedTest_);
    if (d == nullptr) return;
    running_ = true;
    CalcButton()->setEnabled(false);
    // Restores the flag and the button on each way out below, including a refusal, a cancelled
    // question and a template that failed to load.
    struct Done {
        CountsWindow* w;
        ~Done() {
            w->running_ = false;
            w->CalcButton()->setEnabled(true);
        }
    } done{this};
    CountsInput input = ReadInputs();
    input.variant = d->variant;
    WindowReport report(Out(), this, ownDialogs_);
    // Input a test cannot take is refused before any question, naming the box concerned.
    const QString refusal = CheckCountsInput(Tag(), selectedTest_, input);
    if (!refusal.isEmpty()) {
        report.Message(refusal, kInputRefusedButtons, windowTitle());
        return;
    }
    // The question may write its answer into input, so it comes before the run; asked ahead of
    // Load, a cancelled one leaves no open template behind.
    if (d->before != nullptr && !d->before(input, report)) return;
    if (!report.Load(QString::fromLatin1(d->templateFile))) return;
    // Closing and flushing the report is left to the test itself.
    d->run(input, report);
    QApplication::processEvents();
}

void CountsWindow::ConfidenceChanged() {
    if (confidenceUpdating_) return;
    confidenceUpdating_ = true;
    const double c = launch::ParseNumberInput(conf_->currentText());
    // What the level leaves out is split evenly: 95 gives (100 - 95) / 2 = 2.5 in each tail.
    const QString tail = platform::runtime::FormatGeneral((100 - c) / 2);
    con_[0]->setText(tail);
    con_[1]->setText(tail);
    confidenceUpdating_ = false;
}

void CountsWindow::TailChanged() {
    if (confidenceUpdating_) return;
    // Setting the level below triggers ConfidenceChanged, which would split the rest evenly: tails
    // of 2.5 and 5 give a level of 92.5, and without this flag both tails would then turn into
    // 3.75.
    confidenceUpdating_ = true;
    const double t0 = launch::ParseNumberInput(con_[0]->text());
    const double t1 = launch::ParseNumberInput(con_[1]->text());
    conf_->setEditText(platform::runtime::FormatGeneral(100 - t0 - t1));
    confidenceUpdating_ = false;
}

// A key set to 0 is used up here; any other key is left for the grid to handle.
void CountsWindow::GridKeyDown(int& key, int shift) {
    if (key == kKeyEnter) {
        // Either movement is the only one: the grid's own Enter would move the cell once more.
        if (gridEnterToGrid_) {
            const grid::CellRef a = datBook_->activeCell();
            dat_->goToCell(a.row + 1, a.column);
        } else {
            StepInReadingOrder(1);
        }
        key = 0;
        return;
    }
    if (key == kKeyInsert) {
        // The older clipboard keys: Ctrl+Insert copies and Shift+Insert pastes. Ctrl+C and Ctrl+V
        // are taken in eventFilter.
        if (shift & kCtrl) dat_->copy();
        if (shift & kShift) dat_->paste();
        return;
    }
    if (key == kKeyDelete || key == kKeyBackspace) {
        // Shift matters for Delete alone; Backspace clears the cells with or without it.
        if (key == kKeyDelete && (shift & kShift))
            dat_->cut();
        else
            ClearSelectedCells();
        key = 0;
    }
}

void CountsWindow::ClearSelectedCells() {
    // The entries only: the shading stays, and so do the separator rows' captions.
    const int32_t columns = std::max(1, std::min(gridEntryColumns_, dat_->extentColumns()));
    const int32_t n = gridSeparatorPeriod_;
    for (int k = 0; k < datBook_->selectionCount(); ++k) {
        const grid::CellRange r = datBook_->selectionRange(k);
        // A selection may reach past the entry columns or the last row, so each part is cut down
        // to the cells meant for typing.
        const int32_t lastColumn = std::min(r.column2, columns);
        const int32_t lastRow = std::min(r.row2, dat_->extentRows());
        if (r.column1 > lastColumn) continue;
        for (int32_t row = std::max(r.row1, 1); row <= lastRow; ++row) {
            // With a period of 3, a selection of rows 1 to 6 clears 2, 3, 5 and 6 and passes over
            // the caption rows 1 and 4.
            if (n > 0 && (row - 1) % n == 0) continue;
            datBook_->clearRange(grid::CellRange{row, r.column1, row, lastColumn},
                                 grid::ClearKind::Values);
        }
    }
}

// Moves along the row and on to the next, within the entry columns. With two columns and a period
// of 3, a step forward from row 3, column 2 lands on caption row 4 and goes on to row 5, column 1;
// a step back from there returns to row 3, column 2.
void CountsWindow::StepInReadingOrder(int step) {
    const grid::CellRef a = datBook_->activeCell();
    const int32_t columns = std::max(1, std::min(gridEntryColumns_, dat_->extentColumns()));
    int32_t row = a.row;
    // A cell to the right of the entry columns is first drawn back to the last of them, so a step
    // forward from it starts the next row.
    int32_t column = std::min(a.column, columns) + step;
    if (column > columns) {
        column = 1;
        ++row;
    } else if (column < 1) {
        column = columns;
        --row;
    }
    // The separator row is passed here, not after the move: the cell shown as the active one is
    // at once the one that takes what is typed next.
    const int32_t n = gridSeparatorPeriod_;
    if (n > 0 && row >= 1 && (row - 1) % n == 0) row += step;
    // At either end the cell stays where it is: a step back from row 2, column 1 reaches caption
    // row 1, then row 0, and is given up.
    if (row < 1 || row > dat_->extentRows()) return;
    lastGridRow_ = row;
    dat_->goToCell(row, column);
}

void CountsWindow::GridKeyTyped(int& key) {
    const int32_t n = gridSeparatorPeriod_;
    // Typing on a caption row is swallowed, so the "Table n" texts cannot be overwritten by
    // keystrokes.
    if (n > 0 && (datBook_->activeCell().row - 1) % n == 0) key = 0;
}

// Sends the active cell off a caption row in the direction it was moving: coming up from row 5 to
// row 4 it goes on to 3, and from anywhere else it goes down to 5.
void CountsWindow::GridActiveCellChanged() {
    const int32_t n = gridSeparatorPeriod_;
    if (n <= 0) return;
    const grid::CellRef a = datBook_->activeCell();
    int32_t target = a.row;
    // Row 1 is handled apart because coming up from row 2 would otherwise lead to row 0.
    if (a.row < 2)
        target = 2;
    else if ((a.row - 1) % n == 0)
        target = a.row + (lastGridRow_ == a.row + 1 ? -1 : 1);
    lastGridRow_ = target;
    // Also ends the chain: the delayed move calls this handler again, which then finds the cell on
    // a count row.
    if (target == a.row) return;
    // The move waits until the grid has finished the change that brought the cell here.
    QTimer::singleShot(0, this, [this, target, column = a.column, top = a.row < 2] {
        // Brings the first caption row back into view, which the cell itself cannot enter.
        if (top) dat_->setFirstVisibleRow(1);
        dat_->goToCell(target, column);
    });
}

// Installed on the application, it sees the events of other windows too, so each branch first
// checks that the watched object belongs to this one. Returning true stops the key from going any
// further.
bool CountsWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        for (int i = 0; i < 7; ++i)
            if (watched == values_[size_t(i)] && enter) {
                // With calculateOnEnterBox_ at -1 no index matches, and Enter just moves the focus
                // on in every box.
                if (i == calculateOnEnterBox_)
                    Calculate();
                else
                    launch::FocusNextControl(this);
                return true;
            }
        auto* w = qobject_cast<QWidget*>(watched);
        // Tab and Shift+Tab in the grid or its cell editor: the edit is stored and the active
        // cell moves one cell in reading order; the focus stays in the grid.
        const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        const Qt::KeyboardModifiers others =
            key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
        // Ctrl+Tab and Alt+Tab are let through, since a modifier other than Shift or the keypad
        // flag fails the test. The second half takes in a cell editor, which lies inside the
        // grid's viewport.
        if (tab && others == Qt::NoModifier && w != nullptr &&
            (w == dat_->table() || dat_->table()->viewport()->isAncestorOf(w))) {
            dat_->commitEdit();
            const bool back =
                key->key() == Qt::Key_Backtab || key->modifiers().testFlag(Qt::ShiftModifier);
            StepInReadingOrder(back ? -1 : 1);
            return true;
        }
        // Enter in a cell editor: the edit is stored and the window's own movement follows.
        if (enter && w != nullptr && w != dat_->table() &&
            dat_->table()->viewport()->isAncestorOf(w)) {
            // Stored before the move, so the typed text goes into the cell being left. Enter on
            // the grid itself does not come this way but through its keyDown handler.
            dat_->commitEdit();
            int code = kKeyEnter;
            GridKeyDown(code, 0);
            return true;
        }
        // Ctrl+C and Ctrl+V while the grid is the active control copy and paste in it.
        if (w != nullptr && (w == dat_->table() || dat_->isAncestorOf(w)) &&
            key->modifiers() == Qt::ControlModifier &&
            (key->key() == Qt::Key_C || key->key() == Qt::Key_V) && !dat_->table()->editing()) {
            if (key->key() == Qt::Key_C)
                dat_->copy();
            else
                dat_->paste();
            return true;
        }
    }
    // The selection waits for the next turn of the event loop, because a mouse press that gave the
    // focus would otherwise clear it by placing the cursor.
    if (event->type() == QEvent::FocusIn)
        for (QLineEdit* v : values_)
            if (watched == v) QTimer::singleShot(0, v, [v] { v->selectAll(); });
    return ResultBoxWindow::eventFilter(watched, event);
}

void CountsWindow::changeEvent(QEvent* event) {
    ResultBoxWindow::changeEvent(event);
    if (event->type() != QEvent::ActivationChange) return;
    if (!isActiveWindow()) {
        // Losing activation to one of the window's own questions does not count; the Own objects
        // in WindowReport keep the counter above 0 meanwhile.
        if (ownDialogs_ == 0) deactivatedElsewhere_ = true;
        return;
    }
    if (deactivatedElsewhere_) gridSeparatorPeriod_ = 0;
    deactivatedElsewhere_ = false;
}

// A close can arrive through the events a long test lets through, while RunCalculation is still
// using the window and its controls.
void CountsWindow::closeEvent(QCloseEvent* event) {
    // A running test finishes first; the window does not close under it.
    if (running_) {
        event->ignore();
        return;
    }
    ResultBoxWindow::closeEvent(event);
}

void CountsWindow::resizeEvent(QResizeEvent* event) {
    ResultBoxWindow::resizeEvent(event);
    if (isMinimized()) return;
    // Narrower, the labels' ends and the inputs moved right of a grown frame would be cut off.
    const int minWidth = std::max(Px(8700) + inputShift_, Px(kLabelsRight) + 7);
    const int minHeight = Px(4550);
    if (width() < minWidth || height() < minHeight) {
        // The resize brings a new resize event, and that one does the layout; hence the return
        // without LayOut.
        resize(std::max(width(), minWidth), std::max(height(), minHeight));
        return;
    }
    LayOut();
}

void CountsWindow::LayOut() { PlaceResultBox(Px(3510), Px(3195)); }

}  // namespace korvane::analyses::counts
