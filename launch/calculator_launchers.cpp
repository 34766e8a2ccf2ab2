// calculator_launchers.cpp: the launch protocol and the nine calculator launchers.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "launch/calculator_launchers.h"

#include <QApplication>
#include <QMap>
#include <QPointer>
#include <QVariant>

#include "platform/dialogs/dialog_context.h"
#include "platform/dialogs/window_centering.h"
#include "services/busy_state.h"
#include "services/window_placement.h"

namespace korvane::launch {

namespace dlg = korvane::platform::dialogs;

namespace {

// Opens calculator and analysis forms by name: a table ties each launcher to a form and family
// word, and registered factories build the dialogs. RunLaunch carries a form from its factory
// through placement, properties and modal display to deletion, with the display left to an
// exchangeable service. Registrations, service and the launching flag share one static state
// without a lock. A form has to be registered before a launch has any effect, and a launch
// requested while another runs is ignored.
struct LaunchState {
    QMap<QString, CalculatorFormFactory> factories;
    // Tells which family words a form serves; a form without an entry here serves all of them.
    QMap<QString, std::function<bool(const QString&)>> families;
    std::shared_ptr<CalculatorShowService> service =
        std::make_shared<InteractiveCalculatorShowService>();
    // True from the start of RunLaunch's work until its form is deleted; LaunchGuard alone changes
    // it.
    bool launching = false;
};

LaunchState& State() {
    static LaunchState s;
    return s;
}

// Installs next and returns the service it replaces, so the caller can put it back later. Null
// stands for a new interactive service, which keeps the stored pointer from ever being null.
std::shared_ptr<CalculatorShowService> Exchange(std::shared_ptr<CalculatorShowService> next) {
    if (!next) next = std::make_shared<InteractiveCalculatorShowService>();
    std::swap(State().service, next);
    return next;
}

// A failing step is skipped and the next one runs.
template <class F>
void Attempt(F&& step) {
    // Whatever a step assigned before it threw is kept, so RunLaunch holds its form and shown
    // outside the steps and tests them afterwards.
    try {
        step();
    } catch (...) {
    }
}

// The first name wins when a form has both buttons; the search covers nested children too. Null
// when there is neither.
QObject* ClearButtonOf(const QDialog* form) {
    if (form == nullptr) return nullptr;
    if (QObject* b = form->findChild<QObject*>(QStringLiteral("Clearb"))) return b;
    return form->findChild<QObject*>(QStringLiteral("Clear"));
}

// Only the guard that finds the flag clear sets it and later clears it. A nested guard is inactive
// and leaves the flag alone, so the outer launch stays marked; copying is barred because a copy
// would clear the flag early.
class LaunchGuard {
public:
    LaunchGuard() : active_(!State().launching) {
        if (active_) State().launching = true;
    }
    ~LaunchGuard() {
        if (active_) State().launching = false;
    }
    LaunchGuard(const LaunchGuard&) = delete;
    LaunchGuard& operator=(const LaunchGuard&) = delete;
    bool Active() const { return active_; }

private:
    bool active_;
};

// The two Restore values differ in the flag passed to RestoreFormPlacement; Centre ignores any
// saved placement and uses the main window.
enum class Placement { Restore, RestoreKeepSize, Centre };

// The steps every launcher runs: load and place, tell the form, let pending events run,
// show modally, unload.
void RunLaunch(const QString& formName, Placement placement,
               const std::function<void(QDialog*)>& tell, bool ownedByMain) {
    if (!CalculatorFormRegistered(formName)) return;
    LaunchGuard guard;
    if (!guard.Active()) return;
    // Becomes null by itself if the form is destroyed during event handling or while it is shown,
    // which keeps the later steps and the final delete off a dead form.
    QPointer<QDialog> form;
    Attempt([&] {
        // The factory is copied out of the map, so it may change the registrations while it runs.
        const CalculatorFormFactory factory = State().factories.value(formName);
        form = factory();
        // A name given by the factory is kept; otherwise the registered one is filled in, which
        // DescribeCalculatorForm later reports.
        if (!form.isNull() && form->objectName().isEmpty()) form->setObjectName(formName);
    });
    Attempt([&] {
        switch (placement) {
            case Placement::Restore:
                services::RestoreFormPlacement(form.data(), false);
                break;
            case Placement::RestoreKeepSize:
                services::RestoreFormPlacement(form.data(), true);
                break;
            case Placement::Centre:
                if (!form.isNull()) dlg::CenterFormOnParent(form.data(), dlg::MainWindow());
                break;
        }
    });
    if (!form.isNull()) Attempt([&] { tell(form.data()); });
    // Handlers run here can destroy the form or ask for another launch; the null test below covers
    // the first and the guard refuses the second.
    Attempt([] { QApplication::processEvents(); });
    bool shown = false;
    if (!form.isNull()) {
        // A second owner keeps the service alive even if it is exchanged while the form is open.
        const std::shared_ptr<CalculatorShowService> service = State().service;
        Attempt([&] {
            service->ShowModal(form.data(), ownedByMain ? dlg::MainWindow() : nullptr);
            // Reached when ShowModal returns without throwing, even if the service displayed
            // nothing.
            shown = true;
        });
    }
    if (!form.isNull()) delete form.data();
    // A form that failed to load or to show never painted: the placement's hourglass would
    // otherwise stay up.
    if (!shown) dlg::ClearBusyCursor();
}

// Has to run before the form is shown, so that the values are there when it opens. Names the form
// does not declare become dynamic Qt properties, so any QDialog will do. The sub-item travels as
// text on the Clear button, and a form without that button or the result box skips the step.
void TellCalculator(QDialog* form, const QString& family, int32_t helpContext, int16_t subItem) {
    form->setProperty("Tag", family);
    form->setProperty("HelpContextID", helpContext);
    if (QObject* out = form->findChild<QObject*>(QStringLiteral("Out")))
        out->setProperty("HelpContextID", helpContext);
    if (QObject* clear = ClearButtonOf(form)) clear->setProperty("Tag", QString::number(subItem));
}

// An unknown name yields the first row instead of an error, so the names passed by the launchers
// have to match the table letter for letter. The reference stays valid, as the table is static.
const CalculatorLauncher& Row(const QString& name) {
    for (const CalculatorLauncher& l : CalculatorLaunchers())
        if (l.name == name) return l;
    return CalculatorLaunchers().front();
}

void LaunchFamily(const QString& launcherName, int32_t helpContext, int16_t subItem) {
    const CalculatorLauncher& l = Row(launcherName);
    RunLaunch(
        l.formName, Placement::Restore,
        [&](QDialog* f) { TellCalculator(f, l.familyWord, helpContext, subItem); }, l.ownedByMain);
}

}  // namespace

void RegisterCalculatorForm(const QString& formName, CalculatorFormFactory factory) {
    // An empty factory is ignored and leaves an earlier registration standing, so a registered
    // name has something to call. Registering a name again replaces its factory.
    if (factory) State().factories.insert(formName, std::move(factory));
}
void UnregisterCalculatorForm(const QString& formName) {
    State().factories.remove(formName);
    // The family test goes too, so a later registration under this name starts out serving every
    // family.
    State().families.remove(formName);
}
bool CalculatorFormRegistered(const QString& formName) {
    return State().factories.contains(formName);
}
void SetCalculatorFamilies(const QString& formName, std::function<bool(const QString&)> serves) {
    if (serves)
        State().families.insert(formName, std::move(serves));
    else
        State().families.remove(formName);
}

namespace {

// If the counts form is registered with a test that accepts just "Chi", the chi-square launcher is
// available and the four others on that form are not.
bool Serves(const CalculatorLauncher& l) {
    if (!CalculatorFormRegistered(l.formName)) return false;
    const auto it = State().families.constFind(l.formName);
    return it == State().families.constEnd() || (*it)(l.familyWord);
}

}  // namespace

// The order matters twice: launchers are bound in it, and Row falls back on the first entry. The
// names also have to match the keys in BindAvailableLaunchers, where a missing key would bind an
// empty function.
const std::vector<CalculatorLauncher>& CalculatorLaunchers() {
    static const std::vector<CalculatorLauncher> rows = {
        {QStringLiteral("LaunchChiSquareCalculator"), kCountsCalculatorForm, QStringLiteral("Chi"),
         QStringLiteral("Clearb"), true, true},
        {QStringLiteral("LaunchRatesCalculator"), kCountsCalculatorForm, QStringLiteral("Rate"),
         QStringLiteral("Clearb"), false, true},
        {QStringLiteral("LaunchExactTestsCalculator"), kCountsCalculatorForm,
         QStringLiteral("Exact"), QStringLiteral("Clearb"), false, true},
        {QStringLiteral("LaunchClinicalEpiCalculator"), kCountsCalculatorForm,
         QStringLiteral("Misc"), QStringLiteral("Clearb"), false, true},
        {QStringLiteral("LaunchProportionsCalculator"), kCountsCalculatorForm,
         QStringLiteral("Prop"), QStringLiteral("Clearb"), false, true},
        {QStringLiteral("LaunchRandomizationCalculator"), kFormulaCalculatorForm,
         QStringLiteral("Random"), QStringLiteral("Clear"), false, true},
        {QStringLiteral("LaunchSampleSizeCalculator"), kFormulaCalculatorForm,
         QStringLiteral("Size"), QStringLiteral("Clear"), false, true},
        {QStringLiteral("LaunchDistributionCalculator"), kDistributionCalculatorForm, QString(),
         QString(), false, true},
        {QStringLiteral("LaunchPlotFunction"), kPlotFunctionForm, QString(), QString(), false,
         false},
    };
    return rows;
}

// Unlike Row, an unknown name gives false here.
bool LauncherAvailable(const QString& launcherName) {
    for (const CalculatorLauncher& l : CalculatorLaunchers())
        if (l.name == launcherName) return Serves(l);
    return false;
}

// Availability is judged at the time of the call, so a form registered later is bound by calling
// this again. The plot function takes no sub-item, and its wrapper drops that argument.
void BindAvailableLaunchers(
    const std::function<void(const QString& name, std::function<void(int32_t, int16_t)> run)>&
        bind) {
    static const QMap<QString, std::function<void(int32_t, int16_t)>> calls = {
        {QStringLiteral("LaunchChiSquareCalculator"), LaunchChiSquareCalculator},
        {QStringLiteral("LaunchRatesCalculator"), LaunchRatesCalculator},
        {QStringLiteral("LaunchExactTestsCalculator"), LaunchExactTestsCalculator},
        {QStringLiteral("LaunchClinicalEpiCalculator"), LaunchClinicalEpiCalculator},
        {QStringLiteral("LaunchProportionsCalculator"), LaunchProportionsCalculator},
        {QStringLiteral("LaunchRandomizationCalculator"), LaunchRandomizationCalculator},
        {QStringLiteral("LaunchSampleSizeCalculator"), LaunchSampleSizeCalculator},
        {QStringLiteral("LaunchDistributionCalculator"), LaunchDistributionCalculator},
        {QStringLiteral("LaunchPlotFunction"),
         [](int32_t help, int16_t) { LaunchPlotFunction(help); }},
    };
    if (!bind) return;
    for (const CalculatorLauncher& l : CalculatorLaunchers())
        if (Serves(l)) bind(l.name, calls.value(l.name));
}

void LaunchChiSquareCalculator(int32_t helpContext, int16_t subItem) {
    LaunchFamily(QStringLiteral("LaunchChiSquareCalculator"), helpContext, subItem);
}
void LaunchRatesCalculator(int32_t helpContext, int16_t subItem) {
    LaunchFamily(QStringLiteral("LaunchRatesCalculator"), helpContext, subItem);
}
void LaunchExactTestsCalculator(int32_t helpContext, int16_t subItem) {
    LaunchFamily(QStringLiteral("LaunchExactTestsCalculator"), helpContext, subItem);
}
void LaunchClinicalEpiCalculator(int32_t helpContext, int16_t subItem) {
    LaunchFamily(QStringLiteral("LaunchClinicalEpiCalculator"), helpContext, subItem);
}
void LaunchProportionsCalculator(int32_t helpContext, int16_t subItem) {
    LaunchFamily(QStringLiteral("LaunchProportionsCalculator"), helpContext, subItem);
}
void LaunchRandomizationCalculator(int32_t helpContext, int16_t subItem) {
    LaunchFamily(QStringLiteral("LaunchRandomizationCalculator"), helpContext, subItem);
}
void LaunchSampleSizeCalculator(int32_t helpContext, int16_t subItem) {
    LaunchFamily(QStringLiteral("LaunchSampleSizeCalculator"), helpContext, subItem);
}

// The distribution index goes into the form's own Tag, where the other calculators carry their
// family word; the result box and Clear button are not touched.
void LaunchDistributionCalculator(int32_t helpContext, int16_t distributionIndex) {
    RunLaunch(
        kDistributionCalculatorForm, Placement::RestoreKeepSize,
        [&](QDialog* f) {
            f->setProperty("HelpContextID", helpContext);
            f->setProperty("Tag", QString::number(distributionIndex));
        },
        false);
}

// The form name comes from the caller and not from the table, so just its registration is tested,
// not its families. The sub-item is fixed at 0.
void LaunchAnalysisForm(const QString& formName, const QString& modeWord, int32_t helpContext) {
    RunLaunch(
        formName, Placement::Restore,
        [&](QDialog* f) { TellCalculator(f, modeWord, helpContext, 0); }, false);
}

void LaunchPlotFunction(int32_t helpContext) {
    // RunLaunch makes both tests itself; they are repeated so that a refused call does not move
    // the focus or clear the pointer under a form already open.
    if (!CalculatorFormRegistered(kPlotFunctionForm) || LaunchInProgress()) return;
    RunLaunch(
        kPlotFunctionForm, Placement::Centre,
        [&](QDialog* f) { f->setProperty("HelpContextID", helpContext); }, false);
    Attempt([] { services::FocusCurrentDocument(); });
    // RunLaunch clears the pointer just when showing failed; here it is cleared after a normal
    // close as well.
    dlg::ClearBusyCursor();
}

bool LaunchInProgress() { return State().launching; }

// A snapshot of the form as it stands, pointer included, so it has to be taken at the moment of
// showing. Null gives a default record.
CalculatorShown DescribeCalculatorForm(const QDialog* form, QWidget* owner) {
    CalculatorShown d;
    if (form == nullptr) return d;
    d.formName = form->objectName();
    d.tag = form->property("Tag").toString();
    d.helpContext = form->property("HelpContextID").toInt();
    if (const QObject* out = form->findChild<QObject*>(QStringLiteral("Out"))) {
        d.hasResultBox = true;
        d.resultBoxHelpContext = out->property("HelpContextID").toInt();
    }
    if (const QObject* clear = ClearButtonOf(form))
        d.clearButtonTag = clear->property("Tag").toString();
    // The null test keeps a form without an owner from counting as owned when there is no main
    // window either.
    d.ownedByMain = owner != nullptr && owner == dlg::MainWindow();
    d.screenPointerAtShow = dlg::ScreenPointer();
    return d;
}

void InteractiveCalculatorShowService::ShowModal(QDialog* form, QWidget* owner) {
    // Without a QApplication no widget can be shown, so the call returns quietly and RunLaunch
    // carries on as after a close.
    if (form == nullptr || qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr)
        return;
    QPointer<QDialog> guard(form);
    // Setting a parent alone would embed the form as a child widget; the Dialog flag keeps it a
    // window of its own. The owner now also deletes the form if it is destroyed first.
    if (owner != nullptr) form->setParent(owner, form->windowFlags() | Qt::Dialog);
    form->setWindowModality(Qt::ApplicationModal);
    form->exec();
    (void)guard;
}

void ScriptedCalculatorShowService::ShowModal(QDialog* form, QWidget* owner) {
    // Recorded before the action runs, which may change the form's properties or delete it.
    shown_.push_back(DescribeCalculatorForm(form, owner));
    std::function<void(QDialog*)> action;
    if (!actions_.empty()) {
        // The action leaves the queue before it runs, so a form shown from inside it takes the
        // next one. With the queue empty the form is just recorded and hidden.
        action = std::move(actions_.front());
        actions_.pop_front();
    }
    QPointer<QDialog> guard(form);
    if (action) action(form);
    if (!guard.isNull()) guard->hide();
}

ScopedScriptedCalculatorShow::ScopedScriptedCalculatorShow()
    : service_(std::make_shared<ScriptedCalculatorShowService>()), previous_(Exchange(service_)) {}
// Nested scopes have to end in reverse order, as each puts back the service it replaced.
ScopedScriptedCalculatorShow::~ScopedScriptedCalculatorShow() { Exchange(previous_); }

void SetCalculatorShowService(std::shared_ptr<CalculatorShowService> service) {
    Exchange(std::move(service));
}

// Shows a form the caller has built, without the launch guard, placement or deletion; the form
// remains the caller's to destroy.
void ShowFormModal(QDialog* form, QWidget* owner) {
    const std::shared_ptr<CalculatorShowService> service = State().service;
    service->ShowModal(form, owner);
}

}  // namespace korvane::launch
