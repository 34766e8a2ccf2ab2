// find_replace_test.cpp: search runs of the find-and-replace dialog, with the user's clicks and
// the answers to its questions scripted.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "reporteditor/find_replace.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <deque>
#include <functional>

#include "platform/dialogs/message_box.h"
#include "platform/richtext/rich_text_box.h"
#include "reporteditor/rich_text_editor.h"

namespace korvane::reporteditor {
namespace {

using platform::richtext::RichTextBox;
namespace dlg = platform::dialogs;

// A user's step: acts on the idle dialog, usually ending with a button click.
using Step = std::function<void(FindDlg&)>;

// Each test gets a new editor, but the dialog is one instance that keeps its texts and check boxes
// between runs. A test must therefore set whatever it depends on.
class FindReplaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ed.resize(600, 400);
        ed.show();
        box = ed.RTFObj();
    }
    // The hook belongs to the dialog class and not to this fixture, so it has to be cleared or it
    // would carry over into the next test.
    void TearDown() override { FindDlg::SetPassHook(nullptr); }

    // The caret goes to the top, so a search covers the whole text without the question about
    // continuing there, unless the test moves the caret.
    void setDocument(const QString& text) {
        box->setText(text);
        box->setSelStart(0);
    }
    // Runs one search run; each step runs when the dialog is idle, then Cancel ends the run.
    void run(std::deque<Step> steps) {
        // The hook holds a reference to this function's own steps, so it must be removed before
        // the function returns.
        FindDlg::SetPassHook([&steps](FindDlg& d) {
            // Passes made while the dialog isn't marked open use up no step.
            if (d.Tag != QLatin1String("open")) return;
            if (steps.empty()) {
                d.Command2->click();
                return;
            }
            // The step leaves the queue before it acts, so a pass made during its click would find
            // only the later steps.
            Step s = std::move(steps.front());
            steps.pop_front();
            s(d);
        });
        // The steps run inside this call. When it returns the run is over, and the test can check
        // the document and the messages.
        ed.ShowSearchDialog();
        FindDlg::SetPassHook(nullptr);
    }
    // The text is captured by value because the step runs long after this call has returned.
    static Step find(const QString& text) {
        return [text](FindDlg& d) {
            d.Text[0]->setText(text);
            d.Command1->click();
        };
    }
    // The selection is compared when the step's turn comes, not when the list is built. The step
    // clicks nothing, so it can stand between two searches and check the result of the first.
    Step expectSelection(int32_t start, int32_t length) {
        return [this, start, length](FindDlg&) {
            EXPECT_EQ(box->selStart(), start);
            EXPECT_EQ(box->selLength(), length);
        };
    }
    std::vector<QString> prompts() {
        std::vector<QString> out;
        for (const auto& r : messages->Shown()) out.push_back(r.prompt);
        return out;
    }

    // Declared before the editor, so the scripted messages are in place before it is built and
    // outlast it.
    dlg::ScopedScriptedMessages messages;
    RichTextEditor ed;
    RichTextBox* box = nullptr;
};

// One selected character leaves "old" in the Find box, while the four of "beta", from offset 6,
// replace it. Replace is disabled at opening because nothing has been found yet.
TEST_F(FindReplaceTest, OpeningTakesASelectionOfTwoOrMoreCharacters) {
    setDocument(QStringLiteral("alpha beta"));
    FindDlg::Instance().Text[0]->setText(QStringLiteral("old"));
    box->setSelStart(0);
    box->setSelLength(1);
    bool replaceEnabled = true;
    run({[&](FindDlg& d) { replaceEnabled = d.Command3->isEnabled(); }});
    EXPECT_EQ(FindDlg::Instance().Text[0]->text(), QStringLiteral("old"));
    EXPECT_FALSE(replaceEnabled);
    box->setSelStart(6);
    box->setSelLength(4);
    run({});
    EXPECT_EQ(FindDlg::Instance().Text[0]->text(), QStringLiteral("beta"));
    EXPECT_FALSE(FindDlg::Instance().isVisible());
    EXPECT_TRUE(FindDlg::Instance().Tag.isEmpty());
}

// A selection over paragraphs gives the Find box its first line, which Find Next then finds;
// one that starts with a break leaves the box as it was.
TEST_F(FindReplaceTest, OpeningOnParagraphsTakesTheFirstLine) {
    // A paragraph break counts as one character: the first line fills offsets 0 to 12, its break
    // is 13, "SD 7.5" fills 14 to 19, the next break is 20, and the last line starts at 21. The 18
    // selected characters thus end inside the second line.
    setDocument(QStringLiteral("Mean age 41.2\rSD 7.5\rMean age 41.2"));
    box->setSelStart(0);
    box->setSelLength(18);
    run({[](FindDlg& d) { d.Command1->click(); }, expectSelection(21, 13)});
    EXPECT_EQ(FindDlg::Instance().Text[0]->text(), QStringLiteral("Mean age 41.2"));
    EXPECT_TRUE(messages->Shown().empty());
    FindDlg::Instance().Text[0]->setText(QStringLiteral("old"));
    // Offset 13 is the break itself, so the first line of this selection is empty and "old" must
    // survive.
    box->setSelStart(13);
    box->setSelLength(5);
    run({});
    EXPECT_EQ(FindDlg::Instance().Text[0]->text(), QStringLiteral("old"));
}

// The matches are at 0 and 11. The third search finds nothing below 11, asks its question, takes
// the single queued Yes and comes back to 0. The search for "zeta" then starts from the match at
// the top, so it ends without a second question.
TEST_F(FindReplaceTest, FindNextSkipsTheCurrentMatchAndWrapsOnYes) {
    setDocument(QStringLiteral("alpha beta alpha"));
    messages->Queue(dlg::kResultYes);
    bool enabledAfterWrap = false;
    run({find(QStringLiteral("alpha")), expectSelection(0, 5), find(QStringLiteral("alpha")),
         expectSelection(11, 5), find(QStringLiteral("alpha")), expectSelection(0, 5),
         [&](FindDlg& d) { enabledAfterWrap = d.Command3->isEnabled(); },
         // After a success in this run, a text found nowhere ends with the "no more" form.
         find(QStringLiteral("zeta"))});
    EXPECT_TRUE(enabledAfterWrap);
    ASSERT_EQ(messages->Shown().size(), 2u);
    EXPECT_EQ(messages->Shown()[0].prompt,
              QStringLiteral("'alpha' not found, continue at top of document?"));
    EXPECT_EQ(messages->Shown()[0].style, dlg::kQuestion | dlg::kYesNo);
    EXPECT_EQ(messages->Shown()[0].caption, QStringLiteral("Report Editor"));
    EXPECT_EQ(messages->Shown()[1].prompt, QStringLiteral("Search complete, no more 'zeta' found"));
    EXPECT_EQ(messages->Shown()[1].style, dlg::kExclamation);
}

TEST_F(FindReplaceTest, NotFoundMessagesAndTheAnswerNo) {
    setDocument(QStringLiteral("alpha beta alpha"));
    // Answers are used in the order the messages appear: OK for "zeta" not found, OK for the empty
    // expression, and No for continuing at the top.
    for (int32_t answer : {dlg::kResultOk, dlg::kResultOk, dlg::kResultNo}) messages->Queue(answer);
    bool replaceEnabled = true;
    // The second search for "beta" finds nothing below offset 6. After No the old match stays
    // selected, yet Replace is disabled, so a selection alone doesn't enable it.
    run({find(QStringLiteral("zeta")),  // from the top: no question
         find(QString()), find(QStringLiteral("beta")), find(QStringLiteral("beta")),
         [&](FindDlg& d) { replaceEnabled = d.Command3->isEnabled(); }, expectSelection(6, 4)});
    EXPECT_FALSE(replaceEnabled);
    EXPECT_EQ(prompts(), (std::vector<QString>{
                             QStringLiteral("Search complete, 'zeta' not found"),
                             QStringLiteral("Please enter a search expression"),
                             QStringLiteral("'beta' not found, continue at top of document?")}));
}

TEST_F(FindReplaceTest, WrapWithNothingAboveEndsWithTheEndMessage) {
    setDocument(QStringLiteral("one two"));
    // Starting at 4 leaves "one " unsearched, which is why the question comes first. Nothing was
    // found earlier in this run, so the final message lacks the "no more" wording.
    box->setSelStart(4);
    messages->Queue(dlg::kResultYes);
    run({find(QStringLiteral("six"))});
    EXPECT_EQ(prompts(),
              (std::vector<QString>{QStringLiteral("'six' not found, continue at top of document?"),
                                    QStringLiteral("Search complete, 'six' not found")}));
}

// The matches are at 2, 9 and 16. "dog" is as long as "cat", so the later offsets hold after a
// replacement. The second click has "a " selected, changes nothing and finds the match at 9 again,
// since the one at 2 is already "dog".
TEST_F(FindReplaceTest, ReplaceChangesOnlyAMatchThenFindsTheNext) {
    setDocument(QStringLiteral("a cat, a cat, a cat"));
    auto replace = [](FindDlg& d) {
        d.Text[1]->setText(QStringLiteral("dog"));
        d.Command3->click();
    };
    run({find(QStringLiteral("cat")), replace, expectSelection(9, 3),
         // A selection that is not the find text stays untouched; the search goes on.
         [this](FindDlg& d) {
             box->setSelStart(0);
             box->setSelLength(2);
             d.Command3->click();
         },
         expectSelection(9, 3)});
    EXPECT_EQ(box->text(), QStringLiteral("a dog, a cat, a cat"));
}

TEST_F(FindReplaceTest, ReplaceAllReplacesEachOriginalMatchOnce) {
    struct Case {
        const char* document;
        const char* find;
        const char* replacement;
        const char* after;
        const char* message;
    };
    // Replacing "a" by "aa" must count 2: text just put in is not searched again, or the run would
    // never end. An empty find text matches nothing, and an empty replacement deletes, so "xx x"
    // shrinks to a single space after 3 replacements.
    const Case cases[] = {
        {"a b a", "a", "aa", "aa b aa", "Replace finished,2 replacements made"},
        {"a b a", "z", "y", "a b a", "Replace finished,0 replacements made"},
        {"a b a", "", "y", "a b a", "Replace finished,0 replacements made"},
        {"xx x", "x", "", " ", "Replace finished,3 replacements made"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.document + std::string(" / ") + c.find);
        // The dialog's messages add up over the loop, so they are cleared to leave just this
        // case's message for the comparison below.
        messages->ClearShown();
        setDocument(QString::fromLatin1(c.document));
        box->setSelStart(2);
        box->setSelLength(1);
        run({[&](FindDlg& d) {
            d.Text[0]->setText(QString::fromLatin1(c.find));
            d.Text[1]->setText(QString::fromLatin1(c.replacement));
            d.Command4->click();
        }});
        EXPECT_EQ(box->text(), QString::fromLatin1(c.after));
        EXPECT_EQ(prompts(), std::vector<QString>{QString::fromLatin1(c.message)});
        EXPECT_EQ(messages->Shown()[0].style, dlg::kInformation);
        // The selection of one character at offset 2 must come back after the run. That needs at
        // least three characters, which the last case, with one left, doesn't have.
        if (QString::fromLatin1(c.after).size() >= 3) {
            EXPECT_EQ(box->selStart(), 2);
            EXPECT_EQ(box->selLength(), 1);
        }
    }
}

TEST_F(FindReplaceTest, WholeWordsAndMatchCaseReachTheSearch) {
    // Whole words adds 2 to the options and match case adds 4, so both give 6. Only match case
    // moves the first hit, from "Cat" at 0 to "cat" at 4; "category" comes too late to matter in
    // the first search.
    struct Case {
        bool whole, match;
        int32_t options, first;
    };
    // "cat" in "Cat cat category"
    const Case cases[] = {
        {false, false, 0, 0}, {true, false, 2, 0}, {false, true, 4, 4}, {true, true, 6, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        EXPECT_EQ(FindOptionsOf(c.whole, c.match), c.options);
        setDocument(QStringLiteral("Cat cat category"));
        run({[&](FindDlg& d) {
                 // Both boxes are set in every case because the shared dialog still has the states
                 // left by the case before.
                 d.Whole->setChecked(c.whole);
                 d.Match->setChecked(c.match);
                 d.Text[0]->setText(QStringLiteral("cat"));
                 d.Command1->click();
             },
             expectSelection(c.first, 3),
             // Boxes changed during the run count at the next step.
             [&](FindDlg& d) {
                 d.Whole->setChecked(false);
                 d.Match->setChecked(false);
                 d.Command1->click();
             },
             expectSelection(c.first == 0 ? 4 : 8, 3)});
    }
}

TEST_F(FindReplaceTest, TheCloseBoxEndsTheRunAndKeepsTheTexts) {
    setDocument(QStringLiteral("one two"));
    run({[](FindDlg& d) {
        d.Text[0]->setText(QStringLiteral("two"));
        d.Text[1]->setText(QStringLiteral("three"));
        d.close();
    }});
    EXPECT_FALSE(FindDlg::Instance().isVisible());
    box->setSelStart(0);
    // No text is entered in this run, so finding "two" at 4 shows that the Find box kept its text
    // after the dialog was closed.
    run({[](FindDlg& d) { d.Command1->click(); }, expectSelection(4, 3)});
    EXPECT_EQ(FindDlg::Instance().Text[1]->text(), QStringLiteral("three"));
}

}  // namespace
}  // namespace korvane::reporteditor
