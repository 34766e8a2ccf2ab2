// graphics_options_dialog.h: the "Graphics Options" dialog: series marker, width, pen style
// and colour, the title and axis-label fonts, and the stored graph flags.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>

#include "graphics/graph_option_dialog.h"
#include "graphics/graph_state.h"

class QButtonGroup;
class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace korvane::graphics {

class GraphicsOptionsForm final : public GraphOptionDialog {
    Q_OBJECT
public:
    GraphicsOptionsForm();

    std::array<QRadioButton*, 10> Series{};
    std::array<QToolButton*, 8> ImgSel{};
    std::array<QToolButton*, 5> Wide{};  // 1..4 used
    std::array<QToolButton*, 5> Style{};
    std::array<QToolButton*, 17> ColSel{};  // 16 is "Other"
    QLabel* TitleSample;
    QPushButton* Command3;  // title font "C&hange"
    QLabel* LabelSample;
    QPushButton* Command4;  // label font "Ch&ange"
    QCheckBox* ScalAgain;
    QCheckBox* Black;
    QCheckBox* boxin;
    QCheckBox* rotate;
    QPushButton* Command1;  // OK
    QPushButton* Command2;  // Cancel

    int CurrentSeries() const { return current_; }
    // Where the highlight frames stand: the chosen marker, width, style and swatch.
    int ShapeHigh() const;
    int WideHigh() const;
    int StyleHigh() const;
    int ColHigh() const;
    // Colour shown by a swatch (16: the "Other" swatch's present colour).
    int32_t SwatchColourOf(int swatch) const;

    void PressOk() override;
    void PressCancel() override;

    void Refresh(int series);
    void ClickSwatch(int swatch);
    void ChangeFont(GraphFont& font, QLabel* sample);
    void DrawSamples();

private:
    int32_t buttonFace() const;
    std::array<SeriesStyle, 10> backup_{};
    int current_ = 0;
    int32_t otherColour_ = 16777215;  // "Other" starts white
    QButtonGroup* shapeGroup_;
    QButtonGroup* wideGroup_;
    QButtonGroup* styleGroup_;
    QButtonGroup* colourGroup_;
};

// The workbook window's "&Options..." of the Graphics menu: shows the dialog over the main
// window; OK stores the settings.
void ShowGraphicsOptions();

}  // namespace korvane::graphics
