// option_form.h: OptForm, the one generic options window (up to 22 check boxes or option
// buttons in two columns and two labelled drop-down lists), RunOptionsDialog that fills it
// from an item string, and the interactive and scripted ways of showing it.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace korvane::launch {

inline constexpr int kOptionSlots = 22;
inline constexpr int kOptionLists = 2;

// Designed measures, twips, in the window's client area.
inline constexpr int kOptFormWidthTwips = 5745;
inline constexpr int kOptSlotLeftEven = 180;
inline constexpr int kOptSlotLeftOdd = 3000;
inline constexpr int kOptSlotTop0 = 540;
inline constexpr int kOptSlotRowStep = 260;

// One item of an option item list ("Show tics|^Two sided|^One sided").
struct OptionItem {
    bool optionButton = false;  // the item began with "^"
    QString caption;            // without the "^"
};

// Items split at "|"; an empty text gives none; items past the 22nd are dropped.
std::vector<OptionItem> SplitOptionItems(const QString& items);

int OptSlotLeft(int slot);
int OptSlotTop(int slot);

// Vertical layout of one call: the base height H, the window height, and the tops of the
// labels and their lists.
struct OptFormLayout {
    int baseHeight = 0;
    int windowHeight = 0;
    int labelTop = 0;
    int listTop = 0;
};
// lastItem: the index of the last item, -1 for none; withLists: a label has a caption.
OptFormLayout LayoutOptForm(int lastItem, bool withLists);

// The list index of a drop-down list with an editable text: -1 once the text was typed and
// no longer is the chosen entry's.
int ListIndexOf(const QComboBox* list);

class OptForm final : public QDialog {
    Q_OBJECT
public:
    OptForm();

    QCheckBox* Chk(int i) const { return chk_.at(static_cast<size_t>(i)); }
    QRadioButton* Opt(int i) const { return opt_.at(static_cast<size_t>(i)); }
    QLabel* Label(int k) const { return label_.at(static_cast<size_t>(k)); }
    QComboBox* Sel(int k) const { return sel_.at(static_cast<size_t>(k)); }
    QPushButton* Calc() const { return calc_; }
    QPushButton* HelpButton() const { return help_; }
    QPushButton* CancelButton() const { return cancel_; }

    // "1" after OK, empty after Cancel or the title-bar close.
    QString Tag() const { return tag_; }
    void SetTag(const QString& tag) { tag_ = tag; }
    int32_t HelpContextID() const { return helpContextId_; }
    void SetHelpContextID(int32_t context);
    // The window's designed height in twips, set by the last call.
    int HeightTwips() const { return heightTwips_; }
    void SetHeightTwips(int twips);
    // Closed from its title bar: the call that showed it unloads it.
    bool ClosedByUser() const { return closedByUser_; }

    void reject() override;  // Escape presses Help; the window stays open

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    bool IsHelpKey(QEvent* e);
    std::array<QCheckBox*, kOptionSlots> chk_{};
    std::array<QRadioButton*, kOptionSlots> opt_{};
    std::array<QLabel*, kOptionLists> label_{};
    std::array<QComboBox*, kOptionLists> sel_{};
    QButtonGroup* options_;
    QPushButton* calc_;
    QPushButton* help_;
    QPushButton* cancel_;
    QString tag_;
    int32_t helpContextId_ = 0;
    int heightTwips_ = 0;
    bool closedByUser_ = false;
};

// The program-wide window, loaded on first use; OptFormLoaded tells whether it is.
OptForm& TheOptForm();
bool OptFormLoaded();
// Drops the window; the next use loads it afresh in its first state.
void UnloadOptForm();

// What the window looked like when it was shown (for scripted tests).
struct OptFormShown {
    QString caption;
    int32_t helpContext = 0;
    int heightTwips = 0;
    QWidget* centredOver = nullptr;
    struct Item {
        int slot = 0;
        bool optionButton = false;
        QString caption;
        bool value = false;  // checked, or selected
    };
    std::vector<Item> items;  // the visible check boxes and option buttons, by slot
    struct List {
        QString label;
        QStringList entries;
        QString text;
        int listIndex = -1;
    };
    std::vector<List> lists;  // the visible labelled lists, in order 0, 1
};

// Shows the prepared window modally until OK, Cancel or the title-bar close.
class OptionsDialogService {
public:
    virtual ~OptionsDialogService() = default;
    virtual void Show(OptForm& form, QWidget* centredOver) = 0;
};

class InteractiveOptionsDialogService final : public OptionsDialogService {
public:
    void Show(OptForm& form, QWidget* centredOver) override;
};

// For tests: each show records what was shown, lets the queued answer change the controls
// as a user would, then presses OK or Cancel or closes the window. With no answer queued it
// presses OK on an unchanged window.
class ScriptedOptionsDialogService final : public OptionsDialogService {
public:
    enum class Press { Ok, Cancel, Close };
    struct Answer {
        Press press = Press::Ok;
        std::function<void(OptForm&)> edit;
    };
    void Show(OptForm& form, QWidget* centredOver) override;
    void Queue(Press press, std::function<void(OptForm&)> edit = {}) {
        answers_.push_back({press, std::move(edit)});
    }
    const std::vector<OptFormShown>& Shown() const { return shown_; }
    size_t PendingAnswers() const { return answers_.size(); }

private:
    std::deque<Answer> answers_;
    std::vector<OptFormShown> shown_;
};

// Installs a scripted service for the lifetime of the object.
class ScopedScriptedOptions {
public:
    ScopedScriptedOptions();
    ~ScopedScriptedOptions();
    ScopedScriptedOptions(const ScopedScriptedOptions&) = delete;
    ScopedScriptedOptions& operator=(const ScopedScriptedOptions&) = delete;
    ScriptedOptionsDialogService* operator->() { return service_.get(); }

private:
    std::shared_ptr<ScriptedOptionsDialogService> service_;
    std::shared_ptr<OptionsDialogService> previous_;
};

// nullptr goes back to the interactive service.
void SetOptionsDialogService(std::shared_ptr<OptionsDialogService> service);

// Fills the window from items, shows it modally centred over owner (the main window when
// null) with helpContext (CurrentHelpContext when not given), and returns True after OK.
// The controls keep their values afterwards for the caller to read; they also carry over to
// the next call unless that caller sets them.
bool RunOptionsDialog(const QString& items, const QString& caption,
                      std::optional<int32_t> helpContext = std::nullopt, QWidget* owner = nullptr);

// The snapshot of the window as a call shows it.
OptFormShown DescribeOptForm(const OptForm& form, QWidget* centredOver);

}  // namespace korvane::launch
