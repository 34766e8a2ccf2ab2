// print_preview.h: the print preview window and the preview run that pages through the
// rendered page pictures.
// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KORVANE_REPORTEDITOR_PRINT_PREVIEW_H
#define KORVANE_REPORTEDITOR_PRINT_PREVIEW_H

#include <QImage>
#include <QPicture>
#include <QWidget>
#include <functional>

#include "reporteditor/korvane_ed_export.h"
#include "reporteditor/print_preview_layout.h"
#include "reporteditor/printing.h"

class QPrinter;
class QPushButton;
class QScrollBar;

namespace korvane::platform::richtext {
class RichTextBox;
}

namespace korvane::reporteditor {

// Shows one page picture stretched over its own rectangle.
class KORVANE_ED_EXPORT PagePicture final : public QWidget {
    Q_OBJECT
public:
    explicit PagePicture(QWidget* parent) : QWidget(parent) {}
    // A file that cannot be read leaves the picture shown as it was; false then.
    bool LoadPicture(const QString& file, QSizeF sourceSize);
    const QString& loadedFile() const { return file_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPicture picture_;
    QSizeF source_;
    QString file_;
    QImage shown_;  // the picture played at the widget's size, until either changes
};

// The sheet of paper: white, with the page picture on its printable area.
class KORVANE_ED_EXPORT PageBox final : public QWidget {
    Q_OBJECT
public:
    explicit PageBox(QWidget* parent);
    PagePicture* Draw = nullptr;
    std::function<void()> resized;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

// The preview window. Its buttons only write a command word into Tag ("next", "prev",
// "print"; empty to close); the preview run carries the words out.
class KORVANE_ED_EXPORT ViewFrm final : public QWidget {
    Q_OBJECT
public:
    explicit ViewFrm(int32_t screenTwipsPerPixel);

    QString Tag;
    double PageScale = 0;
    int32_t ZoomMode = 0;
    PrintPageMetrics metrics;                    // of the last rendering
    double printerWidth = 0, printerHeight = 0;  // of the current printer, twips
    QSizeF pictureSize;                          // the page pictures' own size

    QWidget* iToolbar = nullptr;
    QPushButton* Command1 = nullptr;  // Print
    QPushButton* Command2 = nullptr;  // Next
    QPushButton* Command3 = nullptr;  // Prev
    QPushButton* Command4 = nullptr;  // Zoom
    QPushButton* Command5 = nullptr;  // Close
    PageBox* Page = nullptr;
    QScrollBar* HScroll = nullptr;
    QScrollBar* VScroll = nullptr;

    // The window's resize step: the zoom's scale and caption, then ResizeView.
    void ResizeHandler();
    void ResizeView();
    PreviewFrame Frame() const;
    int32_t twipsPerPixel() const { return tpp_; }

    // The one preview window of the library, or nullptr when none is loaded.
    static ViewFrm* Current();
    // Runs once per pass of the preview's command loop, for tests: the hook plays the user.
    static void SetPassHook(std::function<void(ViewFrm&)> hook);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void placePicture();
    int32_t tpp_;
};

struct PreviewRequest {
    platform::richtext::RichTextBox* box = nullptr;
    QPrinter* printer = nullptr;  // nullptr: no printer
    PageMargins margins;
    PrintPageMetrics* metrics = nullptr;  // written by the rendering
    int32_t screenTwipsPerPixel = 15;
    std::function<void()> showPrintDialog;
};

// The whole preview: renders the document (or the selection) once, pages through the pictures
// until the window is closed or Print is chosen, then deletes the page files. A rendering that
// gives no page (refused, with its message) shows no window.
KORVANE_ED_EXPORT void RunPrintPreview(const PreviewRequest& request);

}  // namespace korvane::reporteditor

#endif  // KORVANE_REPORTEDITOR_PRINT_PREVIEW_H
