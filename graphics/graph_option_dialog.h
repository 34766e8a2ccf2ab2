// graph_option_dialog.h: what the graph option dialogs share: the dialog base with its Tag
// and help context, the one-column list of series labels that commits a pending edit, and the
// service that shows a dialog modally, with an interactive and a scripted form.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractButton>
#include <QDialog>
#include <QListWidget>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace korvane::graphics {

class GraphOptionDialog : public QDialog {
    Q_OBJECT
public:
    // ownHelpContext: the dialog's own help page, for F1 and Help where no command gives one.
    explicit GraphOptionDialog(QWidget* parent = nullptr, int32_t ownHelpContext = 0);

    // The outcome, as each dialog's buttons set it.
    QString Tag() const { return tag_; }
    void SetTag(const QString& tag) { tag_ = tag; }
    int32_t HelpContextID() const { return helpContext_; }
    // Also the context F1 opens anywhere in the dialog; 0 keeps the dialog's own page.
    void SetHelpContextID(int32_t context);
    // Designed height of the window in twips, where a caller arranges it.
    int HeightTwips() const { return heightTwips_; }
    void SetHeightTwips(int twips);

    // What a user's OK and Cancel do (Cancel: the close box where there is no Cancel button).
    virtual void PressOk() = 0;
    virtual void PressCancel() = 0;

protected:
    void paintEvent(QPaintEvent* e) override;
    // Places a control at a designed position in twips.
    static void PlaceTwips(QWidget* w, int left, int top, int width, int height);
    // Whether the dialog's values may be taken; a dialog that refuses them tells the user why
    // and stays open.
    virtual bool AcceptOk() { return true; }
    // OK runs commit (when given), then, when AcceptOk agrees, sets the Tag to okTag and
    // hides; Cancel sets "Cancel" and hides; Help shows the help of the dialog's context.
    void ConnectOkCancelHelp(QAbstractButton* ok, const QString& okTag, QAbstractButton* cancel,
                             QAbstractButton* help, std::function<void()> commit = {});

private:
    QString tag_;
    int32_t ownHelpContext_ = 0;
    int32_t helpContext_ = 0;
    int heightTwips_ = 0;
};

// The one-column editable list of series labels; on OK a cell still being edited counts.
class SeriesLabelList final : public QListWidget {
    Q_OBJECT
public:
    explicit SeriesLabelList(QWidget* parent = nullptr);
    void SetLabels(const QStringList& labels);
    // Each row's text without blanks around it.
    QStringList Labels() const;
    // Takes over the text of an open editor, as pressing Enter would.
    void CommitPendingEdit();
    // Opens the editor on a row and types text into it without committing (for tests).
    void TypeIntoRow(int row, const QString& text);
};

// Shows a prepared dialog modally until it is hidden.
class GraphDialogService {
public:
    virtual ~GraphDialogService() = default;
    virtual void Show(GraphOptionDialog& dialog) = 0;
};

class InteractiveGraphDialogService final : public GraphDialogService {
public:
    void Show(GraphOptionDialog& dialog) override;
};

// For tests: each show shows the dialog, lets the queued edit change its controls as a user
// would, then presses OK or Cancel or closes the window. Without an answer queued it presses
// Cancel.
class ScriptedGraphDialogService final : public GraphDialogService {
public:
    enum class Press { Ok, Cancel, Close };
    void Show(GraphOptionDialog& dialog) override;
    void Queue(Press press, std::function<void(GraphOptionDialog&)> edit = {}) {
        answers_.push_back({press, std::move(edit)});
    }
    // The window titles of the dialogs shown, in order.
    const QStringList& Shown() const { return shown_; }
    size_t PendingAnswers() const { return answers_.size(); }

private:
    struct Answer {
        Press press;
        std::function<void(GraphOptionDialog&)> edit;
    };
    std::deque<Answer> answers_;
    QStringList shown_;
};

GraphDialogService& CurrentGraphDialogService();
// nullptr goes back to the interactive service.
void SetGraphDialogService(std::shared_ptr<GraphDialogService> service);

class ScopedScriptedGraphDialogs {
public:
    ScopedScriptedGraphDialogs();
    ~ScopedScriptedGraphDialogs();
    ScopedScriptedGraphDialogs(const ScopedScriptedGraphDialogs&) = delete;
    ScopedScriptedGraphDialogs& operator=(const ScopedScriptedGraphDialogs&) = delete;
    ScriptedGraphDialogService* operator->() { return service_.get(); }

private:
    std::shared_ptr<ScriptedGraphDialogService> service_;
    std::shared_ptr<GraphDialogService> previous_;
};

// Shows the dialog through the installed service, which stays alive for the whole show.
void ShowGraphDialog(GraphOptionDialog& dialog);

// A dialog made for one use and released afterwards, also when its owner went first.
template <class Dialog>
class OwnedDialog {
public:
    OwnedDialog() : dialog_(new Dialog) {}
    ~OwnedDialog() { delete dialog_.data(); }
    OwnedDialog(const OwnedDialog&) = delete;
    OwnedDialog& operator=(const OwnedDialog&) = delete;
    Dialog* get() const { return dialog_.data(); }
    Dialog* operator->() const { return dialog_.data(); }
    explicit operator bool() const { return !dialog_.isNull(); }

private:
    QPointer<Dialog> dialog_;
};

// A typed edit for the scripted service: edit(the dialog as its own type).
template <class Dialog>
std::function<void(GraphOptionDialog&)> EditAs(std::function<void(Dialog&)> edit) {
    return [edit](GraphOptionDialog& d) { edit(static_cast<Dialog&>(d)); };
}

}  // namespace korvane::graphics
