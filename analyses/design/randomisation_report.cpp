// randomisation_report.cpp: the randomisation methods of the calculator.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyses/design/randomisation_report.h"

#include <QLabel>
#include <QLineEdit>
#include <cmath>
#include <optional>
#include <vector>

#include "analyses/design/formula_window.h"
#include "analyses/design/randomisation_computation.h"
#include "launch/input_parsing.h"
#include "numeric/generator_seed.h"
#include "platform/dialogs/message_box.h"
#include "platform/help/help_service.h"
#include "platform/richtext/rich_text_box.h"
#include "platform/runtime/input_parsing.h"
#include "platform/runtime/vb_conversions.h"
#include "report/report_output.h"
#include "report/report_template.h"
#include "services/busy_state.h"

namespace korvane::analyses::design {

namespace {

namespace dlg = platform::dialogs;
using report::FillTemplateField;

QString N(int64_t x) { return QString::number(x); }

// The busy cursor is cleared first so that the user doesn't answer the dialog under a wait
// pointer. It stays cleared on return, so a caller with more work to do sets it again, as
// RandomisePairs does.
int32_t Ask(FormulaWindow& form, const QString& prompt, int32_t style) {
    services::ClearBusyCursor();
    return dlg::ShowCenteredMessage(prompt, style, form.windowTitle(), std::nullopt,
                                    platform::help::CurrentHelpContext(), &form);
}

// Called once, after a scheme's last row is filled. The text is closed before it is flushed to the
// form's output; the refusal paths close it without that flush.
void Finish(FormulaWindow& form) {
    report::DropTemplateBlock();
    report::CloseReportText();
    report::FlushReportText(form.Out());
}

// simplified() turns line breaks and runs of spaces in the label into single spaces, so a wrapped
// label still reads as one quoted name inside a sentence.
QString BoxName(const FormulaWindow& form, int box) {
    return QLatin1Char('"') + form.Label(box)->text().simplified() + QLatin1Char('"');
}

// What each box of a scheme must hold, as the refusals say it; the seed box is the last.
const char* BoxRule(int32_t scheme, int box) {
    // Rows follow the form's method index and columns the box index, so a change in either order
    // must be made here too. A nullptr marks a box with no rule of its own, which gets the 32-bit
    // range text below.
    static const char* const rules[4][3] = {
        {"a whole number of 0 or more", "a whole number of 1 or more", nullptr},
        {"a whole number from 1 to 100000", nullptr, nullptr},
        {"an even whole number from 2 to 100000", nullptr, nullptr},
        {"a whole number of at most 100000", "a whole number of at most 100000",
         "a whole number of at most 26"},
    };
    // The index tests come before the table lookup, so no index outside the 4 by 3 table is read.
    // Box 3 of the blocks scheme takes this way out.
    if (scheme < 0 || scheme > 3 || box < 0 || box > 2 || rules[scheme][box] == nullptr)
        return "a whole number from -2147483648 to 2147483647";
    return rules[scheme][box];
}

// A refusal names the box and what it must hold; nothing reaches the result box.
void Refuse(FormulaWindow& form, const QString& prompt) {
    Ask(form, prompt, dlg::kExclamation | dlg::kHelpButton);
    report::CloseReportText();
}

void RefuseBox(FormulaWindow& form, int box) {
    Refuse(form,
           QStringLiteral("Error: the box %1 must hold %2.")
               .arg(BoxName(form, box), QString::fromLatin1(BoxRule(form.MethodIndex(), box))));
}

// The whole number a box holds; an empty box reads `empty`. Text that is no number, a
// fraction or a number beyond 32 bits is refused naming the box.
std::optional<int32_t> ReadWhole(FormulaWindow& form, int box, int32_t empty = 0) {
    const QString text = form.Value(box)->text();
    if (text.trimmed().isEmpty()) return empty;
    // CDbl decides whether the text is a number at all, and ParseNumberInput supplies the value
    // only then. The 0 used otherwise is never returned, because the test below refuses when typed
    // is empty.
    const std::optional<double> typed = platform::runtime::CDbl(text);
    const double x = typed ? platform::runtime::ParseNumberInput(text) : 0;
    // The range must be checked before the cast, since converting a double outside int32_t is
    // undefined. 2.5 fails because its floor is 2, and 2147483648 fails the upper bound.
    if (!typed || !std::isfinite(x) || x != std::floor(x) || x < -2147483648.0 ||
        x > 2147483647.0) {
        RefuseBox(form, box);
        return std::nullopt;
    }
    return int32_t(x);
}

// The first matching label wins, so an input box whose label gained the word "seed" would be taken
// for the seed box. The callers answer -1 with the default seed.
int SeedBox(const FormulaWindow& form) {
    for (int i = 0; i <= 3; ++i)
        if (form.Label(i)->text().contains(QStringLiteral("seed"), Qt::CaseInsensitive)) return i;
    return -1;
}

// The seed, with every input box read before anything is drawn or asked.
std::optional<int32_t> ReadSeed(FormulaWindow& form, std::vector<int32_t>& inputs, int count) {
    // Values are pushed in box order, so callers may index in[0] up to in[count - 1] once a seed
    // comes back. A nullopt means the refusal has already been shown, and the caller just returns.
    // A blank input goes on as 0.
    for (int box = 0; box < count; ++box) {
        const std::optional<int32_t> v = ReadWhole(form, box);
        if (!v) return std::nullopt;
        inputs.push_back(*v);
    }
    const int seedBox = SeedBox(form);
    // Blank has to be caught here: ReadWhole would read it as 0 and so fix the seed at 0 instead
    // of taking the default.
    if (seedBox < 0 || form.Value(seedBox)->text().trimmed().isEmpty())
        return numeric::MakeDefaultSeed();
    return ReadWhole(form, seedBox);
}

}  // namespace

// Unlike ReadSeed, this shows no refusal of its own and leaves the form's other boxes unread; text
// that is not blank goes straight to ParseLongInput.
int32_t ReadSeedInput(const FormulaWindow& form) {
    const int i = SeedBox(form);
    if (i < 0) return numeric::MakeDefaultSeed();
    const QString text = form.Value(i)->text().trimmed();
    if (text.isEmpty()) return numeric::MakeDefaultSeed();
    return launch::ParseLongInput(text);
}

void RandomiseSeries(FormulaWindow& form) {
    std::vector<int32_t> in;
    const std::optional<int32_t> seed = ReadSeed(form, in, 2);
    if (!seed) return;
    // The integer arguments select the computation's overload of the same name, not this function.
    const SeriesResult r = RandomiseSeries(*seed, in[0], in[1]);
    if (r.fault != 0) {
        if (r.box >= 0) return RefuseBox(form, r.box);
        return Refuse(form, QStringLiteral("Error: the boxes %1 and %2 must hold a series of at "
                                           "most 100000 numbers.")
                                .arg(BoxName(form, 0), BoxName(form, 1)));
    }
    // The seed is written even when it was the default one, since entering it again with the same
    // inputs is how a schedule is reproduced.
    FillTemplateField(QStringLiteral("seed"), N(*seed));
    for (size_t i = 0; i < r.order.size(); ++i) {
        report::RepeatTemplateBlock();
        // Every row names its subject, 0 included.
        FillTemplateField(QStringLiteral("index"), N(int64_t(r.x) + int64_t(i)));
        FillTemplateField(QStringLiteral("random"), N(r.order[i]));
    }
    Finish(form);
}

void RandomisePairs(FormulaWindow& form) {
    std::vector<int32_t> in;
    const std::optional<int32_t> seed = ReadSeed(form, in, 1);
    if (!seed) return;
    const int32_t n = in[0];
    // A number of pairs that cannot be allocated is refused before the balance question.
    if (n < 1 || int64_t(n) > kMostRandomised) return RefuseBox(form, 0);
    bool balanced = false;
    // An odd number of pairs, such as 7, cannot be split evenly, so the question is skipped and
    // balanced stays false.
    if (PairsOfferBalance(n))
        balanced = Ask(form,
                       QStringLiteral("Use equal number of intervention-control and "
                                      "control-intervention pairs?"),
                       dlg::kYesNo | dlg::kQuestion) == dlg::kResultYes;
    // Ask may have cleared the busy cursor, so it is set after the question and before the draw.
    services::SetBusyCursor();
    FillTemplateField(QStringLiteral("seed"),
                      balanced ? N(*seed) + QStringLiteral(",  balanced allocation") : N(*seed));
    const PairsResult r = RandomisePairs(*seed, n, balanced);
    // The seed field is already filled here, but the refusal closes the text without flushing it.
    if (r.fault != 0) return RefuseBox(form, 0);
    for (size_t i = 0; i < r.controlFirst.size(); ++i) {
        report::RepeatTemplateBlock();
        FillTemplateField(QStringLiteral("index"), N(int64_t(i) + 1) + QStringLiteral("  "));
        FillTemplateField(QStringLiteral("random"), r.controlFirst[i]
                                                        ? QStringLiteral("Control - Intervention")
                                                        : QStringLiteral("Intervention - Control"));
    }
    Finish(form);
}

void RandomiseTwoGroups(FormulaWindow& form) {
    std::vector<int32_t> in;
    const std::optional<int32_t> seed = ReadSeed(form, in, 1);
    if (!seed) return;
    const TwoGroupsResult r = RandomiseTwoGroups(*seed, in[0]);
    if (r.fault != 0) return RefuseBox(form, 0);
    FillTemplateField(QStringLiteral("seed"), N(*seed));
    // One index serves both lists, so they must be equally long. Each list is in ascending order,
    // so a row sets two subjects side by side without matching them.
    for (size_t j = 0; j < r.cases.size(); ++j) {
        report::RepeatTemplateBlock();
        FillTemplateField(QStringLiteral("case"), N(r.cases[j]));
        FillTemplateField(QStringLiteral("control"), N(r.controls[j]));
    }
    Finish(form);
}

void RandomiseBlocks(FormulaWindow& form) {
    std::vector<int32_t> in;
    const std::optional<int32_t> seed = ReadSeed(form, in, 3);
    if (!seed) return;
    const BlocksResult r = RandomiseBlocks(*seed, in[0], in[1], in[2]);
    // Only refusals of the second and third boxes leave here. One that concerns the total waits
    // until after the notice of a raised total, so that the user first sees which total was used.
    if (r.fault == kRandomInvalidInput && r.box > 0) return RefuseBox(form, r.box);
    // The box shows the total the schedule was drawn for, and the user is told why it changed.
    if (r.totalRaised) {
        // For example, 3 subjects in blocks of 4 become 4, and with random sizes and 3 treatments
        // a total of 5 becomes 6, which is 2t.
        form.SetBoxText(0, N(r.n));
        Ask(form,
            QStringLiteral("The number of subjects in total was raised from ") + N(r.typedTotal) +
                QStringLiteral(" to ") + N(r.n) +
                (r.randomSizes
                     ? QStringLiteral(", the smallest block of random size for ") + N(r.t) +
                           QStringLiteral(" treatments.")
                     : QStringLiteral(", one block of ") + N(r.b) + QStringLiteral(" subjects.")),
            dlg::kInformation);
    }
    if (r.fault == kRandomInvalidInput) return RefuseBox(form, 0);
    if (r.fault == kRandomNotDivisibleByTreatments) {
        Ask(form,
            QStringLiteral("Number of subjects must be divisible by the numer of treatments."),
            dlg::kExclamation);
        report::CloseReportText();
        return;
    }
    // With 10 subjects in blocks of 4 the final block holds 10 mod 4 = 2. This only informs: the
    // schedule is still written unless the block size is refused next.
    if (r.finalBlock != 0)
        Ask(form,
            QStringLiteral("The final block size will be ") + N(r.finalBlock) +
                QStringLiteral(" not ") + N(r.b) + QStringLiteral(" because\n") +
                QStringLiteral("the number of subjects is not divisible by the block size."),
            dlg::kInformation);
    if (r.fault == kRandomBlockNotDivisible) {
        Ask(form, QStringLiteral("Block size must be divisible by the number of treatments."),
            dlg::kExclamation);
        report::CloseReportText();
        return;
    }
    FillTemplateField(QStringLiteral("seed"), N(*seed));
    FillTemplateField(QStringLiteral("n"), N(r.n));
    // For random sizes r.b is 0, so the range is written instead: 3 treatments give "random
    // between 6 and 12". These bounds are worked out here from t, apart from the draw, and must
    // change along with it.
    FillTemplateField(QStringLiteral("b"), r.randomSizes
                                               ? QStringLiteral("random between ") + N(2 * r.t) +
                                                     QStringLiteral(" and ") + N(4 * r.t)
                                               : N(r.b));
    FillTemplateField(QStringLiteral("t"), N(r.t));
    // Rows run through the subjects in schedule order, numbered from 1, with no mark where one
    // block ends and the next begins.
    for (size_t e = 0; e < r.treatments.size(); ++e) {
        report::RepeatTemplateBlock();
        FillTemplateField(QStringLiteral("id"), N(int64_t(e) + 1));
        FillTemplateField(QStringLiteral("rx"), QString(QChar(TreatmentLetter(r.treatments[e]))));
    }
    Finish(form);
}

}  // namespace korvane::analyses::design
