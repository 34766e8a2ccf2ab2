// window_services.cpp: SelectAllText and FocusNextControl.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "launch/window_services.h"

#include <QHash>
#include <QLineEdit>
#include <QVariant>
#include <QWidget>

namespace korvane::launch {

// Selects a text box's entry and moves the focus forward by tab index. For the move, TabIndexes
// numbers the focus chain once, TabIndexOf lets a property override that number, and
// FocusNextControl scans the descendants for the smallest index above the focused one.
void SelectAllText(QLineEdit* textBox) {
    if (textBox == nullptr) return;
    textBox->setSelection(0, static_cast<int>(textBox->text().size()));
    textBox->update();
}

namespace {

// Tab indexes: the explicit property wins; otherwise the position in the focus chain.
QHash<const QWidget*, int> TabIndexes(QWidget* window) {
    QHash<const QWidget*, int> order;
    int position = 0;
    for (QWidget* w = window->nextInFocusChain(); w != nullptr && w != window;
         w = w->nextInFocusChain()) {
        // The chain is circular; this stops the walk if it closes without passing the window
        // again.
        if (order.contains(w)) break;
        order.insert(w, position++);
    }
    return order;
}

int TabIndexOf(const QWidget* w, const QHash<const QWidget*, int>& order) {
    bool ok = false;
    const int explicitIndex = w->property("TabIndex").toInt(&ok);
    if (ok) return explicitIndex;
    // A widget outside the chain gets the limit itself, which fails the strict t < best test
    // below.
    return order.value(w, kTabIndexLimit);
}

bool IsSkippedName(const QString& name) {
    const QString lower = name.toLower();
    return lower == QLatin1String("popup") || lower.contains(QLatin1String("p_")) ||
           lower.contains(QLatin1String("line"));
}

}  // namespace

void FocusNextControl(QWidget* window) {
    if (window == nullptr) return;
    const QList<QWidget*> controls = window->findChildren<QWidget*>();
    if (controls.isEmpty()) return;
    const auto order = TabIndexes(window);
    QWidget* active = window->focusWidget();
    // With nothing focused, -1 lets index 0 qualify.
    const int t0 = active != nullptr ? TabIndexOf(active, order) : -1;
    int best = kTabIndexLimit;
    QWidget* chosen = controls.last();
    for (QWidget* c : controls) {
        if (IsSkippedName(c->objectName())) continue;
        const int t = TabIndexOf(c, order);
        // From index 4, candidates 9, 6, 7 set best to 9, then 6, and 7 is refused; on equal
        // indexes the first found stays.
        if (!c->isHidden() && c->isVisibleTo(window) && t0 < t && t < best) {
            chosen = c;
            best = t;
        }
    }
    if (chosen->focusPolicy() == Qt::NoFocus || !chosen->isEnabled() || chosen->isHidden()) return;
    chosen->setFocus(Qt::TabFocusReason);
}

}  // namespace korvane::launch
