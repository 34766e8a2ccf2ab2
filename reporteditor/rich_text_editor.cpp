// rich_text_editor.cpp: the report editor control: its frame and the document members.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "reporteditor/rich_text_editor.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QComboBox>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSaveFile>
#include <QScrollBar>
#include <QStatusBar>
#include <QTime>
#include <QTimer>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <utility>

#include "platform/dialogs/message_box.h"
#include "platform/dialogs/print_dialog.h"
#include "platform/keyboard/lock_keys.h"
#include "platform/richtext/rich_text_box.h"
#include "platform/richtext/rtf_format.h"
#include "platform/richtext/rtf_reader.h"
#include "platform/runtime/safe_file_write.h"
#include "platform/runtime/vb_conversions.h"
#include "reporteditor/find_replace.h"
#include "reporteditor/font_dialog.h"
#include "reporteditor/help_markers.h"
#include "reporteditor/picture_loader.h"
#include "reporteditor/print_preview.h"
#include "reporteditor/printing.h"
#include "reporteditor/rich_text_editor_p.h"
#include "reporteditor/toolbar.h"

namespace korvane::reporteditor {

namespace {

using platform::richtext::RichTextBox;

// The report's box: a picture on the clipboard (PNG, JPEG or any image, with no text beside it)
// is inserted as Insert Picture inserts a file; content a report cannot hold is said so, not
// dropped without a word.
class ReportTextBox final : public RichTextBox {
public:
    using RichTextBox::RichTextBox;
    // Set by Initialize to hand the picture to InsertPictureObject. It may be empty:
    // insertFromMimeData tests it before the call.
    std::function<void(const platform::richtext::RtfPicture&)> insertPicture;

protected:
    // Qt asks this before it offers a paste or accepts a drag. Without the widening to images,
    // insertFromMimeData would not be reached for a clipboard that holds only a picture.
    bool canInsertFromMimeData(const QMimeData* source) const override {
        return RichTextBox::canInsertFromMimeData(source) || source->hasImage();
    }
    // Text wins over a picture: whatever the base class accepts goes to it unchanged, even with an
    // image beside it. Only an image alone is loaded here and passed on through insertPicture.
    // Content that is neither, and an image that cannot be read, end in a message with the report
    // unchanged.
    void insertFromMimeData(const QMimeData* source) override {
        // An empty clipboard has no formats at all; pasting it does nothing and says nothing.
        if (source->formats().isEmpty()) return;
        // True for content the base class takes and also for content nobody takes; the inner test
        // tells the two apart, so past this block there is certain to be an image.
        if (RichTextBox::canInsertFromMimeData(source) || !source->hasImage()) {
            if (!RichTextBox::canInsertFromMimeData(source)) {
                platform::dialogs::ShowCenteredMessage(
                    QStringLiteral("The clipboard's content cannot be pasted into a report: "
                                   "only text, rich text and pictures can."),
                    platform::dialogs::kStyleOkExclamation);
                return;
            }
            RichTextBox::insertFromMimeData(source);
            return;
        }
        // The bytes as copied where they are a PNG or JPEG; any other image is kept as a PNG.
        QByteArray bytes;
        for (const char* type : {"image/png", "image/jpeg"})
            if (source->hasFormat(QLatin1String(type))) {
                bytes = source->data(QLatin1String(type));
                break;
            }
        platform::richtext::RtfPicture picture;
        // Copied bytes that LoadPicture refuses do not end the paste: the image as Qt decodes it
        // gets a second try as a PNG.
        if (bytes.isEmpty() || LoadPicture(bytes, picture) != 0) {
            // QBuffer opened for writing starts at 0 but does not truncate, so without this a
            // refused longer picture would leave its tail behind the new PNG.
            bytes.clear();
            const QImage image = qvariant_cast<QImage>(source->imageData());
            QBuffer buffer(&bytes);
            if (image.isNull() || !buffer.open(QIODevice::WriteOnly) ||
                !image.save(&buffer, "PNG") || LoadPicture(bytes, picture) != 0) {
                platform::dialogs::ShowCenteredMessage(
                    QStringLiteral("The picture on the clipboard cannot be read, so it cannot be "
                                   "pasted into the report."),
                    platform::dialogs::kStyleOkExclamation);
                return;
            }
        }
        if (insertPicture) insertPicture(picture);
    }
};

// Error numbers of the file members, as the host's runtime numbers them.
constexpr int32_t kErrFileNotFound = 53;
constexpr int32_t kErrDiskFull = 61;
constexpr int32_t kErrPermissionDenied = 70;
constexpr int32_t kErrFileAccess = 75;
constexpr int32_t kErrPathNotFound = 76;
constexpr int32_t kErrBadFileFormat = 321;

// The error number of a failed write, from the system's own reason where it names one.
int32_t writeErrorNumber(int error) {
    // A full disk and a used-up quota both count as disk full, and a read-only file system counts
    // as permission denied. Anything else, including an error of 0, becomes the general file
    // access number.
    switch (error) {
        case ENOSPC:
        case EDQUOT:
            return kErrDiskFull;
        case EACCES:
        case EPERM:
        case EROFS:
            return kErrPermissionDenied;
        default:
            return kErrFileAccess;
    }
}

// Maps the number that hWnd gives out to its editor. Being a static inside a function, the map is
// built at first use, whenever that is. The QPointer turns null by itself when its editor is
// destroyed.
std::map<int32_t, QPointer<RichTextEditor>>& handles() {
    static std::map<int32_t, QPointer<RichTextEditor>> h;
    return h;
}

// The system's one window-update lock.
QPointer<QWidget>& lockedWindow() {
    static QPointer<QWidget> w;
    return w;
}
// The lock does not count: a second call while a window holds it changes nothing, and a single
// unlockWindowUpdate ends it however many calls came before. A holder that is destroyed frees the
// lock too, as the QPointer turns null.
void lockWindowUpdate(QWidget* w) {
    if (lockedWindow()) return;  // another window holds it
    lockedWindow() = w;
    w->setUpdatesEnabled(false);
}
// Turns painting on again for whichever widget holds the lock; with no holder it does nothing, so
// it may be called without a lock before it.
void unlockWindowUpdate() {
    if (QWidget* w = lockedWindow()) w->setUpdatesEnabled(true);
    lockedWindow() = nullptr;
}

// Returns 0 with the file's bytes in content, or one of the error numbers above, so callers can
// write "if (err = ...)". An empty file is a success with empty content. The members that insert a
// file return the number negated, to keep it apart from a caret position.
int32_t readWholeFile(const QString& name, QByteArray& content) {
    QFile f(name);
    if (!f.exists()) return kErrFileNotFound;
    if (!f.open(QIODevice::ReadOnly)) return kErrFileAccess;
    content = f.readAll();
    // readAll has no failure result of its own: a read that breaks off just returns fewer bytes,
    // so the file's error state has to be asked afterwards.
    return f.error() == QFileDevice::NoError ? 0 : kErrFileAccess;
}

// RTF handed over as text: Latin-1 characters are its bytes, anything beyond becomes \uN?.
QByteArray rtfBytes(const QString& s) {
    QByteArray out;
    out.reserve(s.size());
    for (QChar c : s) {
        if (c.unicode() < 0x100) {
            out.append(static_cast<char>(c.unicode()));
        } else {
            out += "\\u" + QByteArray::number(static_cast<int16_t>(c.unicode())) + '?';
        }
    }
    return out;
}

// Tells of every key pressed or let go in the box and of the box taking the focus.
class KeyPanelWatcher final : public QObject {
public:
    KeyPanelWatcher(QObject* parent, std::function<void()> changed)
        : QObject(parent), changed_(std::move(changed)) {}

protected:
    // Only listens: the base class's answer is returned, so the event still goes on to the box.
    // The filter runs before the box handles the key, so what the box changes in answer to it is
    // not seen yet; that is why onKeyDown updates the panels itself after switching overtype.
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
            case QEvent::FocusIn:
                changed_();
                break;
            default:
                break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> changed_;
};

}  // namespace

// --- private ---------------------------------------------------------------------------------

RichTextEditorPrivate::RichTextEditorPrivate(RichTextEditor* owner) : q(owner) {}

// Whole pixels, rounded to the nearest: 330 twips at 15 twips per pixel give 22. Until Initialize
// has set the screen's ratio, 15 is used, the ratio at 96 dpi (1440 / 96).
int32_t RichTextEditorPrivate::twipsToPixels(int32_t twips, bool vertical) const {
    const int32_t per = vertical ? screenTwipsPerPixelY : screenTwipsPerPixelX;
    return per > 0 ? static_cast<int32_t>(std::lround(static_cast<double>(twips) / per))
                   : twips / 15;
}

// Builds the control's children and connects them; the constructor calls it once. The order
// matters: the twips per pixel are needed by the toolbar and the ruler, the toolbar is the parent
// of the font boxes, and the box must exist before the ruler and the connections can use it.
void RichTextEditorPrivate::Initialize() {
    // No installed printer means none. With printers installed but no default one, printing still
    // counts as possible; a default printer counts as missing when its default page has no width.
    noPrinter = QPrinterInfo::availablePrinterNames().isEmpty();
    if (!noPrinter) {
        const QPrinterInfo info = QPrinterInfo::defaultPrinter();
        noPrinter = info.isNull() ? false : !(info.defaultPageSize().sizePoints().width() > 0);
    }

    const int dpiX = q->logicalDpiX() > 0 ? q->logicalDpiX() : 96;
    const int dpiY = q->logicalDpiY() > 0 ? q->logicalDpiY() : 96;
    // A twip is 1/1440 inch, so 96 dpi gives 15 twips per pixel and 120 dpi gives 12. The ratio is
    // kept as a whole number: 168 dpi gives 9, rounded from 8.57.
    screenTwipsPerPixelX = static_cast<int32_t>(std::lround(1440.0 / dpiX));
    screenTwipsPerPixelY = static_cast<int32_t>(std::lround(1440.0 / dpiY));

    toolbar = new EditorToolbar(q, screenTwipsPerPixelX, screenTwipsPerPixelY);
    cfName = new QComboBox(toolbar);
    cfName->setToolTip(QStringLiteral("Font Name"));
    cfName->setEditable(false);
    cfSize = new QComboBox(toolbar);
    cfSize->setEditable(true);
    cfSize->setToolTip(QStringLiteral("Font Size (Points)"));
    ruler = new Ruler(q);
    status = new QStatusBar(q);
    status->setSizeGripEnabled(false);
    auto* datePanel = new QLabel(status);
    auto* timePanel = new QLabel(status);
    status->addPermanentWidget(datePanel);
    status->addPermanentWidget(timePanel);
    // Runs over the addresses of the three members, so that one loop can both fill each member and
    // tell by its address which name it gets.
    for (QLabel** panel : {&insPanel, &capsPanel, &numPanel}) {
        const QString name = panel == &insPanel    ? QStringLiteral("INS")
                             : panel == &capsPanel ? QStringLiteral("CAPS")
                                                   : QStringLiteral("NUM");
        *panel = new QLabel(name, status);
        (*panel)->setObjectName(name);
        status->addPermanentWidget(*panel);
    }
    // The date and time panels follow the clock: each tick shows the time and is due again
    // just past the next whole minute.
    auto* clock = new QTimer(status);
    clock->setSingleShot(true);
    // A coarse timer may fire up to 5% late, three seconds into the next minute.
    clock->setTimerType(Qt::PreciseTimer);
    // The captured labels and the timer are children of the status bar, which is also the
    // connection's context, so the tick cannot run after they are gone.
    auto tick = [datePanel, timePanel, clock] {
        const QDateTime now = QDateTime::currentDateTime();
        datePanel->setText(now.date().toString(Qt::ISODate));
        timePanel->setText(now.time().toString(QStringLiteral("HH:mm")));
        // At 14:05:42.300 this waits 60000 - 42300 + 20 = 17720 ms, to 14:06:00.020. The extra 20
        // ms put the tick behind the change of minute; a tick just before it would show the old
        // minute again. Measuring from the clock at each tick keeps delays from adding up.
        clock->start(60000 - (now.time().second() * 1000 + now.time().msec()) + 20);
    };
    QObject::connect(clock, &QTimer::timeout, status, tick);
    // The first call fills the panels at once and starts the timer, which would otherwise never
    // run.
    tick();
    auto* box = new ReportTextBox(q);
    // The empty search text means no search, so a pasted picture goes to the caret or replaces the
    // selection.
    box->insertPicture = [this](const platform::richtext::RtfPicture& picture) {
        QString none;
        q->InsertPictureObject(picture, none);
    };
    rtf = box;
    // Takes the help markers out of text that leaves the box. Copy and Cut below call straight
    // into the box and count on this.
    rtf->setOutgoingTextFilter([](QString& t) { StripHelpMarkers(t); });

    FillFontFamilies(cfName);
    cfName->model()->sort(0);
    const QString sizes = QStringLiteral(" 6 8 9101112141618202224262830364872");
    // The string is cut into cells of two characters, with a space before a single digit: " 6", "
    // 8", " 9", "10" and so on. A new size must fill exactly two characters, or the entries after
    // it shift.
    for (int i = 0; i + 2 <= sizes.size(); i += 2) cfSize->addItem(sizes.mid(i, 2));

    rtf->setBulletIndent(567);
    ruler->setBox(rtf);
    ruler->setScreenTwipsPerPixel(screenTwipsPerPixelX, screenTwipsPerPixelY);
    // The ruler reaches the editor through these two hooks alone, for switching redraw and for
    // opening the paragraph dialog.
    ruler->setRedraw = [this](bool on) { q->setRedraw(on); };
    ruler->showParagraphDialog = [this] { q->ShowParagraphDialog(); };

    // Initial character format of the empty box.
    rtf->setSelStart(0);
    rtf->setSelLength(2);
    rtf->setSelFontName(QStringLiteral("Arial"));
    rtf->setSelFontSize(10);
    rtf->setSelTabCount(0);
    rtf->setSelLength(0);
    // Text whose own format names no font is drawn in the document's default font, so that is set
    // to the same Arial 10 as the selection above.
    QFont base(QStringLiteral("Arial"));
    base.setPointSizeF(10);
    rtf->document()->setDefaultFont(base);
    SetSystemCharacterSet(0);  // the ANSI character set of a Western system
    rtf->setFontCharSet(SystemCharacterSet());

    // Handlers that use this private object are tied to context, so they end with it. The box is a
    // child widget, which QWidget deletes only after the editor's own members are gone, and a
    // signal in between would otherwise reach a dead object.
    QObject::connect(rtf, &RichTextBox::changed, &context, [this] { onBoxChange(); });
    QObject::connect(rtf, &RichTextBox::clicked, q, &RichTextEditor::Click);
    QObject::connect(rtf, &RichTextBox::doubleClicked, q, &RichTextEditor::DblClick);
    // The key code comes by reference, so onKeyDown and onKeyUp can hand a changed one back to the
    // box.
    QObject::connect(rtf, &RichTextBox::keyDown, &context,
                     [this](int& k, int s) { onKeyDown(k, s); });
    QObject::connect(rtf, &RichTextBox::keyUp, &context, [this](int& k, int s) { onKeyUp(k, s); });
    QObject::connect(rtf, &RichTextBox::mouseDown, &context,
                     [this](int b, int s, int x, int y) { onMouseDown(b, s, x, y); });
    QObject::connect(rtf, &RichTextBox::mouseUp, &context,
                     [this](int, int, int, int) { UpdateTools(); });
    QObject::connect(rtf, &RichTextBox::gotFocus, &context, [this] { UpdateTools(); });
    // Posted, so the ruler is placed after the scroll has been carried out.
    QObject::connect(rtf->horizontalScrollBar(), &QScrollBar::valueChanged, &context,
                     [this](int) { QTimer::singleShot(0, &context, [this] { DrawRuler(true); }); });
    // toolsBusy is set while the tools are being filled from the text; a font name that appears in
    // the list for that reason must not be applied to the text again.
    QObject::connect(cfName, &QComboBox::activated, &context, [this](int) {
        if (!toolsBusy) ApplyFontName(cfName->currentText());
    });
    QObject::connect(cfSize, &QComboBox::activated, &context,
                     [this](int) { ApplySizeText(cfSize->currentText()); });
    SetupToolbar();
    // The toolbar shows the format of the text at the caret wherever it moves, once the moves
    // of one step are done: a report being written moves it many times.
    QObject::connect(rtf, &QTextEdit::cursorPositionChanged, &context, [this] {
        // The first move of a step posts one update and later moves return here until it has run,
        // so a thousand moves in one go cost one update of the buttons.
        if (characterButtonsPending) return;
        characterButtonsPending = true;
        QTimer::singleShot(0, &context, [this] {
            // Cleared before the update, so that a caret move during it posts a fresh one and is
            // not lost.
            characterButtonsPending = false;
            toolsBusy = true;
            UpdateCharacterButtons();
            toolsBusy = false;
        });
    });
    // The caret has not moved yet, so nothing has been posted; this fills the font boxes for the
    // first time.
    UpdateCharacterButtons();

    // The key panels follow the keys: each key the box sees may be one of them, and a lock may
    // have changed in another program while the box had no focus.
    rtf->installEventFilter(new KeyPanelWatcher(&context, [this] { UpdateKeyPanels(); }));
    QObject::connect(qGuiApp, &QGuiApplication::applicationStateChanged, &context,
                     [this] { UpdateKeyPanels(); });
    UpdateKeyPanels();
}

void RichTextEditorPrivate::UpdateKeyPanels() {
    // A panel reads in full while its state is on and greyed while it is off. INS is on while
    // typing inserts, off while the Insert key has made it overtype.
    const platform::keyboard::LockKeyStates locks = platform::keyboard::CurrentLockKeyStates();
    // overwriteMode belongs to the box, while the lock states come from the keyboard. Both are
    // read afresh here, so the panels keep no state that could go stale.
    insPanel->setEnabled(!rtf->overwriteMode());
    capsPanel->setEnabled(locks.capsLock);
    numPanel->setEnabled(locks.numLock);
}

// Stacks the visible bars and gives the box what remains. With an inner height of 600, a toolbar
// of 40, a ruler of 22 and a status bar of 20, the box starts at 62 and is 600 - 62 - 20 = 518
// high. Hidden bars count as 0.
void RichTextEditorPrivate::LayoutControls() {
    const QRect inner = q->contentsRect();
    int top = showToolbar ? toolbar->height() : 0;
    toolbar->setVisible(showToolbar);
    if (showToolbar) toolbar->setGeometry(0, 0, inner.width(), top);
    // Each font box lies over its placeholder and is shown exactly when the placeholder is.
    for (const auto& [fontBox, key] : {std::pair{cfName, "cFont"}, std::pair{cfSize, "cSize"}}) {
        const int i = toolbar->FindButton(QLatin1String(key));
        fontBox->setVisible(toolbar->IsButtonShown(i));
        const QRect r = toolbar->ButtonRect(i);
        // The placeholder gives the position and the width; the font box keeps its own height.
        fontBox->setGeometry(r.left(), r.top(), r.width(), fontBox->height());
    }
    // A font box just shown shows the text's font and size, not its first entry.
    UpdateCharacterButtons();
    // The wrap width comes from the paper and the margins, not from the control's width, so making
    // the control narrower does not wrap the text anew.
    FitTextWidthToPage();
    ruler->setVisible(showRuler);
    // Only the top and the height are set here. The ruler's left edge and width are kept as they
    // are, since the ruler follows the wrap width and not the window.
    ruler->setGeometry(ruler->x(), top, ruler->width(), twipsToPixels(330, true));
    if (showRuler) top += ruler->height();
    const int statusHeight = showStatusbar ? status->sizeHint().height() : 0;
    status->setVisible(showStatusbar);
    if (showStatusbar)
        status->setGeometry(0, inner.height() - statusHeight, inner.width(), statusHeight);
    // When the bars alone need more than the whole height, h is negative and the box keeps its
    // last geometry.
    const int h = inner.height() - top - statusHeight;
    if (h >= 0) rtf->setGeometry(0, top, inner.width(), h);
}

// The unit has to be set before the ruler reads its state, as twipsPerUnit is taken from that
// state. The margin properties and the page dialog convert with twipsPerUnit, so it must be read
// again after a change of unit.
void RichTextEditorPrivate::ReadParagraphState() {
    ruler->setMeasureInches(measureInches);
    ruler->ReadParagraphState();
    twipsPerUnit = ruler->state().TwipsPerUnit;
}

// With reload the paragraph at the caret and the unit are read first; without it the ruler is
// drawn from the state read last.
void RichTextEditorPrivate::DrawRuler(bool reload) {
    if (reload) ReadParagraphState();
    ruler->DrawRuler(false);
}

// Brings the buttons, the font boxes and the ruler in line with the text at the caret. toolsBusy
// holds off the font name handler for as long as the controls are being set.
void RichTextEditorPrivate::UpdateTools() {
    toolsBusy = true;
    UpdateCharacterButtons();
    UpdateParagraphButtons();
    DrawRuler(true);
    toolsBusy = false;
}

// Records where Undo should return to. While redraw is on, the next change drops the snapshot (see
// onBoxChange), so the document's code is left out and marked unwritten. With redraw off, or when
// written asks for it, the snapshot has to outlive changes and the code is taken now.
void RichTextEditorPrivate::SaveUndoSnapshot(bool written) {
    // Taken before each insertion: written out at once only where it must outlast changes,
    // not the whole report at every result the report is given.
    snapshot.unwritten = redraw && !written;
    snapshot.code = snapshot.unwritten ? QByteArray() : rtf->textRtf();
    snapshot.length = rtf->selLength();
    snapshot.start = rtf->selStart();
}

// True with the selection untouched when there is nothing to look for; otherwise whether the text
// was found. The inserting members work on the selection this leaves behind, and give up with -1
// when it returns false.
bool RichTextEditorPrivate::ApplyFindText(const QString& findText) {
    if (findText.isEmpty()) return true;
    return rtf->find(findText) >= 0;
}

// Inserts RTF at the selection, or where findText is found, and returns the caret position after
// it. The result is -1 when findText is not there, and also when the reader refuses the code,
// whose reason then goes to lastFileError. alongside may be empty; if given, it runs after a
// successful insertion as part of the same undo step.
int32_t RichTextEditorPrivate::InsertRtfBytes(const QByteArray& code, const QString& findText,
                                              const std::function<void()>& alongside) {
    rtf->setFocus();
    if (!ApplyFindText(findText)) return -1;
    SaveUndoSnapshot();
    lastFileError.clear();
    QTextCursor edit(rtf->document());
    // Edit blocks belong to the document, not to one cursor, so this block also takes in what
    // setSelRtf and alongside do through cursors of their own.
    if (alongside) edit.beginEditBlock();
    const platform::richtext::RtfReadResult read = rtf->setSelRtf(code);
    if (read.ok() && alongside) alongside();
    // Closed before the result is looked at: a refused insertion must not leave the block open, as
    // every later edit would then fall into it.
    if (alongside) edit.endEditBlock();
    if (!read.ok()) {
        lastFileError = read.error;
        return -1;
    }
    const int32_t result = rtf->selStart();
    UpdateTools();
    rtf->setFontCharSet(SystemCharacterSet());
    return result;
}

// Called for each change the box reports. changed is set after the signal, so a handler of Change
// that clears the flag does not keep it cleared.
void RichTextEditorPrivate::onBoxChange() {
    emit q->Change();
    changed = true;
    // With redraw on, a change makes the snapshot out of date, and -1 sends Undo to the box's own
    // undo. With redraw off the snapshot stays, so that Undo can take back the whole run of
    // changes at once.
    if (redraw) snapshot.start = -1;
}

// 0 switches bold, 1 italic and any other number underline. The two calls of WrapEmptySelection,
// with true before and false after the change, form a pair, and a return between them would leave
// it half done.
void RichTextEditorPrivate::toggle(int which) {
    bool begin = true;
    q->WrapEmptySelection(begin);
    // A mixed selection reads as no value; its negation is none either.
    if (which == 0) {
        if (auto v = rtf->selBold()) rtf->setSelBold(!*v);
    } else if (which == 1) {
        if (auto v = rtf->selItalic()) rtf->setSelItalic(!*v);
    } else {
        if (auto v = rtf->selUnderline()) rtf->setSelUnderline(!*v);
    }
    begin = false;
    q->WrapEmptySelection(begin);
}

// Handles the editing shortcuts: shift is 0 for a key alone, 1 with Shift and 2 with Ctrl. Keys
// acted on here are set to 0 first, and the box gets that back; other keys and other values of
// shift go through unchanged.
void RichTextEditorPrivate::onKeyDown(int& keyCode, int shift) {
    // Insert alone switches between inserting and overtyping, as in other word processors.
    if (shift == 0 && keyCode == 45) {
        keyCode = 0;
        rtf->setOverwriteMode(!rtf->overwriteMode());
        UpdateKeyPanels();
        return;
    }
    if (shift != 1 && shift != 2) return;
    // Kept because keyCode is overwritten before the action runs.
    const int k = keyCode;
    if (shift == 2) {
        switch (k) {
            case 'V':
                keyCode = 0;
                q->Paste();
                return;
            case 45:
                keyCode = 0;
                q->Copy();
                return;
            case 'C':
                keyCode = 0;
                q->Copy();
                return;
            case 'Z':
                keyCode = 0;
                q->Undo();
                return;
            case 'X':
                keyCode = 0;
                q->Cut();
                return;
            case 'B':
                keyCode = 0;
                toggle(0);
                return;
            case 'I':
                keyCode = 0;
                toggle(1);
                return;
            case 'U':
                keyCode = 0;
                toggle(2);
                return;
            default:
                return;
        }
    }
    if (k == 45) {  // Shift+Insert
        keyCode = 0;
        q->Paste();
    }
}

// Refreshes the tools after each key. After Ctrl+C or Ctrl+Insert with a selection, it also
// replaces the clipboard's content by a copy without help markers. A clipboard without RTF is left
// alone.
void RichTextEditorPrivate::onKeyUp(int& keyCode, int shift) {
    UpdateTools();
    if (shift != 2 || (keyCode != 45 && keyCode != 'C') || rtf->selLength() <= 0) return;
    QClipboard* cb = QGuiApplication::clipboard();
    const QMimeData* mime = cb->mimeData();
    if (!mime || !mime->hasFormat(QStringLiteral("text/rtf"))) return;
    // A copy made by the box itself leaves the clipboard without help markers too.
    QString r = QString::fromLatin1(mime->data(QStringLiteral("text/rtf")));
    // Both texts are copied out first, because mime belongs to the clipboard and is gone once
    // setMimeData replaces it.
    QString t = mime->hasText() ? mime->text() : QString();
    StripHelpMarkers(r);
    // Not deleted here: the clipboard takes ownership in setMimeData.
    auto* clean = new QMimeData;
    // The other forms (the picture of a graph) go on as they were.
    for (const QString& format : mime->formats())
        if (!format.startsWith(QLatin1String("text/")) &&
            format != QLatin1String("application/rtf"))
            clean->setData(format, mime->data(format));
    // The text forms were skipped above, since they would carry the markers along. Only the
    // filtered RTF and plain text are put back, so a form such as HTML is not passed on.
    clean->setData(QStringLiteral("text/rtf"), r.toLatin1());
    if (!t.isEmpty()) {
        StripHelpMarkers(t);
        clean->setText(t);
    }
    cb->setMimeData(clean);
    keyCode = 0;
}

void RichTextEditorPrivate::onMouseDown(int button, int, int, int) {
    if (button == 2) emit q->RClick();
}

// --- construction, properties, bars ----------------------------------------------------------

RichTextEditor::RichTextEditor(QWidget* parent)
    : QWidget(parent), d(std::make_unique<RichTextEditorPrivate>(this)) {
    // One count for the whole process, raised before use: the first editor gets 0x1004, the next
    // 0x1008. The numbers are this library's own and not those of the window system.
    static int32_t nextHandle = 0x1000;
    d->handle = nextHandle += 4;
    handles()[d->handle] = this;
    d->Initialize();
}

RichTextEditor::~RichTextEditor() {
    // The library's preview window goes with any control; a preview run waiting on it ends.
    delete ViewFrm::Current();
    handles().erase(d->handle);
    // The box is still alive here, as child widgets go later in QWidget's destructor. A lock held
    // for another editor's box is left in place.
    if (lockedWindow() == d->rtf) unlockWindowUpdate();
}

// Null for a number never given out and for an editor that has been destroyed.
RichTextEditor* RichTextEditor::FromHandle(int32_t handle) {
    const auto it = handles().find(handle);
    return it == handles().end() ? nullptr : it->second.data();
}

// A missing entry gets the default given here. The margins in the bag are twips, unlike the margin
// properties, which use the ruler's unit; 720 twips are half an inch. The values are only stored:
// showEvent and resizeEvent lay the control out with them.
void RichTextEditor::ReadProperties(const QVariantMap& bag) {
    d->showToolbar = bag.value(QStringLiteral("Toolbar"), true).toBool();
    d->showRuler = bag.value(QStringLiteral("Ruler"), true).toBool();
    d->showStatusbar = bag.value(QStringLiteral("Statusbar"), true).toBool();
    d->measureInches = bag.value(QStringLiteral("Inches"), false).toBool();
    d->leftMarginTwips = bag.value(QStringLiteral("LeftMargin"), 720).toInt();
    d->rightMarginTwips = bag.value(QStringLiteral("RightMargin"), 720).toInt();
    d->topMarginTwips = bag.value(QStringLiteral("TopMargin"), 720).toInt();
    d->bottomMarginTwips = bag.value(QStringLiteral("BottomMargin"), 720).toInt();
}

// The keys must match those in ReadProperties, or a stored value would come back as its default.
void RichTextEditor::WriteProperties(QVariantMap& bag) const {
    bag[QStringLiteral("Toolbar")] = d->showToolbar;
    bag[QStringLiteral("Ruler")] = d->showRuler;
    bag[QStringLiteral("Statusbar")] = d->showStatusbar;
    bag[QStringLiteral("Inches")] = d->measureInches;
    bag[QStringLiteral("LeftMargin")] = d->leftMarginTwips;
    bag[QStringLiteral("RightMargin")] = d->rightMarginTwips;
    bag[QStringLiteral("TopMargin")] = d->topMarginTwips;
    bag[QStringLiteral("BottomMargin")] = d->bottomMarginTwips;
}

bool RichTextEditor::MeasureInches() const { return d->measureInches; }
void RichTextEditor::setMeasureInches(bool& inches) {
    d->measureInches = inches;
    emit PropertyChanged(QStringLiteral("Inches"));
    // Reads twipsPerUnit again for the new unit. The stored margins stay the same lengths in
    // twips; only the numbers that the margin properties show change.
    d->DrawRuler(true);
}
bool RichTextEditor::Toolbar() const { return d->showToolbar; }
void RichTextEditor::setToolbar(bool show) {
    d->showToolbar = show;
    emit PropertyChanged(QStringLiteral("Toolbar"));
    d->LayoutControls();
}
bool RichTextEditor::Ruler() const { return d->showRuler; }
void RichTextEditor::setRuler(bool show) {
    d->showRuler = show;
    emit PropertyChanged(QStringLiteral("Ruler"));
    d->LayoutControls();
}
bool RichTextEditor::Statusbar() const { return d->showStatusbar; }
void RichTextEditor::setStatusbar(bool show) {
    d->showStatusbar = show;
    emit PropertyChanged(QStringLiteral("Statusbar"));
    d->LayoutControls();
}

namespace {
// 720 twips at 1440 per unit give 0.5. The result is 0 as long as the ruler has not yet supplied a
// unit, which avoids a division by zero.
float marginGet(int32_t twips, double perUnit) {
    return perUnit > 0 ? static_cast<float>(twips / perUnit) : 0.0f;
}
// The reverse of marginGet: 0.5 at 1440 per unit gives 720. A product that CLng cannot turn into a
// 32-bit number is stored as 0.
int32_t marginLet(float value, double perUnit) {
    return platform::runtime::CLng(static_cast<double>(value) * perUnit).value_or(0);
}
}  // namespace

float RichTextEditor::LeftMargin() const { return marginGet(d->leftMarginTwips, d->twipsPerUnit); }
// The four margin setters store the value and announce it, no more. The wrap width follows when a
// layout or a dialog next calls FitTextWidthToPage.
void RichTextEditor::setLeftMargin(float v) {
    d->leftMarginTwips = marginLet(v, d->twipsPerUnit);
    emit PropertyChanged(QStringLiteral("LeftMargin"));
}
float RichTextEditor::RightMargin() const {
    return marginGet(d->rightMarginTwips, d->twipsPerUnit);
}
void RichTextEditor::setRightMargin(float v) {
    d->rightMarginTwips = marginLet(v, d->twipsPerUnit);
    emit PropertyChanged(QStringLiteral("RightMargin"));
}
float RichTextEditor::TopMargin() const { return marginGet(d->topMarginTwips, d->twipsPerUnit); }
void RichTextEditor::setTopMargin(float v) {
    d->topMarginTwips = marginLet(v, d->twipsPerUnit);
    emit PropertyChanged(QStringLiteral("TopMargin"));
}
float RichTextEditor::BottomMargin() const {
    return marginGet(d->bottomMarginTwips, d->twipsPerUnit);
}
void RichTextEditor::setBottomMargin(float v) {
    d->bottomMarginTwips = marginLet(v, d->twipsPerUnit);
    emit PropertyChanged(QStringLiteral("BottomMargin"));
}

platform::richtext::RichTextBox* RichTextEditor::RTFObj() const { return d->rtf; }

void RichTextEditor::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A minimized window has no useful size; the controls keep their places until it is restored.
    if (window()->isMinimized()) return;
    d->LayoutControls();
    d->DrawRuler(true);
}

void RichTextEditor::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    d->LayoutControls();
}

void RichTextEditor::mouseReleaseEvent(QMouseEvent* event) {
    QWidget::mouseReleaseEvent(event);
    d->UpdateTools();
}

// --- document members ------------------------------------------------------------------------

bool RichTextEditor::Changed() const { return d->changed; }
void RichTextEditor::setChanged(bool& changed) { d->changed = changed; }

// Emptying the box between the two setRedraw calls makes it undoable: switching redraw off stores
// the whole document first, and the change that follows does not drop that snapshot.
void RichTextEditor::Clear() {
    d->rtf->setFocus();
    setRedraw(false);
    d->rtf->setText(QString());
    setRedraw(true);
}

void RichTextEditor::CursorEnd() {
    d->rtf->setFocus();
    // Close to the largest int32_t and so past the end of any real text; the text's length need
    // not be known.
    d->rtf->setSelStart(2147483600);
    d->rtf->setSelLength(0);
}

void RichTextEditor::CursorStart() {
    d->rtf->setFocus();
    d->rtf->setSelStart(0);
    d->rtf->setSelLength(0);
}

// The number from the constructor, which FromHandle turns back into this editor.
int32_t RichTextEditor::hWnd() const { return d->handle; }

// Returns 0 or an error number. The file is read in full before the document is touched, so a file
// that cannot be read leaves the text as it was.
int32_t RichTextEditor::OpenFileText(QString& fileName) {
    QByteArray content;
    if (const int32_t err = readWholeFile(fileName, content)) return err;
    d->rtf->setFocus();
    d->rtf->setText(platform::richtext::decodeEightBitText(content));
    // A snapshot of the former document must not survive, or Undo would bring that document back
    // into the new file's place.
    d->snapshot.start = -1;
    // Has to follow setText, whose change sets the flag to true.
    d->changed = false;
    d->UpdateTools();
    return 0;
}

// Returns 0 or an error number. The three texts are cleared at the start, so after the call they
// speak of this file alone: lastFileError of a refusal, the other two of a file that was read but
// had something to report.
int32_t RichTextEditor::OpenFileRTF(QString& fileName) {
    QByteArray content;
    d->lastFileError.clear();
    d->lastReadDamage.clear();
    d->lastReadNote.clear();
    // A missing file is a failure: the document stays as it was, as it does when it is refused.
    if (const int32_t err = readWholeFile(fileName, content)) return err;
    d->rtf->setFocus();
    const platform::richtext::RtfReadResult read = d->rtf->setTextRtf(content);
    if (!read.ok()) {
        d->lastFileError = read.error;
        return kErrBadFileFormat;
    }
    d->lastReadDamage = read.damage;
    d->lastReadNote = read.note;
    d->snapshot.start = -1;
    d->changed = false;
    d->UpdateTools();
    return 0;
}

// Returns the caret position after the insertion, -1 from InsertRtfBytes, or a file error negated:
// a missing file gives -53.
int32_t RichTextEditor::InsertFileRTF(QString& fileName, QString& findText) {
    QByteArray content;
    if (const int32_t err = readWholeFile(fileName, content)) return -err;
    return d->InsertRtfBytes(content, findText);
}

int32_t RichTextEditor::SaveFileRTF(QString& fileName) {
    d->rtf->setFocus();
    d->lastFileError.clear();
    // Tested beforehand so that a missing folder gets its own number and names the folder;
    // writeErrorNumber would turn it into the general file access number.
    const QFileInfo info(fileName);
    if (!info.absoluteDir().exists()) {
        d->lastFileError = QStringLiteral("The folder %1 does not exist")
                               .arg(QDir::toNativeSeparators(info.absolutePath()));
        return kErrPathNotFound;
    }
    const platform::richtext::RtfPage page = d->RtfPageLayout();
    const QByteArray bytes = platform::richtext::writeRtf(*d->rtf->document(), 0, -1, &page);
    // Written beside the target and renamed over it, so a failed save keeps the old file.
    const platform::runtime::FileWriteOutcome written =
        platform::runtime::WriteFileSafely(fileName, bytes, platform::runtime::WriteTarget::Named);
    if (!written.ok) {
        d->lastFileError = written.reason;
        return writeErrorNumber(written.error);
    }
    // Reached only after a successful write, so a report that could not be saved still counts as
    // changed.
    d->changed = false;
    return 0;
}

QString RichTextEditor::LastFileError() const { return d->lastFileError; }
QString RichTextEditor::LastReadDamage() const { return d->lastReadDamage; }
QString RichTextEditor::LastReadNote() const { return d->lastReadNote; }

// The same code that SaveFileRTF writes, one character per byte. rtfBytes turns such a string back
// into the same bytes, so it can be given to InsertStringRTF.
QString RichTextEditor::RTFString() {
    d->rtf->setFocus();
    const platform::richtext::RtfPage page = d->RtfPageLayout();
    return QString::fromLatin1(platform::richtext::writeRtf(*d->rtf->document(), 0, -1, &page));
}

QString RichTextEditor::TextString() {
    d->rtf->setFocus();
    return d->rtf->text();
}

void RichTextEditor::Refresh() { repaint(); }

// Positions past the end are brought back to it, in the caller's variables too. A finish of -1
// selects to the end. In a text of 10 characters, start 3 with finish 25 sets finish to 10 and
// selects 7 characters; finish -1 also selects 7.
void RichTextEditor::SelectText(int32_t& start, int32_t& finish) {
    d->rtf->setFocus();
    const int32_t n = d->rtf->textLength();
    if (start > n) start = n;
    if (finish > n) finish = n;
    d->rtf->setSelStart(start);
    d->rtf->setSelLength(finish == -1 ? n - start : finish - start);
}

bool RichTextEditor::Redraw() const { return d->redraw; }

// Switching redraw off freezes the box's painting and opens a run of changes that Undo takes back
// in one go. Each call with false should be followed by one with true, or the box stays frozen.
void RichTextEditor::setRedraw(bool redraw) {
    if (redraw) {
        unlockWindowUpdate();
        d->redraw = true;
    } else {
        // Comes before the changes the caller is about to make, and is written out in full because
        // it has to outlast them.
        d->SaveUndoSnapshot(true);
        lockWindowUpdate(d->rtf);
        d->redraw = false;
    }
    emit PropertyChanged(QStringLiteral("Redraw"));
}

// Without a snapshot the box undoes its own last step. With one, the whole document and its
// selection are put back to the state the snapshot holds.
void RichTextEditor::Undo() {
    d->rtf->setFocus();
    if (d->snapshot.start < 0) {
        d->rtf->undo();
        return;
    }
    // An unwritten snapshot that is still here means no change has been reported since it was
    // taken, so the present text is the text it stands for and can be written out now.
    if (d->snapshot.unwritten)
        d->snapshot = {d->rtf->textRtf(), d->snapshot.start, d->snapshot.length, false};
    // A copy is needed because setRedraw(false) on the next line overwrites d->snapshot with the
    // present state. That new snapshot remains afterwards, so a second Undo brings back what the
    // first one took away.
    const UndoSnapshot saved = d->snapshot;
    setRedraw(false);
    d->rtf->setTextRtf(saved.code);
    d->rtf->setSelStart(saved.start);
    d->rtf->setSelLength(saved.length);
    setRedraw(true);
}

void RichTextEditor::Copy() {
    d->rtf->setFocus();
    d->rtf->copy();  // what the box puts on the clipboard carries no help markers
}

void RichTextEditor::Cut() {
    d->rtf->setFocus();
    d->rtf->cut();
}

// Returns before anything is deleted: what goes is the selection at the time the event loop runs,
// not the one at the call.
void RichTextEditor::Delete() {
    d->rtf->setFocus();
    // Like a posted message: the box acts when the host's event loop next runs.
    QPointer<RichTextBox> box = d->rtf;
    QTimer::singleShot(0, box, [box] {
        if (box) box->textCursor().removeSelectedText();
    });
}

// Posted like Delete, so the pasted content is not yet in the document when this returns. The box
// is both the timer's context and a QPointer, so nothing happens if it is gone by then.
void RichTextEditor::Paste() {
    d->rtf->setFocus();
    QPointer<RichTextBox> box = d->rtf;
    QTimer::singleShot(0, box, [box] {
        if (box) box->paste();
    });
}

// Returns the caret position after the picture, -1 when findText is not found, or -2 for a picture
// without data. A selection is replaced, with removal and insertion as one undo step.
int32_t RichTextEditor::InsertPictureObject(const platform::richtext::RtfPicture& picture,
                                            QString& findText) {
    d->rtf->setFocus();
    if (picture.data.isEmpty()) return -2;
    if (!d->ApplyFindText(findText)) return -1;
    d->SaveUndoSnapshot();
    // Inserted directly: the user's clipboard is neither used nor cleared.
    QTextCursor c = d->rtf->textCursor();
    c.beginEditBlock();
    c.removeSelectedText();
    platform::richtext::insertPicture(c, picture);
    c.endEditBlock();
    // textCursor gives a copy, so the box's own caret moves behind the picture only when the copy
    // is set back.
    d->rtf->setTextCursor(c);
    return d->rtf->selStart();
}

// A failure to read the file and a failure to load the picture both come back as negated error
// numbers. Nothing in the document has been touched by then.
int32_t RichTextEditor::InsertPictureFile(QString& fileName, QString& findText) {
    QByteArray content;
    if (const int32_t err = readWholeFile(fileName, content)) return -err;
    platform::richtext::RtfPicture picture;
    if (const int32_t err = LoadPicture(content, picture)) return -err;
    return InsertPictureObject(picture, findText);
}

// Returns the caret position after the text, or -1 with the document unchanged when findText is
// not found.
int32_t RichTextEditor::InsertStringText(QString& txt, QString& findText) {
    d->rtf->setFocus();
    if (!d->ApplyFindText(findText)) return -1;
    d->SaveUndoSnapshot();
    d->rtf->setSelText(txt);
    const int32_t result = d->rtf->selStart();
    d->UpdateTools();
    return result;
}

int32_t RichTextEditor::InsertStringRTF(QString& richtext, QString& findText) {
    return InsertStringRTF(richtext, findText, {});
}

// The text is turned into bytes by rtfBytes, and alongside runs in the same undo step as the
// insertion. Returns what InsertRtfBytes returns.
int32_t RichTextEditor::InsertStringRTF(QString& richtext, QString& findText,
                                        const std::function<void()>& alongside) {
    const int32_t result = d->InsertRtfBytes(rtfBytes(richtext), findText, alongside);
    // No file names what was refused, so the user is told here.
    if (result < 0 && !d->lastFileError.isEmpty())
        platform::dialogs::ShowCenteredMessage(d->lastFileError,
                                               platform::dialogs::kStyleOkExclamation);
    return result;
}

// Replaces the selection by txth as hidden text, then adds lf as ordinary text, and returns the
// position after both. With the selection at 100, a marker of 12 characters and an lf of one, lf
// goes in at 112 and the result is 113.
int32_t RichTextEditor::InsertStringHidden(QString& txth, QString& lf) {
    RichTextBox* box = d->rtf;
    box->setFocus();
    const int32_t s0 = box->selStart(), l0 = box->selLength();
    box->setSelText(txth);
    // The inserted marker becomes hidden text coloured like the background; the caret after it
    // keeps the colour it had.
    box->setSelStart(s0);
    box->setSelLength(static_cast<int32_t>(txth.size()));
    // Read before setSelColor overwrites it. If the selection has no single colour, 0 is used.
    const uint32_t c = box->selColor().value_or(0);
    box->setSelHidden(true);
    box->setSelColor(box->backColor());
    box->setSelLength(l0);
    box->setSelStart(s0 + static_cast<int32_t>(txth.size()));
    // The caret would otherwise take over the marker's format, and lf and the text typed next
    // would be hidden as well.
    QTextCharFormat caret = box->currentCharFormat();
    caret.clearProperty(platform::richtext::prop::kHidden);
    caret.setForeground(RichTextBox::fromRgb(c));
    box->setCurrentCharFormat(caret);
    const int32_t s1 = box->selStart();
    box->setSelText(lf);
    box->setSelStart(s1 + static_cast<int32_t>(lf.size()));
    const int32_t result = box->selStart();
    d->UpdateTools();
    return result;
}

// Finds the last prefix before the caret, case ignored, and returns what stands between it and the
// next suffix. Returns an empty string when prefix or suffix is empty or no such field is found.
// With rtfCode the search runs over the RTF of the text and not over the plain text.
QString RichTextEditor::PreviousField(const QString& prefix, QString& suffix, bool& rtfCode) {
    RichTextBox* box = d->rtf;
    QString result;
    box->setFocus();
    // Locks the window directly and not through setRedraw, which would write out the whole
    // document as a snapshot and emit PropertyChanged for a mere search.
    lockWindowUpdate(box);
    d->redraw = false;
    const int32_t s = box->selStart(), l = box->selLength();
    if (!prefix.isEmpty() && !suffix.isEmpty()) {
        const QString text = box->text();
        const int32_t n = static_cast<int32_t>(text.size());
        // With the caret at position 0 or 1 there is nothing useful before it, so the search
        // covers the whole text.
        const int32_t q = s < 2 ? n : s;
        QString t;
        if (rtfCode) {
            box->setSelStart(0);
            box->setSelLength(q);
            t = QString::fromLatin1(box->selRtf());
        } else {
            // Plain text is searched to the end of the caret's line, so a field the caret stands
            // in is found too. In "ab\rcd\ref" with the caret at 4, the next \r is at 5 and the
            // search covers 6 characters. With the caret at 3, just after a \r, it covers those 3.
            int32_t e = q;
            if (q < n) {
                const qsizetype cr = text.indexOf(QLatin1Char('\r'), q - 1);
                if (cr >= 0 && cr + 1 > q) e = static_cast<int32_t>(cr + 1);
            }
            t = text.left(e);
        }
        // Only this last prefix is tried: if no suffix follows it, the result is empty, and an
        // earlier complete field is not returned instead.
        const qsizetype i = t.lastIndexOf(prefix, -1, Qt::CaseInsensitive);
        if (i >= 0 && i + 1 + prefix.size() + suffix.size() + 1 <= t.size()) {
            const qsizetype from = i + prefix.size();
            const qsizetype j = t.indexOf(suffix, from, Qt::CaseInsensitive);
            if (j >= 0) result = t.mid(from, j - from);
        }
    }
    // Only the RTF search had to move the selection to get its text; the plain search leaves it
    // alone.
    if (rtfCode) {
        box->setSelStart(s);
        box->setSelLength(l);
    }
    unlockWindowUpdate();
    d->redraw = true;
    box->setFocus();
    return result;
}

// --- find and replace ------------------------------------------------------------------------

void RichTextEditor::ShowSearchDialog() { RunSearchDialog(*this, *d->rtf); }

// --- printing --------------------------------------------------------------------------------

QPrinter* RichTextEditorPrivate::CurrentPrinter() {
    // The printer is made at first use and then kept. The flag, not the pointer, records that the
    // choice has been made, so a null printer stands and is not looked for at each call. The
    // result may be null, and callers must be ready for that.
    if (!printerChosen) {
        printerChosen = true;
        if (!noPrinter) printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    }
    return printer.get();
}

PageMargins RichTextEditorPrivate::Margins() const {
    // Filled by position, so the order has to stay that of PageMargins: left, right, top, bottom.
    return PageMargins{leftMarginTwips, rightMarginTwips, topMarginTwips, bottomMarginTwips,
                       measureInches};
}

platform::richtext::RtfPage RichTextEditorPrivate::RtfPageLayout() {
    QPrinter* p = CurrentPrinter();
    const PrintPageMetrics metrics = p ? ReadPageMetrics(*p) : PrintPageMetrics{};
    // The paper as the text is laid out on it here: the wrap width and the margins across it.
    platform::richtext::RtfPage page;
    // Worked back from the wrap width: a wrap width of 10464 with margins of 720 on both sides
    // gives 11904. A reader that takes the margins off again gets the same line breaks.
    page.paperWidth = rtf->rightMargin() + leftMarginTwips + rightMarginTwips;
    page.paperHeight = metrics.PaperHeight > 0 ? metrics.PaperHeight : 16838;  // A4
    page.left = leftMarginTwips;
    page.right = rightMarginTwips;
    page.top = topMarginTwips;
    page.bottom = bottomMarginTwips;
    return page;
}

// Sets the wrap width to the paper less both side margins: 11904 - 720 - 720 = 10464. Without a
// printer the margins are added first and taken off again, so the wrap width is 11904 whatever
// they are. The ruler has to follow the new width, hence the call at the end.
void RichTextEditorPrivate::FitTextWidthToPage() {
    QPrinter* p = CurrentPrinter();
    const int32_t paper =
        p ? ReadPageMetrics(*p).PaperWidth : 11904 + leftMarginTwips + rightMarginTwips;
    rtf->setRightMargin(paper - leftMarginTwips - rightMarginTwips);
    ruler->FitToWrapWidth();
}

// A null printer is accepted and stays in force, as CurrentPrinter then makes none of its own. The
// text is fitted to the new paper at the next FitTextWidthToPage.
void RichTextEditor::SetPrinter(std::shared_ptr<QPrinter> printer) {
    d->printer = std::move(printer);
    d->printerChosen = true;
}

QPrinter* RichTextEditor::Printer() { return d->CurrentPrinter(); }

void RichTextEditor::NoPrinterMsg() { ShowNoPrinterMessage(); }

void RichTextEditor::ShowPrintDialog() {
    RichTextBox* box = d->rtf;
    QPrinter* p = d->CurrentPrinter();
    // With no printer the dialog still opens, and a confirmation asks for a PDF file to print
    // to instead.
    QPrinter spare(QPrinter::HighResolution);
    spare.setOutputFormat(QPrinter::PdfFormat);
    QPrinter& target = p ? *p : spare;
    // Taken before the dialog opens, so the selection printed is the one the user had when asking
    // for it.
    const int32_t start = box->selStart(), length = box->selLength();
    platform::dialogs::PrintRequest request;
    request.title = QStringLiteral("Print");
    request.owner = window();
    request.offerSelection = true;
    request.selectionPreset = length > 0;
    request.offerPageRange = false;
    const platform::dialogs::PrintAnswer answer = platform::dialogs::ChoosePrinter(target, request);
    if (answer.print) {
        if (answer.selection) {
            if (length > 0) {
                // RenderPages runs first and returns the number of pages, which tells
                // DeletePageFiles how many page files to clear away. Files already removed during
                // printing are ignored there.
                DeletePageFiles(RenderPages(*box, &target, d->Margins(), start, start + length,
                                            false, d->pageMetrics));
            } else {
                platform::dialogs::ShowCenteredMessage(QStringLiteral("Nothing selected to print"),
                                                       platform::dialogs::kOkOnly,
                                                       QStringLiteral("Report Editor"));
            }
        } else {
            // A range of 0 to 0 stands for the whole document.
            DeletePageFiles(RenderPages(*box, &target, d->Margins(), 0, 0, false, d->pageMetrics));
        }
    }
    box->setFocus();
}

void RichTextEditor::ShowPrintSetupDialog() {
    QPrinter* p = d->CurrentPrinter();
    QPrinter spare;
    if (platform::dialogs::ChoosePrinterSettings(p ? *p : spare, window(),
                                                 QStringLiteral("Print Setup"))) {
        // Another paper or orientation changes the wrap width, and the ruler is drawn after it to
        // match.
        d->FitTextWidthToPage();
        d->DrawRuler(true);
    }
    d->rtf->setFocus();
}

void RichTextEditor::ShowPrintPreview() {
    // The host's windows stay usable during the preview, so this control may be closed
    // before the run returns.
    const QPointer<RichTextEditor> self(this);
    PreviewRequest r;
    r.box = d->rtf;
    r.printer = d->CurrentPrinter();
    // With no printer the pages are laid out for a PDF file, which the preview's Print offers.
    std::unique_ptr<QPrinter> pdf;
    if (r.printer == nullptr) {
        // Held by this function because r.printer is a plain pointer: the printer has to live
        // until RunPrintPreview returns.
        pdf = std::make_unique<QPrinter>(QPrinter::HighResolution);
        pdf->setOutputFormat(QPrinter::PdfFormat);
        r.printer = pdf.get();
    }
    r.margins = d->Margins();
    r.metrics = &d->pageMetrics;
    r.screenTwipsPerPixel = d->screenTwipsPerPixelX;
    // Keeps a QPointer and not this, so Print in the preview does nothing once the control is
    // closed.
    r.showPrintDialog = [self] {
        if (self) self->ShowPrintDialog();
    };
    RunPrintPreview(r);
    // self is tested before d is used, as this object may no longer exist here.
    if (self) d->rtf->setFocus();
}

// --- page setup ------------------------------------------------------------------------------

void RichTextEditor::ShowPageDialog() {
    // The dialog is made once and kept for later calls. Its hooks ask for the current printer each
    // time they run, so they follow a printer chosen in the meantime.
    if (!d->pageDlg) {
        d->pageDlg = new PageDlg(this);
        d->pageDlg->printerText = [this] { return PrinterLabelText(d->CurrentPrinter()); };
        d->pageDlg->choosePrinter = [this] {
            QPrinter* p = d->CurrentPrinter();
            QPrinter spare;
            return platform::dialogs::ChoosePrinter(p ? *p : spare, d->pageDlg,
                                                    QStringLiteral("Print Setup"));
        };
    }
    PageDlg& dlg = *d->pageDlg;
    // The order left, right, top, bottom is shared with the dialog's boxes, the names in the
    // messages and PageMargins; a change to one needs the same change in the others.
    int32_t* fields[4] = {&d->leftMarginTwips, &d->rightMarginTwips, &d->topMarginTwips,
                          &d->bottomMarginTwips};
    // The margins OK would store, on the paper the pages would be laid out on (a PDF file's
    // when there is no printer, as the preview lays them out).
    dlg.marginProblem = [this, &dlg] {
        // Each box must hold a length of 0 or more; the first that does not is named and
        // takes the focus.
        static const char* const names[4] = {"Left margin", "Right margin", "Top margin",
                                             "Bottom margin"};
        // Collected apart from the stored margins, which are changed only after OK.
        int32_t typed[4];
        for (int i = 0; i < 4; ++i) {
            const QString text = dlg.margin[i]->text();
            const QString problem =
                PageLengthProblem(QString::fromLatin1(names[i]), text,
                                  platform::runtime::CDbl(text.trimmed()), d->measureInches);
            // PageLengthProblem has the first say on what is wrong. A text it accepts but
            // ParseMargin cannot turn into twips is reported as too large.
            const std::optional<int32_t> twips = ParseMargin(text, d->twipsPerUnit);
            if (!problem.isEmpty() || !twips) {
                dlg.margin[i]->setFocus();
                return problem.isEmpty() ? QStringLiteral("The %1 is too large.")
                                               .arg(QString::fromLatin1(names[i]))
                                         : problem;
            }
            typed[i] = *twips;
        }
        QPrinter pdf(QPrinter::HighResolution);
        pdf.setOutputFormat(QPrinter::PdfFormat);
        const QPrinter* p = d->CurrentPrinter();
        // An empty text means the margins can be used; otherwise it says why they leave no room on
        // this paper.
        return PageRoomProblem(
            ReadPageMetrics(p ? *p : pdf),
            PageMargins{typed[0], typed[1], typed[2], typed[3], d->measureInches});
    };
    // Set at each opening, because the unit or the margins may have changed since the dialog was
    // last shown.
    const QString unit = MarginUnitCaption(d->measureInches);
    for (int i = 0; i < 4; ++i) {
        dlg.Label1[i]->setText(unit);
        if (const auto text = FormatMargin(*fields[i], d->measureInches, d->twipsPerUnit))
            dlg.margin[i]->setText(*text);
    }
    // Closing the window is neither OK nor Cancel: the margins stay.
    dlg.Tag.clear();
    dlg.Run();
    // pageDlg is tested first because dlg refers to the same object and must not be read once that
    // is gone. Only a Tag of "finish" stores the margins; it was cleared above, so one from an
    // earlier run cannot count.
    if (d->pageDlg && dlg.Tag.compare(QLatin1String("finish"), Qt::CaseInsensitive) == 0) {
        d->rtf->setFocus();
        for (int i = 0; i < 4; ++i)
            if (const auto twips = ParseMargin(dlg.margin[i]->text(), d->twipsPerUnit))
                *fields[i] = *twips;
        // The side margins set the wrap width, so the text is fitted again as soon as they are
        // stored.
        d->FitTextWidthToPage();
    }
    d->rtf->setFocus();
}

}  // namespace korvane::reporteditor
