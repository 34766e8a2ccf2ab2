// graph_option_dialog.cpp: the shared dialog base, the series label list and the show service.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "graphics/graph_option_dialog.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>

#include "platform/dialogs/dialog_context.h"
#include "platform/help/help_service.h"

namespace korvane::graphics {
namespace {

namespace dlg = platform::dialogs;

// Holds the one installed dialog service and the behaviour the option dialogs share.
// ShowGraphDialog hands a prepared dialog to that service: the interactive one runs it modally,
// the scripted one shows it, applies a queued edit and presses a button. Either way the buttons
// record the outcome in the Tag and only hide the window, so the caller can still read the
// controls afterwards.
std::shared_ptr<GraphDialogService>& Installed() {
    static std::shared_ptr<GraphDialogService> s =
        std::make_shared<InteractiveGraphDialogService>();
    return s;
}

std::shared_ptr<GraphDialogService> Exchange(std::shared_ptr<GraphDialogService> next) {
    // Null is replaced before the swap, so the installed pointer is never empty and can be
    // dereferenced without a check.
    if (!next) next = std::make_shared<InteractiveGraphDialogService>();
    std::swap(Installed(), next);
    // After the swap this holds the service that was installed before, which lets a caller put it
    // back later.
    return next;
}

}  // namespace

GraphOptionDialog::GraphOptionDialog(QWidget* parent, int32_t ownHelpContext)
    : QDialog(parent ? parent : dlg::MainWindow()), ownHelpContext_(ownHelpContext) {
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setModal(true);
    // Zero selects the dialog's own page, so the F1 property is set even if no command gives a
    // context.
    SetHelpContextID(0);
}

void GraphOptionDialog::SetHelpContextID(int32_t context) {
    helpContext_ = context > 0 ? context : ownHelpContext_;
    // The program's F1 opens the page of the nearest "HelpContextID".
    setProperty("HelpContextID", helpContext_);
}

void GraphOptionDialog::SetHeightTwips(int twips) {
    heightTwips_ = twips;
    setFixedHeight(dlg::TwipsToPixels(twips));
}

void GraphOptionDialog::paintEvent(QPaintEvent* e) {
    // Being painted means the dialog is on screen, so a busy pointer left from preparing it ends
    // here.
    dlg::ClearBusyCursor();
    QDialog::paintEvent(e);
}

void GraphOptionDialog::PlaceTwips(QWidget* w, int left, int top, int width, int height) {
    w->setGeometry(dlg::TwipsToPixels(left), dlg::TwipsToPixels(top), dlg::TwipsToPixels(width),
                   dlg::TwipsToPixels(height));
}

void GraphOptionDialog::ConnectOkCancelHelp(QAbstractButton* ok, const QString& okTag,
                                            QAbstractButton* cancel, QAbstractButton* help,
                                            std::function<void()> commit) {
    connect(ok, &QAbstractButton::clicked, this, [this, okTag, commit] {
        // Commit runs first so that AcceptOk judges the final values, including a cell still being
        // edited. A refusal leaves the Tag as it was but does not undo the commit.
        if (commit) commit();
        if (!AcceptOk()) return;
        SetTag(okTag);
        hide();
    });
    connect(cancel, &QAbstractButton::clicked, this, [this] {
        SetTag(QStringLiteral("Cancel"));
        hide();
    });
    connect(help, &QAbstractButton::clicked, this,
            [this] { platform::help::ShowHelpForWindow(this, HelpContextID()); });
}

SeriesLabelList::SeriesLabelList(QWidget* parent) : QListWidget(parent) {
    // These triggers include a change of current row, so merely moving to a row opens its editor.
    setEditTriggers(QAbstractItemView::AllEditTriggers);
}

void SeriesLabelList::SetLabels(const QStringList& labels) {
    clear();
    for (const QString& l : labels) {
        auto* item = new QListWidgetItem(l, this);
        // List items are not editable by default, and without this flag the triggers would open
        // nothing.
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    }
}

QStringList SeriesLabelList::Labels() const {
    QStringList out;
    for (int i = 0; i < count(); ++i) out << item(i)->text().trimmed();
    return out;
}

void SeriesLabelList::CommitPendingEdit() {
    if (state() != QAbstractItemView::EditingState) return;
    for (QLineEdit* editor : viewport()->findChildren<QLineEdit*>()) {
        // The text must reach the item before the editor closes, as closing alone drops it. NoHint
        // keeps the list from opening another row's editor.
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void SeriesLabelList::TypeIntoRow(int row, const QString& text) {
    QListWidgetItem* it = item(row);
    if (!it) return;
    setCurrentItem(it);
    // Moving to a row may already have opened its editor.
    if (state() != QAbstractItemView::EditingState) editItem(it);
    for (QLineEdit* editor : viewport()->findChildren<QLineEdit*>()) editor->setText(text);
}

void InteractiveGraphDialogService::Show(GraphOptionDialog& dialog) {
    // A modal loop needs a widget application; without one the dialog is not shown and its Tag
    // stays as the caller left it.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return;
    dialog.exec();
}

void ScriptedGraphDialogService::Show(GraphOptionDialog& dialog) {
    shown_ << dialog.windowTitle();
    // Event processing, the edit or the press may delete the dialog; the guarded pointer then
    // turns null and is tested before further use.
    QPointer<GraphOptionDialog> d(&dialog);
    d->show();
    QCoreApplication::processEvents();
    Answer a{Press::Cancel, {}};
    if (!answers_.empty()) {
        // The answer leaves the queue before its edit runs, so a dialog opened by that edit takes
        // the next answer.
        a = std::move(answers_.front());
        answers_.pop_front();
    }
    if (d && a.edit) a.edit(*d);
    if (!d) return;
    switch (a.press) {
        case Press::Ok:
            d->PressOk();
            break;
        case Press::Cancel:
            d->PressCancel();
            break;
        case Press::Close:
            d->close();
            break;
    }
    // An OK that AcceptOk refuses can leave the window open; hiding it ends the show as a modal
    // run would.
    if (d && d->isVisible()) d->hide();
}

void ShowGraphDialog(GraphOptionDialog& dialog) {
    const std::shared_ptr<GraphDialogService> service = Installed();
    service->Show(dialog);
}

// The reference holds only while the service stays installed or has another owner.
GraphDialogService& CurrentGraphDialogService() { return *Installed(); }
void SetGraphDialogService(std::shared_ptr<GraphDialogService> service) {
    Exchange(std::move(service));
}

// The member order matters: service_ is built first, so the exchange installs a real service and
// previous_ keeps the one to restore. Nested scopes unwind in reverse order.
ScopedScriptedGraphDialogs::ScopedScriptedGraphDialogs()
    : service_(std::make_shared<ScriptedGraphDialogService>()), previous_(Exchange(service_)) {}
ScopedScriptedGraphDialogs::~ScopedScriptedGraphDialogs() { Exchange(previous_); }

}  // namespace korvane::graphics
