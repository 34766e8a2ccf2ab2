// counts_layout_test.cpp: every layout of every section of the counts calculator, shown in the
// started program at its first and its smallest size: no visible caption or grid heading is cut
// off by its control, no two visible labels' texts overlap, no label's text lies under an input
// and nothing reaches past the window, so that a layout row whose text outgrows its place fails.
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>

#include "analyses/counts/counts_layout_window.h"
#include "analyses/counts/counts_window.h"
#include "launch/calculator_launchers.h"
#include "platform/grid/grid_widget.h"
#include "platform/grid/workbook.h"
#include "platform/richtext/rich_text_box.h"
#include "tests/support/started_program.h"

namespace korvane::analyses::counts {
namespace {

using CountsLayoutTest = korvane::testing::StartedProgramTest;

QString Describe(const QWidget* w) {
    const QRect g = w->geometry();
    return w->objectName() +
           QStringLiteral(" at %1,%2 %3x%4").arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height());
}

// Where a label's text stands in the window: a rectangle for each of its non-empty lines of
// text, wrapped at the label's width when it wraps. A caption whose second line heads a column
// beside other captions overlaps them only where its text does.
std::vector<QRect> TextRects(const QLabel* l, const QWidget& window) {
    std::vector<QRect> rects;
    const QFontMetrics m = l->fontMetrics();
    const QRect area = l->contentsRect();
    QPoint at = l->mapTo(&window, area.topLeft());
    for (const QString& line : l->text().split(QLatin1Char('\n'))) {
        const int flags = Qt::AlignLeft | Qt::AlignTop | (l->wordWrap() ? Qt::TextWordWrap : 0);
        const QRect r = m.boundingRect(QRect(0, 0, area.width(), 1 << 20), flags, line);
        const int height = line.isEmpty() ? m.height() : r.height();
        if (!line.isEmpty()) rects.emplace_back(at, QSize(r.width(), height));
        at.ry() += height;
    }
    return rects;
}

// The faults of the window as shown: a caption wider or taller than its control, a control
// reaching out of its frame, a grid heading wider than its column, a label's text over
// another's or under a visible input, a control past the window's edge.
QStringList LayoutFaults(const CountsWindow& w) {
    QStringList faults;
    const auto shown = [&w](const QWidget* c) { return c->isVisibleTo(&w); };
    for (const QAbstractButton* b : w.findChildren<QAbstractButton*>()) {
        if (!shown(b) || b->text().isEmpty()) continue;
        // An option or check box needs its indicator beside the text: its size hint says how
        // wide the style draws both.
        const bool indicator =
            qobject_cast<const QCheckBox*>(b) || qobject_cast<const QRadioButton*>(b);
        QString text = b->text();
        text.remove(QLatin1Char('&'));
        const int need = indicator ? b->sizeHint().width()
                                   : b->fontMetrics().horizontalAdvance(text) +
                                         2 * b->style()->pixelMetric(QStyle::PM_ButtonMargin);
        if (need > b->width() || b->fontMetrics().height() > b->height())
            faults << QStringLiteral("caption \"%1\" needs %2: ").arg(b->text()).arg(need) +
                          Describe(b);
        if (!b->parentWidget()->rect().contains(b->geometry()))
            faults << QStringLiteral("\"%1\" reaches out of its parent: ").arg(b->text()) +
                          Describe(b);
    }
    // The grid's column headings in the columns shown.
    if (shown(w.Dat())) {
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
    std::vector<std::pair<const QLabel*, std::vector<QRect>>> labels;
    for (const QLabel* l : w.findChildren<QLabel*>()) {
        if (!shown(l) || l->text().isEmpty() || l->parentWidget() != &w) continue;
        const QFontMetrics m = l->fontMetrics();
        const bool oneLine = !l->wordWrap() && !l->text().contains(QLatin1Char('\n'));
        const bool fits =
            oneLine ? m.horizontalAdvance(l->text()) <= l->width() && m.height() <= l->height()
                    : l->heightForWidth(l->width()) <= l->height();
        if (!fits)
            faults << QStringLiteral("label \"%1\" is cut off: ").arg(l->text()) + Describe(l);
        labels.emplace_back(l, TextRects(l, w));
    }
    const auto overlaps = [](const std::vector<QRect>& text, const QRect& r) {
        for (const QRect& t : text)
            if (t.intersects(r)) return true;
        return false;
    };
    for (size_t i = 0; i < labels.size(); ++i) {
        for (size_t j = i + 1; j < labels.size(); ++j)
            for (const QRect& r : labels[j].second)
                if (overlaps(labels[i].second, r)) {
                    faults << QStringLiteral("labels overlap: ") + Describe(labels[i].first) +
                                  QStringLiteral(" and ") + Describe(labels[j].first);
                    break;
                }
        // Inputs and frames: the window's own children, the result box and the push buttons apart.
        for (const QWidget* c : w.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (!shown(c) || qobject_cast<const QLabel*>(c) || c == w.Out() ||
                qobject_cast<const QPushButton*>(c))
                continue;
            if (overlaps(labels[i].second, c->geometry()))
                faults << QStringLiteral("label under a control: ") + Describe(labels[i].first) +
                              QStringLiteral(" and ") + Describe(c);
        }
    }
    // Nothing stands past the window's edges.
    for (const QWidget* c : w.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (shown(c) && !w.rect().contains(c->geometry()))
            faults << QStringLiteral("out of the window: ") + Describe(c);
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
