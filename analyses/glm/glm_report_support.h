// glm_report_support.h: what the logistic and Poisson reports share: number and P-value texts,
// titles, the template run and the fit call on the kept model.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "analyses/glm/glm_fit_computation.h"
#include "analyses/glm/glm_report.h"

namespace korvane::analyses::glm::support {

QString Stat(double x);  // the report number format, "*" for MissingValue
QString PText(double p);
QString ChiP(double x, double df);  // P of the upper chi-square tail; "P = *" when x is missing
QString Title(const GlmModelState& s, int32_t c);  // Labels[c], escaped
// A coefficient's row title: the intercept's word, else its predictor's title.
QString ParameterTitle(const GlmModelState& s, int32_t k, const char* interceptWord);
double NormalTwoSided(double z);

bool Begin(const char* file);  // busy pointer and template; false (pointer cleared) if missing
void Finish(const GlmPanel& panel);

struct ConfidenceLevel {
    double z = 0;
    double alpha = 0;
};
ConfidenceLevel ReadConfidence(const GlmPanel& panel);

// A fit of s's observations on design (columns predictor columns, k parameters).
GlmFitInput FitInput(const GlmModelState& s, bool intercept, std::vector<double> design,
                     int32_t columns, int32_t k, int32_t limit);

}  // namespace korvane::analyses::glm::support
