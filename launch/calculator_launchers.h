// calculator_launchers.h: the launch protocol of the calculator windows (placement, mode
// word, help context, sub-item, modal show, unload), the nine launchers, the registry of the
// calculator windows built so far, and the interactive and scripted modal show.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace korvane::launch {

// The calculator windows by the names the launchers know them by.
inline const QString kCountsCalculatorForm = QStringLiteral("Analysis");
inline const QString kFormulaCalculatorForm = QStringLiteral("formula");
inline const QString kDistributionCalculatorForm = QStringLiteral("pdf");
inline const QString kPlotFunctionForm = QStringLiteral("PlotFunc");

// What a calculator window offers the launcher: a dialog with the properties "Tag" and
// "HelpContextID", optionally a child "Out" (its result box, property "HelpContextID") and
// a child clear-results button ("Clearb" or "Clear", property "Tag"). The window reads them
// when it is first activated, not when it is built.
using CalculatorFormFactory = std::function<QDialog*()>;

// The issue that builds a calculator window registers it here; a launcher whose window is
// not registered does nothing, and its menu items stay disabled.
void RegisterCalculatorForm(const QString& formName, CalculatorFormFactory factory);
void UnregisterCalculatorForm(const QString& formName);
bool CalculatorFormRegistered(const QString& formName);
// A window that serves only some of its launchers' family words says which: a launcher of
// that window is available only for a word the test accepts. Without one every word is.
void SetCalculatorFamilies(const QString& formName, std::function<bool(const QString&)> serves);

// One row per launcher.
struct CalculatorLauncher {
    QString name;         // "LaunchChiSquareCalculator", ...
    QString formName;     // the window it opens
    QString familyWord;   // the window's Tag; empty for the distribution calculator and plotter
    QString clearButton;  // the button whose Tag takes the sub-item; empty when none
    bool ownedByMain = false;
    bool takesSubItem = true;
};
const std::vector<CalculatorLauncher>& CalculatorLaunchers();
// True when the launcher's window is registered.
bool LauncherAvailable(const QString& launcherName);
// Calls bind for every launcher whose window is registered, with a call that runs it (the
// plotter ignores the sub-item). The menus register these as their routines.
void BindAvailableLaunchers(
    const std::function<void(const QString& name, std::function<void(int32_t, int16_t)> run)>&
        bind);

void LaunchChiSquareCalculator(int32_t helpContext, int16_t subItem);
void LaunchRatesCalculator(int32_t helpContext, int16_t subItem);
void LaunchExactTestsCalculator(int32_t helpContext, int16_t subItem);
void LaunchClinicalEpiCalculator(int32_t helpContext, int16_t subItem);
void LaunchProportionsCalculator(int32_t helpContext, int16_t subItem);
void LaunchRandomizationCalculator(int32_t helpContext, int16_t subItem);
void LaunchSampleSizeCalculator(int32_t helpContext, int16_t subItem);
void LaunchDistributionCalculator(int32_t helpContext, int16_t distributionIndex);
void LaunchPlotFunction(int32_t helpContext);

// The same launch steps for a registered window whose worksheet data a front end has
// selected (the analysis-of-variance window): placement restored, the mode word as its Tag,
// the help context told, modal show without owner, unload.
void LaunchAnalysisForm(const QString& formName, const QString& modeWord, int32_t helpContext);

// True while a launch runs (from placement to unload); a launch asked for meanwhile (a
// queued second click let through before the modal show) is ignored.
bool LaunchInProgress();

// What a form had been told when it was shown.
struct CalculatorShown {
    QString formName;
    QString tag;
    int32_t helpContext = 0;
    bool hasResultBox = false;
    int32_t resultBoxHelpContext = 0;
    QString clearButtonTag;  // empty when the launcher sets none
    bool ownedByMain = false;
    int screenPointerAtShow = 0;
};

// Shows a prepared calculator window modally, owned by owner (null: no owner), until it is
// hidden or closed.
class CalculatorShowService {
public:
    virtual ~CalculatorShowService() = default;
    virtual void ShowModal(QDialog* form, QWidget* owner) = 0;
};

class InteractiveCalculatorShowService final : public CalculatorShowService {
public:
    void ShowModal(QDialog* form, QWidget* owner) override;
};

// For tests: records what each form was told, then runs the queued action on the form (a
// user's work: it may throw to stand for a failing form) and closes it.
class ScriptedCalculatorShowService final : public CalculatorShowService {
public:
    void ShowModal(QDialog* form, QWidget* owner) override;
    void Queue(std::function<void(QDialog*)> action) { actions_.push_back(std::move(action)); }
    const std::vector<CalculatorShown>& Shown() const { return shown_; }

private:
    std::deque<std::function<void(QDialog*)>> actions_;
    std::vector<CalculatorShown> shown_;
};

class ScopedScriptedCalculatorShow {
public:
    ScopedScriptedCalculatorShow();
    ~ScopedScriptedCalculatorShow();
    ScopedScriptedCalculatorShow(const ScopedScriptedCalculatorShow&) = delete;
    ScopedScriptedCalculatorShow& operator=(const ScopedScriptedCalculatorShow&) = delete;
    ScriptedCalculatorShowService* operator->() { return service_.get(); }

private:
    std::shared_ptr<ScriptedCalculatorShowService> service_;
    std::shared_ptr<CalculatorShowService> previous_;
};

void SetCalculatorShowService(std::shared_ptr<CalculatorShowService> service);
// Shows a prepared window through the current show service: the analysis windows that are
// launched modally as the calculators are.
void ShowFormModal(QDialog* form, QWidget* owner);

// What the form was told, read back from its properties.
CalculatorShown DescribeCalculatorForm(const QDialog* form, QWidget* owner);

}  // namespace korvane::launch
