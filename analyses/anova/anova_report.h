// anova_report.h: the report fillers of the analysis-of-variance tables and their follow-ups.
// Each loads its template, fills it in template order and appends the text to the target box;
// false when the template could not be read (its loader has said so) and nothing was written.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "analyses/anova/friedman_computation.h"
#include "analyses/anova/kruskal_wallis_computation.h"
#include "analyses/anova/multiple_comparisons_computation.h"
#include "analyses/anova/nested_anova_computation.h"
#include "analyses/anova/one_way_anova_computation.h"
#include "analyses/anova/squared_ranks_computation.h"
#include "analyses/anova/two_way_anova_computation.h"

class QWidget;

namespace korvane::analyses::anova {

// One source of variation of a table: its sum of squares, degrees of freedom and mean square.
struct SourceOfVariation {
    const char* prefix = "";
    double sum = 0;
    int64_t df = 0;
    double mean = 0;
};

// Fills a loaded template's table of sources: each row as <prefix>_sum, <prefix>_<df> and
// <prefix>_mean, then the total as <totalPrefix>_sum and <totalPrefix>_<df> (df names the
// degrees-of-freedom field: "df", or "f" in the Latin square's template).
void FillSourceTable(std::initializer_list<SourceOfVariation> rows, const char* totalPrefix,
                     double totalSum, int64_t totalDf, const char* df = "df");
// A statistic and its P value, under the two field names.
void FillStatAndP(const char* statName, double stat, const char* pName, double p);

bool WriteOneWayTable(const OneWayAnovaResult& r, const std::vector<QString>& titles,
                      QWidget* target);
bool WriteBonferroniTest(const BonferroniResult& r, const QString& titleA, const QString& titleB,
                         int32_t groups, QWidget* target);
bool WriteScheffeTable(const ContrastTable& t, QWidget* target);
bool WriteNewmanKeulsTable(const ContrastTable& t, QWidget* target);
bool WriteTukeyTable(const ContrastTable& t, int32_t firstSize, QWidget* target);
bool WriteDunnettTable(const ContrastTable& t, const QString& control, int32_t controlSize,
                       QWidget* target);
bool WriteHomogeneityTests(const HomogeneityResult& r, QWidget* target);
bool WriteKruskalWallisTable(const KruskalWallisResult& r, const std::vector<QString>& titles,
                             QWidget* target);
bool WriteKruskalWallisComparisons(const KruskalWallisComparisons& c, QWidget* target);
bool WriteSquaredRanksTest(const SquaredRanksResult& r, QWidget* target);
bool WriteTwoWayTable(const TwoWayAnovaResult& r, const std::vector<QString>& titles,
                      QWidget* target);
bool WriteReplicateTwoWayTable(const ReplicateTwoWayResult& r, const QString& description,
                               QWidget* target);
bool WriteNestedTable(const NestedAnovaResult& r, const QString& titles, QWidget* target);
bool WriteNestedMeans(const NestedAnovaResult& r,
                      const std::vector<std::vector<QString>>& subgroupTitles, QWidget* target);
bool WriteFriedmanTable(const FriedmanResult& r, const std::vector<QString>& titles,
                        QWidget* target);
bool WriteFriedmanComparisons(const FriedmanComparisons& c, QWidget* target);

}  // namespace korvane::analyses::anova
