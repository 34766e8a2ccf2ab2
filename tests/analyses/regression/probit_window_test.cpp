// probit_window_test.cpp: probit and logit analysis from the workbook window of the program as
// it starts: the three selections, the options dialog, the questions, the base analysis, each
// option, the faults and the copy to a report.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

#include "analyses/regression/regression_window.h"
#include "graphics/graph_state.h"
#include "graphics/text_metrics.h"
#include "launch/option_form.h"
#include "platform/grid/workbook.h"
#include "platform/metafile/graph_canvas.h"
#include "platform/richtext/rich_text_box.h"
#include "report/template_checker.h"
#include "tests/analyses/regression/regression_window_run.h"
#include "tests/support/recording_canvases.h"
#include "tests/support/started_program.h"

namespace korvane::analyses::regression {
namespace {

namespace dlg = platform::dialogs;

class ProbitRun : public korvane::testing::StartedProgramTest {
protected:
    void SetUp() override {
        StartedProgramTest::SetUp();
        korvane::testing::RecordGraphCanvases(canvases);
    }
    void TearDown() override {
        graphics::SetGraphCanvasFactory({});
        StartedProgramTest::TearDown();
    }
    // dose, subjects, responders from column 1, titled; an empty entry leaves its cell empty.
    void Book(const std::vector<QString>& dose, const std::vector<QString>& n,
              const std::vector<QString>& r) {
        form_ = NewWorkbook();
        ASSERT_NE(form_, nullptr);
        platform::grid::Workbook& book = form_->book();
        const std::vector<QString>* columns[3] = {&dose, &n, &r};
        const char* titles[3] = {"dose", "subjects", "dead"};
        for (int c = 0; c < 3; ++c) {
            book.setEntry(1, c + 1, QString::fromLatin1(titles[c]));
            for (size_t i = 0; i < columns[c]->size(); ++i)
                if (!(*columns[c])[i].isEmpty())
                    book.setEntry(int32_t(i) + 2, c + 1, (*columns[c])[i]);
        }
        for (int c = 1; c <= 3; ++c)
            worksheet::selectionScript().steps.push_back(
                {{platform::grid::CellRange{1, c, int32_t(dose.size()) + 1, c}},
                 worksheet::ScriptedSelection::Action::Ok});
    }
    // The options dialog answered with the log-dose choice and the confidence level.
    void Options(bool logDose, const QString& confidence) {
        options->Queue(launch::ScriptedOptionsDialogService::Press::Ok,
                       [logDose, confidence](launch::OptForm& f) {
                           f.Chk(0)->setChecked(logDose);
                           f.Sel(0)->setCurrentIndex(f.Sel(0)->findText(confidence));
                       });
    }
    // Runs the menu item; work runs on the shown window, which closes copying to a new report.
    void Run(const QString& item, std::function<void(RegressionWindow&)> work) {
        korvane::testing::RunRegressionWindow(
            *this, form_,
            {QStringLiteral("Regression  Correlation"), QStringLiteral("Probit Analysis"), item},
            std::move(work));
    }
    static QString Calculate(RegressionWindow& w, int32_t option) {
        w.Option(QStringLiteral("Sel_Probit"), option)->click();
        const int before = int(w.Out()->text().size());
        w.CalcButton()->click();
        return w.Out()->text().mid(before);
    }
    static QString Interpolate(RegressionWindow& w, int opt, const QString& value) {
        w.Option(QStringLiteral("Sel_Probit"), 1)->click();
        w.Opt(opt)->click();
        w.Value(0)->setText(value);
        const int before = int(w.Out()->text().size());
        w.CalcButton()->click();
        return w.Out()->text().mid(before);
    }
    QString ReportText() const {
        report::ReportForm* r = report::reportTable().currentReport();
        return r ? r->Out->TextString() : QString();
    }
    QStringList Texts(size_t canvas) const {
        QStringList t;
        for (const auto& p : canvases.at(canvas)->primitives())
            if (p.kind == platform::metafile::WmfPrimitive::Kind::Text) t << p.text;
        return t;
    }
    int Lines(size_t canvas, uint32_t colour) const {
        int n = 0;
        for (const auto& p : canvases.at(canvas)->primitives())
            n += p.kind == platform::metafile::WmfPrimitive::Kind::Line && p.pen.color == colour;
        return n;
    }
    QStringList Prompts() {
        QStringList shown;
        for (const dlg::MessageRequest& r : messages->Shown()) shown << r.prompt;
        return shown;
    }
    worksheet::WorksheetForm* form_ = nullptr;
    korvane::testing::RecordedCanvases canvases;
};

void ExpectProbitHolds(const QString& text, std::initializer_list<const char*> lines) {
    for (const char* line : lines)
        EXPECT_TRUE(text.contains(QString::fromUtf8(line))) << line << "\n" << text.toStdString();
}

TEST_F(ProbitRun, LogDoseProbitWithEveryOption) {
    // Row 2 has no responders: left out. The doses arrive unsorted.
    Book({"64", "128", "2", "4", "8", "16", "32"}, {"50", "50", "50", "50", "50", "50", "50"},
         {"48", "", "4", "12", "15", "33", "38"});
    Options(true, "90");
    inputs->Queue(QStringLiteral("0"));   // no control subjects
    inputs->Queue(QStringLiteral("10"));  // the further centile
    report::TemplateChecker check;
    Run(QStringLiteral("Probit Model..."), [&](RegressionWindow& w) {
        EXPECT_EQ(w.Frame(QStringLiteral("Sel_Probit"))->property("Tag").toString(), "Probit");
        EXPECT_EQ(w.Tag(), "Probit");
        EXPECT_TRUE(w.Frame(QStringLiteral("Sel_Probit"))->isVisible());
        // Rscript probit_reference.R ("log probit"): a, b, ED50 and ED10 with 90% limits;
        // no heterogeneity (P = 0.3638), so the limits without it are printed.
        ExpectProbitHolds(
            w.Out()->text(),
            {"probit sigmoid curve", "a (intercept) = -2.019453", "b (slope) = 1.922607",
             "(ED50) = 11.229807", "(No Heterogeneity): 9.476768 to 13.304788",
             "10% response = 2.419929", "(No Heterogeneity): 1.703588 to 3.159563",
             "heterogeneity = 4.325205 (df = 4) P = 0.3638"});
        // Predict Y value of dose 10: x is its logarithm; Predict X value of 0.5: ED50.
        ExpectProbitHolds(Interpolate(w, 0, "10"),
                          {"dose (as used in the model) = 1", "= 0.461424"});
        EXPECT_EQ(w.Label2()->text(), "X value");
        ExpectProbitHolds(Interpolate(w, 1, "0.5"), {"dose = 11.229807"});
        EXPECT_EQ(w.Label2()->text(), "Proportional Response (0-1)");
        // Choosing Interpolate again keeps the response direction.
        w.Option(QStringLiteral("Sel_Probit"), 2)->click();
        w.Option(QStringLiteral("Sel_Probit"), 1)->click();
        EXPECT_EQ(w.Label2()->text(), "Proportional Response (0-1)");
        EXPECT_TRUE(Interpolate(w, 1, "1").isEmpty());
        const QString more = Calculate(w, 2);
        // The fit's own rows in dose order, each with its dose; no natural response block.
        ExpectProbitHolds(more, {"without heterogeneity", "Row\tDose\tSubjects", "1\t2\t50\t4\t",
                                 "6\t64\t50\t48\t"});
        EXPECT_FALSE(more.contains("Natural response rate"));
        EXPECT_FALSE(more.contains("7\t"));
        EXPECT_EQ(w.CalcButton()->text(), "Calculate");
        Calculate(w, 0);
        EXPECT_EQ(w.CalcButton()->text(), "Plot");
    });
    // The options dialog: one check box and the confidence list 90 to 99 with 95 selected.
    ASSERT_EQ(options->Shown().size(), 1u);
    const launch::OptFormShown& shown = options->Shown()[0];
    EXPECT_EQ(shown.caption, "Select probit options");
    ASSERT_EQ(shown.items.size(), 1u);
    EXPECT_EQ(shown.items[0].caption, "Calc log10 of doses");
    ASSERT_GE(shown.lists.size(), 1u);
    EXPECT_EQ(shown.lists[0].label, "Confidence (%)");
    EXPECT_EQ(shown.lists[0].entries.front(), "90");
    EXPECT_EQ(shown.lists[0].entries.back(), "99");
    EXPECT_EQ(shown.lists[0].text, "95");
    ASSERT_EQ(canvases.size(), 1u);
    EXPECT_TRUE(Texts(0).contains("Proportional Response with 90% CI"));
    EXPECT_TRUE(Texts(0).contains("dead / subjects"));
    EXPECT_TRUE(Texts(0).contains("dose"));
    EXPECT_GT(Lines(0, 0x00FF00), 10);  // the fitted curve
    EXPECT_GT(Lines(0, 0xFF00FF), 10);  // its band
    EXPECT_TRUE(ReportText().contains("probit sigmoid curve"));
    EXPECT_TRUE(ReportText().contains("Probit interpolation"));
    EXPECT_TRUE(check.Problems().isEmpty()) << check.Summary().toStdString();
}

// The slope's P is on the distribution its limits use: the normal one without heterogeneity,
// t on k - 2 df with it. The shallow slope would be "not significant" on t with 3 df
// (P = 0.055) though its normal P is 0.0022.
TEST_F(ProbitRun, SlopeTestFollowsTheHeterogeneity) {
    struct Case {
        std::vector<QString> dose, r;
        const char* chiSquare;
        const char* slope;
    };
    // R: glm(cbind(r, n - r) ~ log10(dose), binomial(link = "probit")) gives z and P without
    // heterogeneity, quasibinomial(link = "probit") t and P on k - 2 df with it
    // (probit_reference.R, "slope test").
    const Case cases[] = {
        {{"1", "2", "4", "8", "16"},
         {"2", "8", "19", "31", "38"},
         "heterogeneity = 0.0566126 (df = 3) P = 0.9965",
         "t for the slope = 8.656383 (df = infinity) P < 0.0001"},  // R: z 8.656383, P 4.9e-18
        {{"1", "2", "4", "8", "16"},
         {"10", "12", "17", "18", "22"},
         "heterogeneity = 0.307056 (df = 3) P = 0.9587",
         "t for the slope = 3.062092 (df = infinity) P = 0.0022"},  // R: z 3.062092, P 0.00220
        {{"1", "2", "4", "8", "16", "32"},
         {"2", "14", "9", "30", "24", "39"},
         "heterogeneity = 23.780056 (df = 4) P < 0.0001",
         "t for the slope = 3.528596 (df = 4) P = 0.0243"},  // R: t 3.528596, P 0.02426
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slope);
        Book(c.dose, std::vector<QString>(c.dose.size(), QStringLiteral("40")), c.r);
        Options(true, "95");
        inputs->Queue(QStringLiteral("0"));
        inputs->Queue(QStringLiteral("90"));
        Run(QStringLiteral("Probit Model..."), [&](RegressionWindow& w) {
            const QString out = w.Out()->text();
            ExpectProbitHolds(out, {c.chiSquare, c.slope});
            EXPECT_FALSE(out.contains("The slope is not significant")) << out.toStdString();
        });
    }
}

// Doses sharing a large offset print the slope, the heterogeneity and the response at a dose
// of the doses without it. R: glm(cbind(r, 40 - r) ~ dose, binomial(link = "probit")) on doses
// 1 to 3: slope 1.06497697581, Pearson chi-square 0.966373816956, ED50 2.03554793882.
TEST_F(ProbitRun, OffsetDosesPrintTheFiguresOfTheDosesWithoutIt) {
    const char* doses[] = {"1", "1.25", "1.5", "2", "2.5", "3"};
    const std::vector<QString> dead = {"4", "8", "13", "20", "28", "33"};
    for (const double offset : {0.0, 1e6, 1e9, 1e12}) {
        SCOPED_TRACE(offset);
        std::vector<QString> dose;
        for (const char* d : doses) dose.push_back(QString::number(offset + std::stod(d), 'f', 2));
        Book(dose, std::vector<QString>(dose.size(), QStringLiteral("40")), dead);
        Options(false, "95");
        inputs->Queue(QStringLiteral("0"));
        inputs->Queue(QStringLiteral("90"));
        Run(QStringLiteral("Probit Model..."), [&](RegressionWindow& w) {
            ExpectProbitHolds(w.Out()->text(),
                              {"b (slope) = 1.064977", "heterogeneity = 0.966374 (df = 4)"});
            // The response at the offset dose 2, and the dose of half the response less
            // the offset.
            ExpectProbitHolds(Interpolate(w, 0, QString::number(offset + 2, 'f', 0)),
                              {"= 0.484901"});
            const QString ed50 = Interpolate(w, 1, "0.5");
            const qsizetype at = ed50.indexOf("dose = ");
            ASSERT_GE(at, 0) << ed50.toStdString();
            const double m = ed50.mid(at + 7).section(QRegularExpression("\\s"), 0, 0).toDouble();
            // Printed to 12 digits, the whole part never rounded away: beside 1e12 no
            // decimal is left.
            EXPECT_NEAR(m - offset, 2.03554793882,
                        1e-5 + std::max(offset * 1e-11, offset > 1e11 ? 0.5 : 0.0))
                << ed50.toStdString();
        });
    }
}

TEST_F(ProbitRun, LogitWithAControlRowAndANaturalResponse) {
    // The dose-0 row is the control group: 30 subjects, 3 responders; nothing asked about it.
    Book({"0", "1", "2", "4", "8", "16"}, {"30", "40", "40", "40", "40", "40"},
         {"3", "6", "9", "15", "27", "36"});
    Options(true, "95");
    inputs->Queue(QStringLiteral("abc"));  // the centile: letters give 90
    report::TemplateChecker check;
    Run(QStringLiteral("Logit Model..."), [&](RegressionWindow& w) {
        EXPECT_EQ(w.Frame(QStringLiteral("Sel_Probit"))->property("Tag").toString(), "Logit");
        ExpectProbitHolds(w.Out()->text(), {"logit sigmoid curve", "Dose giving 90% response"});
        const QString more = Calculate(w, 2);
        // Five dose rows, the control row not among them.
        ExpectProbitHolds(more, {"Natural response rate", "1\t1\t40\t6\t", "5\t16\t40\t36\t"});
        EXPECT_FALSE(more.contains("\t30\t3\t")) << more.toStdString();
        ExpectProbitHolds(
            Interpolate(w, 0, "0"),
            {"= -30", "Incorporating natural mortality, proportional response = 0.1"});
        ExpectProbitHolds(Interpolate(w, 1, "0.5"), {"Not considering natural mortality."});
    });
    EXPECT_TRUE(check.Problems().isEmpty()) << check.Summary().toStdString();
    // Only the centile was asked.
    ASSERT_EQ(inputs->Shown().size(), 1u);
    EXPECT_TRUE(inputs->Shown()[0].prompt.startsWith("Two values are calculated"));
}

TEST_F(ProbitRun, FaultsAreShownAndEveryOptionThenSaysSo) {
    struct Case {
        std::vector<QString> dose, n, r;
        const char* message;
    };
    const Case cases[] = {
        // A control row with more responders than subjects.
        {{"0", "1", "2", "4"},
         {"5", "10", "10", "10"},
         {"6", "2", "5", "9"},
         "Responders > Subjects"},
        // Two usable rows.
        {{"1", "2"}, {"10", "10"}, {"2", "8"}, "Dose levels < 2"},
        // A second zero dose on the log scale.
        {{"0", "0", "2", "4"},
         {"10", "10", "10", "10"},
         {"1", "2", "5", "9"},
         "> 1 Dose level <= 0"},
    };
    for (const Case& c : cases) {
        messages->ClearShown();
        Book(c.dose, c.n, c.r);
        Options(true, "95");
        if (c.dose.front() != "0") inputs->Queue(QStringLiteral("0"));
        inputs->Queue(QStringLiteral("90"));
        Run(QStringLiteral("Probit Model..."), [&](RegressionWindow& w) {
            EXPECT_TRUE(w.Out()->text().isEmpty());
            ASSERT_FALSE(messages->Shown().empty());
            EXPECT_EQ(messages->Shown().front().prompt, c.message);
            EXPECT_EQ(messages->Shown().front().caption, "Fault in Probit Analysis");
            for (int32_t option : {0, 1, 2}) {
                messages->ClearShown();
                w.Option(QStringLiteral("Sel_Probit"), option)->click();
                w.Value(0)->setText(QStringLiteral("0.5"));
                w.CalcButton()->click();
                EXPECT_EQ(Prompts(), QStringList{"The probit model could not be fitted: there "
                                                 "are no results to use."})
                    << option;
            }
        });
        EXPECT_TRUE(canvases.empty());
    }
}

TEST_F(ProbitRun, AskedControlGroupAboveItsSubjectsIsRefused) {
    Book({"1", "2", "4", "8"}, {"10", "10", "10", "10"}, {"2", "5", "7", "9"});
    Options(false, "95");
    inputs->Queue(QStringLiteral("4"));  // control subjects
    inputs->Queue(QStringLiteral("5"));  // control responders
    inputs->Queue(QStringLiteral("90"));
    Run(QStringLiteral("Probit Model..."),
        [&](RegressionWindow&) { EXPECT_EQ(Prompts().value(0), "Responders > Subjects"); });
}

// Equal dose steps crowd towards the right of the log-dose axis; its labels, as the plot lays
// them out (centred on their ticks, measured in the label font), never run into each other,
// and its ticks never merge into a bar.
TEST_F(ProbitRun, LogDoseAxisLabelsNeverOverlap) {
    graphics::SetMeasuringSurface(std::make_unique<graphics::FixedTextMetrics>());
    const std::vector<std::vector<QString>> ranges = {
        {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"},
        {"0.001", "0.01", "0.1", "1", "10", "100", "1000"},
        {"2", "4", "8", "16", "32", "64"},
    };
    for (const std::vector<QString>& dose : ranges) {
        SCOPED_TRACE(dose.back().toStdString());
        std::vector<QString> n, r;
        for (size_t i = 0; i < dose.size(); ++i) {
            n.push_back(QStringLiteral("50"));
            r.push_back(QString::number(3 + 44 * int(i) / int(dose.size() - 1)));
        }
        Book(dose, n, r);
        Options(true, "95");
        inputs->Queue(QStringLiteral("0"));
        inputs->Queue(QStringLiteral("90"));
        const size_t before = canvases.size();
        Run(QStringLiteral("Probit Model..."), [&](RegressionWindow& w) { Calculate(w, 0); });
        ASSERT_EQ(canvases.size(), before + 1);
        const graphics::RecordingGraphCanvas& c = *canvases.back();
        const int axisY = c.height() - graphics::Graph().PlotBottom;
        struct Span {
            QString text;
            double left = 0, right = 0;
        };
        std::vector<Span> labels;
        std::vector<int> ticks;
        for (const auto& p : c.primitives()) {
            if (p.kind == platform::metafile::WmfPrimitive::Kind::Text &&
                p.points.at(0).y() == axisY + 12 &&
                (p.textAlign & platform::metafile::wmf::kTaCenter) ==
                    platform::metafile::wmf::kTaCenter) {
                graphics::MeasuringSurface().setFont(
                    {p.font.faceName, -p.font.height / 1.4, p.font.weight == 700, p.font.italic});
                const double half = graphics::MeasuringSurface().textWidth(p.text) / 2;
                labels.push_back({p.text, p.points[0].x() - half, p.points[0].x() + half});
            } else if (p.kind == platform::metafile::WmfPrimitive::Kind::Line &&
                       p.points.at(0).y() == axisY && p.points.at(1).y() > axisY &&
                       p.points[0].x() == p.points[1].x()) {
                ticks.push_back(p.points[0].x());
            }
        }
        ASSERT_GE(labels.size(), 2u);
        QStringList overlapping;
        for (size_t i = 1; i < labels.size(); ++i)
            if (labels[i - 1].right > labels[i].left)
                overlapping << labels[i - 1].text + u'/' + labels[i].text;
        EXPECT_TRUE(overlapping.isEmpty()) << overlapping.join(u' ').toStdString();
        ASSERT_GE(ticks.size(), 5u);
        int merged = 0;
        for (size_t i = 1; i < ticks.size(); ++i) merged += ticks[i] - ticks[i - 1] < 3;
        EXPECT_EQ(merged, 0);
    }
    graphics::SetMeasuringSurface(nullptr);
}

// A log-dose axis is labelled across the whole range of the doses, its low end as its high
// end: the first label no more than half a decade (a factor of 10^0.5) above the smallest dose,
// the last no more than that below the largest, and no decade without a label between them.
TEST_F(ProbitRun, LogDoseAxisLabelsCoverTheDoses) {
    struct Case {
        std::vector<QString> dose;
        QStringList labels;  // when set, the labels drawn, in order
    };
    const Case cases[] = {
        {{"1", "2", "4", "8", "16"}, {"1", "2", "5", "10", "20"}},
        {{"3", "4", "5", "6", "7", "8", "9"}, {}},
        {{"0.001", "0.01", "0.1", "1", "10", "100", "1000"}, {}},
        {{"2", "4", "8", "16", "32", "64"}, {}},
        {{"50", "100", "200", "400"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dose.back().toStdString());
        std::vector<QString> n, r;
        for (size_t i = 0; i < c.dose.size(); ++i) {
            n.push_back(QStringLiteral("40"));
            r.push_back(QString::number(2 + 36 * int(i) / int(c.dose.size() - 1)));
        }
        Book(c.dose, n, r);
        Options(true, "95");
        inputs->Queue(QStringLiteral("0"));
        inputs->Queue(QStringLiteral("90"));
        const size_t before = canvases.size();
        Run(QStringLiteral("Probit Model..."), [&](RegressionWindow& w) { Calculate(w, 0); });
        ASSERT_EQ(canvases.size(), before + 1);
        const graphics::RecordingGraphCanvas& canvas = *canvases.back();
        const int axisY = canvas.height() - graphics::Graph().PlotBottom;
        QStringList labels;
        for (const auto& p : canvas.primitives())
            if (p.kind == platform::metafile::WmfPrimitive::Kind::Text &&
                p.points.at(0).y() == axisY + 12 &&
                (p.textAlign & platform::metafile::wmf::kTaCenter) ==
                    platform::metafile::wmf::kTaCenter)
                labels << p.text;
        if (!c.labels.isEmpty()) {
            EXPECT_EQ(labels, c.labels);
        }
        ASSERT_GE(labels.size(), 2) << labels.join(u' ').toStdString();
        std::vector<double> at;
        for (const QString& l : labels) at.push_back(std::log10(l.toDouble()));
        const double lo = std::log10(c.dose.front().toDouble());
        const double hi = std::log10(c.dose.back().toDouble());
        EXPECT_GE(at.front(), lo - 1e-12) << labels.join(u' ').toStdString();  // none below
        EXPECT_LE(at.front() - lo, 0.5) << labels.join(u' ').toStdString();
        EXPECT_LE(hi - at.back(), 0.5) << labels.join(u' ').toStdString();
        for (size_t i = 1; i < at.size(); ++i)
            EXPECT_LE(at[i] - at[i - 1], 1 + 1e-12) << labels.join(u' ').toStdString();
    }
}

TEST(ProbitTemplates, FilesAreWellFormed) {
    for (const char* name : {"probit.rtf", "intprobx.rtf", "intproby.rtf", "probmore.rtf"}) {
        const QStringList problems = report::TemplateFileProblems(
            QStringLiteral(KORVANE_TEST_SOURCE_DIR "/templates/") + QString::fromLatin1(name));
        EXPECT_TRUE(problems.isEmpty()) << name << ": " << problems.join(u'\n').toStdString();
    }
}

}  // namespace
}  // namespace korvane::analyses::regression
