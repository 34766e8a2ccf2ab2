// scale_limits_test.cpp: every graph that asks for scale limits, drawn with limits inside the
// range of its data, keeps its drawing inside its frame: nothing runs past the axes into the
// labels, the title or the report around the picture.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <functional>

#include "graphics/box_whisker_options.h"
#include "graphics/chart_options_dialog.h"
#include "graphics/effect_size_forest_plot.h"
#include "graphics/graph_option_dialog.h"
#include "graphics/histogram_bin_dialog.h"
#include "graphics/scale_limits_dialog.h"
#include "graphics/strata_forest_plot.h"
#include "launch/option_form.h"
#include "platform/richtext/rich_text_box.h"
#include "report/report_table.h"
#include "report/result_box.h"
#include "tests/graphics/commands/plot_command_support.h"

namespace korvane::graphics {
namespace {

using testing::Drawn;
using testing::Kind;
using Press = ScriptedGraphDialogService::Press;
using OptionPress = launch::ScriptedOptionsDialogService::Press;

// The Scale Limits answer: the typed limits of the axes the graph asks for (empty: not asked).
std::function<void(GraphOptionDialog&)> Limits(const char* yLower, const char* yUpper,
                                               const char* xLower, const char* xUpper) {
    return [=](GraphOptionDialog& d) {
        auto* f = dynamic_cast<ScaleForm*>(&d);
        ASSERT_NE(f, nullptr);
        if (*yUpper) f->Text1->setText(QString::fromLatin1(yUpper));
        if (*yLower) f->Text2->setText(QString::fromLatin1(yLower));
        if (*xUpper) f->Text3->setText(QString::fromLatin1(xUpper));
        if (*xLower) f->Text4->setText(QString::fromLatin1(xLower));
    };
}

QStringList Numbers(std::initializer_list<double> values) {
    QStringList out;
    for (double v : values) out << QString::number(v, 'g', 15);
    return out;
}

class ScaleLimitsTest : public testing::PlotCommandTest {
protected:
    void SetUp() override {
        PlotCommandTest::SetUp();
        Graph().Options.RequestScales = true;
        box = std::make_unique<platform::richtext::RichTextBox>();
        report::MarkAsResultBox(box.get(), 150250);
    }
    void TearDown() override {
        Graph().Options.RequestScales = false;
        box.reset();
        PlotCommandTest::TearDown();
    }
    void RunGraph(worksheet::WorksheetForm* book, const QString& caption) {
        Run(book, book->H_Graphics, caption);
    }
    std::unique_ptr<platform::richtext::RichTextBox> box;
};

struct GraphCase {
    const char* name;
    std::function<void(ScopedScriptedGraphDialogs&)> draw;
};

// What lies outside the frame is the frame's own: axis ticks reach 12 units out, and a marker
// or an error bar's cap whose value lies at the end of a scale (which may fall short of the
// data by a twentieth of a step) up to 16; texts stand below and left of the frame (scales,
// axis titles, legends),
// right of it only at its height (the control chart's line labels, the forest plots' values),
// and above it only up to the title's line.
void ExpectInsideTheFrame(const std::vector<Drawn>& all) {
    const GraphState& g = Graph();
    const int32_t left = g.PlotLeft, right = g.PlotLeft + g.PlotWidth, bottom = g.PlotBottom,
                  top = g.PlotBottom + g.PlotHeight;
    constexpr int32_t reach = 16;
    int inside = 0;
    for (const Drawn& d : all) {
        if (d.kind == Kind::Text) {
            const QPoint p = d.points[0];
            EXPECT_LE(p.y(), top + 90) << "text above the title: " << d.text.toStdString();
            if (p.x() > right + reach) {
                EXPECT_TRUE(p.y() >= bottom - reach && p.y() <= top + 30)
                    << "text right of the frame: " << d.text.toStdString() << " at " << p.x()
                    << ", " << p.y();
            }
            continue;
        }
        bool within = true, offTheAxes = false;
        for (const QPoint& p : d.points) {
            EXPECT_TRUE(p.x() >= left - reach && p.x() <= right + reach &&
                        p.y() >= bottom - reach && p.y() <= top + reach)
                << "kind " << int(d.kind) << " at " << p.x() << ", " << p.y() << " outside " << left
                << ".." << right << " x " << bottom << ".." << top;
            within = within && PlotFrame().grown(kFrameSlack).contains(p.x(), p.y());
            offTheAxes = offTheAxes || (p.x() > left && p.y() > bottom);
        }
        inside += within && offTheAxes;
    }
    // The data itself was drawn, inside: more than the axis lines lie in the frame.
    EXPECT_GE(inside, 3);
}

// Every graph that asks for scale limits, with limits inside the range of its data.
TEST_F(ScaleLimitsTest, LimitsInsideTheDataKeepEveryGraphInsideItsFrame) {
    // Values from 1e-8 to 4e-6 against values from 1e8 to 4e9, as in a report of the fault.
    const QStringList ys = Numbers({1e-8, 5e-7, 9e-7, 1.5e-6, 2.2e-6, 3e-6, 4e-6});
    const QStringList xb = Numbers({1e8, 6e8, 1.1e9, 1.6e9, 2.3e9, 3.1e9, 4e9});
    QStringList around50;  // 60 values from 35 to 65
    for (int i = 0; i < 60; ++i) around50 << QString::number(50 + 15 * std::sin(i * 0.7), 'f', 3);
    const GraphCase cases[] = {
        {"scatter, joined",
         [&](ScopedScriptedGraphDialogs& dialogs) {
             auto* book = Book({{"ys", ys}, {"xb", xb}});
             inputs->Queue(QStringLiteral("1"));
             dialogs->Queue(Press::Ok, [](GraphOptionDialog& d) {
                 static_cast<ChartOptionsForm&>(d).join->setChecked(true);
             });
             dialogs->Queue(Press::Ok, Limits("0", "1E-06", "0", "2E+09"));
             Select(1, 1, 8);
             Select(2, 2, 8);
             RunGraph(book, QStringLiteral("&Scatter"));
         }},
        {"error bars",
         [&](ScopedScriptedGraphDialogs& dialogs) {
             auto* book = Book({{"ys", ys},
                                {"xb", xb},
                                {"up", Numbers({2e-8, 6e-7, 1e-6, 1.7e-6, 2.5e-6, 3.4e-6, 4.5e-6})},
                                {"low", Numbers({0, 4e-7, 8e-7, 1.3e-6, 1.9e-6, 2.6e-6, 3.5e-6})}});
             inputs->Queue(QStringLiteral("1"));
             dialogs->Queue(Press::Ok, [](GraphOptionDialog& d) {
                 static_cast<ChartOptionsForm&>(d).join->setChecked(true);
             });
             dialogs->Queue(Press::Ok, Limits("2E-07", "1.2E-06", "5E+08", "2E+09"));
             for (int c = 1; c <= 4; ++c) Select(c, c, 8);
             RunGraph(book, QStringLiteral("&Error Bar"));
         }},
        {"ladder",
         [&](ScopedScriptedGraphDialogs& dialogs) {
             auto* book = Book({{"Before", {"1", "5", "9", "14", "20"}},
                                {"After", {"3", "4", "12", "18", "25"}}});
             dialogs->Queue(Press::Ok);
             dialogs->Queue(Press::Ok, Limits("4", "15", "", ""));
             Select(1, 2, 6);
             RunGraph(book, QStringLiteral("&Ladder"));
         }},
        {"control chart with its SD lines",
         [&](ScopedScriptedGraphDialogs& dialogs) {
             QStringList order;
             for (int i = 1; i <= 60; ++i) order << QString::number(i);
             auto* book = Book({{"Weight", around50}, {"Sample", order}});
             dialogs->Queue(Press::Ok, [](GraphOptionDialog& d) {
                 for (QCheckBox* c : static_cast<ChartOptionsForm&>(d).chk) c->setChecked(true);
             });
             dialogs->Queue(Press::Ok, Limits("45", "55", "10", "40"));
             Select(1, 1, 61);
             Select(2, 2, 61);
             RunGraph(book, QStringLiteral("&Control"));
         }},
        {"histogram with its normal curve",
         [&](ScopedScriptedGraphDialogs& dialogs) {
             auto* book = Book({{"Weight", around50}});
             dialogs->Queue(Press::Ok, [](GraphOptionDialog& d) {
                 auto& f = static_cast<HistogramBinForm&>(d);
                 f.Bins->setText(QStringLiteral("6"));
                 f.MidMin->setText(QStringLiteral("37.5"));
                 f.MidInt->setText(QStringLiteral("5"));
             });
             messages->Queue(6);  // overlay the normal curve
             inputs->Queue(QStringLiteral("Weights"));
             inputs->Queue(QStringLiteral("kg"));
             dialogs->Queue(Press::Ok, Limits("0", "8", "", ""));
             Select(1, 1, 61);
             RunGraph(book, QStringLiteral("&Histogram"));
         }},
        {"box and whisker",
         [&](ScopedScriptedGraphDialogs& dialogs) {
             auto* book = Book({{"xb", xb}, {"xc", Numbers({5e8, 9e8, 1.2e9, 1.4e9, 8e9})}});
             dialogs->Queue(Press::Ok, [](GraphOptionDialog& d) {
                 static_cast<BoxWhiskerOptionsForm&>(d).fences->setChecked(true);
             });
             dialogs->Queue(Press::Ok, Limits("", "", "1E+09", "2E+09"));
             Select(1, 2, 8);
             RunGraph(book, QStringLiteral("&Box && Whisker"));
         }},
        {"spread",
         [&](ScopedScriptedGraphDialogs& dialogs) {
             auto* book = Book({{"xb", xb}, {"ys", ys}});
             dialogs->Queue(Press::Ok);
             dialogs->Queue(Press::Ok, Limits("", "", "5E+08", "2.5E+09"));
             Select(1, 1, 8);
             RunGraph(book, QStringLiteral("Sprea&d"));
         }},
        {"survival",
         [&](ScopedScriptedGraphDialogs& dialogs) {
             auto* book = Book({{"Time", {"2", "3", "5", "8", "12", "15", "21"}},
                                {"Event", {"1", "0", "1", "1", "0", "1", "1"}},
                                {"S", {"0.857", "0.857", "0.686", "0.514", "0.514", "0.257", "0"}},
                                {"Lower", {"0.6", "0.6", "0.4", "0.2", "0.2", "0.05", "0"}},
                                {"Upper", {"1", "1", "0.9", "0.8", "0.8", "0.6", "0.3"}}});
             inputs->Queue(QStringLiteral("1"));
             inputs->Queue(QStringLiteral("Survival"));
             inputs->Queue(QString());  // no series title: no legend
             options->Queue(OptionPress::Ok,
                            [](launch::OptForm& f) { f.Chk(0)->setChecked(true); });
             dialogs->Queue(Press::Ok, Limits("", "", "4", "10"));
             for (int c = 1; c <= 5; ++c) Select(c, c, 8);
             RunGraph(book, QStringLiteral("S&urvival"));
         }},
        {"forest plot, linear axis",
         [&](ScopedScriptedGraphDialogs& dialogs) {
             auto* book = Book({{"Trial", {"Smith", "Jones", "Brown", "Overall"}},
                                {"Diff", {"-0.8", "1.6", "3", "0.9"}},
                                {"Lower", {"-2.5", "0.2", "1.2", "0.1"}},
                                {"Upper", {"0.5", "3.5", "6", "1.7"}},
                                {"Weight", {"30", "20", "10", "60"}},
                                {"Pool", {"0", "0", "0", "-1"}}});
             for (int32_t c : {2, 3, 4, 5, 6}) Select(c, c, 5);
             Select(1, 1, 5);
             inputs->Queue(QStringLiteral("Trials"));
             options->Queue(OptionPress::Ok,
                            [](launch::OptForm& f) { f.Opt(1)->setChecked(true); });
             dialogs->Queue(Press::Ok, Limits("", "", "-1", "2"));
             inputs->Queue(QStringLiteral("difference (95% CI)"));
             RunGraph(book, QStringLiteral("&Forest (Meta-Analysis)"));
         }},
        {"difference forest plot of strata",
         [&](ScopedScriptedGraphDialogs& dialogs) {
             StrataForestPlotArgs a;
             a.labels = {QStringLiteral("Stratum 1"), QStringLiteral("Stratum 2"),
                         QStringLiteral("Stratum 3")};
             a.estimates = {-0.6, 0.2, 0.9};
             a.lowerLimits = {-1.2, -0.1, 0.5};
             a.upperLimits = {-0.1, 0.5, 1.6};
             a.weights = {10, 20, 15};
             a.pooledRows = 1;
             a.pooledEstimate = 1.4;
             a.pooledLower = 1.1;
             a.pooledUpper = 1.8;
             a.target = box.get();
             dialogs->Queue(Press::Ok, Limits("", "", "-0.5", "1"));
             ASSERT_TRUE(DrawDifferenceForestPlot(a));
         }},
        {"effect size forest plot",
         [&](ScopedScriptedGraphDialogs& dialogs) {
             EffectSizeForestPlotArgs a;
             a.labels = {QStringLiteral("Study 1"), QStringLiteral("Study 2")};
             a.estimates = {-0.9, 0.6};
             a.lowerLimits = {-1.5, 0.2};
             a.upperLimits = {-0.3, 1.0};
             a.firstSizes = {20, 30};
             a.secondSizes = {20, 30};
             a.pooledRows = 1;
             a.pooledEstimate = -1.2;
             a.pooledLower = -1.6;
             a.pooledUpper = -0.8;
             a.target = box.get();
             dialogs->Queue(Press::Ok, Limits("", "", "-0.5", "1"));
             ASSERT_TRUE(DrawEffectSizeForestPlot(a));
         }},
    };
    for (const GraphCase& c : cases) {
        SCOPED_TRACE(c.name);
        {
            ScopedScriptedGraphDialogs dialogs;
            c.draw(dialogs);
            EXPECT_EQ(dialogs->PendingAnswers(), 0u);
        }
        for (const auto& m : messages->Shown())
            if (!m.prompt.startsWith(QStringLiteral("Overlay")))
                ADD_FAILURE() << m.prompt.toStdString();
        messages->ClearShown();
        EXPECT_TRUE(worksheet::selectionScript().steps.empty());
        worksheet::selectionScript().steps.clear();
        ExpectInsideTheFrame(Picture());
    }
}

// The text graphs that ask for limits: a point beyond them is not marked, and a box beyond
// them is cut at the scale's columns, so that nothing lands on the scale labels or past the
// axis.
TEST_F(ScaleLimitsTest, LimitsInsideTheDataKeepTheTextGraphsOnTheirScales) {
    // 4.2, 4.6 and 13.4 lie just past the scale (5 to 13): marked, they would land on the
    // scale's labels and past its end.
    const QStringList values = Numbers({1, 4.2, 4.6, 5.5, 7, 9, 11, 12.5, 13.4, 19});
    // The lines of every open report, where the text graphs went.
    const auto reportLines = [] {
        QStringList lines;
        for (const QPointer<report::ReportForm>& r : report::reportTable().ReportForms)
            if (r)
                lines << r->Out->TextString().split(QRegularExpression(QStringLiteral("[\r\n]")));
        return lines;
    };
    {
        auto* book = Book({{"Weight", values}, {"Dose", values}});
        ScopedScriptedGraphDialogs dialogs;
        dialogs->Queue(Press::Ok);
        dialogs->Queue(Press::Ok, Limits("5", "12", "5", "12"));
        Select(1, 1, 11);
        Select(2, 2, 11);
        RunGraph(book, QStringLiteral("Sca&tter (Text)"));
        EXPECT_EQ(dialogs->PendingAnswers(), 0u);
    }
    {
        SCOPED_TRACE("text scatter");
        // Above its X axis line the graph marks points only right of the Y scale's "+" or
        // "|" (column 14) and up to the axis's end (column 76); on and below that line (the X
        // scale's labels and title) it marks none.
        const QStringList lines = reportLines();
        int marks = 0;
        bool inGraph = false, belowTheAxis = false;
        for (const QString& line : lines) {
            if (line.contains(QStringLiteral("Scatter plot from"))) inGraph = true;
            if (!inGraph) continue;
            if (line.contains(QStringLiteral("/+-"))) belowTheAxis = true;
            if (line.contains(QStringLiteral("Box & whisker"))) break;
            for (qsizetype c = 0; c < line.size(); ++c) {
                if (line[c] != u'*') continue;
                ++marks;
                EXPECT_TRUE(!belowTheAxis && c + 1 > 14 && c + 1 <= 76)
                    << "mark at column " << c + 1 << " of: " << line.toStdString();
            }
        }
        EXPECT_GE(marks, 3) << lines.join(u'\n').toStdString();
    }
    {
        auto* book = Book({{"Spread", values}});
        ScopedScriptedGraphDialogs dialogs;
        dialogs->Queue(Press::Ok);
        dialogs->Queue(Press::Ok, Limits("", "", "8", "12"));
        listChooser->answers = {QStringLiteral("New Report")};
        Select(1, 1, 11);
        RunGraph(book, QStringLiteral("B&ox && Whisker (Text)"));
        EXPECT_EQ(dialogs->PendingAnswers(), 0u);
    }
    {
        SCOPED_TRACE("text box and whisker");
        // The box's row: its label whole, the box within the scale's columns, nothing past them.
        const QStringList lines = reportLines();
        const auto row = std::find_if(lines.rbegin(), lines.rend(), [](const QString& l) {
            return l.contains(QStringLiteral("Spread |"));
        });
        ASSERT_NE(row, lines.rend()) << lines.join(u'\n').toStdString();
        EXPECT_TRUE(row->left(14).endsWith(QStringLiteral("Spread |"))) << row->toStdString();
        EXPECT_TRUE(row->mid(76).trimmed().isEmpty()) << row->toStdString();
        // The box (its median on 8) runs on past both ends: it fills the scale's columns, with
        // neither of its edges nor a whisker's end.
        const QString inside = row->mid(15, 61);
        EXPECT_EQ(inside, u'*' + QString(60, u'.')) << row->toStdString();
        EXPECT_FALSE(inside.contains(u'[') || inside.contains(u']')) << row->toStdString();
    }
}

}  // namespace
}  // namespace korvane::graphics
