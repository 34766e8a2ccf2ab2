// anova_window.cpp: the "Analysis of Variance " window.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/anova/anova_window.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <algorithm>
#include <cmath>
#include <span>
#include <utility>

#include "analyses/anova/anova_report.h"
#include "analyses/anova/multiple_comparisons_computation.h"
#include "analyses/anova/one_way_anova_computation.h"
#include "analyses/anova/squared_ranks_computation.h"
#include "analyses/anova/two_way_anova_computation.h"
#include "launch/confidence_options.h"
#include "launch/input_parsing.h"
#include "platform/dialogs/input_box.h"
#include "platform/dialogs/message_box.h"
#include "platform/help/help_service.h"
#include "platform/richtext/rich_text_box.h"
#include "platform/runtime/vb_conversions.h"
#include "report/report_numbers.h"
#include "services/busy_state.h"
#include "worksheet/analysis_data.h"

namespace korvane::analyses::anova {

namespace {

namespace dlg = platform::dialogs;

// Serves six analyses with one window: the launcher's tag picks the mode, the mode picks a frame
// of options, and the main table is computed at once from the shared worksheet selection. A table
// that gets written leaves its means, sizes, error term or ranks in state_, and the Calculate
// button runs a follow-up that mostly works from that state. The main table must therefore come
// before its follow-ups. Clear Results writes it again, which also empties the pair lists in the
// modes that have them.
constexpr int kTwips = 15;
// Stands in for a mean without a value and also for a cell that lies outside the launcher's cube,
// so the computations see a missing value and not a zero.
constexpr double kMissingMean = platform::runtime::MissingValue;
// Whole-number division drops the remainder: 84 gives 5 and 2350 gives 156. Sums are therefore
// best formed before the conversion, as AddOptions does.
int Px(int twips) { return twips / kTwips; }

// The position of a text is its option number in RunMeansFollowUp, so reordering the list changes
// which test runs. The texts are UTF-8 because of the accented letter and are decoded as such in
// AddOptions.
constexpr std::array<const char*, 6> kOneWayOptions = {
    "Compare means (Bonferroni)",         "Mutliple comparison (Tukey)",
    "Multiple comparison (Scheff\u00e9)", "Multiple comparison (Newman-Keuls)",
    "Comparison with control (Dunnett)",  "Equality of variance (Levene, Bartlett)",
};

// The first five options keep the order of the one-way list, which lets both modes share one
// switch. There is no sixth: the homogeneity tests are offered for one-way data alone.
constexpr std::array<const char*, 5> kTwoWayOptions = {
    "Compare means (Bonferroni)",         "Multiple comparison (Tukey)",
    "Multiple comparison (Scheff\u00e9)", "Multiple comparison (Newman-Keuls)",
    "Comparison with control (Dunett)",
};

// Serves the Kruskal-Wallis and the Friedman mode alike; RunCalculation looks at the mode to tell
// which comparisons option 0 means.
constexpr std::array<const char*, 2> kRankOptions = {"Multiple Comparisons",
                                                     "Equality of variance (squared ranks)"};

// A frame of options at the window's left, at its top edge and of its height.
QGroupBox* NewFrame(QWidget* owner, const char* title, const char* name, int top, int height) {
    auto* frame = new QGroupBox(QString::fromLatin1(title), owner);
    frame->setObjectName(QString::fromLatin1(name));
    frame->setGeometry(Px(120), Px(top), Px(3200), Px(height));
    return frame;
}

// One frame's exclusive options, stacked down the frame, the first one chosen.
template <size_t N, typename Clicked>
void AddOptions(QWidget* owner, QGroupBox* frame, const std::array<const char*, N>& texts,
                const char* namePrefix, const QFont& font, std::array<QRadioButton*, N>& buttons,
                Clicked clicked) {
    // Owned by the window, not the frame. A button group is exclusive by default, so checking one
    // option unchecks the rest.
    auto* group = new QButtonGroup(owner);
    for (size_t i = 0; i < N; ++i) {
        auto* b = new QRadioButton(QString::fromUtf8(texts[i]), frame);
        b->setObjectName(QString::fromLatin1(namePrefix) + QString::number(i));
        b->setFont(font);
        // Rows are 330 twips apart: option 0 sits at 300 (20 pixels), option 5 at 1950 (130
        // pixels) and ends at 150, just inside the 156 pixels of the one-way frame.
        b->setGeometry(Px(120), Px(300 + int(i) * 330), Px(3000), Px(300));
        group->addButton(b, int(i));
        buttons[i] = b;
        // The clicked signal comes from the user and not from setChecked, so neither the initial
        // choice below nor the handlers' own setChecked calls run a handler again.
        QObject::connect(b, &QRadioButton::clicked, owner, [clicked, i] { clicked(int(i)); });
    }
    buttons[0]->setChecked(true);
}

// The selected groups as the launcher left them: column i, rows 1..N.
std::vector<GroupCells> SelectedGroups() {
    const worksheet::AnalysisData& d = worksheet::analysisData();
    std::vector<GroupCells> groups;
    // DataLastColumn is the last index, not a count: 2 gives three groups and -1 gives none.
    for (int32_t i = 0; i <= d.Bounds.DataLastColumn; ++i) {
        GroupCells cells;
        // A column without data or without a record still yields an empty group, so that group i
        // stays in step with title i.
        if (size_t(i) < d.DataMatrix.size() && size_t(i) < d.ColumnRecords.size()) {
            const std::vector<double>& column = d.DataMatrix[size_t(i)];
            const int32_t n = d.ColumnRecords[size_t(i)].N;
            // Row 0 is not data. The second bound guards against a record that promises more rows
            // than are stored: with N at 5 and a column of 4 elements, rows 1 to 3 are read.
            for (int32_t r = 1; r <= n && size_t(r) < column.size(); ++r)
                cells.push_back(column[size_t(r)]);
        }
        groups.push_back(std::move(cells));
    }
    return groups;
}

// One title for each group of SelectedGroups, in the same order; a column without a record gets an
// empty one.
std::vector<QString> SelectedTitles() {
    const worksheet::AnalysisData& d = worksheet::analysisData();
    std::vector<QString> titles;
    for (int32_t i = 0; i <= d.Bounds.DataLastColumn; ++i)
        titles.push_back(size_t(i) < d.ColumnRecords.size() ? d.ColumnRecords[size_t(i)].Title
                                                            : QString());
    return titles;
}

// A rank table of the selected groups; its result and the titles are kept once it is written.
template <typename Result>
void RunRankTable(Result (*compute)(const std::vector<GroupCells>&),
                  bool (*write)(const Result&, const std::vector<QString>&, QWidget*), QWidget* out,
                  Result& kept, std::vector<QString>& keptTitles) {
    services::SetBusyCursor();
    const std::vector<QString> titles = SelectedTitles();
    Result r = compute(SelectedGroups());
    // A failed write keeps the earlier result and titles together, so the follow-ups go on
    // describing the table that was last written.
    if (write(r, titles, out)) {
        kept = std::move(r);
        keptTitles = titles;
    }
    services::ClearBusyCursor();
}

}  // namespace

// Builds the controls of every mode once. No analysis runs here, since mode_ is only known at
// FirstActivation, which then shows the frame that fits.
AnovaWindow::AnovaWindow() : ResultBoxWindow(kAnovaFormName, QStringLiteral("Clearb")) {
    setWindowTitle(QStringLiteral("Analysis of Variance "));
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    resize(Px(9330), Px(7125));
    // A copy of the window's own font with bold taken off; the frames keep the window's font for
    // their titles while the controls inside get this one.
    QFont plain = font();
    plain.setBold(false);

    frame1_ = NewFrame(this, "One Way ANOVA", "Frame1", 84, 2350);
    AddOptions(this, frame1_, kOneWayOptions, "Sel_One_", plain, selOne_,
               [this](int i) { SelOneClicked(i); });

    frame3_ = NewFrame(this, "Kruskal - Wallis", "Frame3", 72, 1200);
    AddOptions(this, frame3_, kRankOptions, "Sel_KW_", plain, selKW_,
               [this](int i) { SelKWClicked(i); });
    frame3_->hide();

    frame4_ = NewFrame(this, "Two Way ANOVA", "Frame4", 84, 2000);
    AddOptions(this, frame4_, kTwoWayOptions, "Sel_Two_", plain, selTwo_,
               [this](int i) { SelTwoClicked(i); });
    frame4_->hide();

    frame2_ = NewFrame(this, "Two Way Nested ANOVA", "Frame2", 60, 800);
    // The doubled ampersand shows as a single one; a lone ampersand would mark a shortcut key.
    selNest_ = new QRadioButton(QStringLiteral("Treatment && subgroup means"), frame2_);
    selNest_->setObjectName(QStringLiteral("Sel_Nest"));
    selNest_->setFont(plain);
    selNest_->setGeometry(Px(120), Px(300), Px(3000), Px(300));
    selNest_->setChecked(true);
    connect(selNest_, &QRadioButton::clicked, this, [this] { SelNestClicked(); });
    frame2_->hide();

    for (int i = 0; i < 2; ++i) {
        auto* list = new QListWidget(this);
        list->setObjectName(QStringLiteral("Col_%1").arg(i));
        list->setFont(plain);
        list->setGeometry(i == 0 ? Px(3435) : Px(6450), Px(915), i == 0 ? Px(2000) : Px(2700),
                          Px(850));
        col_[size_t(i)] = list;
        // A double click does what the button of the same index does: in the left list it adds the
        // line, in the right list it removes it.
        connect(list, &QListWidget::itemDoubleClicked, this, [this, i] { ColBtnClicked(i); });
    }
    colBtn_[0] = new QPushButton(QStringLiteral("&Add >>"), this);
    colBtn_[1] = new QPushButton(QStringLiteral("<<&Del"), this);
    for (int i = 0; i < 2; ++i) {
        QPushButton* b = colBtn_[size_t(i)];
        b->setObjectName(QStringLiteral("ColBtn_%1").arg(i));
        b->setFont(plain);
        // In a dialog, an auto-default button would answer the Enter key; these two must be
        // pressed on purpose.
        b->setAutoDefault(false);
        b->setGeometry(i == 0 ? Px(5490) : Px(6360), Px(1830), Px(840), Px(330));
        connect(b, &QPushButton::clicked, this, [this, i] { ColBtnClicked(i); });
    }
    // The number of lines the right-hand list must hold before Calculate is enabled, kept as text
    // on the button and read back by UpdatePairChoice.
    colBtn_[1]->setProperty("Tag", QStringLiteral("2"));
    colCap_ = new QLabel(QStringLiteral("Label1"), this);
    colCap_->setObjectName(QStringLiteral("ColCap"));
    colCap_->setFont(plain);
    colCap_->setAlignment(Qt::AlignCenter);
    colCap_->setGeometry(Px(3435), Px(645), Px(5700), Px(250));
    conf_ = new QComboBox(this);
    conf_->setObjectName(QStringLiteral("Conf"));
    // Editable, so the level need not be one of the listed ones; ConfidenceText parses whatever
    // text stands here.
    conf_->setEditable(true);
    conf_->setFont(plain);
    conf_->setGeometry(Px(3435), Px(2100), Px(800), Px(315));
    conflab_ = new QLabel(QStringLiteral("Confidence (%)"), this);
    conflab_->setObjectName(QStringLiteral("Conflab"));
    conflab_->setFont(plain);
    conflab_->setGeometry(Px(4335), Px(2160), Px(2000), Px(250));
    for (QPushButton* b : {CalcButton(), HelpButton(), CloseButton(), ClearButton()})
        b->setFont(plain);
    // Clear Results empties the box (the frame's own handler runs first), then the main
    // table is written afresh.
    connect(ClearButton(), &QPushButton::clicked, this, [this] {
        RunMainTable();
        Out()->setFocus();
    });
    // The frames grow to their widest option; the lists and the confidence entry move right
    // by as much, and the window is never narrower than its controls nor shorter than the
    // result box's first lines.
    int frameWidth = Px(3200);
    // Measures all four frames, hidden ones included, so that the layout need not change with the
    // mode. An option wanting 220 pixels gives 8 + 220 + 8 = 236 against the initial 213, hence a
    // shift of 23.
    for (QGroupBox* f : {frame1_, frame2_, frame3_, frame4_})
        for (const QRadioButton* b : f->findChildren<QRadioButton*>())
            frameWidth = std::max(frameWidth, Px(120) + b->sizeHint().width() + Px(120));
    // Never negative, because the width starts at the design value and can only grow.
    const int shift = frameWidth - Px(3200);
    for (QGroupBox* f : {frame1_, frame2_, frame3_, frame4_}) {
        f->resize(frameWidth, f->height());
        for (QRadioButton* b : f->findChildren<QRadioButton*>())
            b->resize(frameWidth - 2 * Px(120), b->height());
    }
    // Moves are relative to the positions given above, so this must come after every setGeometry
    // and run just once.
    for (QWidget* w : std::initializer_list<QWidget*>{col_[0], col_[1], colBtn_[0], colBtn_[1],
                                                      colCap_, conf_, conflab_})
        w->move(w->x() + shift, w->y());
    // The design width of 622 pixels plus the shift, and 190 pixels of controls plus 100 for the
    // result box.
    setMinimumSize(Px(9330) + shift, Px(2850) + Px(1500));
    if (width() < minimumWidth()) resize(minimumWidth(), height());
    // The same two numbers are used in resizeEvent; change them together or the box jumps at the
    // first resize.
    PlaceResultBox(Px(2850), Px(2532));
}

void AnovaWindow::resizeEvent(QResizeEvent* event) {
    ResultBoxWindow::resizeEvent(event);
    // A minimized window has no useful size to lay the box out in, so the box keeps its last place
    // until the window is back.
    if (!isMinimized()) PlaceResultBox(Px(2850), Px(2532));
}

// Letter case is ignored, so the launcher's tag need not match the mode word's capitals.
bool AnovaWindow::IsMode(const QString& word) const {
    return mode_.compare(word, Qt::CaseInsensitive) == 0;
}

// The frames lie on one spot; the mode's own is the one seen.
void AnovaWindow::ShowFrame(QGroupBox* frame, const QString& caption) {
    for (QGroupBox* f : {frame1_, frame2_, frame3_, frame4_}) f->setVisible(f == frame);
    // An empty caption keeps the title given in the constructor, which is what the nested mode
    // relies on.
    if (!caption.isEmpty()) frame->setTitle(caption);
    frame->raise();
}

// The tag must be set before the window is first activated, since it is read here. The options are
// set up before the table runs because KeepMeans looks at the checked option to decide whether
// Calculate stays disabled.
void AnovaWindow::FirstActivation() {
    mode_ = Tag();
    if (IsMode(kOneWayMode)) {
        SelOneClicked(0);
        ShowFrame(frame1_, QStringLiteral("One Way ANOVA"));
    } else if (IsMode(kTwoWayMode)) {
        SelTwoClicked(0);
        ShowFrame(frame4_, QStringLiteral("Two Way ANOVA"));
    } else if (IsMode(kReplicateMode)) {
        SelTwoClicked(0);
        ShowFrame(frame4_, QStringLiteral("Two Way ANOVA (Replicates)"));
    } else if (IsMode(kNestedMode)) {
        ShowFrame(frame2_, QString());
        SelNestClicked();
    } else if (IsMode(kKruskalMode)) {
        ShowFrame(frame3_, QStringLiteral("Kruskal-Wallis Test"));
        SelKWClicked(0);
    } else if (IsMode(kFriedmanMode)) {
        // Friedman borrows the Kruskal-Wallis frame and its two options under another caption.
        ShowFrame(frame3_, QStringLiteral("Friedman Test"));
        SelKWClicked(0);
    } else {
        // An unknown tag leaves a bare window: the other three frames are hidden from the start,
        // and RunMainTable then finds no table to run.
        frame1_->hide();
        ShowPairLists(false);
        ShowConfidence(false);
    }
    RunMainTable();
    Out()->setFocus();
}

// The result tells whether the mode has a table, not whether it was written: a fault or an
// unreadable template still gives true.
bool AnovaWindow::RunMainTable() {
    // Pairs each mode word with its member function; a new mode needs a row here as well as a
    // branch in FirstActivation and in RunCalculation.
    const std::pair<const QString*, void (AnovaWindow::*)()> tables[] = {
        {&kOneWayMode, &AnovaWindow::RunOneWayTable},
        {&kTwoWayMode, &AnovaWindow::RunTwoWayTable},
        {&kReplicateMode, &AnovaWindow::RunReplicateTable},
        {&kNestedMode, &AnovaWindow::RunNestedTable},
        {&kKruskalMode, &AnovaWindow::RunKruskalTable},
        {&kFriedmanMode, &AnovaWindow::RunFriedmanTable},
    };
    for (const auto& [word, run] : tables)
        if (IsMode(*word)) {
            (this->*run)();
            return true;
        }
    return false;
}

// Stores what the comparisons of means need, apart from the group sizes, which the callers set
// themselves because each result holds them differently. Callers run ListMeans first, and the
// button states below depend on the lists having just been refilled.
void AnovaWindow::KeepMeans(const std::vector<QString>& titles, const std::vector<double>& means,
                            double errorMeanSquare, int32_t errorDf, const QRadioButton* pairs) {
    state_.GroupMeans = means;
    state_.ErrorMeanSquare = errorMeanSquare;
    state_.ErrorDf = errorDf;
    state_.GroupTitles = titles;
    // The lists are empty again: the pair is chosen afresh.
    colBtn_[0]->setEnabled(true);
    // Here pairs is option 0 of the mode's frame. With it chosen, Calculate waits for two picked
    // lines; with another option it needs no pair and stays as it is.
    if (pairs->isChecked()) CalcButton()->setEnabled(false);
}

// Row i of the left list is group i. ColBtnClicked stores that row as the group's index, so the
// list must not be sorted or filtered.
void AnovaWindow::ListMeans(const std::vector<QString>& titles, const std::vector<double>& means) {
    col_[0]->clear();
    col_[1]->clear();
    for (size_t i = 0; i < titles.size(); ++i)
        col_[0]->addItem(titles[i] + QStringLiteral(" (") +
                         report::FormatStat(i < means.size() ? means[i] : kMissingMean, 4) + u')');
}

void AnovaWindow::RunTwoWayTable() {
    services::SetBusyCursor();
    const std::vector<QString> titles = SelectedTitles();
    const TwoWayAnovaResult r = ComputeTwoWayAnova(SelectedGroups());
    // A treatment mean rests on one value from each block, so all sizes are equal: three
    // treatments over five blocks give 5, 5, 5. This is also what the Newman-Keuls method
    // requires.
    state_.GroupSizes.assign(titles.size(), r.blocks);
    if (r.table.status != 0) {
        // Old lines would offer pairs from a table that no longer matches the selection.
        col_[0]->clear();
        col_[1]->clear();
        ShowFault(QStringLiteral("Invalid calculation"), windowTitle(), dlg::kExclamation);
        return;
    }
    if (WriteTwoWayTable(r, titles, Out())) {
        ListMeans(titles, r.table.columnMeans);
        KeepMeans(titles, r.table.columnMeans, r.errorMeanSquare, r.table.residualDf, selTwo_[0]);
        state_.TreatmentSumSquares = r.table.columnsSS;
        state_.TotalSumSquares = r.table.totalSS;
    }
    services::ClearBusyCursor();
}

void AnovaWindow::RunReplicateTable() {
    services::SetBusyCursor();
    const worksheet::AnalysisData& d = worksheet::analysisData();
    const int32_t K = d.Bounds.DataLastColumn + 1;
    const int32_t Q = d.Bounds.CellRowCount;
    // The first cell's record speaks for all cells: its N is the number of repeats and its title
    // the description. With no records the count is 0 and the cells below stay empty.
    const int32_t R = d.GroupedColumnRecords.empty() || d.GroupedColumnRecords[0].empty()
                          ? 0
                          : d.GroupedColumnRecords[0][0].N;
    const QString description = R > 0 ? d.GroupedColumnRecords[0][0].Title : QString();
    // The launcher's cube is (row, treatment, repeat) from 1; the kernel's is by column.
    ObservationCube cube(static_cast<size_t>(std::max(K, 0)));
    const worksheet::DataCube& g = d.GroupedDataCube;
    for (int32_t j = 0; j < K; ++j)
        for (int32_t r = 1; r <= Q; ++r) {
            // Rows and repeats count from 1 in the source and from 0 in the result, and the
            // treatment moves to the front: source (2, 0, 3) lands in cube[0][1][2]. Each cell
            // gets R entries, with missing values where the source has no such position.
            std::vector<double> cell;
            for (int32_t s = 1; s <= R; ++s)
                cell.push_back(r < g.size0 && j < g.size1 && s < g.size2 ? g.at(r, j, s)
                                                                         : kMissingMean);
            cube[size_t(j)].push_back(std::move(cell));
        }
    std::vector<QString> titles;
    // Treatments selected by identifier carry their labels; by columns, their numbers.
    for (int32_t j = 0; j < K; ++j) {
        const QString label =
            size_t(j) < d.ColumnRecords.size() ? d.ColumnRecords[size_t(j)].Title : QString();
        titles.push_back(label.isEmpty() ? QStringLiteral("Treatment %1").arg(j + 1) : label);
    }
    // Emptied before the computation, so that an empty cell in the data leaves no earlier
    // treatments to pick from.
    col_[0]->clear();
    col_[1]->clear();
    const ReplicateTwoWayResult r = ComputeReplicateTwoWayAnova(cube);
    if (r.fault == kReplicateEmptyCell) {
        ShowFault(QStringLiteral("Invalid data: a few repeat observations can be missing but not "
                                 "whole cells."),
                  windowTitle(), dlg::kExclamation | dlg::kHelpButton);
        return;
    }
    ListMeans(titles, r.table.columnMeans);
    if (r.table.status != 0) {
        ShowFault(QStringLiteral("Invalid calculation"), windowTitle(), dlg::kExclamation);
        return;
    }
    if (WriteReplicateTwoWayTable(r, description, Out())) {
        // A treatment mean is over its observed repeats of every row.
        state_.GroupSizes = r.columnSizes;
        KeepMeans(titles, r.table.columnMeans, r.errorMeanSquare, r.table.residualDf, selTwo_[0]);
    }
    services::ClearBusyCursor();
}

// The nested mode has one follow-up, which takes neither a pair nor a level, so Calculate is
// enabled at once.
void AnovaWindow::SelNestClicked() {
    CalcButton()->setEnabled(true);
    ShowPairLists(false);
    colCap_->clear();
    ShowConfidence(false);
}

// Gathers groups and titles side by side, so that entry k of a group's titles names entry k of its
// subgroups; WriteNestedMeans receives both later.
void AnovaWindow::RunNestedTable() {
    services::SetBusyCursor();
    const worksheet::AnalysisData& d = worksheet::analysisData();
    const worksheet::DataCube& cube = d.GroupedDataCube;
    NestedGroups groups;
    std::vector<std::vector<QString>> titles;
    QString list;
    for (int32_t g = 0; g <= d.Bounds.DataLastColumn; ++g) {
        groups.emplace_back();
        titles.emplace_back();
        QStringList names;
        // A group's subgroups are its filled cells, wherever their labels fall.
        const std::vector<worksheet::ColumnRecord> none;
        const auto& records =
            size_t(g) < d.GroupedColumnRecords.size() ? d.GroupedColumnRecords[size_t(g)] : none;
        for (size_t j = 0; j < records.size(); ++j) {
            // Skipped cells close the gap in the result but not in the cube: with cells 0 and 2
            // filled, the second subgroup is still read at position 2, hence the loop index and
            // not the subgroup count in the lookup.
            if (records[j].N < 1) continue;
            GroupCells cells;
            for (int32_t r = 1; r <= records[j].N; ++r)
                cells.push_back(g < cube.size0 && int32_t(j) < cube.size1 && r < cube.size2
                                    ? cube.at(g, int32_t(j), r)
                                    : kMissingMean);
            groups.back().push_back(std::move(cells));
            titles.back().push_back(records[j].Title);
            names << records[j].Title;
        }
        // Builds one text for the whole table, such as \" (a, b) (c)\" for a group with subgroups
        // a and b followed by one with c.
        list += QStringLiteral(" (") + names.join(QStringLiteral(", ")) + u')';
    }
    NestedAnovaResult r = ComputeNestedAnova(groups);
    if (r.status != 0) {
        ShowFault(QStringLiteral("Invalid calculation"), windowTitle(), dlg::kExclamation);
        return;
    }
    if (WriteNestedTable(r, list, Out())) {
        // The result and titles are moved, so nothing may read r or titles after this; the report
        // has already been written from them.
        state_.Nested = std::move(r);
        state_.SubgroupTitles = std::move(titles);
    }
    services::ClearBusyCursor();
}

void AnovaWindow::RunNestedMeans() {
    // An empty groupSizes means that no nested table has been kept yet, and then nothing is
    // written.
    if (state_.Nested.status != 0 || state_.Nested.groupSizes.empty()) return;
    WriteNestedMeans(state_.Nested, state_.SubgroupTitles, Out());
}

void AnovaWindow::RunFriedmanTable() {
    // Shares GroupTitles with the other modes, which is harmless because the mode is set once per
    // window, at its first activation.
    RunRankTable(ComputeFriedmanTest, WriteFriedmanTable, Out(), state_.BlockRanks,
                 state_.GroupTitles);
}

// Works from the block ranks of the last written table and does not rank the data again. The level
// passed on is a significance level such as 0.05.
void AnovaWindow::RunFriedmanComparisons() {
    WriteFriedmanComparisons(
        CompareFriedmanTreatments(state_.BlockRanks, state_.GroupTitles, ConfidenceText()), Out());
}

void AnovaWindow::SelTwoClicked(int index) {
    // None of the five two-way options does without a confidence level, so the entry is shown for
    // all of them.
    ChooseMeansOption(selTwo_, index, QStringLiteral("Calculate"), true);
}

void AnovaWindow::RunKruskalTable() {
    RunRankTable(ComputeKruskalWallis, WriteKruskalWallisTable, Out(), state_.Ranked,
                 state_.GroupTitles);
}

// Both rank options work on all groups, so there is no pair to wait for and Calculate is enabled
// straight away.
void AnovaWindow::SelKWClicked(int index) {
    if (index < 0 || index > 1) return;
    if (!selKW_[size_t(index)]->isChecked()) selKW_[size_t(index)]->setChecked(true);
    CalcButton()->setEnabled(true);
    ShowPairLists(false);
    colCap_->clear();
    // The confidence entry is reused for a significance level from 0.01 to 0.09. ConfidenceText
    // does no rescaling, so the rank follow-ups get a fraction where the comparisons of means get
    // a percentage.
    launch::FillNumberList(conf_, 0.01, 0.09, 0.01, QStringLiteral("0.00"), 4, true);
    conflab_->setText(QStringLiteral("Significance level"));
    conf_->setVisible(true);
    conflab_->setVisible(true);
}

// The values are read again from the shared selection, while titles and ranks come from the kept
// table. Both must describe the same groups, so the selection may not change in between.
void AnovaWindow::RunKruskalComparisons() {
    WriteKruskalWallisComparisons(CompareKruskalWallisGroups(SelectedGroups(), state_.GroupTitles,
                                                             state_.Ranked, ConfidenceText()),
                                  Out());
}

// Computes from the selected values alone and uses nothing from state_, so it does not depend on
// the ranks of the main table.
void AnovaWindow::RunSquaredRanks() {
    WriteSquaredRanksTest(
        ComputeSquaredRanksTest(SelectedGroups(), SelectedTitles(), ConfidenceText()), Out());
}

void AnovaWindow::RunOneWayTable() {
    services::SetBusyCursor();
    const std::vector<GroupCells> groups = SelectedGroups();
    const std::vector<QString> titles = SelectedTitles();
    const OneWayAnovaResult r = ComputeOneWayAnova(groups);
    // The report is written first: a template that cannot be read leaves the lists and the
    // state as they were.
    if (WriteOneWayTable(r, titles, Out())) {
        ListMeans(titles, r.groupMeans);
        state_.GroupSizes = r.groupSizes;
        // The pair option's button is passed so that KeepMeans can disable Calculate now that the
        // lists have been refilled.
        KeepMeans(titles, r.groupMeans, r.errorMeanSquare, r.errorDf, selOne_[0]);
    }
    services::ClearBusyCursor();
}

void AnovaWindow::SelOneClicked(int index) {
    // The homogeneity tests (the last option) take no confidence level.
    ChooseMeansOption(selOne_, index, QStringLiteral("&Calculate"), index != 5);
}

// Option 0 compares a pair the user picks from the lists; the others take every group.
void AnovaWindow::ChooseMeansOption(std::span<QRadioButton* const> options, int index,
                                    const QString& caption, bool confidence) {
    // The span carries its own length, so one check serves both the six one-way and the five
    // two-way options; an index outside it changes nothing.
    if (index < 0 || size_t(index) >= options.size()) return;
    if (!options[size_t(index)]->isChecked()) options[size_t(index)]->setChecked(true);
    CalcButton()->setText(caption);
    // Disabled for the pair test until UpdatePairChoice has counted enough picked lines.
    CalcButton()->setEnabled(index != 0);
    ShowPairLists(index == 0);
    if (index == 0) {
        colCap_->setText(QStringLiteral("Please select the 1st variable"));
        colBtn_[1]->setProperty("Tag", QStringLiteral("2"));
    } else {
        colCap_->clear();
    }
    ShowConfidence(confidence);
}

// Only hides or shows: the lines already in the lists are kept while another option is chosen.
void AnovaWindow::ShowPairLists(bool shown) {
    for (QListWidget* l : col_) l->setVisible(shown);
    for (QPushButton* b : colBtn_) b->setVisible(shown);
}

// The list is refilled whenever it is shown; hiding it leaves its text alone.
void AnovaWindow::ShowConfidence(bool shown) {
    if (shown) {
        launch::FillConfidenceList(conf_);
        conflab_->setText(QStringLiteral("Confidence (%)"));
    }
    conf_->setVisible(shown);
    conflab_->setVisible(shown);
}

// Index 0 copies the chosen left line to the right list, and the other index removes the chosen
// right line. The left list never loses a line, which keeps its rows equal to the group indexes.
void AnovaWindow::ColBtnClicked(int index) {
    if (index == 0) {
        const int row = col_[0]->currentRow();
        // A list can have a current row that is not selected, so both are checked before a line
        // counts as chosen.
        if (row >= 0 && col_[0]->currentItem() && col_[0]->currentItem()->isSelected()) {
            auto* item = new QListWidgetItem(col_[0]->item(row)->text());
            // The group's index travels with the copy, because the text holds title and mean
            // together and two groups may share a title.
            item->setData(Qt::UserRole, row);
            col_[1]->addItem(item);
        }
    } else {
        const int row = col_[1]->currentRow();
        // takeItem hands the item over to the caller, so it must be deleted here or it would leak.
        if (row >= 0 && col_[1]->currentItem() && col_[1]->currentItem()->isSelected())
            delete col_[1]->takeItem(row);
    }
    UpdatePairChoice();
}

void AnovaWindow::UpdatePairChoice() {
    const int wanted = colBtn_[1]->property("Tag").toString().toInt();
    const int lines = col_[1]->count();
    // With 2 wanted, an empty list asks for variable 1 and a single line for variable 2; from two
    // lines on, Calculate is enabled and the caption goes blank.
    if (lines < wanted) {
        CalcButton()->setEnabled(false);
        colBtn_[0]->setEnabled(true);
        colCap_->setText(QStringLiteral("Please select the ") + report::FormatOrdinal(lines + 1) +
                         QStringLiteral(" Variable"));
    } else {
        CalcButton()->setEnabled(true);
        colBtn_[0]->setEnabled(false);
        colCap_->clear();
    }
}

// Gives the number as typed: a percentage in the modes that compare means, a significance level in
// the rank modes.
double AnovaWindow::ConfidenceText() const {
    return launch::ParseNumberInput(conf_->currentText());
}

// Ends the busy state before the message opens, so the user does not face a waiting cursor.
// Callers that return after a fault therefore need no ClearBusyCursor of their own.
void AnovaWindow::ShowFault(const QString& prompt, const QString& title, int32_t style) {
    services::ClearBusyCursor();
    dlg::ShowCenteredMessage(prompt, style, title, std::nullopt,
                             platform::help::CurrentHelpContext(), this);
}

void AnovaWindow::RunCalculation() {
    if (IsMode(kNestedMode)) {
        RunNestedMeans();
        return;
    }
    // The rank modes are settled here because their option numbers mean other tests than those in
    // RunMeansFollowUp.
    if (IsMode(kKruskalMode) || IsMode(kFriedmanMode)) {
        if (selKW_[0]->isChecked()) {
            if (IsMode(kKruskalMode))
                RunKruskalComparisons();
            else
                RunFriedmanComparisons();
        } else if (selKW_[1]->isChecked()) {
            RunSquaredRanks();
        }
        return;
    }
    // Stays at -1 when the mode has no means options or none is checked, and RunMeansFollowUp then
    // does nothing. The loops stop at the first checked button.
    int option = -1;
    if (IsMode(kOneWayMode)) {
        for (size_t i = 0; i < selOne_.size() && option < 0; ++i)
            if (selOne_[i]->isChecked()) option = int(i);
    } else if (IsMode(kTwoWayMode) || IsMode(kReplicateMode)) {
        for (size_t i = 0; i < selTwo_.size() && option < 0; ++i)
            if (selTwo_[i]->isChecked()) option = int(i);
    }
    RunMeansFollowUp(option);
}

// Numbers 0 to 4 mean the same test in the one-way and two-way lists; 5 can come only from the
// one-way list.
void AnovaWindow::RunMeansFollowUp(int option) {
    switch (option) {
        case 0:
            RunBonferroni();
            break;
        case 1:
            RunTukey();
            break;
        case 2:
            RunScheffe();
            break;
        case 3:
            RunNewmanKeuls();
            break;
        case 4:
            RunDunnett();
            break;
        case 5:
            RunHomogeneity();
            break;
        default:
            break;
    }
}

namespace {

// The values are matched to the fields by position, so their order must follow the declaration of
// GroupMeansSummary.
GroupMeansSummary Summary(const VarFormState& s) {
    return GroupMeansSummary{s.GroupSizes, s.GroupMeans, s.ErrorMeanSquare, s.ErrorDf,
                             s.GroupTitles};
}

}  // namespace

void AnovaWindow::RunBonferroni() {
    // The pair is the first two lines of the right list, in the order they were added, and there
    // must be kept means to compare.
    if (col_[1]->count() < 2 || state_.GroupMeans.empty()) return;
    const int32_t a = col_[1]->item(0)->data(Qt::UserRole).toInt();
    const int32_t b = col_[1]->item(1)->data(Qt::UserRole).toInt();
    // The stored rows are checked against the kept means, since they index both the means and the
    // titles below.
    const auto k = int32_t(state_.GroupMeans.size());
    if (a < 0 || b < 0 || a >= k || b >= k) return;
    // The count last entered is offered as the default next time; the first time it is 1.
    if (bonferroniCount_ < 1) bonferroniCount_ = 1;
    const QString answer =
        dlg::AskValue(QStringLiteral("Number of comparisons"), QString::number(bonferroniCount_),
                      QStringLiteral("Bonferroni t test"), HelpContextID(), this);
    // Leaving the prompt by Cancel keeps the earlier count and writes nothing.
    if (answer.compare(dlg::kCancelAnswer, Qt::CaseInsensitive) == 0) return;
    const double typed = std::nearbyint(platform::runtime::Val(answer));
    // Rounded to a whole number and held between 1 and 2000000000, which fits 32 bits: an entry of
    // 0 becomes 1, 3.6 becomes 4, and 5e9 becomes the upper limit.
    bonferroniCount_ = typed < 1 ? 1 : typed > 2e9 ? 2000000000 : int32_t(typed);
    services::SetBusyCursor();
    const BonferroniResult r =
        ComputeBonferroniTest(Summary(state_), a, b, ConfidenceText(), bonferroniCount_);
    WriteBonferroniTest(r, state_.GroupTitles[size_t(a)], state_.GroupTitles[size_t(b)], k, Out());
}

void AnovaWindow::RunTukey() {
    const ContrastTable t = ComputeTukeyComparisons(Summary(state_), ConfidenceText());
    if (t.fault != 0) {
        ShowFault(QStringLiteral("Fault in calculation"), QStringLiteral("Tukey Contrasts"),
                  dlg::kExclamation);
        return;
    }
    // The table takes one group size as well, that of the first group, or 0 when no sizes are
    // kept.
    WriteTukeyTable(t, state_.GroupSizes.empty() ? 0 : state_.GroupSizes[0], Out());
}

void AnovaWindow::RunScheffe() {
    WriteScheffeTable(ComputeScheffeComparisons(Summary(state_), ConfidenceText()), Out());
}

void AnovaWindow::RunNewmanKeuls() {
    const ContrastTable t = ComputeNewmanKeulsComparisons(Summary(state_), ConfidenceText());
    // Sizes come from the last written table. One-way groups can differ in size, and then the user
    // is told why no contrasts appear.
    if (t.fault == kUnequalGroupSizes) {
        QApplication::beep();
        ShowFault(QStringLiteral("All group sizes must be equal for the Newman-Keuls method."),
                  QStringLiteral("Newman-Keuls Contrasts"), dlg::kExclamation);
        return;
    }
    WriteNewmanKeulsTable(t, Out());
}

void AnovaWindow::RunDunnett() {
    const ContrastTable t = ComputeDunnettComparisons(Summary(state_), ConfidenceText());
    if (t.fault != 0) {
        ShowFault(QStringLiteral("Fault in calculation"), QStringLiteral("Dunnett Contrasts"),
                  dlg::kExclamation);
        return;
    }
    // The first group is reported as the control, so the order in which the columns were selected
    // decides which one it is.
    WriteDunnettTable(t, state_.GroupTitles.empty() ? QString() : state_.GroupTitles[0],
                      state_.GroupSizes.empty() ? 0 : state_.GroupSizes[0], Out());
}

void AnovaWindow::RunHomogeneity() {
    // Spread within the groups cannot be had from the kept means, so the values themselves are
    // read again from the selection.
    const HomogeneityResult r = ComputeHomogeneityOfVariance(SelectedGroups());
    if (r.fault == kHomogeneityShortGroup) {
        const std::vector<QString> titles = SelectedTitles();
        // The short group is given by its index from 0. Its title is shown in quotes, or its
        // number from 1 when there is no title: index 2 reads as 3.
        const QString name = size_t(r.shortGroup) < titles.size()
                                 ? QStringLiteral("\"%1\"").arg(titles[size_t(r.shortGroup)])
                                 : QString::number(r.shortGroup + 1);
        // Both texts go in with a single arg call, which fills the places in one pass; with two
        // calls in a row, a title containing %2 would be replaced as well.
        ShowFault(QStringLiteral("Error: the group %1 holds %2; the tests of equal variance need "
                                 "at least two values in every group.")
                      .arg(name, r.shortCount == 1 ? QStringLiteral("only one value")
                                                   : QStringLiteral("no values")),
                  QStringLiteral("Homogeneity of Variance"), dlg::kExclamation | dlg::kHelpButton);
        return;
    }
    WriteHomogeneityTests(r, Out());
}

}  // namespace korvane::analyses::anova
