// t_test_report.h: the report sections of the t and z tests, filled field by field into the
// loaded template from the computed results (no widgets).
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include "analyses/describe/t_test_computation.h"

namespace korvane::analyses::describe {

inline const QString kUnpairedTTemplate = QStringLiteral("m_unpair.rtf");
inline const QString kSingleSampleTTemplate = QStringLiteral("m_single.rtf");
inline const QString kPairedTTemplate = QStringLiteral("m_paired.rtf");
inline const QString kSingleSampleZTemplate = QStringLiteral("z_norm1.rtf");
inline const QString kUnpairedZTemplate = QStringLiteral("z_norm2.rtf");

// Titles and labels are worksheet text and are escaped here.
void FillUnpairedTReport(const TSample& a, const TSample& b, const UnpairedTResult& r);
void FillSingleSampleTReport(const QString& name, int32_t n, double mean, double sd, double mu0,
                             const SingleSampleTResult& r);
// With agreement the limits block is emitted and filled, otherwise dropped.
void FillPairedTReport(const QString& label, const PairedTResult& r, bool agreement);
void FillUnpairedZReport(const TSample& a, const TSample& b, const UnpairedZResult& r);
void FillSingleSampleZReport(const TSample& s, double mu0, double sigma,
                             const SingleSampleZResult& r);

}  // namespace korvane::analyses::describe
