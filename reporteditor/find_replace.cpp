// find_replace.cpp: the find-and-replace dialog and its command loop.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "reporteditor/find_replace.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include "platform/dialogs/message_box.h"
#include "platform/help/help_service.h"
#include "platform/richtext/rich_text_box.h"
#include "reporteditor/dialog_controls.h"
#include "reporteditor/rich_text_editor.h"

namespace korvane::reporteditor {

namespace {

using platform::richtext::RichTextBox;
namespace dlg = platform::dialogs;

// Runs find and replace as a modeless dialog driven by a loop. The buttons do no work themselves:
// each writes a word into the dialog's Tag, and RunSearchDialog reads it on every pass and calls
// the matching SearchRun step. A step sets Tag to "open" when it is done, or leaves the word
// standing to be carried out again. An empty Tag ends the loop and hides the dialog.
const QString kCaption = QStringLiteral("Report Editor");

// The function-local static is built on first use, so a hook can be set before any dialog exists.
std::function<void(FindDlg&)>& passHook() {
    static std::function<void(FindDlg&)> hook;
    return hook;
}

// The state of one search session, kept across the passes of the loop. wrapPending says that the
// user agreed to go on from the top and that this second search is still due; foundOnce only
// chooses the wording of the final message.
struct SearchRun {
    RichTextEditor& editor;
    RichTextBox& box;
    FindDlg& dlg;
    QString findText;
    int32_t options = 0;
    bool wrapPending = false;
    bool foundOnce = false;

    // Read anew for each command, since the user can edit the dialog between passes.
    void ReadFindOptions() {
        findText = dlg.Text[0]->text();
        options = FindOptionsOf(dlg.Whole->isChecked(), dlg.Match->isChecked());
    }

    void EndMessage() {
        const QString text = foundOnce ? QStringLiteral("Search complete, no more '") + findText +
                                             QStringLiteral("' found")
                                       : QStringLiteral("Search complete, '") + findText +
                                             QStringLiteral("' not found");
        dlg::ShowCenteredMessage(text, dlg::kExclamation | dlg::kOkOnly, kCaption);
    }

    // Searches behind the selection and asks before starting again at the top. With the caret at 3
    // in "ab x" and "ab" sought, nothing follows; after Yes the caret goes to 0 and the next pass
    // finds the match. If that pass fails too, the end message appears instead of a second
    // question.
    void FindNextMatch() {
        ReadFindOptions();
        if (findText.isEmpty()) {
            dlg::ShowCenteredMessage(QStringLiteral("Please enter a search expression"),
                                     dlg::kExclamation | dlg::kOkOnly, kCaption);
            dlg.Tag = QStringLiteral("open");
            wrapPending = false;
            return;
        }
        const int32_t from = box.selStart() + box.selLength();
        if (box.find(findText, from, options) != -1) {
            // Replace is offered only while a match is selected.
            dlg.Command3->setEnabled(true);
            dlg.Tag = QStringLiteral("open");
            foundOnce = true;
            wrapPending = false;
            return;
        }
        dlg.Command3->setEnabled(false);
        if (wrapPending) {
            EndMessage();
            dlg.Tag = QStringLiteral("open");
            wrapPending = false;
            return;
        }
        // At position 0 there is no text before the selection, so the question would be pointless
        // and the search ends at once.
        if (box.selStart() > 0) {
            const int32_t answer = dlg::ShowCenteredMessage(
                QStringLiteral("'") + findText +
                    QStringLiteral("' not found, continue at top of document?"),
                dlg::kQuestion | dlg::kYesNo, kCaption);
            if (answer == dlg::kResultYes) {
                box.setSelStart(0);
                wrapPending = true;  // the word stays "find": the next pass searches from the top
            } else {
                dlg.Tag = QStringLiteral("open");
            }
            return;
        }
        EndMessage();
        dlg.Tag = QStringLiteral("open");
        wrapPending = false;
    }

    // Only a selection that is a match of the find text is replaced; whatever else the user
    // selected since the last find stays as it is.
    bool SelectionIsMatch() {
        ReadFindOptions();
        // The cheap length test comes first and also rules out an empty selection.
        if (findText.isEmpty() || box.selLength() != findText.size()) return false;
        const Qt::CaseSensitivity cs =
            (options & RichTextBox::FindMatchCase) ? Qt::CaseSensitive : Qt::CaseInsensitive;
        if (box.selText().compare(findText, cs) != 0) return false;
        if (options & RichTextBox::FindWholeWord) {
            // The box's own whole-word rule decides: the match must be found where it stands.
            const int32_t start = box.selStart();
            // find moves the selection, so the old one is set again below whatever the answer.
            const bool same = box.find(findText, start, options) == start;
            box.setSelStart(start);
            box.setSelLength(static_cast<int32_t>(findText.size()));
            return same;
        }
        return true;
    }

    void Replace() {
        // After a Yes that came from Replace, the word is still "replace" with the caret at the
        // top. Nothing is done until Find next has searched from there and cleared wrapPending.
        if (wrapPending) return;
        if (SelectionIsMatch()) box.setSelText(dlg.Text[1]->text());
        // Moves on even when nothing was replaced, so the first Replace on an unrelated selection
        // acts as Find next.
        FindNextMatch();
    }

    void ReplaceAll() {
        ReadFindOptions();
        const int32_t start = box.selStart(), length = box.selLength();
        editor.setRedraw(false);
        // Covers the whole document, wherever the caret was.
        box.setSelStart(0);
        int32_t count = 0;
        // Each match is non-empty and the search goes on behind the inserted text, so the loop
        // moves forward through the original text and ends.
        while (box.find(findText, box.selStart() + box.selLength(), options) != -1) {
            box.setSelText(dlg.Text[1]->text());
            ++count;
        }
        box.setSelStart(start);
        box.setSelLength(length);
        editor.setRedraw(true);
        // Without this the word would stay "all" and the next pass would replace again.
        dlg.Tag = QStringLiteral("open");
        dlg::ShowCenteredMessage(QStringLiteral("Replace finished,") + QString::number(count) +
                                     QStringLiteral(" replacements made"),
                                 dlg::kInformation | dlg::kOkOnly, kCaption);
    }
};

}  // namespace

// The help page on finding text in a report.
constexpr int32_t kFindHelpContext = 21740;

int32_t FindOptionsOf(bool wholeWords, bool matchCase) {
    // Both boxes ticked give 6. The values go straight to the box's find and must agree with its
    // FindWholeWord and FindMatchCase bits, which SelectionIsMatch tests.
    return (wholeWords ? 2 : 0) + (matchCase ? 4 : 0);
}

FindDlg::FindDlg()
    : QDialog(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                           Qt::WindowSystemMenuHint) {
    setWindowTitle(QStringLiteral("Find and Replace"));
    // Twips at 15 to the pixel: 362 by 150 pixels before the captions are fitted.
    setFixedSize(5430 / 15, 2250 / 15);
    auto* frame = new QGroupBox(QStringLiteral("Word or Phrase"), this);
    frame->setGeometry(DialogRect(120, 60, 3975, 1215));
    auto* findLabel = new QLabel(QStringLiteral("Find: "), frame);
    findLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    findLabel->setGeometry(DialogRect(225, 330, 600, 240));
    Text[0] = new SelectAllLineEdit(frame);
    Text[0]->setGeometry(DialogRect(840, 300, 2955, 315));
    auto* replaceLabel = new QLabel(QStringLiteral("Replace: "), frame);
    replaceLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    replaceLabel->setGeometry(DialogRect(105, 735, 720, 285));
    Text[1] = new SelectAllLineEdit(frame);
    Text[1]->setGeometry(DialogRect(840, 720, 2955, 315));
    Match = new QCheckBox(QStringLiteral("&Match case"), this);
    Match->setGeometry(DialogRect(240, 1440, 1455, 195 + 60));
    Whole = new QCheckBox(QStringLiteral("&Whole words"), this);
    Whole->setGeometry(DialogRect(1920, 1440, 1515, 195 + 60));
    Command1 = new QPushButton(QStringLiteral("&Find next"), this);
    Command1->setGeometry(DialogRect(4260, 120, 1035, 350));
    // Enter in either text box searches for the next match.
    Command1->setDefault(true);
    Command3 = new QPushButton(QStringLiteral("&Replace"), this);
    Command3->setGeometry(DialogRect(4260, 540, 1035, 350));
    Command4 = new QPushButton(QStringLiteral("Replace &All"), this);
    Command4->setGeometry(DialogRect(4260, 960, 1035, 350));
    Command2 = new QPushButton(QStringLiteral("&Cancel"), this);
    Command2->setGeometry(DialogRect(4260, 1380, 1035, 350));
    Help = new QPushButton(QStringLiteral("&Help"), this);
    Help->setGeometry(DialogRect(4260, 1800, 1035, 350));
    // Keeps Help from becoming the default button when it has the focus.
    Help->setAutoDefault(false);
    connect(Help, &QPushButton::clicked, this,
            [this] { platform::help::ShowHelpForWindow(this, kFindHelpContext); });
    platform::help::GiveDialogHelp(this, nullptr, kFindHelpContext);
    // Has to follow the captions and geometry above, since it measures both and enlarges the
    // dialog as needed.
    FitTwipLayoutToCaptions(this);
    setTabOrder(Text[0], Text[1]);
    setTabOrder(Text[1], Match);
    setTabOrder(Match, Command1);
    setTabOrder(Command1, Command3);
    setTabOrder(Command3, Command4);
    setTabOrder(Command4, Command2);
    setTabOrder(Command2, Help);
    setTabOrder(Help, Whole);
    // Only the word is set here; the search runs in the loop, outside the click handler.
    connect(Command1, &QPushButton::clicked, this, [this] { Tag = QStringLiteral("find"); });
    connect(Command3, &QPushButton::clicked, this, [this] { Tag = QStringLiteral("replace"); });
    connect(Command4, &QPushButton::clicked, this, [this] { Tag = QStringLiteral("all"); });
    // An empty word is the signal to end, as it is for Esc and the close box.
    connect(Command2, &QPushButton::clicked, this, [this] { Tag.clear(); });
}

// One dialog is reused, so its texts and ticks last from one search to the next. The QPointer
// turns null if the dialog is destroyed, and the next call then builds a new one.
FindDlg& FindDlg::Instance() {
    static QPointer<FindDlg> instance;
    if (!instance) instance = new FindDlg;
    return *instance;
}

// An empty function removes the hook.
void FindDlg::SetPassHook(std::function<void(FindDlg&)> hook) { passHook() = std::move(hook); }

void FindDlg::closeEvent(QCloseEvent* event) {
    Tag.clear();
    // The window stays open here; the loop hides it once it has seen the empty Tag.
    event->ignore();
}

// Esc is the Cancel button.
void FindDlg::reject() { Tag.clear(); }

// Returns only when the dialog is closed or destroyed, but handles events meanwhile, so the user
// can go on working in the editor.
void RunSearchDialog(RichTextEditor& editor, RichTextBox& box) {
    FindDlg& dlg = FindDlg::Instance();
    SearchRun run{editor, box, dlg, QString(), 0, false, false};
    box.setFocus();
    dlg.Tag = QStringLiteral("open");
    // A selection over several paragraphs gives its first line: the one-line Find box could
    // not hold the breaks, and the flattened text would be found nowhere.
    const QString selected = box.selText();
    qsizetype lineEnd = 0;
    // Stops at the first break of any kind: "abc\rdef" puts "abc" into the Find box.
    while (lineEnd < selected.size() &&
           !QStringLiteral("\r\n\u2028\u2029").contains(selected.at(lineEnd)))
        ++lineEnd;
    const QString firstLine = selected.left(lineEnd);
    // An empty or one-character selection leaves the previous search text standing.
    if (firstLine.size() > 1) dlg.Text[0]->setText(firstLine);
    dlg.Command3->setEnabled(false);
    dlg.show();
    dlg.activateWindow();
    dlg.Text[0]->setFocus();
    // Events or the hook may destroy the dialog, so the guard is tested after each of them before
    // dlg is used again.
    QPointer<FindDlg> guard(&dlg);
    for (;;) {
        // A copy, because the steps below change Tag.
        const QString word = dlg.Tag.toLower();
        if (word == QLatin1String("find")) {
            run.FindNextMatch();
        } else if (word == QLatin1String("replace")) {
            run.Replace();
        } else if (word == QLatin1String("all")) {
            run.ReplaceAll();
        }
        if (passHook()) passHook()(dlg);
        if (!guard) return;
        // Read again, since the step or the hook may have set another word.
        const QString now = dlg.Tag.toLower();
        // Idle: wait for the user rather than spin; any other word is carried out next pass.
        const bool idle =
            now == QLatin1String("open") || (now == QLatin1String("replace") && run.wrapPending);
        // Waiting is allowed only without a hook: a hook drives the dialog itself and must be
        // called on each pass, even when no event arrives.
        QCoreApplication::processEvents(idle && !passHook() ? QEventLoop::WaitForMoreEvents
                                                            : QEventLoop::AllEvents);
        if (!guard) return;
        // Tests the word from the start of the pass, so a Cancel during event handling ends the
        // loop on the following pass, which runs no step and does not wait.
        if (word.isEmpty()) break;
    }
    dlg.hide();
}

}  // namespace korvane::reporteditor
