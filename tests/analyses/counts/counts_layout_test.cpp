// counts_layout_test.cpp: every layout of every section of the counts calculator, shown in the
// started program at its first and its smallest size: no visible caption or grid heading is cut
// off by its control, no two visible labels' texts overlap, no label's text lies under an input
// and nothing reaches past the window, so that a layout row whose text outgrows its place fails.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QHeaderView>

#include "analyses/counts/counts_layout_window.h"
#include "analyses/counts/counts_window.h"
#include "launch/calculator_launchers.h"
#include "platform/grid/grid_widget.h"
#include "platform/grid/workbook.h"
#include "tests/support/layout_faults.h"
#include "tests/support/started_program.h"

namespace korvane::analyses::counts {
namespace {

using CountsLayoutTest = korvane::testing::StartedProgramTest;

// The shared layout faults of the window as shown, and a grid heading wider than its column.
QStringList LayoutFaults(const CountsWindow& w) {
    QStringList faults = korvane::testing::LayoutFaults(w);
    if (w.Dat()->isVisibleTo(&w)) {
        const QHeaderView* header = w.Dat()->table()->horizontalHeader();
        QFont bold = header->font();
        bold.setBold(true);
        const QFontMetrics m(bold);
        for (int32_t c = 1; c <= std::min<int32_t>(w.Dat()->extentColumns(), 8); ++c) {
            const QString heading = w.DatBook()->columnHeading(c);
            const int need = m.horizontalAdvance(heading) + 6;
            if (header->sectionSize(c - 1) < need)
                faults << QStringLiteral("heading \"%1\" needs %2, its column is %3 wide")
                              .arg(heading)
                              .arg(need)
                              .arg(header->sectionSize(c - 1));
        }
    }
    return faults;
}

TEST_F(CountsLayoutTest, NoCaptionIsCutOffAndNoLabelsOverlap) {
    using Launcher = void (*)(int32_t, int16_t);
    const std::pair<const char*, Launcher> sections[] = {
        {"Chi", launch::LaunchChiSquareCalculator},
        {"Exact", launch::LaunchExactTestsCalculator},
        {"Misc", launch::LaunchClinicalEpiCalculator},
        {"Prop", launch::LaunchProportionsCalculator},
        {"Rate", launch::LaunchRatesCalculator}};
    int32_t walked = 0;
    for (const auto& [word, launch] : sections) {
        const QString section = QString::fromLatin1(word);
        calculators->Queue([&, section](QDialog* d) {
            auto* w = qobject_cast<CountsWindow*>(d);
            ASSERT_NE(w, nullptr);
            w->show();
            const QSize first = w->size();
            for (const CountsLayout& l : CountsLayouts()) {
                if (section.compare(QString::fromLatin1(l.section), Qt::CaseInsensitive) != 0)
                    continue;
                w->ApplyLayout(section, l.index);
                ++walked;
                // At the window's first size, then at the smallest it takes.
                for (const QSize size : {first, QSize(1, 1)}) {
                    w->resize(size);
                    korvane::testing::FlushEvents();
                    const QStringList faults = LayoutFaults(*w);
                    EXPECT_TRUE(faults.isEmpty())
                        << word << " " << l.index << " at " << w->width() << "x" << w->height()
                        << ": " << faults.join(QStringLiteral("\n")).toStdString();
                }
                w->resize(first);
            }
            w->close();
        });
        launch(CountsHelpContext(section, 0), 0);
    }
    EXPECT_EQ(size_t(walked), CountsLayouts().size());
}

}  // namespace
}  // namespace korvane::analyses::counts
