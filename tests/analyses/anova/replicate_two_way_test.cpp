// replicate_two_way_test.cpp: the two-way table with replicates when repeats are missing, the
// model fitted to the observed values, against R 4.2's anova(lm(y ~ rows * columns)) and
// car::Anova(type = 2) on HSAUR3's foster and weightgain and a table of unequal cells; the same
// under a common offset of 1e12; balanced tables as the two-factor kernel gives them; and
// foster laid out by identifier through the window's menu item.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QListWidget>
#include <array>
#include <utility>

#include "analyses/anova/anova_window.h"
#include "analyses/anova/two_way_anova_computation.h"
#include "numeric/p_value_text.h"
#include "platform/grid/workbook.h"
#include "platform/richtext/rich_text_box.h"
#include "report/report_numbers.h"
#include "report/template_checker.h"
#include "tests/support/started_program.h"
#include "tests/support/test_values.h"
#include "worksheet/analysis_data.h"

namespace korvane::analyses::anova {
namespace {

using korvane::testing::M;

// HSAUR3::foster: weight by litter genotype (rows A, B, I, J) and mother's genotype (columns
// A, B, I, J), in the data's order within each cell; 61 of 80 repeats observed.
const std::vector<std::vector<std::vector<double>>> kFoster = {
    {{61.5, 68.2, 64, 65, 59.7},
     {55, 42, 60.2},
     {52.5, 61.8, 49.5, 52.7},
     {42, 54, 61, 48.2, 39.6}},
    {{60.3, 51.7, 49.3, 48}, {50.8, 64.7, 61.7, 64, 62}, {56.5, 59, 47.2, 53}, {51.3, 40.5}},
    {{37, 36.3, 68}, {56.3, 69.8, 67}, {39.7, 46, 61.3, 55.3, 55.7}, {50, 43.8, 54.5}},
    {{59, 57.4, 54, 47}, {59.5, 52.8, 56}, {45.2, 57, 61.4}, {44.8, 51.5, 53, 42, 54}}};

// HSAUR3::weightgain: rows source (Beef, Cereal), columns type (High, Low), in the data's order.
const std::vector<std::vector<std::vector<double>>> kWeightgain = {
    {{73, 102, 118, 104, 81, 107, 100, 87, 117, 111}, {90, 76, 90, 64, 86, 51, 72, 90, 95, 78}},
    {{98, 74, 56, 111, 95, 88, 82, 77, 86, 92}, {107, 95, 97, 80, 98, 74, 74, 67, 89, 58}}};

// weightgain without its first value (Beef, Low).
std::vector<std::vector<std::vector<double>>> LessFirst(
    std::vector<std::vector<std::vector<double>>> cells) {
    cells[0][1].erase(cells[0][1].begin());
    return cells;
}

// cells[row][column] as the kernel's cube[column][row][repeat], R repeats, MissingValue after
// a cell's last value.
ObservationCube Cube(const std::vector<std::vector<std::vector<double>>>& cells, size_t R,
                     double offset = 0) {
    ObservationCube cube(cells[0].size(), ObservationCube::value_type(cells.size()));
    for (size_t r = 0; r < cells.size(); ++r)
        for (size_t j = 0; j < cells[r].size(); ++j) {
            std::vector<double>& cell = cube[j][r];
            cell.assign(R, M);
            for (size_t s = 0; s < cells[r][j].size(); ++s) cell[s] = cells[r][j][s] + offset;
        }
    return cube;
}

// The cube less a value: exact where the values lie within a factor 2 of it (Sterbenz).
ObservationCube Less(ObservationCube cube, double v) {
    for (auto& column : cube)
        for (auto& cell : column)
            for (double& x : cell)
                if (x != M) x -= v;
    return cube;
}

ObservationCube Transposed(const ObservationCube& cube) {
    ObservationCube t(cube[0].size(), ObservationCube::value_type(cube.size()));
    for (size_t j = 0; j < cube.size(); ++j)
        for (size_t r = 0; r < cube[j].size(); ++r) t[r][j] = cube[j][r];
    return t;
}

// The figures of one table, in the template's order: the sums of squares and df of rows,
// columns, interaction, residual and total; F and P of rows, columns and interaction.
struct Table {
    std::array<double, 5> ss;
    std::array<int32_t, 5> df;
    std::array<double, 6> ratios;
};

Table Figures(const ReplicateTwoWayResult& r) {
    const TwoFactorResult& t = r.table;
    return {{t.rowsSS, t.columnsSS, t.interactionSS, t.residualSS, t.totalSS},
            {t.rowsDf, t.columnsDf, t.interactionDf, t.residualDf, t.totalDf},
            {r.rowsF, r.rowsP, r.columnsF, r.columnsP, r.interactionF, r.interactionP}};
}

void ExpectTable(const ReplicateTwoWayResult& r, const Table& e, double rel) {
    ASSERT_EQ(r.fault, 0);
    ASSERT_EQ(r.table.status, 0);
    const Table a = Figures(r);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_NEAR(a.ss[i], e.ss[i], rel * std::fabs(e.ss[i])) << "sum of squares " << i;
        EXPECT_EQ(a.df[i], e.df[i]) << "df " << i;
    }
    for (size_t i = 0; i < 6; ++i)
        EXPECT_NEAR(a.ratios[i], e.ratios[i], rel * std::fabs(e.ratios[i])) << "F or P " << i;
}

// R 4.2: car::Anova(lm(weight ~ litgen * motgen, foster), type = 2); the interaction, residual
// and the corrected total are anova(lm())'s in either order of the factors.
const Table kFosterTable = {
    {63.6324883273569, 775.0805877671337, 824.0725116726435, 2440.8164999999981, 4100.1268852459},
    {3, 3, 9, 45, 60},
    {0.391052471543991, 0.760004186341328, 4.763245748505476, 0.005735989435566, 1.688108286044125,
     0.120052989540469}};

// Three rows by two columns, three repeats, five of them missing (multiples of 1/4, which
// 1e12 + x holds exactly). R 4.2: car::Anova(lm(y ~ r * c), type = 2): rows 44.0224454365
// (anova(lm(y ~ c * r))'s r), columns 28.4250496032 (anova(lm(y ~ r * c))'s c).
const std::vector<std::vector<std::vector<double>>> kUnequal = {
    {{10, 11.5}, {14, 15.75, 13}}, {{12.25, 13, 14.5}, {15, 17.25}}, {{9}, {11, 12.5, 10.75}}};
const Table kUnequalTable = {{44.022445436507972, 28.425049603174557, 0.573908730158726,
                              11.947916666666652, 69.5535714285714},
                             {2, 1, 2, 8, 13},
                             {14.738115996180543, 0.00207652073942629, 19.032640013285167,
                              0.00240410565177180, 0.192136837298126, 0.82889241309587314}};

TEST(ReplicateTwoWay, UnequalCellsAreFittedToTheObservedValues) {
    const ReplicateTwoWayResult foster = ComputeReplicateTwoWayAnova(Cube(kFoster, 5));
    {
        SCOPED_TRACE("foster");
        ExpectTable(foster, kFosterTable, 1e-12);
    }
    EXPECT_EQ(foster.missingRepeats, 19);
    // R: tapply(weight, motgen, mean) and table(motgen): the treatments' observed values.
    EXPECT_EQ(foster.columnSizes, (std::vector<int32_t>{16, 14, 16, 15}));
    const double means[] = {55.4, 58.7, 53.3625, 48.68};
    for (size_t j = 0; j < 4; ++j) EXPECT_NEAR(foster.table.columnMeans[j], means[j], 1e-12);

    // Fewer rows than columns: the other factor is the one absorbed; the figures change
    // places.
    Table swapped = kUnequalTable;
    std::swap(swapped.ss[0], swapped.ss[1]);
    std::swap(swapped.df[0], swapped.df[1]);
    std::swap(swapped.ratios[0], swapped.ratios[2]);
    std::swap(swapped.ratios[1], swapped.ratios[3]);
    struct Case {
        const char* name;
        ObservationCube cube;
        Table expected;
    };
    const Case cases[] = {
        {"three rows by two columns", Cube(kUnequal, 3), kUnequalTable},
        {"two rows by three columns", Transposed(Cube(kUnequal, 3)), swapped},
        // weightgain without its first value. R 4.2: car::Anova(lm(weightgain ~ source *
        // type), type = 2).
        {"weightgain less one value",
         Cube(LessFirst(kWeightgain), 10),
         {{185.966500711236, 1339.658605974399, 972.972972972973, 7919.800000000001,
           10445.7435897436},
          {1, 1, 1, 35, 38},
          {0.821842410779725, 0.3708412896064511, 5.920357989987619, 0.0202150193674184,
           4.299862882150315, 0.0455381794094071}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectTable(ComputeReplicateTwoWayAnova(c.cube), c.expected, 1e-12);
    }

    // Cell means 10, 12 / 11, 13 from unequal cells are exactly additive: no interaction at
    // all, not the 1e-31 that rounding of the fit leaves. Exact arithmetic: rows 28/15,
    // columns 112/15 (R 4.2's car::Anova(type = 2) agrees, interaction 0, P 1).
    const ReplicateTwoWayResult additive =
        ComputeReplicateTwoWayAnova(Cube({{{9, 11}, {12}}, {{10, 11, 12}, {12.5, 13.5}}}, 3));
    ASSERT_EQ(additive.table.status, 0);
    EXPECT_EQ(additive.table.interactionSS, 0);
    EXPECT_EQ(additive.interactionF, 0);
    EXPECT_EQ(additive.interactionP, 1);
    EXPECT_NEAR(additive.table.rowsSS, 28.0 / 15, 1e-14);
    EXPECT_NEAR(additive.table.columnsSS, 112.0 / 15, 1e-14);
    EXPECT_NEAR(additive.table.residualSS, 4.5, 1e-14);
    EXPECT_NEAR(additive.table.totalSS, 14.375, 1e-14);
}

TEST(ReplicateTwoWay, CommonOffsetAndBalancedTables) {
    // 1e12 + x of the unequal table is exact: the same table to rounding of the sums.
    const ReplicateTwoWayResult plain = ComputeReplicateTwoWayAnova(Cube(kUnequal, 3));
    {
        SCOPED_TRACE("unequal + 1e12");
        ExpectTable(ComputeReplicateTwoWayAnova(Cube(kUnequal, 3, 1e12)), kUnequalTable, 1e-12);
    }
    // The mean itself is held to the spacing of doubles at 1e12, 2^-13.
    EXPECT_NEAR(ComputeReplicateTwoWayAnova(Cube(kUnequal, 3, 1e12)).table.columnMeans[1] - 1e12,
                plain.table.columnMeans[1], 0x1p-13);
    // foster + 1e12 stores each weight to 1.2e-4: the table is that of the stored values less
    // 1e12, which they hold exactly.
    const ObservationCube offset = Cube(kFoster, 5, 1e12);
    const ReplicateTwoWayResult a = ComputeReplicateTwoWayAnova(offset),
                                b = ComputeReplicateTwoWayAnova(Less(offset, 1e12));
    ASSERT_EQ(a.table.status, 0);
    const Table same = Figures(b);
    EXPECT_EQ(same.df, kFosterTable.df);
    {
        SCOPED_TRACE("foster + 1e12");
        ExpectTable(a, same, 1e-10);
    }

    // Every repeat present: the two-factor kernel's table, figure for figure. R 4.2:
    // anova(lm(weightgain ~ source * type)): 220.9, 1299.6, 883.6, 8049.4 on 1, 1, 1, 36.
    const ObservationCube full = Cube(kWeightgain, 10);
    const ReplicateTwoWayResult r = ComputeReplicateTwoWayAnova(full);
    const TwoFactorResult k = ComputeTwoFactorAnova(full, 2, 2, 10);
    EXPECT_EQ(r.missingRepeats, 0);
    EXPECT_EQ(r.table.rowsSS, k.rowsSS);
    EXPECT_EQ(r.table.columnsSS, k.columnsSS);
    EXPECT_EQ(r.table.interactionSS, k.interactionSS);
    EXPECT_EQ(r.table.residualSS, k.residualSS);
    EXPECT_EQ(r.table.totalSS, k.totalSS);
    EXPECT_EQ(r.table.residualDf, 36);
    EXPECT_EQ(r.columnSizes, (std::vector<int32_t>{20, 20}));
    EXPECT_NEAR(r.table.rowsSS, 220.9, 1e-10);
    EXPECT_NEAR(r.table.columnsSS, 1299.6, 1e-10);
    EXPECT_NEAR(r.table.interactionSS, 883.6, 1e-10);
    EXPECT_NEAR(r.table.residualSS, 8049.4, 1e-10);

    // One value left in every cell: no residual df, so no ratio (R: anova() prints none).
    const ReplicateTwoWayResult bare =
        ComputeReplicateTwoWayAnova(Cube({{{1, M}, {2, M}}, {{4, M}, {3, M}}}, 2));
    ASSERT_EQ(bare.table.status, 0);
    EXPECT_EQ(bare.table.residualDf, 0);
    EXPECT_EQ(bare.interactionF, M);
    EXPECT_EQ(bare.interactionP, M);
}

class ReplicateTwoWayWindow : public korvane::testing::StartedProgramTest {
protected:
    void SetUp() override {
        StartedProgramTest::SetUp();
        report::SetDecimalPlaces(6);
        numeric::SetDecimalPlacesP(4);
    }
};

// foster by identifier, as a user lays it out: weight, mother's genotype (the treatment) and
// the repeat, a blank weight for each absent repeat, the litters in the same order within
// every treatment and repeat.
TEST_F(ReplicateTwoWayWindow, FosterByIdentifierIsFittedToTheObservedValues) {
    NewReport();
    worksheet::WorksheetForm* form = NewWorkbook();
    ASSERT_NE(form, nullptr);
    platform::grid::Workbook& b = form->book();
    b.setEntry(1, 1, QStringLiteral("weight"));
    b.setEntry(1, 2, QStringLiteral("motgen"));
    b.setEntry(1, 3, QStringLiteral("rep"));
    const QString genotypes[] = {"A", "B", "I", "J"};
    int32_t row = 2;
    for (size_t s = 0; s < 5; ++s)
        for (size_t j = 0; j < 4; ++j)
            for (size_t r = 0; r < 4; ++r, ++row) {
                if (s < kFoster[r][j].size()) b.setNumber(row, 1, kFoster[r][j][s]);
                b.setEntry(row, 2, genotypes[j]);
                b.setNumber(row, 3, double(s + 1));
            }
    b.setActiveCell(200, 30);
    using worksheet::ScriptedSelection;
    using Action = ScriptedSelection::Action;
    using platform::grid::CellRange;
    for (const ScriptedSelection& step : {ScriptedSelection{{}, Action::SwitchGrouping},
                                          ScriptedSelection{{CellRange{1, 2, 81, 2}}, Action::Ok},
                                          ScriptedSelection{{CellRange{1, 3, 81, 3}}, Action::Ok},
                                          ScriptedSelection{{CellRange{1, 1, 81, 1}}, Action::Ok}})
        worksheet::selectionScript().steps.push_back(step);
    inputs->Queue(QStringLiteral("2"));
    report::TemplateChecker check;
    bool shown = false;
    calculators->Queue([&](QDialog* d) {
        auto* f = qobject_cast<AnovaWindow*>(d);
        ASSERT_NE(f, nullptr);
        f->show();
        shown = true;
        // R 4.2: car::Anova(lm(weight ~ litgen * motgen), type = 2) (kFosterTable).
        const QString text = f->Out()->text();
        for (const char* line :
             {"Rows (subjects)\t63.632488\t3\t21.210829",
              "Columns (treatments)\t775.080588\t3\t258.360196",
              "Interaction\t824.072512\t9\t91.563612", "Residual (error)\t2440.8165\t45\t54.240367",
              "Corrected total\t4100.126885\t60", "F (VR rows) = 0.391052 P = 0.76",
              "F (VR columns) = 4.763246 P = 0.0057", "F (VR interaction) = 1.688108 P = 0.1201",
              "WARNING - 19 missing data - fitted to the 61 observed values; rows and columns by "
              "Type II sums of squares, each adjusted for the other"})
            EXPECT_TRUE(text.contains(QString::fromUtf8(line))) << line << "\n"
                                                                << text.toStdString();
        // The treatments' observed means and sizes go to the follow-ups.
        ASSERT_EQ(f->Col(0)->count(), 4);
        EXPECT_EQ(f->Col(0)->item(2)->text(), "weight_motgen_I (53.3625)");
        EXPECT_EQ(f->State().GroupSizes, (std::vector<int32_t>{16, 14, 16, 15}));
        EXPECT_EQ(f->State().ErrorDf, 45);
        messages->Queue(platform::dialogs::kResultNo);
        f->close();
    });
    b.setActiveCell(200, 30);
    form->menuAction(QStringLiteral("M_ANOVA_3"))->trigger();
    korvane::testing::FlushEvents();
    EXPECT_TRUE(shown);
    EXPECT_TRUE(check.Problems().isEmpty()) << check.Summary().toStdString();
}

}  // namespace
}  // namespace korvane::analyses::anova
