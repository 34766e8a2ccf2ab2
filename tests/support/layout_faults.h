// layout_faults.h: the layout faults of a window as the user sees it: a caption, title, label or
// cell text cut off by its control, labels over each other or under an input, a control out of
// its frame, a table column under the scroll bar, and a window taller than 90% of the screen
// or reaching out of it. Each fault is a line naming the widget and its place.
// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KORVANE_TESTS_SUPPORT_LAYOUT_FAULTS_H
#define KORVANE_TESTS_SUPPORT_LAYOUT_FAULTS_H

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStringList>
#include <QStyle>
#include <QTableView>
#include <vector>

#include "platform/dialogs/window_centering.h"

namespace korvane::testing {

inline QString DescribeWidget(const QWidget* w) {
    const QRect g = w->geometry();
    const QString name = w->objectName().isEmpty()
                             ? QString::fromLatin1(w->metaObject()->className())
                             : w->objectName();
    return name +
           QStringLiteral(" at %1,%2 %3x%4").arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height());
}

// A label's text as shown: a mnemonic's "&" is not drawn, "&&" is one "&".
inline QString ShownLabelText(const QLabel* l) {
    if (l->buddy() == nullptr) return l->text();
    QString text = l->text();
    text.replace(QLatin1String("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QChar(1), QLatin1Char('&'));
    return text;
}

// Where a label's text stands in the window: a rectangle for each non-empty line, wrapped at
// the label's width when it wraps.
inline std::vector<QRect> LabelTextRects(const QLabel* l, const QWidget& window) {
    std::vector<QRect> rects;
    const QFontMetrics m = l->fontMetrics();
    const QRect area = l->contentsRect();
    QPoint at = l->mapTo(&window, area.topLeft());
    if (l->alignment() & Qt::AlignRight) {
        // A right-aligned one-line text ends at the label's right edge.
        const int w = m.horizontalAdvance(ShownLabelText(l));
        at.rx() += std::max(0, area.width() - w);
    }
    for (const QString& line : ShownLabelText(l).split(QLatin1Char('\n'))) {
        const int flags = Qt::AlignLeft | Qt::AlignTop | (l->wordWrap() ? Qt::TextWordWrap : 0);
        const QRect r = m.boundingRect(QRect(0, 0, area.width(), 1 << 20), flags, line);
        const int height = line.isEmpty() ? m.height() : r.height();
        if (!line.isEmpty()) rects.emplace_back(at, QSize(r.width(), height));
        at.ry() += height;
    }
    return rects;
}

inline bool IsTextLabel(const QLabel* l) {
    return !l->text().isEmpty() && l->pixmap().isNull() && l->textFormat() != Qt::RichText &&
           !Qt::mightBeRichText(l->text());
}

// The faults of the window's widgets as they stand now.
inline QStringList LayoutFaults(const QWidget& window) {
    QStringList faults;
    const auto shown = [&window](const QWidget* c) {
        if (!c->isVisibleTo(&window)) return false;
        // Inside a scroll area only what the user can scroll to counts: the area's own checks
        // are the contents' frame.
        return true;
    };
    const auto insideScrolled = [&window](const QWidget* c) {
        for (const QWidget* p = c->parentWidget(); p != nullptr && p != &window;
             p = p->parentWidget())
            if (qobject_cast<const QAbstractScrollArea*>(p)) return true;
        return false;
    };
    if (window.isWindow() && !window.windowTitle().isEmpty() &&
        platform::dialogs::TitleBarWidth(&window) > window.width())
        faults << QStringLiteral("title \"%1\" needs %2, the window is %3 wide")
                      .arg(window.windowTitle())
                      .arg(platform::dialogs::TitleBarWidth(&window))
                      .arg(window.width());
    for (const QAbstractButton* b : window.findChildren<QAbstractButton*>()) {
        if (!shown(b) || b->text().isEmpty() || insideScrolled(b)) continue;
        // An option or check box needs its indicator beside the text: its size hint says how
        // wide the style draws both.
        const bool indicator =
            qobject_cast<const QCheckBox*>(b) || qobject_cast<const QRadioButton*>(b);
        QString text = b->text();
        text.remove(QLatin1Char('&'));
        // A push button as wide as the style's own size for it shows its caption.
        const int need = indicator
                             ? b->sizeHint().width()
                             : std::min(b->sizeHint().width(),
                                        b->fontMetrics().horizontalAdvance(text) +
                                            2 * b->style()->pixelMetric(QStyle::PM_ButtonMargin));
        if (need > b->width() || b->fontMetrics().height() > b->height())
            faults << QStringLiteral("caption \"%1\" needs %2: ").arg(b->text()).arg(need) +
                          DescribeWidget(b);
    }
    for (const QGroupBox* g : window.findChildren<QGroupBox*>()) {
        if (!shown(g) || g->title().isEmpty() || insideScrolled(g)) continue;
        QString title = g->title();
        title.remove(QLatin1Char('&'));
        const int need = g->fontMetrics().horizontalAdvance(title) + g->fontMetrics().height();
        if (need > g->width())
            faults << QStringLiteral("group title \"%1\" needs %2: ").arg(g->title()).arg(need) +
                          DescribeWidget(g);
    }
    // Every visible control inside its parent, apart from the contents of scroll areas.
    for (const QWidget* c : window.findChildren<QWidget*>()) {
        if (!shown(c) || c->isWindow() || insideScrolled(c)) continue;
        // An empty label shows nothing wherever it stands.
        if (const auto* l = qobject_cast<const QLabel*>(c);
            l && l->text().isEmpty() && l->pixmap().isNull())
            continue;
        const QWidget* p = c->parentWidget();
        if (p == nullptr || qobject_cast<const QAbstractScrollArea*>(p)) continue;
        if (!p->rect().contains(c->geometry()))
            faults << QStringLiteral("out of its parent %1: ").arg(DescribeWidget(p)) +
                          DescribeWidget(c);
    }
    // Tables of a form: a cell text wider than its column, and a column under the vertical
    // scroll bar when there is nothing to scroll to.
    for (const QTableView* t : window.findChildren<QTableView*>()) {
        if (!shown(t) || t->model() == nullptr) continue;
        const QWidget* viewport = t->viewport();
        const bool scrolls = t->horizontalScrollBar()->maximum() > 0;
        const int columns = std::min(t->model()->columnCount(), 12);
        const int rows = std::min(t->model()->rowCount(), 40);
        for (int c = 0; c < columns; ++c) {
            if (t->isColumnHidden(c)) continue;
            const int left = t->columnViewportPosition(c);
            const int width = t->columnWidth(c);
            if (left < 0 || left >= viewport->width()) continue;
            if (!scrolls && left + width > viewport->width())
                faults << QStringLiteral("column %1 of %2 ends at %3, past its view of %4")
                              .arg(c + 1)
                              .arg(DescribeWidget(t))
                              .arg(left + width)
                              .arg(viewport->width());
            for (int r = 0; r < rows; ++r) {
                const QModelIndex i = t->model()->index(r, c);
                const QString text = i.data(Qt::DisplayRole).toString();
                // A number cut short reads as another number; a longer text running under
                // the next column is the grid's way with text.
                bool number = false;
                text.trimmed().toDouble(&number);
                if (!number || t->rowViewportPosition(r) < 0) continue;
                const int need = t->fontMetrics().horizontalAdvance(text) + 4;
                if (need > width)
                    faults << QStringLiteral("cell text \"%1\" needs %2, its column %3 is %4 wide")
                                  .arg(text)
                                  .arg(need)
                                  .arg(c + 1)
                                  .arg(width);
            }
        }
    }
    std::vector<std::pair<const QLabel*, std::vector<QRect>>> labels;
    for (const QLabel* l : window.findChildren<QLabel*>()) {
        if (!shown(l) || !IsTextLabel(l) || insideScrolled(l)) continue;
        const QFontMetrics m = l->fontMetrics();
        const QRect area = l->contentsRect();
        const bool oneLine = !l->wordWrap() && !l->text().contains(QLatin1Char('\n'));
        const bool fits = oneLine ? m.horizontalAdvance(ShownLabelText(l)) <= area.width() &&
                                        m.height() <= area.height()
                                  : l->heightForWidth(l->width()) <= l->height() ||
                                        (!l->wordWrap() && l->sizeHint().width() <= l->width() &&
                                         l->sizeHint().height() <= l->height());
        if (!fits)
            faults << QStringLiteral("label \"%1\" is cut off: ").arg(l->text()) +
                          DescribeWidget(l);
        labels.emplace_back(l, LabelTextRects(l, window));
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
                    faults << QStringLiteral("labels overlap: ") + DescribeWidget(labels[i].first) +
                                  QStringLiteral(" and ") + DescribeWidget(labels[j].first);
                    break;
                }
        // Inputs beside the label, in the same parent.
        const QWidget* parent = labels[i].first->parentWidget();
        for (const QWidget* c :
             parent->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            const bool input = qobject_cast<const QLineEdit*>(c) ||
                               qobject_cast<const QComboBox*>(c) ||
                               qobject_cast<const QAbstractScrollArea*>(c);
            if (!shown(c) || !input) continue;
            const QRect g(c->mapTo(&window, QPoint(0, 0)), c->size());
            if (overlaps(labels[i].second, g))
                faults << QStringLiteral("label under a control: ") +
                              DescribeWidget(labels[i].first) + QStringLiteral(" and ") +
                              DescribeWidget(c);
        }
    }
    return faults;
}

// A shown window taller than 90% of the available screen height, or reaching out of it.
inline QStringList ScreenFaults(const QWidget& window) {
    QStringList faults;
    const QRect area = platform::dialogs::AvailableScreenArea(&window);
    const QRect frame = window.frameGeometry();
    if (frame.height() > platform::dialogs::TallestDialogHeight(&window))
        faults << QStringLiteral("%1 is %2 high, the screen holds %3")
                      .arg(DescribeWidget(&window))
                      .arg(frame.height())
                      .arg(area.height());
    if (!area.contains(frame))
        faults << QStringLiteral("%1 reaches out of the screen %2,%3 %4x%5")
                      .arg(DescribeWidget(&window))
                      .arg(area.x())
                      .arg(area.y())
                      .arg(area.width())
                      .arg(area.height());
    return faults;
}

}  // namespace korvane::testing

#endif  // KORVANE_TESTS_SUPPORT_LAYOUT_FAULTS_H
