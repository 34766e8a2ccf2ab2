// typed_tests_report.h: the report steps of the calculator's typed clinical-epidemiology,
// proportion and rate tests: each fills its loaded template in template order from its result.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "analyses/counts/clinical_epidemiology_computation.h"
#include "analyses/counts/poisson_rates_computation.h"
#include "analyses/counts/proportion_tests_computation.h"

namespace korvane::analyses::counts {

// "retro_r.rtf"; par is null when the odds ratio is not above 1.
void FillRetrospectiveRiskReport(const RetrospectiveRiskResult& r, const AttributableRisk* par);
void FillNumberNeededToTreatReport(const NumberNeededToTreatResult& r);  // "treat.rtf"
void FillDiagnosticTestReport(const DiagnosticTestResult& r);            // "diagnost.rtf"
void FillLikelihoodRatiosReport(const LikelihoodRatiosResult& r);        // "likely.rtf"
void FillFalseResultReport(const FalseResultProbability& r);             // "falser.rtf"

void FillSingleProportionReport(const SingleProportionResult& r);    // "p_sng.rtf"
void FillPairedProportionsReport(const PairedProportionsResult& r);  // "p_pair.rtf"
void FillTwoProportionsReport(const TwoProportionsResult& r);        // "p_unpair.rtf"

void FillPoissonRateReport(const PoissonRateInterval& r);  // "prate.rtf"
void FillTwoRatesReport(const TwoRatesResult& r);          // "incid.rtf"

}  // namespace korvane::analyses::counts
