// option_form.cpp: the generic options window, its layout and RunOptionsDialog.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "launch/option_form.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <array>

#include "platform/dialogs/dialog_context.h"
#include "platform/dialogs/window_centering.h"
#include "platform/help/help_service.h"
#include "platform/runtime/program_state.h"

namespace korvane::launch {

namespace dlg = korvane::platform::dialogs;
namespace hlp = korvane::platform::help;

namespace {

// The outer height includes the caption bar and borders; the client area is this much less.
constexpr int kFrameHeightTwips = 390;
constexpr int kFrameWidthTwips = 60;
constexpr int kBaseHeightNoItems = 1000;

QRect Twips(int left, int top, int width, int height) {
    return {dlg::TwipsToPixels(left), dlg::TwipsToPixels(top), dlg::TwipsToPixels(width),
            dlg::TwipsToPixels(height)};
}

// The one options form and the service that shows it. The QPointer turns null when the form is
// deleted, by whatever route, and TheOptForm then builds a new one.
struct OptState {
    QPointer<OptForm> form;
    std::shared_ptr<OptionsDialogService> service =
        std::make_shared<InteractiveOptionsDialogService>();
};

OptState& State() {
    static OptState s;
    return s;
}

// Installs next and returns the service it replaces, so that a caller can put it back. Null stands
// for the interactive service, which keeps the stored pointer from being null.
std::shared_ptr<OptionsDialogService> Exchange(std::shared_ptr<OptionsDialogService> next) {
    if (!next) next = std::make_shared<InteractiveOptionsDialogService>();
    std::swap(State().service, next);
    return next;
}

}  // namespace

std::vector<OptionItem> SplitOptionItems(const QString& items) {
    std::vector<OptionItem> out;
    if (items.isEmpty()) return out;
    // Empty parts are kept, so a part's position is its slot number: in "A||^B" the option B gets
    // slot 2. The blank slot 1 stays hidden, because RunOptionsDialog shows only controls that
    // have a text.
    const QStringList parts = items.split(QLatin1Char('|'));
    for (const QString& p : parts) {
        if (static_cast<int>(out.size()) == kOptionSlots) break;
        OptionItem item;
        if (p.startsWith(QLatin1Char('^'))) {
            item.optionButton = true;
            item.caption = p.mid(1);
        } else {
            item.caption = p;
        }
        out.push_back(item);
    }
    return out;
}

int OptSlotLeft(int slot) { return slot % 2 == 0 ? kOptSlotLeftEven : kOptSlotLeftOdd; }
// Two slots share a row through the whole-number division: slots 4 and 5 both lie two row steps
// below the first row.
int OptSlotTop(int slot) { return kOptSlotTop0 + kOptSlotRowStep * (slot / 2); }

OptFormLayout LayoutOptForm(int lastItem, bool withLists) {
    OptFormLayout l;
    // Heights follow from the row of the last item. If that row starts at T, labels go to T + 330
    // and lists to T + 570, and the window is T + 1450 high with lists or T + 850 without. With no
    // items the labels are at 680 and the lists at 920.
    l.baseHeight = lastItem < 0 ? kBaseHeightNoItems : OptSlotTop(lastItem) + 650;
    l.labelTop = l.baseHeight - 320;
    l.listTop = l.baseHeight - 80;
    l.windowHeight = l.baseHeight + (withLists ? 800 : 200);
    return l;
}

int ListIndexOf(const QComboBox* list) {
    if (list == nullptr) return -1;
    const int i = list->currentIndex();
    // An editable box can keep its old index while other text is typed. With "95" selected and
    // "97" typed the texts differ, so the result is -1 and not the index of "95".
    if (i < 0 || list->itemText(i) != list->currentText()) return -1;
    return i;
}

// Builds each slot with a check box and a radio button in the same place, both hidden;
// RunOptionsDialog later shows the one that gets a caption. The controls are made once and reused
// by later runs.
OptForm::OptForm()
    : QDialog(nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                           Qt::CustomizeWindowHint) {
    setObjectName(QStringLiteral("OptForm"));
    setWindowTitle(QStringLiteral("Options"));
    // One exclusive group spans all slots, so checking a radio button clears the others, hidden
    // ones included.
    options_ = new QButtonGroup(this);
    options_->setExclusive(true);
    for (int i = 0; i < kOptionSlots; ++i) {
        auto* c = new QCheckBox(this);
        c->setObjectName(QStringLiteral("Chk%1").arg(i));
        c->setGeometry(Twips(OptSlotLeft(i), OptSlotTop(i), 2700, 255));
        c->setChecked(true);
        c->hide();
        chk_[static_cast<size_t>(i)] = c;
        auto* o = new QRadioButton(this);
        o->setObjectName(QStringLiteral("Opt%1").arg(i));
        o->setGeometry(Twips(OptSlotLeft(i), OptSlotTop(i), 2700, 255));
        o->hide();
        options_->addButton(o, i);
        opt_[static_cast<size_t>(i)] = o;
    }
    opt_[0]->setChecked(true);
    const std::array<int, kOptionLists> listLefts{165, 3000};
    for (int k = 0; k < kOptionLists; ++k) {
        auto* l = new QLabel(this);
        l->setObjectName(QStringLiteral("Label%1").arg(k));
        l->setTextFormat(Qt::PlainText);
        l->setGeometry(Twips(listLefts[static_cast<size_t>(k)], 0, 2550, 255));
        label_[static_cast<size_t>(k)] = l;
        auto* s = new QComboBox(this);
        s->setObjectName(QStringLiteral("Sel%1").arg(k));
        s->setEditable(true);
        s->setInsertPolicy(QComboBox::NoInsert);
        s->setGeometry(Twips(k == 0 ? 168 : 3000, 0, 2550, 315));
        s->setEditText(QStringLiteral("Sel"));
        s->hide();
        sel_[static_cast<size_t>(k)] = s;
    }
    calc_ = new QPushButton(QStringLiteral("&OK"), this);
    calc_->setObjectName(QStringLiteral("Calc"));
    help_ = new QPushButton(QStringLiteral("&Help"), this);
    help_->setObjectName(QStringLiteral("btn_help"));
    cancel_ = new QPushButton(QStringLiteral("&Cancel"), this);
    cancel_->setObjectName(QStringLiteral("Cancel"));
    calc_->setGeometry(Twips(2175, 60, 1095, 375));
    help_->setGeometry(Twips(3375, 60, 1095, 375));
    cancel_->setGeometry(Twips(4575, 60, 1095, 375));
    calc_->setDefault(true);
    // Without auto-default, Help and Cancel do not take over the Enter key when they have the
    // focus; it stays with OK.
    help_->setAutoDefault(false);
    cancel_->setAutoDefault(false);
    SetHeightTwips(LayoutOptForm(-1, false).windowHeight);

    connect(calc_, &QPushButton::clicked, this, [this] {
        // The tag carries the outcome: RunOptionsDialog reads it, not the dialog's result code, to
        // tell OK from every other way out.
        tag_ = QStringLiteral("1");
        hide();
        done(QDialog::Accepted);
    });
    connect(cancel_, &QPushButton::clicked, this, [this] {
        tag_.clear();
        hide();
        done(QDialog::Rejected);
    });
    connect(help_, &QPushButton::clicked, this,
            [this] { hlp::ShowHelpForWindow(this, helpContextId_); });
    // F1 is caught at the window, before any control sees the key.
    for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
}

// F1 opens the help service's current context, while the Help button uses the context set on this
// form.
bool OptForm::IsHelpKey(QEvent* e) {
    if (e->type() != QEvent::KeyPress) return false;
    if (static_cast<QKeyEvent*>(e)->key() != Qt::Key_F1) return false;
    hlp::ShowHelpForWindow(this, hlp::CurrentHelpContext());
    return true;
}

// Watches the children present at the end of the constructor, nested ones such as the line edits
// of the lists included. Returning true keeps F1 from the control.
bool OptForm::eventFilter(QObject* watched, QEvent* e) {
    if (IsHelpKey(e)) return true;
    return QDialog::eventFilter(watched, e);
}

// Needed besides the filter, which is installed on the children and not on the window itself.
void OptForm::keyPressEvent(QKeyEvent* e) {
    if (IsHelpKey(e)) return;
    QDialog::keyPressEvent(e);
}

void OptForm::SetHelpContextID(int32_t context) {
    helpContextId_ = context;
    setProperty("HelpContextID", context);
}

void OptForm::SetHeightTwips(int twips) {
    heightTwips_ = twips;
    // The given height is the outer one, so the frame is taken off for the client area, with at
    // least 1 twip left. The width goes back to the designed one at each call.
    setFixedSize(dlg::TwipsToPixels(kOptFormWidthTwips - kFrameWidthTwips),
                 dlg::TwipsToPixels(std::max(twips - kFrameHeightTwips, 1)));
}

// Escape arrives here and opens help with the dialog left up. Cancel and closeEvent must call
// done() directly, since reject() would bring up help instead of ending the dialog.
void OptForm::reject() { help_->click(); }

void OptForm::closeEvent(QCloseEvent* e) {
    tag_.clear();
    // Sets the close box apart from Cancel: RunOptionsDialog unloads a form closed this way, so
    // its control states are lost, whereas a cancelled form stays loaded.
    closedByUser_ = true;
    done(QDialog::Rejected);
    e->accept();
}

void OptForm::paintEvent(QPaintEvent* e) {
    dlg::ClearBusyCursor();
    QDialog::paintEvent(e);
}

void OptForm::showEvent(QShowEvent* e) {
    dlg::ClearBusyCursor();
    QDialog::showEvent(e);
}

// The form is built on first use and kept, so labels, ticks and lists carry over from one run to
// the next. Callers set the controls here before RunOptionsDialog and read the answers here after
// it.
OptForm& TheOptForm() {
    OptState& s = State();
    if (s.form.isNull()) s.form = new OptForm;
    return *s.form;
}

bool OptFormLoaded() { return !State().form.isNull(); }

// Deletes the form at once. References obtained earlier from TheOptForm are invalid afterwards.
void UnloadOptForm() {
    OptState& s = State();
    if (!s.form.isNull()) delete s.form.data();
    s.form.clear();
}

namespace {
// A fresh program has no options form loaded, so no choice of an earlier run carries over.
[[maybe_unused]] const bool kStateResetRegistered =
    platform::runtime::RegisterStateReset(&UnloadOptForm);
}  // namespace

OptFormShown DescribeOptForm(const OptForm& form, QWidget* centredOver) {
    OptFormShown d;
    d.caption = form.windowTitle();
    d.helpContext = form.HelpContextID();
    d.heightTwips = form.HeightTwips();
    d.centredOver = centredOver;
    for (int i = 0; i < kOptionSlots; ++i) {
        // isHidden tells whether the control itself was hidden. isVisible would be false for every
        // control as long as the window is not on screen.
        if (!form.Chk(i)->isHidden())
            d.items.push_back({i, false, form.Chk(i)->text(), form.Chk(i)->isChecked()});
        if (!form.Opt(i)->isHidden())
            d.items.push_back({i, true, form.Opt(i)->text(), form.Opt(i)->isChecked()});
    }
    for (int k = 0; k < kOptionLists; ++k) {
        const QComboBox* s = form.Sel(k);
        if (s->isHidden()) continue;
        OptFormShown::List l;
        l.label = form.Label(k)->text();
        for (int j = 0; j < s->count(); ++j) l.entries << s->itemText(j);
        l.text = s->currentText();
        l.listIndex = ListIndexOf(s);
        d.lists.push_back(l);
    }
    return d;
}

void InteractiveOptionsDialogService::Show(OptForm& form, QWidget*) {
    // Without a widget application no dialog can run. The tag then stays empty and
    // RunOptionsDialog returns False, as after Cancel.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return;
    QPointer<OptForm> guard(&form);
    form.exec();
    (void)guard;
}

void ScriptedOptionsDialogService::Show(OptForm& form, QWidget* centredOver) {
    // Recorded before the edit runs, so the record holds what a user would see first.
    shown_.push_back(DescribeOptForm(form, centredOver));
    Answer a;
    if (!answers_.empty()) {
        a = std::move(answers_.front());
        answers_.pop_front();
    }
    if (a.edit) a.edit(form);
    switch (a.press) {
        case Press::Ok:
            // The real buttons are clicked, so a scripted answer passes through the same handlers
            // as a user's.
            form.Calc()->click();
            break;
        case Press::Cancel:
            form.CancelButton()->click();
            break;
        case Press::Close:
            form.close();
            break;
    }
}

// Exchange installs the scripted service and hands back the one before it; the destructor restores
// that one, so nested scopes unwind in turn.
ScopedScriptedOptions::ScopedScriptedOptions()
    : service_(std::make_shared<ScriptedOptionsDialogService>()), previous_(Exchange(service_)) {}
ScopedScriptedOptions::~ScopedScriptedOptions() { Exchange(previous_); }

void SetOptionsDialogService(std::shared_ptr<OptionsDialogService> service) {
    Exchange(std::move(service));
}

namespace {

// The designed columns hold captions of about 40 characters; a longer caption, in the font
// the program runs with, widens its column, and the second column, the lists and the buttons
// move right. The window is as wide as the columns and its title need.
void WidenOptFormToItsTexts(OptForm& form) {
    const auto px = [](int twips) { return dlg::TwipsToPixels(twips); };
    // The columns start at their designed width and can only grow, so short captions leave the
    // design as it is.
    std::array<int, 2> column{px(2700), px(2700)};
    const auto shown = [&form](int i) -> QAbstractButton* {
        if (!form.Chk(i)->isHidden()) return form.Chk(i);
        if (!form.Opt(i)->isHidden()) return form.Opt(i);
        return nullptr;
    };
    for (int i = 0; i < kOptionSlots; ++i)
        if (QAbstractButton* b = shown(i))
            column[size_t(i % 2)] = std::max(column[size_t(i % 2)], b->sizeHint().width());
    const int gap = px(kOptSlotLeftOdd - kOptSlotLeftEven - 2700);
    // The second column stays at its designed place until the first outgrows its own, and then
    // moves right, keeping the designed gap.
    const int second = std::max(px(kOptSlotLeftOdd), px(kOptSlotLeftEven) + column[0] + gap);
    for (int i = 0; i < kOptionSlots; ++i) {
        const int left = i % 2 == 0 ? px(kOptSlotLeftEven) : second;
        for (QAbstractButton* b : {static_cast<QAbstractButton*>(form.Chk(i)),
                                   static_cast<QAbstractButton*>(form.Opt(i))})
            b->setGeometry(left, b->y(), column[size_t(i % 2)], b->height());
    }
    form.Label(1)->move(second, form.Label(1)->y());
    form.Sel(1)->move(second, form.Sel(1)->y());
    // A list's label is as wide as its text; the first's stops short of the second list.
    for (int k = 0; k < kOptionLists; ++k) {
        QLabel* l = form.Label(k);
        l->resize(std::max(px(2550), l->fontMetrics().horizontalAdvance(l->text()) + 2),
                  l->height());
    }
    column[1] = std::max(column[1], form.Label(1)->width());
    if (form.Label(1)->text().isEmpty()) column[0] = std::max(column[0], form.Label(0)->width());
    const int designed = px(kOptFormWidthTwips - kFrameWidthTwips);
    // The designed width is among the candidates, so the shift below is not negative and the
    // buttons keep their distance from the right edge.
    const int width = std::max({designed, second + column[1] + gap, dlg::TitleBarWidth(&form)});
    const int shift = width - designed;
    // Positions are worked out from the design and not from where the buttons stand, so repeated
    // runs on the kept form do not push them further right.
    form.Calc()->move(px(2175) + shift, form.Calc()->y());
    form.HelpButton()->move(px(3375) + shift, form.HelpButton()->y());
    form.CancelButton()->move(px(4575) + shift, form.CancelButton()->y());
    // Must come after SetHeightTwips, which would set the designed width again.
    form.setFixedWidth(width);
}

}  // namespace

bool RunOptionsDialog(const QString& items, const QString& caption,
                      std::optional<int32_t> helpContext, QWidget* owner) {
    OptForm& form = TheOptForm();
    // Events handled or a service run below may delete the form, so it is checked through this
    // pointer before each later use.
    QPointer<OptForm> guard(&form);
    form.SetHelpContextID(helpContext.value_or(hlp::CurrentHelpContext()));
    form.setWindowTitle(caption);
    // Captions of the previous run are wiped first, because visibility is decided by the text.
    for (int i = 0; i < kOptionSlots; ++i) {
        form.Chk(i)->setText(QString());
        form.Opt(i)->setText(QString());
    }
    const std::vector<OptionItem> list = SplitOptionItems(items);
    bool listedOptionSelected = false;
    for (size_t i = 0; i < list.size(); ++i) {
        const int slot = static_cast<int>(i);
        if (list[i].optionButton) {
            form.Opt(slot)->setText(list[i].caption);
            if (form.Opt(slot)->isChecked()) listedOptionSelected = true;
        } else {
            form.Chk(slot)->setText(list[i].caption);
        }
    }
    // A checked button that is listed in this run keeps its choice. Otherwise Opt(0) is checked,
    // which clears a choice left on an unlisted button; if slot 0 is no option, none of the
    // visible buttons is checked.
    if (!listedOptionSelected) form.Opt(0)->setChecked(true);
    for (int i = 0; i < kOptionSlots; ++i) {
        form.Chk(i)->setVisible(!form.Chk(i)->text().isEmpty());
        form.Opt(i)->setVisible(!form.Opt(i)->text().isEmpty());
    }
    // The label and list positions do not depend on the second argument. The height does, so the
    // layout is asked again once it is known whether a label has text.
    const OptFormLayout layout = LayoutOptForm(static_cast<int>(list.size()) - 1, false);
    bool anyLabel = false;
    for (int k = 0; k < kOptionLists; ++k) {
        // A label's text switches its list on. Since labels outlast a run, a caller that needs one
        // list must blank the other label, as AskConfidenceLevel does.
        const bool labelled = !form.Label(k)->text().isEmpty();
        anyLabel = anyLabel || labelled;
        form.Sel(k)->setVisible(labelled);
        form.Label(k)->move(form.Label(k)->x(), dlg::TwipsToPixels(layout.labelTop));
        form.Sel(k)->move(form.Sel(k)->x(), dlg::TwipsToPixels(layout.listTop));
    }
    form.SetHeightTwips(LayoutOptForm(static_cast<int>(list.size()) - 1, anyLabel).windowHeight);
    WidenOptFormToItsTexts(form);

    // Showing and painting the form clear the busy cursor, so the pointer is noted here and set
    // again at the end.
    const int pointer = dlg::ScreenPointer();
    QWidget* over = owner != nullptr ? owner : dlg::MainWindow();
    dlg::CenterFormOnParent(&form, over);
    // After an earlier OK the kept form still has the tag "1"; without this a show that ends with
    // no button pressed would count as OK.
    form.SetTag(QString());
    QApplication::processEvents();
    bool ok = false;
    if (!guard.isNull()) {
        // A copy of the shared pointer keeps the service alive even if another is installed while
        // the dialog is up.
        const std::shared_ptr<OptionsDialogService> service = State().service;
        service->Show(form, over);
        if (!guard.isNull()) {
            // Read before the form may be unloaded. After OK the form stays loaded, which lets the
            // caller fetch the answers from it.
            ok = !guard->Tag().isEmpty();
            if (guard->ClosedByUser()) UnloadOptForm();
        }
    }
    dlg::SetScreenPointer(pointer);
    return ok;
}

}  // namespace korvane::launch
