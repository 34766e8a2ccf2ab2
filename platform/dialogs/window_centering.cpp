// window_centering.cpp: centring arithmetic and the widget moves.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/dialogs/window_centering.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QScreen>
#include <QStyle>
#include <algorithm>
#include <cmath>

#include "platform/dialogs/dialog_context.h"

namespace korvane::platform::dialogs {

QPoint CenteredFormPosition(QSize formSize, QRect parent, QSize screen) {
    int centreY = parent.top() + parent.height() / 2;
    int centreX = parent.left() + parent.width() / 2;
    const int halfH = formSize.height() / 2;
    const int halfW = formSize.width() / 2;
    if (screen.height() < centreY + halfH + 100) centreY = screen.height() - halfH - 100;
    if (screen.width() < centreX + halfW + 100) centreX = screen.width() - halfW - 100;
    return {centreX - halfW, centreY - halfH};
}

void CenterFormOnParent(QWidget* form, QRect parentTwips) {
    SetBusyCursor();
    if (form == nullptr) return;
    form->setWindowState(form->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
    // A form laid out by its layout takes its size only when first shown: centre it at that
    // size, or its bottom lands where the centring did not look.
    if (!form->isVisible() && !form->testAttribute(Qt::WA_Resized) && form->layout() != nullptr)
        form->adjustSize();
    const QRect f = FrameTwips(form);
    const QPoint p = CenteredFormPosition(f.size(), parentTwips, ScreenSizeTwips());
    form->move(TwipsToPixels(p.x()), TwipsToPixels(p.y()));
    KeepOnScreen(form);
}

void CenterFormOnParent(QWidget* form, QWidget* parent) {
    if (parent == nullptr) parent = MainWindow();
    if (parent == nullptr) {
        SetBusyCursor();
        return;
    }
    CenterFormOnParent(form, FrameTwips(parent->window()));
}

QPoint CenteredBoxPosition(QRect owner, QSize box) {
    const double left = owner.left() + owner.width() / 2.0 - box.width() / 2.0;
    const double top = owner.top() + owner.height() / 2.0 - box.height() / 2.0;
    return {static_cast<int>(std::nearbyint(left)), static_cast<int>(std::nearbyint(top))};
}

int TitleBarWidth(const QWidget* window) {
    // The window manager draws the title in a font of its own, by default the desktop's bold
    // sans face (wider than the dialogs' font): the widest of them counts.
    QFont sans(QStringLiteral("Sans"));
    if (window->font().pointSizeF() > 0) sans.setPointSizeF(window->font().pointSizeF());
    int need = 0;
    for (QFont f : {window->font(), QFontDatabase::systemFont(QFontDatabase::TitleFont), sans}) {
        f.setBold(true);
        const QFontMetrics m(f);
        need = std::max(need, m.horizontalAdvance(window->windowTitle()) + 6 * m.height());
    }
    return need;
}

void WidenToTitle(QWidget* window) {
    if (window == nullptr) return;
    const int widest = AvailableScreenArea(window).width();
    int need = TitleBarWidth(window);
    if (widest > 0) need = std::min(need, widest);
    if (window->minimumWidth() < need) window->setMinimumWidth(need);
}

QRect AvailableScreenArea(const QWidget* widget) {
    const QScreen* screen = widget != nullptr ? widget->screen() : nullptr;
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->availableGeometry() : QRect();
}

int TallestDialogHeight(const QWidget* widget) {
    return AvailableScreenArea(widget).height() * 9 / 10;
}

void KeepOnScreen(QWidget* window) {
    if (window == nullptr) return;
    const QRect area = AvailableScreenArea(window);
    if (area.isEmpty()) return;
    // A window's position is that of its frame. Before the window is first shown the frame is
    // not known: allow for a title bar.
    QSize frame = window->frameGeometry().size();
    if (frame == window->size())
        frame.rheight() += window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
    const QPoint at = window->pos();
    const int left = std::max(area.left(), std::min(at.x(), area.right() + 1 - frame.width()));
    const int top = std::max(area.top(), std::min(at.y(), area.bottom() + 1 - frame.height()));
    if (left != at.x() || top != at.y()) window->move(left, top);
}

}  // namespace korvane::platform::dialogs
