// paragraph_dialog.cpp: the paragraph dialog, its tab stop list, and the control's members
// SetIndents and ShowParagraphDialog.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "reporteditor/paragraph_dialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "platform/dialogs/message_box.h"
#include "platform/help/help_service.h"
#include "platform/richtext/rich_text_box.h"
#include "reporteditor/dialog_controls.h"
#include "reporteditor/paragraph_indents.h"
#include "reporteditor/rich_text_editor.h"
#include "reporteditor/rich_text_editor_p.h"

namespace korvane::reporteditor {

namespace {

// The paragraph dialog collects indents, alignment, bullets and tab stops, and the control applies
// them to the selected paragraphs. The dialog never touches the text itself: ShowParagraphDialog
// fills its widgets from the selection, remembers what it showed, calls Run, and afterwards writes
// back what differs. The outcome comes back through Tag, while AcceptIndents lets the control
// check the fields before OK may hide the dialog. The tab list holds formatted text in the current
// unit, which the free functions convert from and to twips. SetIndents works without the dialog
// and writes through the same indent access.
std::function<void(ParaDlg&)>& showHook() {
    static std::function<void(ParaDlg&)> hook;
    return hook;
}

// A click moves between on and off only; grey is set by the dialog when the paragraphs differ.
class BulletCheckBox : public QCheckBox {
public:
    using QCheckBox::QCheckBox;

protected:
    // From grey a click turns bullets on. Showing the partial state makes a Qt check box tristate,
    // and the base class would then let clicks cycle back to grey.
    void nextCheckState() override {
        setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }
};

}  // namespace

// With "1.00" and "2.50" listed, typing 2 stops at index 1, the first larger entry, and "2.00"
// goes in before it. A value larger than all entries leaves the loop with i equal to n and is
// appended. The search relies on the list being ascending already.
std::optional<int> AddTabEntry(QStringList& entries, const QString& text, bool inches) {
    const double v = NumberOrZero(text);
    // Written as a negated test so that a value that is not a number is refused too.
    if (!(v > 0)) return std::nullopt;
    int i = 0;
    const int n = static_cast<int>(entries.size());
    for (; i < n; ++i) {
        const double w = NumberOrZero(entries[i]);
        if (w == v) return i;  // already there
        if (w > v) break;
    }
    entries.insert(i, FormatUnits(v, inches));
    return i;
}

// At 1440 twips per unit a stop at 720 is listed as "0.50" in inches. A unit size that is not
// positive gives an empty list instead of a division by zero.
QStringList TabEntries(const std::vector<int32_t>& tabs, double twipsPerUnit, bool inches) {
    QStringList out;
    if (!(twipsPerUnit > 0)) return out;
    for (const int32_t t : tabs) out << FormatUnits(t / twipsPerUnit, inches);
    return out;
}

std::vector<int32_t> TabPositions(const QStringList& entries, double twipsPerUnit) {
    std::vector<int32_t> out;
    out.reserve(entries.size());
    // Each entry yields exactly one position, so indexes match the list; a product BoxTwips cannot
    // hold becomes 0 rather than being skipped.
    for (const QString& e : entries)
        out.push_back(BoxTwips(static_cast<float>(NumberOrZero(e) * twipsPerUnit)).value_or(0));
    return out;
}

ParaDlg::ParaDlg(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                         Qt::WindowSystemMenuHint) {
    setWindowTitle(QStringLiteral("Paragraph Format"));
    setFixedSize(5775 / 15, 2430 / 15);
    // F1 opens the page on formatting a report.
    platform::help::GiveDialogHelp(this, nullptr, 21700);

    auto* indentation = new QGroupBox(QStringLiteral("Indentation"), this);
    indentation->setGeometry(DialogRect(120, 60, 2175, 1395));
    // This order fixes the indexes of Indent: 0 is left, 1 hanging, 2 right. ShowParagraphDialog
    // reads and fills the fields by these numbers.
    const char* captions[3] = {"Left", "Hanging", "Right"};
    const int captionLeft[3] = {420, 120, 300}, captionWidth[3] = {270, 600, 375};
    for (int i = 0; i < 3; ++i) {
        const int top = 240 + 360 * i;
        Label2[i] = new QLabel(QString::fromLatin1(captions[i]), indentation);
        Label2[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        Label2[i]->setGeometry(DialogRect(captionLeft[i], top + 60, captionWidth[i], 195 + 30));
        Indent[i] = new SelectAllLineEdit(indentation);
        Indent[i]->setGeometry(DialogRect(840, top, 675, 285));
        Label1[i] = new QLabel(QStringLiteral("CM"), indentation);
        Label1[i]->setGeometry(DialogRect(1560, top + 60, 240 + 150, 195 + 30));
    }

    auto* alignment = new QGroupBox(QStringLiteral("Alignment"), this);
    alignment->setGeometry(DialogRect(120, 1560, 2175, 735));
    Align = new QComboBox(alignment);
    // The item index is passed to and from the box as its alignment value, so the order of these
    // entries must not change.
    Align->addItems({QStringLiteral("Left"), QStringLiteral("Right"), QStringLiteral("Centre")});
    Align->setGeometry(DialogRect(120, 300, 975, 315));
    Check1 = new BulletCheckBox(QStringLiteral("&Bullets"), alignment);
    Check1->setGeometry(DialogRect(1200, 345, 795, 255));

    auto* tabStops = new QGroupBox(QStringLiteral("Tab Stops"), this);
    tabStops->setGeometry(DialogRect(2400, 60, 2055, 2235));
    TabText = new SelectAllLineEdit(tabStops);
    TabText->setGeometry(DialogRect(120, 300, 675, 285));
    Label1[3] = new QLabel(QStringLiteral("CM"), tabStops);
    Label1[3]->setGeometry(DialogRect(840, 360, 240 + 150, 195 + 30));
    TabList = new QListWidget(tabStops);
    TabList->setGeometry(DialogRect(120, 720, 915, 1425));
    Command2 = new QPushButton(QStringLiteral("&Add"), tabStops);
    Command2->setGeometry(DialogRect(1140, 720, 795, 315));
    Command3 = new QPushButton(QStringLiteral("&Delete"), tabStops);
    Command3->setGeometry(DialogRect(1140, 1140, 795, 315));
    Command4 = new QPushButton(QStringLiteral("C&lear All"), tabStops);
    Command4->setGeometry(DialogRect(1140, 1560, 795, 315));

    Command1[0] = new QPushButton(QStringLiteral("&OK"), this);
    Command1[0]->setGeometry(DialogRect(4620, 120, 1035, 350));
    Command1[1] = new QPushButton(QStringLiteral("&Cancel"), this);
    Command1[1]->setGeometry(DialogRect(4620, 540, 1035, 350));

    // Enter is the tab box's alone; no button is the default.
    for (QPushButton* b : {Command1[0], Command1[1], Command2, Command3, Command4}) {
        // Qt makes push buttons in a dialog auto-default, and such a button takes Enter once it
        // has the focus; clearing the default flag alone would not prevent that.
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    QWidget* order[] = {Indent[0], Indent[1], Indent[2], Align,    Check1,      TabText,
                        TabList,   Command2,  Command3,  Command4, Command1[0], Command1[1]};
    // Each call links one neighbouring pair, so the pairs have to be set from first to last to
    // form one chain.
    for (size_t i = 0; i + 1 < std::size(order); ++i) setTabOrder(order[i], order[i + 1]);
    // The unit captions are fitted at their widest, "inch".
    for (QLabel* unit : Label1) unit->setText(IndentUnitText(true));
    FitTwipLayoutToCaptions(this);
    for (QLabel* unit : Label1) unit->setText(QStringLiteral("CM"));

    // A refusal leaves both Tag and the window as they are. Hiding ends the modal loop in Run
    // without a close event, so the dialog object survives and its fields can still be read.
    connect(Command1[0], &QPushButton::clicked, this, [this] {
        if (AcceptIndents && !AcceptIndents()) return;
        Tag = QStringLiteral("Finish");
        hide();
    });
    connect(Command1[1], &QPushButton::clicked, this, [this] {
        Tag.clear();
        hide();
    });
    connect(Command2, &QPushButton::clicked, this, &ParaDlg::AddTab);
    connect(Command3, &QPushButton::clicked, this, &ParaDlg::DeleteTab);
    connect(Command4, &QPushButton::clicked, this, &ParaDlg::ClearTabs);
    // A click on the row that is already current changes no row, so itemClicked is needed beside
    // currentRowChanged, which covers moves by keyboard.
    connect(TabList, &QListWidget::itemClicked, this, [this] { ShowSelectedTab(); });
    connect(TabList, &QListWidget::currentRowChanged, this, [this] { ShowSelectedTab(); });
    // AddTab moves the focus to the list; taking it back lets the user type several stops in a
    // row.
    connect(TabText, &QLineEdit::returnPressed, this, [this] {
        AddTab();
        TabText->setFocus();
    });
}

// The hook is shared by all dialogs of the process; setting an empty function brings the modal
// show back.
void ParaDlg::SetShowHook(std::function<void(ParaDlg&)> hook) { showHook() = std::move(hook); }

// A hook has to set the outcome itself, for instance by clicking a button, because the dialog is
// not shown and exec is not entered.
void ParaDlg::Run() {
    if (showHook()) {
        showHook()(*this);
        return;
    }
    exec();
}

void ParaDlg::AddTab() {
    // The unit is read from the first caption, so the captions must be set before tabs are added;
    // any text other than "inch" means centimetres.
    const bool inches = Label1[0]->text().compare(QLatin1String("inch"), Qt::CaseInsensitive) == 0;
    QStringList entries;
    for (int i = 0; i < TabList->count(); ++i) entries << TabList->item(i)->text();
    const int before = static_cast<int>(entries.size());
    const std::optional<int> at = AddTabEntry(entries, TabText->text(), inches);
    if (!at) {
        TabText->setFocus();
        return;
    }
    // An unchanged size means the value was already listed: no row is inserted and the existing
    // one is just selected.
    if (entries.size() > before) TabList->insertItem(*at, entries[*at]);
    SelectTab(*at);
    TabList->setFocus();
}

void ParaDlg::DeleteTab() {
    const int row = TabList->currentRow();
    // A list can have a current row that is not selected, and that row must not be deleted.
    if (row >= 0 && TabList->currentItem() && TabList->currentItem()->isSelected()) {
        // takeItem hands the item over to the caller, so it has to be deleted here.
        delete TabList->takeItem(row);
        TabList->setFocus();
    } else {
        TabText->setFocus();
    }
}

void ParaDlg::ClearTabs() { TabList->clear(); }

void ParaDlg::ShowSelectedTab() {
    if (QListWidgetItem* item = TabList->currentItem(); item && item->isSelected())
        TabText->setText(item->text());
}

// The explicit call is needed when the row was current before, since no change signal comes then.
// It also replaces the typed text with the formatted entry, so "2" becomes "2.00" in inches.
void ParaDlg::SelectTab(int index) {
    TabList->setCurrentRow(index);
    ShowSelectedTab();
}

void ParaDlg::closeEvent(QCloseEvent* event) {
    // Closed by the window's close box: nothing is applied and the dialog is discarded.
    Tag.clear();
    QDialog::closeEvent(event);
    // Deletion is deferred because this object is still handling the event and Run may still be on
    // the stack.
    deleteLater();
}

// The base class would reject the dialog on Esc and click a default button on Enter. Enter in the
// tab box still works, as the line edit sees the key first and emits returnPressed.
void ParaDlg::keyPressEvent(QKeyEvent* event) {
    // Neither Esc nor Enter stands for a button of this dialog.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return ||
        event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// --- the control's members -------------------------------------------------------------------

void RichTextEditor::SetIndents(float left, float right, float hanging) {
    d->rtf->setFocus();
    // This return stands before redrawing is switched off, so it needs no matching switch back on.
    if (left < 0 && right < 0 && hanging < 0) return;
    setRedraw(false);
    BoxIndentAccess access(*d->rtf);
    ApplyUnitIndents(access, left, right, hanging, d->IndentTwipsPerUnit());
    setRedraw(true);
    d->UpdateTools();
}

void RichTextEditor::ShowParagraphDialog() {
    platform::richtext::RichTextBox* box = d->rtf;
    if (!d->paraDlg) d->paraDlg = new ParaDlg(this);
    ParaDlg& dlg = *d->paraDlg;
    const bool inches = d->measureInches;
    const double perUnit = d->IndentTwipsPerUnit();

    const QString unit = IndentUnitText(inches);
    for (QLabel* label : dlg.Label1) label->setText(unit);
    BoxIndentAccess access(*box);
    // This snapshot serves twice: the check at OK and the final write both compare the typed
    // fields with it.
    const IndentOpening opening = ReadIndentOpening(access, perUnit, inches);
    dlg.Indent[0]->setText(opening.shown.left);
    dlg.Indent[1]->setText(opening.shown.hanging);
    dlg.Indent[2]->setText(opening.shown.right);
    const std::optional<int> alignment = box->selAlignment();
    // Minus one leaves the combo box without a choice and stands for paragraphs that differ.
    const int alignmentShown = alignment ? *alignment : -1;
    dlg.Align->setCurrentIndex(alignmentShown);
    const std::optional<bool> bullet = box->selBullet();
    const Qt::CheckState bulletShown = !bullet   ? Qt::PartiallyChecked
                                       : *bullet ? Qt::Checked
                                                 : Qt::Unchecked;
    dlg.Check1->setCheckState(bulletShown);
    dlg.TabList->clear();
    dlg.TabText->clear();
    // Paragraphs whose tab stops differ in number or in place show an empty list.
    std::optional<std::vector<int32_t>> tabs;
    if (const std::optional<int> count = box->selTabCount()) {
        tabs.emplace();
        // The loop ends at the first stop whose place differs, since reset empties tabs; a partial
        // list is never shown.
        for (int i = 0; i < *count && tabs; ++i) {
            if (const std::optional<int32_t> at = box->selTab(i))
                tabs->push_back(*at);
            else
                tabs.reset();
        }
    }
    const QStringList tabsShown = tabs ? TabEntries(*tabs, perUnit, inches) : QStringList();
    dlg.TabList->addItems(tabsShown);
    if (dlg.TabList->count() > 0) dlg.SelectTab(0);

    const int32_t textWidth = box->rightMargin();
    const auto typedIndents = [&dlg] {
        return IndentFields{dlg.Indent[0]->text(), dlg.Indent[1]->text(), dlg.Indent[2]->text()};
    };
    // The closure is stored in the dialog and outlives this call, so all but the dialog is
    // captured by value. Each opening replaces it with one holding the new readings.
    dlg.AcceptIndents = [&dlg, typedIndents, opening, textWidth, perUnit, inches] {
        const std::optional<QString> problem =
            IndentFieldsProblem(typedIndents(), opening, perUnit, inches, textWidth);
        if (!problem) return true;
        platform::dialogs::ShowCenteredMessage(*problem, platform::dialogs::kStyleOkExclamation,
                                               dlg.windowTitle(), std::nullopt, std::nullopt, &dlg);
        // The box the message names takes the focus, so the user can mend it at once.
        const bool hanging = problem->startsWith(QLatin1String("The Hanging"));
        // The field is chosen by the start of the message, so a rewording in IndentFieldsProblem
        // must keep "The Hanging" at the front. Other problems, the lack of room included, go to
        // the Left field.
        dlg.Indent[hanging ? 1 : 0]->setFocus();
        return false;
    };
    // An outcome left from an earlier opening must not count for this one.
    dlg.Tag.clear();
    // The close box deletes the dialog, perhaps before Run returns, so dlg may only be used again
    // after this pointer has been tested. If the object still exists then, its empty Tag stops the
    // write.
    const QPointer<ParaDlg> alive = d->paraDlg;
    dlg.Run();
    if (!alive || alive->Tag.isEmpty()) return;

    // Only what the user changed is applied: on a selection of paragraphs that differ, what
    // was left as shown keeps each paragraph's own alignment, bullets, indents and tab stops.
    box->setFocus();
    setRedraw(false);
    // If the paragraphs differed, alignmentShown is -1 and whatever entry the user picks is
    // applied to all of them.
    if (dlg.Align->currentIndex() >= 0 && dlg.Align->currentIndex() != alignmentShown)
        box->setSelAlignment(dlg.Align->currentIndex());
    if (dlg.Check1->checkState() != Qt::PartiallyChecked && dlg.Check1->checkState() != bulletShown)
        box->setSelBullet(dlg.Check1->checkState() == Qt::Checked);
    ApplyIndentFields(access, typedIndents(), opening, perUnit);
    QStringList entries;
    for (int i = 0; i < dlg.TabList->count(); ++i) entries << dlg.TabList->item(i)->text();
    // Positions are computed from rounded text, so an untouched list must not be written back: it
    // could shift stops slightly. Any difference rewrites the whole list, and an emptied one sets
    // the count to 0.
    if (entries != tabsShown) {
        const std::vector<int32_t> positions = TabPositions(entries, perUnit);
        box->setSelTabCount(static_cast<int>(positions.size()));
        for (size_t i = 0; i < positions.size(); ++i)
            box->setSelTab(static_cast<int>(i), positions[i]);
    }
    setRedraw(true);
    d->UpdateTools();
}

}  // namespace korvane::reporteditor
