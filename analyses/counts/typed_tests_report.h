// typed_tests_report.h: the report steps of the calculator's typed clinical-epidemiology,
// proportion and rate tests: each fills its loaded template in template order from its result.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "analyses/counts/clinical_epidemiology_computation.h"
#include "analyses/counts/counts_report.h"
#include "analyses/counts/poisson_rates_computation.h"
#include "analyses/counts/proportion_tests_computation.h"

namespace korvane::analyses::counts {

// "retro_r.rtf"; par is null when the odds ratio is not above 1.
void FillRetrospectiveRiskReport(const RetrospectiveRiskResult& r, const AttributableRisk* par,
                                 CountsReport& out);
void FillNumberNeededToTreatReport(const NumberNeededToTreatResult& r,
                                   CountsReport& out);                            // "treat.rtf"
void FillDiagnosticTestReport(const DiagnosticTestResult& r, CountsReport& out);  // "diagnost.rtf"
void FillLikelihoodRatiosReport(const LikelihoodRatiosResult& r,
                                CountsReport& out);                              // "likely.rtf"
void FillFalseResultReport(const FalseResultProbability& r, CountsReport& out);  // "falser.rtf"

void FillSingleProportionReport(const SingleProportionResult& r, CountsReport& out);  // "p_sng.rtf"
void FillPairedProportionsReport(const PairedProportionsResult& r,
                                 CountsReport& out);                              // "p_pair.rtf"
void FillTwoProportionsReport(const TwoProportionsResult& r, CountsReport& out);  // "p_unpair.rtf"

void FillPoissonRateReport(const PoissonRateInterval& r, CountsReport& out);  // "prate.rtf"
void FillTwoRatesReport(const TwoRatesResult& r, CountsReport& out);          // "incid.rtf"

// The typed tests behind the calculator's dispatch rows: the inputs read, the questions asked,
// the report filled, closed and flushed; refused input shows its message and writes nothing.
void RunRetrospectiveRisk(const CountsInput& input, CountsReport& report);
void RunNumberNeededToTreat(const CountsInput& input, CountsReport& report);
void RunDiagnosticTest2x2(const CountsInput& input, CountsReport& report);
void RunLikelihoodRatios(const CountsInput& input, CountsReport& report);
void RunFalseResultProbability(const CountsInput& input, CountsReport& report);
void RunKappaAndMaxwell(const CountsInput& input, CountsReport& report);
void RunSingleProportion(const CountsInput& input, CountsReport& report);
void RunPairedProportions(const CountsInput& input, CountsReport& report);
void RunTwoIndependentProportions(const CountsInput& input, CountsReport& report);
void RunPoissonRateInterval(const CountsInput& input, CountsReport& report);
void Rate_Compare_Two(const CountsInput& input, CountsReport& report);
void RunTypedIndirectStandardization(const CountsInput& input, CountsReport& report);
void RunTypedDirectStandardization(const CountsInput& input, CountsReport& report);

}  // namespace korvane::analyses::counts
