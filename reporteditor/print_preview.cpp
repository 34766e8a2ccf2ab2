// print_preview.cpp: the print preview window and the preview run.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "reporteditor/print_preview.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPainter>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

#include "platform/dialogs/window_centering.h"
#include "platform/richtext/rich_text_box.h"

namespace korvane::reporteditor {

namespace {

// Renders a document to page picture files and lets the user page through them in one window.
// RunPrintPreview owns the run: it renders, creates or reuses the window, then loops over events
// and acts on the command word that the buttons leave in Tag. Zooming and scrolling bypass Tag and
// are handled in the window at once, through ResizeHandler, ResizeView and the scroll bar
// handlers. Positions are computed in twips and become pixels only when given to a widget. The
// window is held through guarded pointers because it can be deleted while events are processed.
QPointer<ViewFrm>& instance() {
    static QPointer<ViewFrm> v;
    return v;
}

std::function<void(ViewFrm&)>& passHook() {
    static std::function<void(ViewFrm&)> h;
    return h;
}

// tpp must not be zero, which the ViewFrm constructor ensures by replacing zero or less with 15.
// At 15, 3855 twips become 257 pixels.
int px(double twips, int32_t tpp) { return static_cast<int>(std::lround(twips / tpp)); }

// Width and height are rounded on their own, not from the rounded edges, so a part keeps its pixel
// size wherever it stands. Negative sizes become 0.
QRect pxRect(const QRectF& twips, int32_t tpp) {
    return QRect(px(twips.left(), tpp), px(twips.top(), tpp), std::max(0, px(twips.width(), tpp)),
                 std::max(0, px(twips.height(), tpp)));
}

}  // namespace

// --- the page picture ------------------------------------------------------------------------

bool PagePicture::LoadPicture(const QString& file, QSizeF sourceSize) {
    QPicture next;
    if (file.isEmpty() || !next.load(file)) return false;
    picture_ = next;
    source_ = sourceSize;
    file_ = file;
    // paintEvent compares only sizes, so without this reset a new page at an unchanged size would
    // still show the old one.
    shown_ = QImage();
    update();
    return true;
}

void PagePicture::paintEvent(QPaintEvent*) {
    // Written as negated comparisons so that a NaN size is refused along with zero and negative
    // ones.
    if (picture_.isNull() || !(source_.width() > 0) || !(source_.height() > 0)) return;
    const qreal ratio = devicePixelRatioF();
    // Device pixels, not widget units: a width of 200 at ratio 1.5 needs 300. The minimum of 1
    // avoids a null image, which could not be painted on.
    const QSize pixels(std::max(1, qRound(width() * ratio)), std::max(1, qRound(height() * ratio)));
    if (shown_.size() != pixels) {
        // Played into an image first: played straight onto the widget's painter, the page
        // picture left the widget blank.
        shown_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        shown_.fill(Qt::transparent);
        QPainter p(&shown_);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        // Stretched to the rectangle: zooming never lays the text out again. Playing scales
        // from the picture's resolution to the image's, which the stretch takes back.
        const QPicture reference;
        p.scale(
            pixels.width() / source_.width() * reference.logicalDpiX() / shown_.logicalDpiX(),
            pixels.height() / source_.height() * reference.logicalDpiY() / shown_.logicalDpiY());
        p.drawPicture(0, 0, picture_);
        p.end();
        // Set only after playing, so that the scaling above works in raw pixels; from here on the
        // image draws at the widget's logical size.
        shown_.setDevicePixelRatio(ratio);
    }
    QPainter(this).drawImage(0, 0, shown_);
}

// The page takes keyboard focus because the paging buttons and scroll bars hand it back here. Draw
// is a child, so it is deleted with the page.
PageBox::PageBox(QWidget* parent) : QWidget(parent) {
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);
    Draw = new PagePicture(this);
}

void PageBox::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Empty until the window installs its handler, so the page also works without one.
    if (resized) resized();
}

void PageBox::paintEvent(QPaintEvent*) {
    // The printable area's outline, in the foreground colour, which is the paper's white.
    QPainter p(this);
    p.setPen(palette().color(QPalette::WindowText));
    const QRect r = Draw->geometry();
    // A one-pixel pen draws one pixel beyond the rectangle's width and height; taking one off
    // keeps the outline within the picture's area.
    p.drawRect(r.adjusted(0, 0, -1, -1));
}

// --- the window ------------------------------------------------------------------------------

ViewFrm::ViewFrm(int32_t screenTwipsPerPixel)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      tpp_(screenTwipsPerPixel > 0 ? screenTwipsPerPixel : 15) {
    setWindowTitle(QStringLiteral("Print Preview"));
    // Closing must not delete the window, since RunPrintPreview deletes it after its loop.
    setAttribute(Qt::WA_DeleteOnClose, false);
    resize(px(3855, tpp_), px(3345, tpp_));
    // No smaller than drawn, where the buttons and the page still have their room.
    setMinimumSize(size());

    Page = new PageBox(this);
    Page->setGeometry(pxRect(QRectF(180, 240, 8775, 7755), tpp_));
    Page->Draw->setGeometry(pxRect(QRectF(0, 0, 1635, 1995), tpp_));
    Page->resized = [this] { placePicture(); };
    HScroll = new QScrollBar(Qt::Horizontal, this);
    HScroll->setGeometry(pxRect(QRectF(0, 3060, 2595, 255), tpp_));
    VScroll = new QScrollBar(Qt::Vertical, this);
    VScroll->setGeometry(pxRect(QRectF(2580, 0, 255, 2955), tpp_));
    // Steps in twips of page position.
    for (QScrollBar* bar : {HScroll, VScroll}) {
        bar->setMinimum(0);
        bar->setSingleStep(150);
        bar->setPageStep(1500);
    }

    iToolbar = new QWidget(this);
    iToolbar->setGeometry(pxRect(QRectF(2850, 0, 1005, 3345), tpp_));
    auto button = [this](const char* caption, double top, double height) {
        auto* b = new QPushButton(QString::fromLatin1(caption), iToolbar);
        b->setGeometry(pxRect(QRectF(60, top, 855, height), tpp_));
        return b;
    };
    Command5 = button("&Close", 120, 350);
    Command1 = button("&Print", 540, 345);
    Command3 = button("Pre&v", 1020, 350);
    Command2 = button("&Next", 1440, 350);
    Command4 = button("&Zoom", 1860, 350);
    // Tab order differs from the order down the strip: page, Print, Next, Prev, the two scroll
    // bars, Zoom, Close.
    setTabOrder(Page, Command1);
    setTabOrder(Command1, Command2);
    setTabOrder(Command2, Command3);
    setTabOrder(Command3, VScroll);
    setTabOrder(VScroll, HScroll);
    setTabOrder(HScroll, Command4);
    setTabOrder(Command4, Command5);

    connect(Command1, &QPushButton::clicked, this, [this] { Tag = QStringLiteral("print"); });
    connect(Command2, &QPushButton::clicked, this, [this] {
        Tag = QStringLiteral("next");
        Page->setFocus();
    });
    connect(Command3, &QPushButton::clicked, this, [this] {
        Tag = QStringLiteral("prev");
        Page->setFocus();
    });
    // Zoom needs nothing from the preview run, so it is applied here and Tag stays untouched.
    connect(Command4, &QPushButton::clicked, this, [this] {
        ZoomMode = NextZoomMode(ZoomMode);
        ResizeHandler();
    });
    connect(Command5, &QPushButton::clicked, this, [this] { Tag.clear(); });
    // A larger value moves the page further left: 1500 gives 15 - 1500 = -1485 twips, or -99
    // pixels at 15 twips each. Focus stays on the bar while its slider is dragged and otherwise
    // returns to the page.
    connect(HScroll, &QScrollBar::valueChanged, this, [this](int v) {
        Page->move(px(SheetPositionForScroll(v), tpp_), Page->y());
        if (!HScroll->isSliderDown()) Page->setFocus();
    });
    connect(VScroll, &QScrollBar::valueChanged, this, [this](int v) {
        Page->move(Page->x(), px(SheetPositionForScroll(v), tpp_));
        if (!VScroll->isSliderDown()) Page->setFocus();
    });
}

// Becomes nullptr by itself once the window is deleted, because the pointer is guarded.
ViewFrm* ViewFrm::Current() { return instance().data(); }
// An empty function removes the hook, and the loop goes back to waiting for events.
void ViewFrm::SetPassHook(std::function<void(ViewFrm&)> hook) { passHook() = std::move(hook); }

// Measures the widgets as they are now, so it must be called again after a size change. A window
// 257 pixels wide at 15 twips per pixel gives 3855.
PreviewFrame ViewFrm::Frame() const {
    PreviewFrame f;
    f.innerWidth = static_cast<double>(width()) * tpp_;
    f.innerHeight = static_cast<double>(height()) * tpp_;
    f.toolbarWidth = static_cast<double>(iToolbar->width()) * tpp_;
    f.vScrollWidth = static_cast<double>(VScroll->width()) * tpp_;
    f.hScrollHeight = static_cast<double>(HScroll->height()) * tpp_;
    return f;
}

void ViewFrm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The strip stands along the right edge, full height.
    iToolbar->setGeometry(width() - iToolbar->width(), 0, iToolbar->width(), height());
    ResizeHandler();
}

// The window has no close box; a close from the window manager is the Close button.
void ViewFrm::closeEvent(QCloseEvent* event) {
    // The ignored event keeps the window alive; the run finds the empty Tag on its next check,
    // then cleans up and deletes the window.
    Tag.clear();
    event->ignore();
}

void ViewFrm::ResizeHandler() {
    if (isMinimized()) return;
    const PreviewZoom z = PreviewZoomFor(ZoomMode, printerWidth, printerHeight, Frame());
    PageScale = z.scale;
    setWindowTitle(z.caption);
    // The zoom's caption can be wider than the window as first drawn.
    platform::dialogs::WidenToTitle(this);
    // Reads the frame afresh, so the layout uses the width the window has after any widening.
    ResizeView();
}

void ViewFrm::ResizeView() {
    const PreviewLayout l = LayoutPreview(PageScale, metrics, Frame());
    Page->setGeometry(pxRect(l.page, tpp_));
    placePicture();
    auto apply = [this](QScrollBar* bar, const PreviewScrollBar& s) {
        if (!s.visible) {
            bar->hide();
            return;
        }
        bar->show();
        // The maximum goes in before the value, because a scroll bar clamps its value to the
        // current range. A value that changes fires valueChanged, which moves the page set above.
        if (s.maximum) bar->setMaximum(*s.maximum);
        bar->setGeometry(pxRect(s.geometry, tpp_));
        if (s.value) bar->setValue(*s.value);
    };
    apply(VScroll, l.vertical);
    apply(HScroll, l.horizontal);
}

void ViewFrm::placePicture() {
    Page->Draw->setGeometry(pxRect(PrintableAreaOnSheet(PageScale, metrics), tpp_));
    // The page's outline follows the picture's rectangle, so it has to be redrawn when that moves.
    Page->update();
}

// --- the preview run -------------------------------------------------------------------------

namespace {

// Override cursors stack, so repeated set(true) calls must push only one. The destructor pops it
// on whichever path leaves the loop.
class BusyPointer {
public:
    void set(bool busy) {
        if (busy == busy_) return;
        busy_ = busy;
        if (busy)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    }
    ~BusyPointer() { set(false); }

private:
    bool busy_ = false;
};

}  // namespace

void RunPrintPreview(const PreviewRequest& r) {
    if (r.printer == nullptr || r.box == nullptr) {
        ShowNoPrinterMessage();
        return;
    }
    const int32_t length = r.box->selLength();
    // Start and end both 0 stand for the whole document; a selection of 5 characters from 10 gives
    // 10 and 15.
    const int32_t start = length > 0 ? r.box->selStart() : 0;
    const int32_t end = length > 0 ? start + length : 0;
    PrintPageMetrics spare;
    PrintPageMetrics& metrics = r.metrics ? *r.metrics : spare;
    const int32_t pageCount = RenderPages(*r.box, r.printer, r.margins, start, end, true, metrics);
    // A refused rendering has said why: there is no page to show.
    if (pageCount == 0) return;

    // A window that already exists is reused and keeps its own twips per pixel.
    if (!instance()) instance() = new ViewFrm(r.screenTwipsPerPixel);
    QPointer<ViewFrm> v = instance();
    // The fit-to-page zoom uses the printer's paper as it is now, whereas the layout uses the
    // metrics of the rendering.
    const PrintPageMetrics now = ReadPageMetrics(*r.printer);
    v->metrics = metrics;
    v->printerWidth = now.PaperWidth;
    v->printerHeight = now.PaperHeight;
    // The pictures' own size: the printable area at their reference resolution.
    const QPicture reference;
    v->pictureSize = QSizeF(metrics.PrintableWidth * reference.logicalDpiX() / 1440.0,
                            metrics.PrintableHeight * reference.logicalDpiY() / 1440.0);

    int32_t current = 1;
    auto showButtons = [&] {
        const PreviewButtons b = PreviewButtonsFor(current, pageCount);
        v->Command2->setEnabled(b.next);
        v->Command3->setEnabled(b.prev);
    };
    showButtons();
    v->Page->Draw->LoadPicture(PageFileName(current), v->pictureSize);
    // Must come before the loop: a new window's Tag is empty, which would end the run on the first
    // pass.
    v->Tag = QStringLiteral("idle");
    v->showMaximized();

    BusyPointer pointer;
    for (;;) {
        if (passHook()) passHook()(*v);
        if (!v) break;
        // Without a hook, wait for the user rather than spin.
        QCoreApplication::processEvents(passHook() ? QEventLoop::AllEvents
                                                   : QEventLoop::WaitForMoreEvents);
        // A nested preview that was closed took the window along.
        if (!v) break;
        const QString word = v->Tag.toLower();
        if (word.isEmpty()) break;
        if (word == QLatin1String("next") || word == QLatin1String("prev")) {
            // The wait cursor stays until a later pass reads "idle", so it covers the events
            // handled in between, such as the repaint.
            pointer.set(true);
            // The buttons keep the page in range; a word that got past them changes nothing.
            const int32_t next = current + (word == QLatin1String("next") ? 1 : -1);
            if (next >= 1 && next <= pageCount) {
                current = next;
                showButtons();
                v->Page->Draw->LoadPicture(PageFileName(current), v->pictureSize);
            }
            v->Tag = QStringLiteral("idle");
        } else if (word == QLatin1String("print")) {
            // Runs while the preview window and the page files still exist; both go after the
            // loop.
            if (r.showPrintDialog) r.showPrintDialog();
            break;
        } else {
            pointer.set(false);
        }
    }
    // Done even when the window has already gone, so the page files do not depend on it.
    DeletePageFiles(pageCount);
    if (v) {
        v->hide();
        delete v.data();
    }
}

}  // namespace korvane::reporteditor
