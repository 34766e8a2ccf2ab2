// image_export_window.cpp: the image export window.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "graphics/image_export_window.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QVBoxLayout>
#include <cmath>

#include "platform/dialogs/dialog_context.h"
#include "platform/dialogs/file_dialog.h"
#include "platform/dialogs/message_box.h"
#include "platform/dialogs/window_centering.h"
#include "platform/help/help_service.h"
#include "platform/runtime/app_folders.h"

namespace korvane::graphics {

namespace dlg = platform::dialogs;

namespace {

// Lets the user pick a format, size and compression for one graph picture and writes it to a
// chosen file. The constructor builds the controls and the first show fills the size boxes with
// the picture's natural pixel size. While the ratio box is checked, editing one size box rewrites
// the other, and tag_ keeps the two handlers from answering each other. ExportClicked runs the
// save dialog through a shared request record, settles format and name, and closes the window only
// after a successful write.
constexpr int32_t kExportHelpContext = 220554;

// With no primary screen both axes fall back to 96 dots per inch, so Activate can still work out a
// size.
QSize ScreenDpi() {
    if (const QScreen* s = QGuiApplication::primaryScreen())
        return QSize(int(std::lround(s->logicalDotsPerInchX())),
                     int(std::lround(s->logicalDotsPerInchY())));
    return QSize(96, 96);
}

// The box's number as a pixel count; nothing sensible gives 0.
int Pixels(const QLineEdit* box) {
    const double v = LeadingNumber(box->text());
    // Written as !(v >= 1) so that a NaN is turned away along with numbers below 1. The upper
    // limit keeps the conversion to int in range. A 0 from here makes the export size empty, and
    // an empty surface yields no image.
    if (!(v >= 1) || v > 1e6) return 0;
    // In the default rounding mode halves go to the even number: 2.5 gives 2 and 3.5 gives 4.
    return int(std::nearbyint(v));
}

}  // namespace

// hiMetric_ is resolved once here, so Activate and the writer use the same size even when the
// caller passed an empty one.
ImageExportWindow::ImageExportWindow(const QByteArray& metafile, QSize hiMetric, QWidget* parent)
    : QDialog(parent), metafile_(metafile), hiMetric_(MetafileSizeHiMetric(metafile, hiMetric)) {
    setObjectName(QStringLiteral("ImgExportFrm"));
    setWindowTitle(QStringLiteral("Graphical Image Export"));
    auto* layout = new QVBoxLayout(this);

    auto* preview = new QLabel(this);
    preview->setObjectName(QStringLiteral("Img"));
    preview->setMinimumSize(240, 170);
    preview->setScaledContents(true);
    // The preview fills 240 by 170 whatever the picture's proportions. A picture that cannot be
    // rendered leaves the label blank and the window still opens.
    const QImage image = RenderMetafileImage(metafile_, QSize(240, 170));
    if (!image.isNull()) preview->setPixmap(QPixmap::fromImage(image));
    layout->addWidget(preview);

    auto* row = new QHBoxLayout;
    fSize = new QGroupBox(QStringLiteral("Size"), this);
    fSize->setObjectName(QStringLiteral("fSize"));
    auto* sizeGrid = new QGridLayout(fSize);
    auto* wl = new QLabel(QStringLiteral("Width"), fSize);
    auto* hl = new QLabel(QStringLiteral("Height"), fSize);
    iWidth = new QLineEdit(QStringLiteral("0"), fSize);
    iWidth->setObjectName(QStringLiteral("iWidth"));
    iHeight = new QLineEdit(QStringLiteral("0"), fSize);
    iHeight->setObjectName(QStringLiteral("iHeight"));
    ratio = new QCheckBox(QStringLiteral("keep aspect ratio"), fSize);
    ratio->setObjectName(QStringLiteral("ratio"));
    ratio->setChecked(true);
    sizeGrid->addWidget(wl, 0, 0);
    sizeGrid->addWidget(iWidth, 0, 1);
    sizeGrid->addWidget(hl, 1, 0);
    sizeGrid->addWidget(iHeight, 1, 1);
    sizeGrid->addWidget(ratio, 2, 0, 1, 2);
    // The Tag names the group whose enabled state formatChosen copies to the control.
    for (QWidget* w :
         {static_cast<QWidget*>(wl), static_cast<QWidget*>(hl), static_cast<QWidget*>(iWidth),
          static_cast<QWidget*>(iHeight), static_cast<QWidget*>(ratio)})
        w->setProperty("Tag", QStringLiteral("fSize"));
    row->addWidget(fSize);

    auto* fFormat = new QGroupBox(QStringLiteral("Format"), this);
    auto* formats = new QVBoxLayout(fFormat);
    for (int i = 0; i < 4; ++i) {
        format[i] = new QRadioButton(ImageFormatInfo(ImageFormat(i)).caption, fFormat);
        format[i]->setObjectName(QStringLiteral("format%1").arg(i));
        formats->addWidget(format[i]);
        // A change of format toggles two buttons, the old one off and the new one on; only the
        // second may run formatChosen.
        connect(format[i], &QRadioButton::toggled, this, [this](bool on) {
            if (on) formatChosen();
        });
    }
    row->addWidget(fFormat);
    layout->addLayout(row);

    fComp = new QGroupBox(QStringLiteral("JPEG compression"), this);
    fComp->setObjectName(QStringLiteral("fComp"));
    auto* compGrid = new QGridLayout(fComp);
    comp = new QSlider(Qt::Horizontal, fComp);
    comp->setObjectName(QStringLiteral("comp"));
    comp->setRange(10, 100);
    comp->setValue(75);
    comp->setSingleStep(5);
    comp->setPageStep(10);
    // Texts 0 and 2 form the top row and 1 and 3 the row below, on either side of the slider,
    // which spans both rows.
    const char* const ends[] = {"10%", "(small file)", "100%", "(large file)"};
    QLabel* endLabels[4];
    for (int i = 0; i < 4; ++i) endLabels[i] = new QLabel(QString::fromLatin1(ends[i]), fComp);
    compGrid->addWidget(endLabels[0], 0, 0);
    compGrid->addWidget(comp, 0, 1, 2, 1);
    compGrid->addWidget(endLabels[2], 0, 2);
    compGrid->addWidget(endLabels[1], 1, 0);
    compGrid->addWidget(endLabels[3], 1, 2);
    comp->setProperty("Tag", QStringLiteral("fComp"));
    for (QLabel* l : endLabels) l->setProperty("Tag", QStringLiteral("fComp"));
    layout->addWidget(fComp);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btok = new QPushButton(QStringLiteral("&Export"), this);
    btok->setObjectName(QStringLiteral("btok"));
    btok->setDefault(true);
    btcancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btcancel->setObjectName(QStringLiteral("btcancel"));
    buttons->addWidget(btok);
    buttons->addWidget(btcancel);
    layout->addLayout(buttons);

    connect(iWidth, &QLineEdit::textChanged, this, [this] { widthChanged(); });
    connect(iHeight, &QLineEdit::textChanged, this, [this] { heightChanged(); });
    connect(btok, &QPushButton::clicked, this, [this] { ExportClicked(); });
    // Escape reaches reject(), which hides the window as Cancel does.
    connect(btcancel, &QPushButton::clicked, this, &QDialog::reject);
    // Has to follow the connections and the creation of fSize and fComp: checking the button runs
    // formatChosen, which uses both groups.
    format[0]->setChecked(true);
    platform::help::GiveDialogHelp(this, nullptr, kExportHelpContext);
    dlg::WidenToTitle(this);
}

void ImageExportWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Later shows skip this, so sizes the user has typed survive hiding and showing the window
    // again.
    if (!activated_) Activate();
}

void ImageExportWindow::Activate() {
    activated_ = true;
    const QSize dpi = ScreenDpi();
    natural_ = MetafilePixelSize(hiMetric_, dpi.width(), dpi.height());
    // A picture 800 by 400 pixels gives 2.0. Zero height would divide by zero, so the ratio is
    // then 1.
    aspect_ = natural_.height() > 0 ? double(natural_.width()) / natural_.height() : 1.0;
    // Without the mark, setting the width would recompute the height, and setting the height would
    // recompute the width, replacing natural sizes with rounded ones.
    tag_ = QStringLiteral("change");
    iWidth->setText(QString::number(natural_.width()));
    iHeight->setText(QString::number(natural_.height()));
    tag_.clear();
}

// The button index doubles as the enum value, so the buttons must stay in ImageFormat order.
ImageFormat ImageExportWindow::Format() const {
    for (int i = 0; i < 4; ++i)
        if (format[i]->isChecked()) return ImageFormat(i);
    return ImageFormat::Png;
}

void ImageExportWindow::ChooseFormat(ImageFormat f) {
    // If this changes the checked button, its toggled signal runs formatChosen, so the groups
    // follow without a further call.
    format[static_cast<int>(f)]->setChecked(true);
}

void ImageExportWindow::formatChosen() {
    const ImageFormatRow& row = ImageFormatInfo(Format());
    fComp->setEnabled(row.compressionEnabled);
    fSize->setEnabled(row.sizeEnabled);
    // A Qt child disabled by its own setEnabled(false) stays disabled when its parent is enabled
    // again, so the tagged controls must be switched in both directions here.
    for (QWidget* w : findChildren<QWidget*>()) {
        const QString tag = w->property("Tag").toString();
        if (tag == QStringLiteral("fSize"))
            w->setEnabled(fSize->isEnabled());
        else if (tag == QStringLiteral("fComp"))
            w->setEnabled(fComp->isEnabled());
    }
    dlg::FileDialogRequest().DefaultExtension = row.extension;
}

void ImageExportWindow::widthChanged() {
    // A non-empty tag_ means that code, not the user, is changing the text. With an aspect of 2,
    // typing width 501 sets height 250; if heightChanged answered, it would turn the typed 501
    // into 500.
    if (!tag_.isEmpty() || !ratio->isChecked()) return;
    tag_ = QStringLiteral("change");
    iHeight->setText(QString::number(HeightForWidth(iWidth->text(), aspect_)));
    tag_.clear();
}

void ImageExportWindow::heightChanged() {
    if (!tag_.isEmpty() || !ratio->isChecked()) return;
    tag_ = QStringLiteral("change");
    iWidth->setText(QString::number(WidthForHeight(iHeight->text(), aspect_)));
    tag_.clear();
}

// Returns false, with the window still open, when the dialog is cancelled, the question is
// declined or the write fails.
bool ImageExportWindow::ExportClicked() {
    dlg::FileDialogRequestRecord& req = dlg::FileDialogRequest();
    req.Title = QStringLiteral("Save Graphic As");
    // The request record outlives this call, so a name stored by an earlier export is cleared
    // first.
    req.FilePattern.clear();
    req.DefaultExtension = ImageFormatInfo(Format()).extension;
    // A folder already in the record is kept; the data folder is only the starting point when
    // there is none.
    if (req.Folder.isEmpty()) req.Folder = dlg::DataFolder();
    req.HelpContext = kExportHelpContext;
    req.Action = dlg::kFileDialogSave;
    req.Filter = ImageExportFilter(Format());
    // The chosen format's entry is the first; another dialog's choice says nothing here.
    req.FilterIndex = 1;
    if (!dlg::ChooseFile(this)) return false;

    // As every save dialog: a typed extension that names a type written wins, else the type
    // whose entry the dialog ended on.
    const QString chosen = dlg::CurrentFilePath();
    const std::optional<ImageFormat> typed = ImageFormatForName(chosen);
    // FilterIndex counts entries in the list built from Format(), so it must be decoded before
    // ChooseFormat changes the button. With JPEG chosen the list runs JPEG, PNG, bitmap, metafile,
    // all: entry 3 means bitmap and entry 5 means JPEG.
    const ImageFormat format = typed ? *typed : ImageFormatOfFilterEntry(Format(), req.FilterIndex);
    const ImageFormatRow& row = ImageFormatInfo(format);
    const QString path = typed ? chosen : ForceImageExtension(chosen, row.extension);
    // Without a slash lastIndexOf gives -1, so the name starts at 0. The offset also fits path,
    // because forcing the extension leaves the folder part alone.
    const qsizetype nameStart = chosen.lastIndexOf(u'/') + 1;
    const bool extensionTyped = chosen.indexOf(u'.', nameStart) >= 0;
    // The save dialog confirmed the name the user typed, not the one written: a typed extension
    // of no type written is only changed, and a file found under the new name only replaced,
    // when the user says so.
    if (path != chosen && (extensionTyped || platform::runtime::FileExists(path))) {
        // With PNG selected, "fig.txt" asks whether to save as "fig.png" instead, while plain
        // "fig" asks only when "fig.png" already exists.
        QString prompt =
            extensionTyped
                ? chosen.mid(nameStart) +
                      QStringLiteral(
                          " names no type a graph is saved as (.png, .jpg, .bmp or "
                          ".wmf).\r\nSave it as ") +
                      row.caption + QStringLiteral(" in ") + path + u'?'
                : path + QStringLiteral(" already exists.\r\nDo you want to replace it?");
        // One question covers both the changed extension and the replacement, so the user must be
        // told of both.
        if (extensionTyped && platform::runtime::FileExists(path))
            prompt += QStringLiteral("\r\nThe file there now is replaced.");
        // The second button, No, is the default, so pressing Enter by reflex overwrites nothing.
        const int32_t answer = dlg::ShowCenteredMessage(
            prompt, dlg::kYesNo | dlg::kExclamation | dlg::kDefaultButton2,
            QStringLiteral("Save Graphic As"), std::nullopt, kExportHelpContext, this);
        if (answer != dlg::kResultYes) return false;
    }
    // Done only after the question, so declining leaves the selected format as it was.
    if (format != Format()) ChooseFormat(format);
    dlg::CurrentFilePath() = path;
    req.FilePattern = path.mid(nameStart);

    // A failed conversion or save writes nothing and says why; the window stays for another
    // name or size.
    QString reason;
    // The box texts are read at this point, so whatever they hold now decides the pixel size.
    if (!WriteGraphImage(metafile_, hiMetric_, path, QSize(Pixels(iWidth), Pixels(iHeight)),
                         comp->value(), &reason)) {
        dlg::ShowCenteredMessage(
            QStringLiteral("Cannot write ") + path + QStringLiteral(": ") + reason,
            dlg::kStyleOkExclamation, QStringLiteral("Save Graphic As"), std::nullopt,
            kExportHelpContext, this);
        return false;
    }
    // Hiding ends a running exec() loop; the result is set explicitly because hide() does not set
    // it. A modal window also goes through done(), which emits the finished and accepted signals.
    hide();
    setResult(QDialog::Accepted);
    if (isModal()) done(QDialog::Accepted);
    return true;
}

void ShowImageExport(const QByteArray& metafile, QSize hiMetric, QWidget* owner) {
    if (owner == nullptr) owner = dlg::MainWindow();
    // The window lives on the stack: exec() blocks until it closes, and it is destroyed on return.
    ImageExportWindow window(metafile, hiMetric, owner);
    dlg::CenterFormOnParent(&window, dlg::MainWindow());
    window.setWindowModality(Qt::ApplicationModal);
    window.exec();
}

}  // namespace korvane::graphics
