// help_service.h: help calls by context number (topic, index, close all), the program-wide
// CurrentHelpContext, and the help service behind them, replaceable by a recording one in tests.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <vector>

class QDialogButtonBox;

namespace korvane::platform::help {

// The help context number of the last menu command; the default help of message boxes, the
// input box and dialogs without their own.
int32_t CurrentHelpContext();
void SetCurrentHelpContext(int32_t context);

// The application's help file: the help content folder's context map in the program folder.
QString ApplicationHelpFile();
// Replaces the help file (tests, or a help folder elsewhere); empty goes back to the default.
void SetApplicationHelpFile(const QString& path);

// What the help viewer is asked to do.
class HelpService {
public:
    virtual ~HelpService() = default;
    // The topic of a context number, owned by owner (may be null: no owner).
    virtual void ShowTopic(QWidget* owner, const QString& helpFile, int32_t context) = 0;
    // The contents and index.
    virtual void ShowIndex(QWidget* owner, const QString& helpFile) = 0;
    // Closes every help window the program opened.
    virtual void CloseAll() = 0;
};

HelpService& CurrentHelpService();
// nullptr goes back to the help viewer (made on first use).
void SetHelpService(std::shared_ptr<HelpService> service);

// Records each call instead of showing anything.
class RecordingHelpService final : public HelpService {
public:
    enum class Kind { Topic, Index, CloseAll };
    struct Call {
        Kind kind;
        QPointer<QWidget> owner;
        QWidget* ownerAtCall;
        QString helpFile;
        int32_t context;
    };
    void ShowTopic(QWidget* owner, const QString& helpFile, int32_t context) override;
    void ShowIndex(QWidget* owner, const QString& helpFile) override;
    void CloseAll() override;
    const std::vector<Call>& Calls() const { return calls_; }
    void ClearCalls() { calls_.clear(); }

private:
    std::vector<Call> calls_;
};

// Installs a service for the lifetime of the object and restores the previous one.
class ScopedHelpService {
public:
    explicit ScopedHelpService(std::shared_ptr<HelpService> service);
    ~ScopedHelpService();
    ScopedHelpService(const ScopedHelpService&) = delete;
    ScopedHelpService& operator=(const ScopedHelpService&) = delete;

private:
    std::shared_ptr<HelpService> previous_;
};

// The topic of the context number, owned by the given window (Help buttons of dialogs).
void ShowHelpForWindow(QWidget* owner, int32_t context);

// F1 anywhere in the window shows the topic of the context number, as its Help button does.
void InstallHelpKey(QWidget* window, int32_t context);

// Gives a dialog its help topic: its "HelpContextID", a Help button in its button box (the one
// there, or one added) and F1 anywhere in it open the topic, owned by the dialog. Nothing for a
// context of 0.
void GiveDialogHelp(QWidget* dialog, QDialogButtonBox* buttons, int32_t context);

// For the whole application: an F1 that no control or window takes for help of its own shows
// the topic of the nearest "HelpContextID" above 0 from the control that has the keyboard up to
// (not including) its window, owned by that window; with none there, the window's Help button
// is pressed (the Help role of a button box, or a button captioned "Help"), and without one,
// the window's own "HelpContextID" is shown. A dialog shown without a context takes
// CurrentHelpContext (the command that opened it) as its "HelpContextID". Installed once by
// the program's start (later calls change nothing).
void InstallHelpKeyFallback();

}  // namespace korvane::platform::help
