// analysis_dialog_layout_test.cpp: the layout walk of the windows that the menu walk cannot
// reach on its block of three columns: the control chart's options, the 2 by k and r by c
// forms of the counts calculator with the r by c options dialog, and the sample-size form's
// level lists. No caption or title is cut off, no grid column lies under the scroll bar and a
// typed level shows whole.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableView>
#include <string>

#include "analyses/counts/counts_layout_window.h"
#include "analyses/counts/counts_window.h"
#include "analyses/design/formula_window.h"
#include "graphics/chart_options_dialog.h"
#include "graphics/graph_option_dialog.h"
#include "launch/calculator_launchers.h"
#include "launch/option_form.h"
#include "platform/grid/grid_widget.h"
#include "platform/grid/workbook.h"
#include "tests/support/layout_faults.h"
#include "tests/support/started_program.h"
#include "worksheet/worksheet_menus.h"

namespace korvane::shell {
namespace {

using korvane::testing::FlushEvents;
using OptionPress = launch::ScriptedOptionsDialogService::Press;

class AnalysisDialogLayoutTest : public korvane::testing::StartedProgramTest {
protected:
    // The window's faults at its first size and at the smallest it takes.
    static void Check(QWidget* w, const QString& where) {
        if (!w->isVisible()) w->show();
        FlushEvents();
        const QSize first = w->size();
        for (const QSize size : {first, QSize(1, 1)}) {
            w->resize(size);
            FlushEvents();
            const QStringList faults = korvane::testing::LayoutFaults(*w);
            EXPECT_TRUE(faults.isEmpty())
                << where.toStdString() << ": \"" << w->windowTitle().toStdString() << "\" at "
                << w->width() << "x" << w->height() << ":\n  "
                << faults.join(QStringLiteral("\n  ")).toStdString();
        }
        w->resize(first);
    }

    void OpenCounts(const QString& section, int16_t subItem,
                    std::function<void(analyses::counts::CountsWindow&)> work) {
        calculators->Queue([work = std::move(work)](QDialog* d) {
            auto* w = qobject_cast<analyses::counts::CountsWindow*>(d);
            ASSERT_NE(w, nullptr);
            w->show();
            work(*w);
            w->close();
        });
        const QString launcher = section == QLatin1String("Chi")
                                     ? QStringLiteral("LaunchChiSquareCalculator")
                                     : QStringLiteral("LaunchExactTestsCalculator");
        worksheet::CallMenuRoutine(
            launcher, {analyses::counts::CountsHelpContext(section, subItem), subItem});
    }
};

// The control chart's lines frame: every caption whole, each box clear of its caption.
TEST_F(AnalysisDialogLayoutTest, ControlChartOptionsShowEveryCaption) {
    graphics::ScopedScriptedGraphDialogs dialogs;
    bool walked = false;
    dialogs->Queue(graphics::ScriptedGraphDialogService::Press::Cancel,
                   [&](graphics::GraphOptionDialog& d) {
                       Check(&d, QStringLiteral("control chart options"));
                       walked = true;
                   });
    QString title = QStringLiteral("Control chart"), y = QStringLiteral("Y"),
            x = QStringLiteral("X");
    graphics::ControlChartValues values;
    EXPECT_FALSE(graphics::ShowControlChartOptions(title, y, x, values));
    EXPECT_TRUE(walked);
}

// The 2 by k and r by c grids show each entry column left of the vertical scroll bar, and the
// r by c options dialog is wide enough for its title in the title bar's font.
TEST_F(AnalysisDialogLayoutTest, CountsGridsAndTheRByCOptionsFit) {
    struct Case {
        const char* section;
        int16_t sub;
        int32_t columns;  // the entry columns that must show whole
    };
    const Case cases[] = {{"Chi", 2, 2}, {"Chi", 3, 3}, {"Exact", 3, 3}};
    for (const Case& c : cases) {
        const QString where = QStringLiteral("%1 %2").arg(QLatin1String(c.section)).arg(c.sub);
        SCOPED_TRACE(where.toStdString());
        bool optionsWalked = false;
        OpenCounts(QString::fromLatin1(c.section), c.sub, [&](analyses::counts::CountsWindow& w) {
            Check(&w, where);
            const QTableView* t = w.Dat()->table();
            for (int32_t col = 0; col < c.columns; ++col)
                EXPECT_LE(t->columnViewportPosition(col) + t->columnWidth(col),
                          t->viewport()->width())
                    << "column " << col + 1 << " reaches under the scroll bar";
            if (QLatin1String(c.section) != QLatin1String("Exact")) return;
            for (int i = 1; i <= 2; ++i)
                for (int j = 1; j <= 3; ++j) w.DatBook()->setNumber(i, j, 3 * i + j);
            options->Queue(OptionPress::Cancel, [&](launch::OptForm& f) {
                Check(&f, QStringLiteral("r by c options"));
                EXPECT_EQ(f.windowTitle(), "Select options for contingency table analysis");
                optionsWalked = true;
            });
            w.CalcButton()->click();
        });
        if (QLatin1String(c.section) == QLatin1String("Exact")) {
            EXPECT_TRUE(optionsWalked);
        }
    }
}

// A typed power of 99.999 shows whole in its list beside the drop-down button.
TEST_F(AnalysisDialogLayoutTest, SampleSizeLevelsShowWhole) {
    bool walked = false;
    calculators->Queue([&](QDialog* d) {
        auto* f = qobject_cast<analyses::design::FormulaWindow*>(d);
        ASSERT_NE(f, nullptr);
        f->show();
        Check(f, QStringLiteral("sample size"));
        for (int i = 0; i < 2; ++i) {
            QComboBox* list = f->Pc(i);
            list->setEditText(QStringLiteral("99.999"));
            FlushEvents();
            const QLineEdit* edit = list->lineEdit();
            ASSERT_NE(edit, nullptr);
            EXPECT_GE(edit->width(), edit->fontMetrics().horizontalAdvance(edit->text()) + 4)
                << "list " << i;
        }
        walked = true;
        f->close();
    });
    const int16_t unpairedT = 1;
    launch::LaunchSampleSizeCalculator(
        analyses::design::FormulaHelpContext(analyses::design::FormulaFamily::Size, unpairedT),
        unpairedT);
    EXPECT_TRUE(walked);
}

}  // namespace
}  // namespace korvane::shell
