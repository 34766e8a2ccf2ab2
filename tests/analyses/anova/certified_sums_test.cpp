// certified_sums_test.cpp: the sums of squares of the analysis-of-variance tables on the NIST
// certified one-way data (tests/fixtures/certified-anova) against the exact sums of the doubles
// the values are stored as, and every table of the family on values with a common offset of
// 1e12 against the same values without it.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <tuple>

#include "analyses/anova/crossover_computation.h"
#include "analyses/anova/latin_square_computation.h"
#include "analyses/anova/nested_anova_computation.h"
#include "analyses/anova/one_way_anova_computation.h"
#include "analyses/anova/two_way_anova_computation.h"
#include "tests/support/test_values.h"

namespace korvane::analyses::anova {
namespace {

using korvane::testing::M;

// The groups of a fixture file of group,y lines, in the order the groups first appear; each
// value as the correctly rounded double of its text.
std::vector<GroupCells> ReadGroups(const std::string& name) {
    std::ifstream in(KORVANE_TEST_SOURCE_DIR "/tests/fixtures/certified-anova/" + name);
    std::string line;
    std::getline(in, line);
    std::map<std::string, size_t> index;
    std::vector<GroupCells> groups;
    while (std::getline(in, line)) {
        const size_t comma = line.find(',');
        if (comma == std::string::npos) continue;
        const std::string g = line.substr(0, comma);
        if (!index.count(g)) {
            index[g] = groups.size();
            groups.emplace_back();
        }
        groups[index[g]].push_back(std::strtod(line.c_str() + comma + 1, nullptr));
    }
    return groups;
}

// a within rel of b, relative to b.
void ExpectRelative(double a, double b, double rel, const char* what) {
    EXPECT_NEAR(a, b, rel * std::fabs(b)) << what;
}

TEST(CertifiedOneWay, SumsOfSquaresAreThoseOfTheStoredValues) {
    // Exact sums of the stored doubles: Python 3 fractions.Fraction(float(text)) on every
    // value, the sums of squares about the exact means. NIST's certified figures are those of
    // the decimal data (SmLs09: 160.08 / 180 / F 2001); the stored doubles of 1e12 + 0.4 and
    // its neighbours differ from them in the fifth digit.
    struct Case {
        const char* file;
        double between, within, total, F;
        int32_t df1, df2;
    };
    const Case cases[] = {
        {"SiRstv.csv", 0.051146261599999521, 0.21663656000001649, 0.26778282160001599,
         1.1804623744024467, 4, 20},
        {"AtmWtAg.csv", 3.6383418747907132e-09, 1.049517291679747e-08, 1.4133514791588184e-08,
         15.946733566676926, 1, 46},
        {"SmLs01.csv", 1.680000000000001, 1.8000000000000009, 3.4800000000000022, 21, 8, 180},
        {"SmLs02.csv", 16.080000000000009, 18.000000000000011, 34.08000000000002,
         201.00000000000003, 8, 1800},
        {"SmLs03.csv", 160.0800000000001, 180.00000000000009, 340.08000000000021,
         2001.0000000000002, 8, 18000},
        {"SmLs04.csv", 1.6800000001490116, 1.8000000000931322, 3.4800000002421441,
         21.000000000776101, 8, 180},
        {"SmLs05.csv", 16.080000001825393, 18.000000000931323, 34.080000002756712,
         201.00000001241764, 8, 1800},
        {"SmLs06.csv", 160.0800000185892, 180.00000000931323, 340.08000002790243,
         2001.0000001288329, 8, 18000},
        {"SmLs07.csv", 1.6801562694014696, 1.8000978373345875, 3.4802541067360568,
         21.00081188781877, 8, 180},
        {"SmLs08.csv", 16.081914284204238, 18.00097824625708, 34.082892530461315,
         201.01300409594845, 8, 1800},
        {"SmLs09.csv", 160.09949443572512, 180.00978232919425, 340.10927676491934,
         2001.1349262209505, 8, 18000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::vector<GroupCells> groups = ReadGroups(c.file);
        ASSERT_EQ(int32_t(groups.size()), c.df1 + 1);
        const OneWayAnovaResult r = ComputeOneWayAnova(groups);
        ASSERT_EQ(r.fault, 0);
        ExpectRelative(r.betweenSS, c.between, 1e-10, "between");
        ExpectRelative(r.withinSS, c.within, 1e-10, "within");
        ExpectRelative(r.totalSS, c.total, 1e-10, "total");
        ExpectRelative(r.F, c.F, 1e-10, "F");
        EXPECT_EQ(r.betweenDf, c.df1);
        EXPECT_EQ(r.errorDf, c.df2);
        // The parts add up to the total far below any decimal printed.
        ExpectRelative(r.betweenSS + r.withinSS, r.totalSS, 1e-12, "between + within");

        // The same values by the other tables of the family: the groups as the subgroups of
        // one nested group beside a copy, whose subgroups-within-groups sum is the between sum
        // twice; Levene and Bartlett see only deviations, so the offset data agree with the
        // data less their first value.
        const NestedAnovaResult nested = ComputeNestedAnova({groups, groups});
        ASSERT_EQ(nested.status, 0);
        ExpectRelative(nested.subgroupsSS, 2 * c.between, 1e-10, "nested subgroups");
        ExpectRelative(nested.residualSS, 2 * c.within, 1e-10, "nested residual");
        EXPECT_NEAR(nested.groupsSS, 0, 1e-12 * c.total);
        ExpectRelative(nested.groupsSS + nested.subgroupsSS + nested.residualSS, nested.totalSS,
                       1e-12, "nested parts");
        std::vector<GroupCells> lessFirst = groups;
        const double first = groups[0][0];
        for (GroupCells& g : lessFirst)
            for (double& x : g) x -= first;  // exact: the values lie within a factor 2 of first
        const HomogeneityResult h = ComputeHomogeneityOfVariance(groups);
        const HomogeneityResult h0 = ComputeHomogeneityOfVariance(lessFirst);
        ExpectRelative(h.leveneF, h0.leveneF, 1e-9, "Levene");
        ExpectRelative(h.bartlett, h0.bartlett, 1e-9, "Bartlett");
    }
}

// Values that are multiples of 1/4, which 1e12 + x stores exactly: a table of the offset data
// must give the table of the data themselves.
constexpr double kCommonOffset = 1e12;

std::vector<double> Offset(std::vector<double> v) {
    for (double& x : v)
        if (x != M) x += kCommonOffset;
    return v;
}

std::vector<GroupCells> Offset(std::vector<GroupCells> groups) {
    for (GroupCells& g : groups) g = Offset(g);
    return groups;
}

void ExpectSame(double offset, double plain, const char* what) {
    EXPECT_NEAR(offset, plain, 1e-10 * std::fabs(plain) + 1e-300) << what;
}

const std::vector<GroupCells> kOffsetGroups = {
    {1.25, 2.5, 3.75, 2, 2.25}, {4.5, 5.25, 3, 6.75, 5, 4}, {2.25, 1.5, 3.25}};

TEST(CommonOffset, OneWayLeveneAndBartlett) {
    const OneWayAnovaResult a = ComputeOneWayAnova(Offset(kOffsetGroups)),
                            b = ComputeOneWayAnova(kOffsetGroups);
    // R 4.2: anova(lm(y ~ g)) of kOffsetGroups: 19.8520833333, 12.8666666667 on 2, 11 df,
    // F 8.48599.
    EXPECT_NEAR(b.betweenSS, 19.8520833333, 1e-9);
    EXPECT_NEAR(b.withinSS, 12.8666666667, 1e-9);
    EXPECT_NEAR(b.F, 8.48599, 1e-5);
    ExpectSame(a.betweenSS, b.betweenSS, "between");
    ExpectSame(a.withinSS, b.withinSS, "within");
    ExpectSame(a.totalSS, b.totalSS, "total");
    ExpectSame(a.F, b.F, "F");
    ExpectSame(a.groupMeans[1] - kCommonOffset, b.groupMeans[1], "mean");
    const HomogeneityResult h = ComputeHomogeneityOfVariance(Offset(kOffsetGroups));
    const HomogeneityResult h0 = ComputeHomogeneityOfVariance(kOffsetGroups);
    ExpectSame(h.leveneF, h0.leveneF, "Levene");
    ExpectSame(h.bartlett, h0.bartlett, "Bartlett");
}

TEST(CommonOffset, TwoWayReplicateAndNested) {
    const std::vector<GroupCells> blocks = {
        {5.25, 4.75, 6.25, 5.5, 4.75}, {6, 5.25, 6.75, 6.5, 5.5}, {4.25, 4.5, 5, 4.75, 4}};
    const TwoWayAnovaResult a = ComputeTwoWayAnova(Offset(blocks)), b = ComputeTwoWayAnova(blocks);
    ASSERT_EQ(b.table.status, 0);
    ExpectSame(a.table.rowsSS, b.table.rowsSS, "blocks");
    ExpectSame(a.table.columnsSS, b.table.columnsSS, "treatments");
    ExpectSame(a.table.residualSS, b.table.residualSS, "residual");
    ExpectSame(a.table.totalSS, b.table.totalSS, "total");
    ExpectSame(a.columnsF, b.columnsF, "F");

    ObservationCube cube = {{{10, 11.25}, {12.5, 13}, {9, 8.25}},
                            {{14, 15.5}, {15, M}, {11, 12.75}}};
    ObservationCube shifted = cube;
    for (auto& column : shifted)
        for (auto& cell : column) cell = Offset(cell);
    const ReplicateTwoWayResult ra = ComputeReplicateTwoWayAnova(shifted),
                                rb = ComputeReplicateTwoWayAnova(cube);
    ASSERT_EQ(rb.table.status, 0);
    ExpectSame(ra.table.rowsSS, rb.table.rowsSS, "rows");
    ExpectSame(ra.table.columnsSS, rb.table.columnsSS, "columns");
    ExpectSame(ra.table.interactionSS, rb.table.interactionSS, "interaction");
    ExpectSame(ra.table.residualSS, rb.table.residualSS, "residual");
    ExpectSame(ra.table.totalSS, rb.table.totalSS, "total");
    ExpectSame(ra.interactionF, rb.interactionF, "F");
    // With the missing repeat the cells are unequal: rows and columns are each adjusted for the
    // other (Type II) and do not add up to the total, as in car::Anova(type = 2).

    const NestedGroups nested = {{{3.25, 4, 3.5}, {5, 4.75, 5.5}},
                                 {{6.25, 7, 6.5}, {5.75, 6, 7.25}}};
    NestedGroups nestedShifted = nested;
    for (auto& g : nestedShifted)
        for (auto& s : g) s = Offset(s);
    const NestedAnovaResult na = ComputeNestedAnova(nestedShifted), nb = ComputeNestedAnova(nested);
    ASSERT_EQ(nb.status, 0);
    ExpectSame(na.groupsSS, nb.groupsSS, "groups");
    ExpectSame(na.subgroupsSS, nb.subgroupsSS, "subgroups");
    ExpectSame(na.residualSS, nb.residualSS, "residual");
    ExpectSame(na.f3, nb.f3, "F");
}

TEST(CommonOffset, LatinSquareAndCrossover) {
    const std::vector<double> y = {12.25, 15, 11.5, 18, 14, 13.75, 17, 10.25,
                                   16,    19, 12.5, 14, 13, 11.25, 15, 17.5};
    const std::vector<double> columns = {1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4};
    const std::vector<double> rows = {1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4};
    const std::vector<double> treatments = {1, 2, 3, 4, 2, 3, 4, 1, 3, 4, 1, 2, 4, 1, 2, 3};
    const LatinSquareResult a = ComputeLatinSquare(Offset(y), columns, rows, treatments),
                            b = ComputeLatinSquare(y, columns, rows, treatments);
    ASSERT_EQ(b.fault, 0);
    ExpectSame(a.rowSS, b.rowSS, "rows");
    ExpectSame(a.columnSS, b.columnSS, "columns");
    ExpectSame(a.treatmentSS, b.treatmentSS, "treatments");
    ExpectSame(a.residualSS, b.residualSS, "residual");
    ExpectSame(a.treatmentF, b.treatmentF, "F");
    ExpectSame(b.rowSS + b.columnSS + b.treatmentSS + b.residualSS, b.totalSS, "parts");

    const CrossoverGroup g1{{5.25, 6, 4.75, 7.5, 6.25}, {4.5, 5.5, 4.25, 6, 5.75}, {}};
    const CrossoverGroup g2{{6.5, 5, 7.25, 6.75}, {5.25, 4.5, 6, 6.25}, {}};
    const CrossoverGroup s1{Offset(g1.drug), Offset(g1.placebo), {}};
    const CrossoverGroup s2{Offset(g2.drug), Offset(g2.placebo), {}};
    const CrossoverResult ca = ComputeCrossover(s1, s2, 0.95), cb = ComputeCrossover(g1, g2, 0.95);
    for (const auto& [x, z, what] : {std::tuple{ca.treatment, cb.treatment, "treatment"},
                                     {ca.period, cb.period, "period"},
                                     {ca.totals, cb.totals, "totals"},
                                     {ca.paired, cb.paired, "paired"}}) {
        ExpectSame(x.difference, z.difference, what);
        ExpectSame(x.se, z.se, what);
        ExpectSame(x.t, z.t, what);
    }
}

}  // namespace
}  // namespace korvane::analyses::anova
