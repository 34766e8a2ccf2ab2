// p_value_text.cpp: P-value and probability texts for reports.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "numeric/p_value_text.h"

#include <atomic>
#include <cmath>

#include "numeric/numlib_routines.h"
#include "platform/runtime/locale_provider.h"
#include "platform/runtime/missing_value.h"
#include "platform/runtime/number_format.h"

namespace korvane::numeric {

namespace rt = platform::runtime;

namespace {

std::atomic<int32_t> decimalPlacesP{4};

QString Separator() {
    const QString s = rt::RegionalDecimalSymbol();
    return s.isEmpty() ? QStringLiteral(".") : s;
}

QString PatternText(double P, int32_t d, const QString& sep) {
    return QStringLiteral("P = ") +
           rt::FormatNumber(P, QStringLiteral("0.") + QString(d, u'#'), sep, QString());
}

}  // namespace

int32_t DecimalPlacesP() { return decimalPlacesP.load(); }
void SetDecimalPlacesP(int32_t decimals) { decimalPlacesP.store(decimals); }

QString FormatPValue(double P) {
    const int32_t d = DecimalPlacesP();
    const QString sep = Separator();
    const double bound = std::pow(10.0, -d);
    if (!(std::fabs(P) <= 10.0)) return QStringLiteral("P = *");  // also NaN
    if (P < bound)
        return QStringLiteral("P < 0") + sep + QString(d - 1, u'0') + QStringLiteral("1");
    if (P > 1.0 - bound) return QStringLiteral("P > 0") + sep + QString(d, u'9');
    return PatternText(P, d, sep);
}

QString FormatOneSidedPValue(double P) {
    const int32_t d = DecimalPlacesP();
    const QString sep = Separator();
    const double bound = std::pow(10.0, -d);
    if (!(std::fabs(P) <= 10.0)) return QStringLiteral("P = err");
    if (P < bound) return QStringLiteral("P < ") + sep + QString(d - 1, u'0') + QStringLiteral("1");
    if (P > 0.5 - bound)
        return QStringLiteral("P > ") + sep + QStringLiteral("4") + QString(d - 1, u'9');
    return PatternText(P, d, sep);
}

QString FormatProbabilityFull(double P) {
    const QString sep = Separator();
    if (P >= 1.11022302462516E-16)
        return rt::FormatNumber(P, QStringLiteral("0.000000000000000"), sep, QString());
    return rt::FormatNumber(P, QStringLiteral("#.##########E+000"), sep, QString());
}

namespace {

// The tail beyond |z|, from the lower tail of -|z|: 1 - Phi(|z|) would lose a small P.
double SmallerNormalTail(double z) {
    const double below = -std::fabs(z);
    return lib::ALNORM(&below);
}

}  // namespace

QString NormalOneSidedPText(double z) {
    if (z == rt::MissingValue || std::isnan(z)) return QStringLiteral("P = *");
    return FormatPValue(SmallerNormalTail(z));
}

QString NormalTwoSidedPText(double z) {
    if (z == rt::MissingValue || std::isnan(z)) return QStringLiteral("P = *");
    return FormatPValue(2.0 * SmallerNormalTail(z));
}

void WriteNormalPValueFields(double z, const TemplateFieldWriter& fill) {
    if (z == rt::MissingValue || std::isnan(z)) {
        fill(QStringLiteral("p_2"), QStringLiteral("*"));
        fill(QStringLiteral("p_1"), QStringLiteral("*"));
        return;
    }
    const double p = SmallerNormalTail(z);
    fill(QStringLiteral("p_2"), FormatPValue(2.0 * p));
    fill(QStringLiteral("p_1"), FormatPValue(p));
}

}  // namespace korvane::numeric
