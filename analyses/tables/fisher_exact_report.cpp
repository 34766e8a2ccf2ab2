// fisher_exact_report.cpp: the Fisher report's template filling.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/tables/fisher_exact_report.h"

#include "analyses/tables/fisher_exact_computation.h"
#include "launch/standard_messages.h"
#include "numeric/p_value_text.h"
#include "report/report_numbers.h"
#include "report/report_template.h"

namespace korvane::analyses::tables {

// Fills the Fisher report fields from one call of ComputeFisherExactTest. The counts as entered
// are filled first, then the rearranged table with its margins, then the P values, so the order of
// the fills matters where a field name is used twice. The caller's four counts are overwritten
// with the rearranged ones. The status is 2 for an empty margin and 0 otherwise, even when the
// fallback reports a fault.
void ReportFisherExactTest(int32_t& a, int32_t& b, int32_t& c, int32_t& d, int32_t& status) {
    using report::FillTemplateField;
    auto fillInt = [](const char* name, int32_t v) {
        FillTemplateField(QString::fromLatin1(name), QString::number(v));
    };
    fillInt("tab_a1", a);
    fillInt("tab_b1", b);
    fillInt("tab_a2", c);
    fillInt("tab_b2", d);
    const FisherExactResult f = ComputeFisherExactTest(a, b, c, d);
    // Done before the margin check, so the caller's counts are rearranged on both ways out.
    a = f.a, b = f.b, c = f.c, d = f.d;
    // The entered counts are already in the report at this point; the margins and P values are not
    // filled.
    if (f.emptyMargin) {
        launch::ShowInvalidInputError();
        status = 2;
        return;
    }
    fillInt("tab_a1", f.a);
    fillInt("tab_b1", f.b);
    fillInt("tab_c1", f.r1);
    fillInt("tab_a2", f.c);
    fillInt("tab_b2", f.d);
    fillInt("tab_c2", f.r2);
    fillInt("tab_a3", f.c1);
    fillInt("tab_b3", f.c2);
    fillInt("tab_c3", f.n);
    FillTemplateField(QStringLiteral("exp_a"), report::FormatStatDefault(f.expected));
    const QString notCalculated = QStringLiteral("not calculated");
    // The fallback gives neither a tail direction nor a mid-P, so those fields get no result here.
    // On a fault its P values are still at the missing value, and err is shown in their place.
    if (!f.direct) {
        const bool ok = f.fallbackFault == 0;
        const QString err = QStringLiteral("err");
        FillTemplateField(QStringLiteral("tail_1"), QString());
        FillTemplateField(QStringLiteral("p_1"), ok ? numeric::FormatPValue(f.P1) : err);
        FillTemplateField(QStringLiteral("p_1d"), ok ? numeric::FormatPValue(f.P1doubled) : err);
        FillTemplateField(QStringLiteral("tail_2"), QString());
        FillTemplateField(QStringLiteral("p_2"), ok ? numeric::FormatPValue(f.P2) : err);
        FillTemplateField(QStringLiteral("mid_p"), notCalculated);
        FillTemplateField(QStringLiteral("mid_p_2"), notCalculated);
    } else {
        // Upper means that the first cell of the rearranged table, not of the entered one, lies
        // above its expectation.
        FillTemplateField(QStringLiteral("tail_1"), f.upper ? QStringLiteral("(upper tail)")
                                                            : QStringLiteral("(lower tail)"));
        FillTemplateField(QStringLiteral("p_1"), numeric::FormatPValue(f.P1));
        FillTemplateField(QStringLiteral("p_1d"), numeric::FormatPValue(f.P1doubled));
        FillTemplateField(QStringLiteral("tail_2"), QStringLiteral("(by summation)"));
        FillTemplateField(QStringLiteral("p_2"), numeric::FormatPValue(f.P2));
        FillTemplateField(QStringLiteral("mid_p"), numeric::FormatPValue(f.midP));
        FillTemplateField(QStringLiteral("mid_p_2"), numeric::FormatPValue(f.midPdoubled));
    }
    status = 0;
}

}  // namespace korvane::analyses::tables
