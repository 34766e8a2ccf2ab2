// dialog_controls.cpp: fitting a dialog laid out in twips to its captions.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "reporteditor/dialog_controls.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QStyle>
#include <algorithm>
#include <cmath>

namespace korvane::reporteditor {

namespace {

// The width and height a control needs to show its caption whole; an empty size for a control
// without one.
QSize CaptionNeed(const QWidget* c) {
    const QFontMetrics m = c->fontMetrics();
    if (const auto* l = qobject_cast<const QLabel*>(c)) {
        if (l->text().isEmpty() || !l->pixmap().isNull() || l->wordWrap()) return {};
        const int frame = l->width() - l->contentsRect().width();
        const int frameH = l->height() - l->contentsRect().height();
        int width = 0;
        const QStringList lines = l->text().split(QLatin1Char('\n'));
        for (const QString& line : lines) width = std::max(width, m.horizontalAdvance(line));
        // A pixel each side, so a right-aligned caption keeps clear of the box beside it.
        return {width + frame + 2, m.height() * static_cast<int>(lines.size()) + frameH};
    }
    if (const auto* b = qobject_cast<const QAbstractButton*>(c)) {
        if (b->text().isEmpty()) return {};
        if (qobject_cast<const QCheckBox*>(b) || qobject_cast<const QRadioButton*>(b))
            return {b->sizeHint().width(), m.height()};
        QString text = b->text();
        text.remove(QLatin1Char('&'));
        const int width = m.horizontalAdvance(text) +
                          2 * b->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, b);
        return {std::min(b->sizeHint().width(), width), m.height()};
    }
    if (const auto* g = qobject_cast<const QGroupBox*>(c)) {
        QString title = g->title();
        title.remove(QLatin1Char('&'));
        if (title.isEmpty()) return {};
        return {m.horizontalAdvance(title) + m.height(), 0};
    }
    return {};
}

}  // namespace

void FitTwipLayoutToCaptions(QWidget* dialog) {
    if (dialog == nullptr) return;
    double fx = 1, fy = 1;
    const QList<QWidget*> controls = dialog->findChildren<QWidget*>();
    for (const QWidget* c : controls) {
        if (c->isWindow()) continue;
        const QSize need = CaptionNeed(c);
        if (need.width() > 0 && c->width() > 0)
            fx = std::max(fx, need.width() / static_cast<double>(c->width()));
        if (need.height() > 0 && c->height() > 0)
            fy = std::max(fy, need.height() / static_cast<double>(c->height()));
    }
    if (fx == 1 && fy == 1) return;
    // Edges are scaled and rounded, so controls side by side stay apart and inside their
    // scaled parent; the caption's need allows for the rounding.
    const auto scaled = [fx, fy](const QRect& g) {
        const int left = static_cast<int>(std::lround(g.x() * fx));
        const int top = static_cast<int>(std::lround(g.y() * fy));
        const int right = static_cast<int>(std::lround((g.x() + g.width()) * fx));
        const int bottom = static_cast<int>(std::lround((g.y() + g.height()) * fy));
        return QRect(left, top, right - left, bottom - top);
    };
    for (QWidget* c : controls)
        if (!c->isWindow() && c->parentWidget() != nullptr &&
            c->parentWidget()->layout() == nullptr)
            c->setGeometry(scaled(c->geometry()));
    const QSize size(static_cast<int>(std::ceil(dialog->width() * fx)),
                     static_cast<int>(std::ceil(dialog->height() * fy)));
    if (dialog->minimumSize() == dialog->maximumSize())
        dialog->setFixedSize(size);
    else
        dialog->resize(size);
}

}  // namespace korvane::reporteditor
