// image_export_window.h: the "Graphical Image Export" window: format, size and compression,
// the save dialog and the file written from a report's graph picture.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

#include "graphics/image_export.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;

namespace korvane::graphics {

class ImageExportWindow : public QDialog {
    Q_OBJECT
public:
    // metafile: the picture's bytes as the report keeps them; hiMetric its size in hundredths
    // of a millimetre (empty: taken from the picture).
    ImageExportWindow(const QByteArray& metafile, QSize hiMetric, QWidget* parent = nullptr);

    // Sizes the boxes to the picture's natural size in screen pixels. Runs when shown.
    void Activate();
    void ChooseFormat(ImageFormat format);
    ImageFormat Format() const;
    double AspectRatio() const { return aspect_; }
    QSize NaturalPixels() const { return natural_; }
    // The "&Export" button: false when the save was cancelled or declined (the window stays
    // open), true when the window was hidden, whether or not the file could be written.
    bool ExportClicked();

    QLineEdit* iWidth = nullptr;
    QLineEdit* iHeight = nullptr;
    QCheckBox* ratio = nullptr;
    QRadioButton* format[4] = {};
    QGroupBox* fSize = nullptr;
    QGroupBox* fComp = nullptr;
    QSlider* comp = nullptr;
    QPushButton* btok = nullptr;
    QPushButton* btcancel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void widthChanged();
    void heightChanged();
    void formatChosen();

    QByteArray metafile_;
    QSize hiMetric_;
    QSize natural_;
    double aspect_ = 1.0;
    QString tag_;  // "change" while code fills the size boxes
    bool activated_ = false;
};

// Opens the window modally over the main window for a report's graph picture.
void ShowImageExport(const QByteArray& metafile, QSize hiMetric = {}, QWidget* owner = nullptr);

}  // namespace korvane::graphics
