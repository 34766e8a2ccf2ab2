// rich_text_editor_test.cpp: the control's frame, document members and character formatting.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "reporteditor/rich_text_editor.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>

#include "platform/dialogs/message_box.h"
#include "platform/keyboard/lock_keys.h"
#include "platform/metafile/wmf_recorder.h"
#include "platform/richtext/rich_text_box.h"
#include "platform/richtext/rtf_format.h"
#include "platform/richtext/rtf_reader.h"
#include "platform/runtime/locale_provider.h"

namespace korvane::reporteditor {
namespace {

using platform::richtext::RichTextBox;

class EditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        ed.ReadProperties(
            {{"LeftMargin", 567}, {"RightMargin", 567}, {"TopMargin", 567}, {"BottomMargin", 567}});
        ed.resize(600, 400);
        ed.show();
        box = ed.RTFObj();
    }
    int32_t appendRtf(const char* rtf) {
        ed.CursorEnd();
        QString code = QString::fromLatin1(rtf), none;
        return ed.InsertStringRTF(code, none);
    }
    platform::runtime::ScopedLocaleProvider locale{platform::runtime::PointDecimalSymbols()};
    RichTextEditor ed;
    RichTextBox* box = nullptr;
    QTemporaryDir dir;
};

TEST_F(EditorTest, StoredPropertiesAndMargins) {
    // A bag with only the four margins: bars shown, centimetres, 1 cm margins.
    EXPECT_TRUE(ed.Toolbar() && ed.Ruler() && ed.Statusbar());
    EXPECT_FALSE(ed.MeasureInches());
    EXPECT_FLOAT_EQ(ed.LeftMargin(), 1.0f);
    bool inches = true;
    ed.setMeasureInches(inches);
    ed.setLeftMargin(2.5f);
    QVariantMap bag;
    ed.WriteProperties(bag);
    EXPECT_EQ(bag.value("LeftMargin").toInt(), 3600);
    EXPECT_FLOAT_EQ(ed.LeftMargin(), 2.5f);
    inches = false;
    ed.setMeasureInches(inches);
    EXPECT_FLOAT_EQ(ed.LeftMargin(), 3600.0f / 567.0f);
    ed.setRightMargin(0.5f);  // 283.5 twips, halves to even
    ed.WriteProperties(bag);
    EXPECT_EQ(bag.value("RightMargin").toInt(), 284);
    EXPECT_EQ(bag.value("LeftMargin").toInt(), 3600);
}

TEST_F(EditorTest, BarsMoveTheTextBox) {
    const int withAll = box->geometry().top();
    ed.setToolbar(false);
    const int noToolbar = box->geometry().top();
    EXPECT_LT(noToolbar, withAll);
    ed.setRuler(false);
    EXPECT_EQ(box->geometry().top(), 0);
    EXPECT_EQ(noToolbar, 22);  // the ruler's 330 twips at 15 twips a pixel
}

TEST_F(EditorTest, AppendingFragmentsAndFindText) {
    EXPECT_EQ(appendRtf("{\\rtf1 \\b Title\\b0\\par \\par }"), 7);
    QString text = QStringLiteral("plain"), none;
    ed.CursorEnd();
    EXPECT_EQ(ed.InsertStringText(text, none), 12);
    EXPECT_EQ(ed.TextString(), QStringLiteral("Title\r\rplain"));
    // A find text that is nowhere: -1, nothing changes.
    box->setSelStart(2);
    QString missing = QStringLiteral("zzz"), repl = QStringLiteral("x");
    EXPECT_EQ(ed.InsertStringText(repl, missing), -1);
    EXPECT_EQ(ed.TextString(), QStringLiteral("Title\r\rplain"));
    EXPECT_EQ(box->selStart(), 2);
    QString find = QStringLiteral("PLAIN");
    EXPECT_EQ(ed.InsertStringText(repl, find), 8);
    EXPECT_EQ(ed.TextString(), QStringLiteral("Title\r\rx"));
    EXPECT_TRUE(ed.Changed());
}

TEST_F(EditorTest, HiddenHelpMarkersAndPreviousField) {
    appendRtf("{\\rtf1 First result\\par }");
    ed.CursorEnd();
    QString marker = QStringLiteral("/h/12/"), lf = QStringLiteral("\r\n\r\n\r\n");
    const int32_t after = ed.InsertStringHidden(marker, lf);
    EXPECT_EQ(after, ed.TextString().size());
    EXPECT_TRUE(ed.TextString().contains(QStringLiteral("/h/12/")));
    EXPECT_TRUE(ed.RTFString().contains(QStringLiteral("\\v/h/12/\\v0")))
        << ed.RTFString().toStdString();
    appendRtf("{\\rtf1 Second result\\par }");
    QString prefix = QStringLiteral("/h/"), suffix = QStringLiteral("/");
    bool code = false;
    box->setSelStart(after + 3);
    EXPECT_EQ(ed.PreviousField(prefix, suffix, code), QStringLiteral("12"));
    box->setSelStart(0);
    EXPECT_EQ(ed.PreviousField(prefix, suffix, code), QStringLiteral("12"));
    box->setSelStart(5);
    EXPECT_EQ(ed.PreviousField(prefix, suffix, code), QString());
    QString empty;
    EXPECT_EQ(ed.PreviousField(empty, suffix, code), QString());
    EXPECT_TRUE(ed.Redraw());
    // Copying the marker's text leaves the clipboard without it.
    int32_t s = 0, f = -1;
    ed.SelectText(s, f);
    ed.Copy();
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    ASSERT_NE(mime, nullptr);
    EXPECT_FALSE(mime->text().contains(QStringLiteral("/h/")));
    EXPECT_TRUE(mime->text().contains(QStringLiteral("Second result")));
    EXPECT_FALSE(mime->data("text/rtf").contains("/h/12/"));
}

// A picture on the clipboard, by Edit > Paste or Ctrl+V, is inserted as a PNG picture at its
// size; content a report cannot take is said, not dropped without a word.
TEST_F(EditorTest, PastedPictureIsInsertedAndOtherContentIsSaid) {
    platform::dialogs::ScopedScriptedMessages messages;
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::red);
    auto* mime = new QMimeData;
    mime->setImageData(image);
    QApplication::clipboard()->setMimeData(mime);
    appendRtf("{\\rtf1 before\\par}");
    ed.CursorEnd();
    ed.Paste();
    QCoreApplication::processEvents();
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    QCoreApplication::processEvents();
    const QString rtf = ed.RTFString();
    EXPECT_EQ(rtf.count(QStringLiteral("\\pngblip")), 2) << rtf.toStdString();
    QTextCursor c(box->document());
    c.movePosition(QTextCursor::End);
    platform::richtext::RtfPicture pic;
    ASSERT_TRUE(platform::richtext::pictureOf(c.charFormat(), &pic));
    EXPECT_EQ(pic.kind, platform::richtext::RtfPicture::Kind::Png);
    EXPECT_EQ(pic.picw, 40);
    EXPECT_EQ(pic.pich, 30);
    EXPECT_EQ(QImage::fromData(pic.data).pixelColor(5, 5), QColor(Qt::red));
    EXPECT_TRUE(messages->Shown().empty());

    auto* other = new QMimeData;
    other->setData(QStringLiteral("application/x-qt-windows-mime;value=\"Object Descriptor\""),
                   QByteArray("\x01\x02", 2));
    QApplication::clipboard()->setMimeData(other);
    ed.Paste();
    QCoreApplication::processEvents();
    ASSERT_EQ(messages->Shown().size(), 1u);
    EXPECT_EQ(messages->Shown()[0].prompt,
              "The clipboard's content cannot be pasted into a report: only text, rich text and "
              "pictures can.");
    EXPECT_EQ(ed.RTFString(), rtf);
}

TEST_F(EditorTest, UndoSnapshotAlternates) {
    appendRtf("{\\rtf1 keep me}");
    ed.Clear();
    EXPECT_EQ(ed.TextString(), QString());
    ed.Undo();
    EXPECT_EQ(ed.TextString(), QStringLiteral("keep me"));
    ed.Undo();
    EXPECT_EQ(ed.TextString(), QString());
    // A change while Redraw is True voids the snapshot; Undo falls back to the box's own.
    ed.setRedraw(false);
    ed.setRedraw(true);
    box->insertPlainText(QStringLiteral("typed"));
    ed.Undo();
    EXPECT_EQ(ed.TextString(), QString());
}

// The snapshot an insertion takes: with the window drawn, an insertion that changes the report
// voids it (Undo is the box's own and takes the result back); one the report refuses leaves
// it, and Undo gives back the report as it stood, its selection too. Taken with the drawing
// stopped, it outlasts the changes that follow it.
TEST_F(EditorTest, UndoAfterAnInsertionTheReportTookOrRefused) {
    platform::dialogs::ScopedScriptedMessages messages;
    appendRtf("{\\rtf1 first result\\par }");
    appendRtf("{\\rtf1 second result\\par }");
    ed.Undo();
    EXPECT_EQ(ed.TextString(), QStringLiteral("first result\r"));

    QByteArray tall = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs3168 ";
    for (int i = 0; i < 4000; ++i) tall += "x\\par ";
    tall += "}";
    const QString before = ed.TextString();
    box->setSelStart(2);
    box->setSelLength(3);
    QString code = QString::fromLatin1(tall), none;
    EXPECT_LT(ed.InsertStringRTF(code, none), 0);
    EXPECT_EQ(messages->Shown().size(), 1u);
    box->setSelStart(0);
    ed.Undo();
    EXPECT_EQ(ed.TextString(), before);
    EXPECT_EQ(box->selStart(), 2);
    EXPECT_EQ(box->selLength(), 3);

    ed.setRedraw(false);
    appendRtf("{\\rtf1 third result\\par }");
    appendRtf("{\\rtf1 fourth result\\par }");
    ed.setRedraw(true);
    ed.Undo();
    EXPECT_EQ(ed.TextString(), before + QStringLiteral("third result\r"))
        << "the last insertion, made while the drawing stopped, goes";
}

TEST_F(EditorTest, SelectTextAndCaret) {
    ed.CursorEnd();
    EXPECT_EQ(box->selStart(), 0);
    QString t = QString(50, QLatin1Char('a')), none;
    ed.InsertStringText(t, none);
    int32_t s = 5, f = -1;
    ed.SelectText(s, f);
    EXPECT_EQ(box->selStart(), 5);
    EXPECT_EQ(box->selLength(), 45);
    s = 100;
    f = 200;
    ed.SelectText(s, f);
    EXPECT_EQ(s, 50);
    EXPECT_EQ(f, 50);
    EXPECT_EQ(box->selStart(), 50);
    EXPECT_EQ(box->selLength(), 0);
}

TEST_F(EditorTest, FilesSaveAndOpenSafely) {
    appendRtf("{\\rtf1 Report body\\par }");
    QString missingFolder = dir.filePath("no/such/folder/r.rtf");
    EXPECT_GT(ed.SaveFileRTF(missingFolder), 0);
    EXPECT_TRUE(ed.Changed());
    QString name = dir.filePath("r.rtf");
    EXPECT_EQ(ed.SaveFileRTF(name), 0);
    EXPECT_FALSE(ed.Changed());
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromLatin1(f.readAll()), ed.RTFString());
    // Opening a file that does not exist fails and leaves the document alone.
    QString missing = dir.filePath("missing.rtf");
    EXPECT_GT(ed.OpenFileRTF(missing), 0);
    EXPECT_FALSE(QFile::exists(missing));
    EXPECT_EQ(ed.TextString(), QStringLiteral("Report body\r"));
    QString none;
    EXPECT_LT(ed.InsertFileRTF(missing, none), 0);
    ed.Clear();
    EXPECT_EQ(ed.OpenFileRTF(name), 0);
    EXPECT_EQ(ed.TextString(), QStringLiteral("Report body\r"));
    EXPECT_FALSE(ed.Changed());
}

// A report whose pages would pass the height Qt can lay out is refused whole: opening or
// inserting it leaves the document as it was and says why.
TEST_F(EditorTest, ReportTooLongToLayOutIsRefusedAndLeavesTheDocument) {
    QByteArray tall = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs3168 ";
    for (int i = 0; i < 4000; ++i) tall += "x\\par ";
    tall += "}";
    QString name = dir.filePath("tall.rtf");
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(tall);
    f.close();
    appendRtf("{\\rtf1 Report body\\par }");
    bool unchanged = false;
    ed.setChanged(unchanged);
    const QString before = ed.RTFString();
    const QString reason = QString::fromLatin1(platform::richtext::kRtfTooLongMessage);

    EXPECT_GT(ed.OpenFileRTF(name), 0);
    EXPECT_EQ(ed.LastFileError(), reason);
    QString none;
    EXPECT_LT(ed.InsertFileRTF(name, none), 0);
    EXPECT_EQ(ed.LastFileError(), reason);
    EXPECT_EQ(ed.RTFString(), before);
    EXPECT_FALSE(ed.Changed());
    // A document that opens clears the reason.
    QString good = dir.filePath("good.rtf");
    EXPECT_EQ(ed.SaveFileRTF(good), 0);
    EXPECT_EQ(ed.OpenFileRTF(good), 0);
    EXPECT_TRUE(ed.LastFileError().isEmpty());
}

TEST_F(EditorTest, PictureFromAMetafileShowsAndSurvivesReload) {
    platform::metafile::WmfRecorder rec(1000, 750);
    rec.rectangle(10, 10, 990, 740);
    rec.textOut(100, 100, QStringLiteral("Kaplan-Meier"));
    QFile wmf(dir.filePath("~place.wmf"));
    ASSERT_TRUE(wmf.open(QIODevice::WriteOnly));
    wmf.write(platform::metafile::placeableMetafile(rec.bytes(), 0, 0, 1000, 750, 210));
    wmf.close();
    QApplication::clipboard()->setText(QStringLiteral("user's clipboard"));
    QString name = wmf.fileName(), none;
    ed.CursorEnd();
    EXPECT_EQ(ed.InsertPictureFile(name, none), 1);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("user's clipboard"));
    const QString rtf = ed.RTFString();
    EXPECT_TRUE(rtf.contains(
        QStringLiteral("{\\pict\\wmetafile8\\picw12095\\pich9071\\picwgoal6857\\pichgoal5143")))
        << rtf.toStdString();
    QString saved = dir.filePath("pic.rtf");
    ASSERT_EQ(ed.SaveFileRTF(saved), 0);
    RichTextEditor other;
    ASSERT_EQ(other.OpenFileRTF(saved), 0);
    QTextCursor c(other.RTFObj()->document());
    c.setPosition(1);
    platform::richtext::RtfPicture pic;
    ASSERT_TRUE(platform::richtext::pictureOf(c.charFormat(), &pic));
    EXPECT_EQ(pic.data, rec.bytes());
    // The empty picture and a file that is no picture.
    platform::richtext::RtfPicture emptyPicture;
    EXPECT_EQ(ed.InsertPictureObject(emptyPicture, none), -2);
    QString notPicture = dir.filePath("r.txt");
    QFile t(notPicture);
    ASSERT_TRUE(t.open(QIODevice::WriteOnly));
    t.write("hello");
    t.close();
    EXPECT_LT(ed.InsertPictureFile(notPicture, none), 0);
}

TEST_F(EditorTest, FontSizeRescalesScriptRuns) {
    appendRtf("{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 x\\fs14\\up8 2\\nosupersub\\fs20  end}");
    int32_t s = 0, f = -1;
    ed.SelectText(s, f);
    ed.SetFont(QString(), 20);
    EXPECT_EQ(box->selFontSize(), std::nullopt);  // mixed: 20 and 14
    EXPECT_EQ(ed.TextString(), QStringLiteral("x2 end"));
    box->setSelStart(1);
    box->setSelLength(1);
    EXPECT_EQ(box->selFontSize(), 14.0f);  // 28 half-points
    EXPECT_EQ(box->selCharOffset(), 160);  // 16 half-points
    box->setSelStart(0);
    box->setSelLength(1);
    EXPECT_EQ(box->selFontSize(), 20.0f);
    // SetFont with neither name nor size changes nothing; with a name only, only the name.
    ed.SetFont(QString(), 0);
    EXPECT_EQ(box->selFontSize(), 20.0f);
    ed.SetFont(QStringLiteral("Courier New"), 0);
    EXPECT_EQ(box->selFontName(), QStringLiteral("Courier New"));
    EXPECT_EQ(box->selFontSize(), 20.0f);
}

TEST_F(EditorTest, CaretFormatAndScriptButtons) {
    appendRtf("{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 abc def}");
    // Nothing selected: the size lands on the caret only.
    box->setSelStart(3);
    ed.SetFont(QString(), 14);
    EXPECT_EQ(ed.TextString(), QStringLiteral("abc def"));
    EXPECT_EQ(box->selStart(), 3);
    box->insertPlainText(QStringLiteral("X"));
    box->setSelStart(3);
    box->setSelLength(1);
    EXPECT_EQ(box->selFontSize(), 14.0f);
    // Superscript with a 10-point first character: 7 points, raised 80 twips; released: back.
    box->setSelStart(5);
    box->setSelLength(3);
    ed.SetScriptOffset(true, 8);
    EXPECT_EQ(box->selFontSize(), 7.0f);
    EXPECT_EQ(box->selCharOffset(), 80);
    ed.SetScriptOffset(false, 8);
    EXPECT_EQ(box->selFontSize(), 10.0f);
    EXPECT_EQ(box->selCharOffset(), 0);
}

TEST_F(EditorTest, EventsReachTheHost) {
    QSignalSpy change(&ed, &RichTextEditor::Change);
    QSignalSpy rclick(&ed, &RichTextEditor::RClick);
    appendRtf("{\\rtf1 x}");
    EXPECT_GE(change.count(), 1);
    emit box->mouseDown(2, 0, 10, 10);
    emit box->mouseDown(3, 0, 10, 10);
    emit box->mouseDown(1, 0, 10, 10);
    EXPECT_EQ(rclick.count(), 1);
    // Ctrl+B toggles bold on the selection; Ctrl+Shift+V is not consumed.
    box->selectAll();
    int key = 'B';
    emit box->keyDown(key, 2);
    EXPECT_EQ(key, 0);
    EXPECT_EQ(box->selBold(), true);
    key = 'V';
    emit box->keyDown(key, 3);
    EXPECT_EQ(key, 'V');
    EXPECT_EQ(RichTextEditor::FromHandle(ed.hWnd()), &ed);
}

// A saved report carries its paper and margins, so that another word processor sets its text
// at the width the report window does; the report reads back as it was.
TEST_F(EditorTest, ASavedReportCarriesItsPage) {
    appendRtf("{\\rtf1 \\pard\\tx2000 a\\tab b\\par }");
    QString path = dir.filePath(QStringLiteral("page.rtf"));
    ASSERT_EQ(ed.SaveFileRTF(path), 0);
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray rtf = saved.readAll();
    EXPECT_TRUE(
        rtf.contains("\\paperw" + QByteArray::number(box->rightMargin() + 2 * 567) + "\\paperh"))
        << rtf.left(300).toStdString();
    EXPECT_TRUE(rtf.contains("\\margl567\\margr567\\margt567\\margb567"))
        << rtf.left(300).toStdString();
    EXPECT_TRUE(ed.RTFString().contains("\\margl567"));
    const QString text = ed.TextString();
    ASSERT_EQ(ed.OpenFileRTF(path), 0);
    EXPECT_EQ(ed.TextString(), text);
}

// The status bar's INS, CAPS and NUM read in full while their state is on, greyed while off:
// INS while typing inserts (the Insert key switches to overtyping and back), CAPS and NUM as
// the keyboard's locks stand after each key.
TEST_F(EditorTest, KeyPanelsFollowTheInsertModeAndTheLocks) {
    using platform::keyboard::LockKeyStates;
    LockKeyStates locks;
    platform::keyboard::SetLockKeyReader([&locks] { return locks; });
    const auto shown = [this] {
        QString on;
        for (const char* name : {"INS", "CAPS", "NUM"}) {
            const auto* panel = ed.findChild<QLabel*>(QString::fromLatin1(name));
            if (panel == nullptr) return QStringLiteral("no panel ") + QString::fromLatin1(name);
            EXPECT_EQ(panel->text(), QString::fromLatin1(name));
            if (panel->isEnabled()) on += QString::fromLatin1(name) + u' ';
        }
        return on.trimmed();
    };
    // Offscreen nothing tells the locks: both off, typing inserts.
    EXPECT_EQ(shown(), QStringLiteral("INS"));
    box->setText(QStringLiteral("abc"));
    box->setFocus();
    box->setSelStart(0);
    const struct {
        Qt::Key key;
        LockKeyStates locksAfter;
        const char* shown;
    } steps[] = {
        {Qt::Key_CapsLock, {true, false}, "INS CAPS"},
        {Qt::Key_NumLock, {true, true}, "INS CAPS NUM"},
        {Qt::Key_Insert, {true, true}, "CAPS NUM"},
        {Qt::Key_X, {true, true}, "CAPS NUM"},
        {Qt::Key_CapsLock, {false, true}, "NUM"},
        {Qt::Key_Insert, {false, true}, "INS NUM"},
        {Qt::Key_Y, {false, true}, "INS NUM"},
        {Qt::Key_NumLock, {false, false}, "INS"},
    };
    for (const auto& step : steps) {
        locks = step.locksAfter;
        QTest::keyClick(box, step.key);
        EXPECT_EQ(shown(), QString::fromLatin1(step.shown)) << "after key " << step.key;
    }
    // X overtyped the a; Y was inserted after it.
    EXPECT_EQ(ed.TextString(), QStringLiteral("xybc"));
    // A lock changed in another program shows once the box has the focus again.
    locks = {true, true};
    box->clearFocus();
    box->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(shown(), QStringLiteral("INS CAPS NUM"));
    platform::keyboard::SetLockKeyReader({});
}

// Enter in a paragraph that starts a page splits it: the page break stays before the first
// half, once, and Undo takes the split back whole.
TEST_F(EditorTest, EnterInAPageStartingParagraphKeepsOneBreak) {
    ASSERT_TRUE(box->setTextRtf("{\\rtf1 one\\page two halves\\par end}").ok());
    auto breaks = [&] {
        QStringList out;
        for (QTextBlock b = box->document()->begin(); b.isValid(); b = b.next())
            out << (b.blockFormat().boolProperty(platform::richtext::prop::kPageBreakBefore)
                        ? QStringLiteral("^")
                        : QString()) +
                       b.text();
        return out;
    };
    ASSERT_EQ(breaks(), (QStringList{"one", "^two halves", "end"}));
    box->setFocus();
    box->setSelStart(7);  // after "two"
    box->setSelLength(0);
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(breaks(), (QStringList{"one", "^two", " halves", "end"}));
    box->setSelStart(4);  // the start of "two": an empty paragraph above takes the page
    box->setSelLength(0);
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(breaks(), (QStringList{"one", "^", "two", " halves", "end"}));
    ed.Undo();
    EXPECT_EQ(breaks(), (QStringList{"one", "^two", " halves", "end"}));
}

}  // namespace
}  // namespace korvane::reporteditor
