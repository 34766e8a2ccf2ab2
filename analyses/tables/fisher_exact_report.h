// fisher_exact_report.h: Fisher's exact test written into "fisher.rtf", for the counts
// calculator's Fisher screen.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace korvane::analyses::tables {

// The caller loads "fisher.rtf" first; afterwards it calls CloseReportText and, when status
// is 0, sends the fragment to its output. On return a, b, c, d hold the rearranged table
// (a <= d, b <= c). status: 2 when a margin is below 1 (the invalid-input message was shown
// and only the four entered counts were filled), else 0; P values that could not be had read
// "err".
void ReportFisherExactTest(int32_t& a, int32_t& b, int32_t& c, int32_t& d, int32_t& status);

}  // namespace korvane::analyses::tables
