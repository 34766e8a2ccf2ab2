// graphics_options_dialog.cpp: the Graphics Options dialog.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "graphics/graphics_options_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "graphics/graph_option_rules.h"
#include "graphics/graph_settings.h"
#include "platform/dialogs/colour_dialog.h"
#include "platform/dialogs/dialog_context.h"
#include "platform/dialogs/window_centering.h"
#include "reporteditor/font_dialog.h"

namespace korvane::graphics {
namespace {

namespace dlg = platform::dialogs;
// Builds the dialog that edits the ten series styles, the two fonts and four switches of the
// shared Graph() state. Clicks on the pictures and accepted font choices are written to Graph() at
// once, while the switches wait for OK, which copies them and then calls CallSaveSettings. Cancel
// puts the series styles back from backup_. Each picture click ends in Refresh, which reads the
// current series again, so the highlights show what was stored and not merely what was clicked.
constexpr int kPicture = 24;

// Draws the marker for one shape number; a number outside 0-7 leaves a plain white square.
QPixmap MarkerPicture(int shape) {
    QPixmap p(kPicture, kPicture);
    p.fill(Qt::white);
    QPainter g(&p);
    g.setPen(QPen(Qt::black, 1.5));
    // The centre is 12 and the reach 6, so each marker fills pixels 6 to 18 of the 24 and keeps a
    // margin around it.
    const int c = kPicture / 2;
    const int r = 6;
    const QRect box(c - r, c - r, 2 * r, 2 * r);
    switch (shape) {
        case 0:
            g.drawEllipse(box);
            break;
        case 1:
            g.drawRect(box);
            break;
        case 2:
            // Pixmap y grows downwards, so the points (6,18), (12,6), (18,18) make a triangle with
            // its tip up.
            g.drawPolygon(QPolygon({QPoint(c - r, c + r), QPoint(c, c - r), QPoint(c + r, c + r)}));
            break;
        case 3:
            g.drawLine(c - r, c, c + r, c);
            g.drawLine(c, c - r, c, c + r);
            break;
        case 4:
            g.drawLine(c - r, c - r, c + r, c + r);
            g.drawLine(c - r, c + r, c + r, c - r);
            break;
        case 5:
            g.drawEllipse(box);
            g.drawLine(c, c - r, c, c + r);
            break;
        case 6:
            g.drawRect(box);
            g.drawLine(c - r, c - r, c + r, c + r);
            break;
        case 7:
            g.drawRect(box);
            g.drawLine(c - r, c - r, c + r, c + r);
            g.drawLine(c - r, c + r, c + r, c - r);
            break;
        default:
            break;
    }
    return p;
}

QPixmap LinePicture(int width, int penStyle) {
    // 72 by 16 pixels, with the line at y = 8, which leaves room for the widest line offered, 4.
    QPixmap p(3 * kPicture, kPicture / 2 + 4);
    p.fill(Qt::white);
    QPainter g(&p);
    // The order must match the numbering of SeriesStyle::Style, since the style is the index.
    static constexpr Qt::PenStyle styles[5] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine,
                                               Qt::DashDotLine, Qt::DashDotDotLine};
    // The clamp keeps the index inside the table: a style of 7 would be drawn as 4.
    g.setPen(QPen(Qt::black, width, styles[std::clamp(penStyle, 0, 4)]));
    g.drawLine(2, p.height() / 2, p.width() - 2, p.height() / 2);
    return p;
}

QPixmap SwatchPicture(int32_t colour) {
    QPixmap p(16, 16);
    p.fill(dlg::RgbValueToQColor(colour));
    return p;
}

QToolButton* PictureButton(QWidget* parent, const QPixmap& picture) {
    auto* b = new QToolButton(parent);
    b->setIcon(QIcon(picture));
    b->setIconSize(picture.size());
    // Checkable, so that an exclusive button group can show the button as the present choice.
    b->setCheckable(true);
    b->setAutoRaise(true);
    return b;
}

QFont SampleFont(const GraphFont& f) {
    QFont font(f.FaceName);
    // Qt accepts only point sizes above zero, so a tiny font is shown at 1.
    font.setPointSize(std::max(1, FontPointSize(f)));
    font.setBold(SampleIsBold(f));
    font.setItalic(f.Italic != 0);
    font.setUnderline(f.Underline != 0);
    font.setStrikeOut(f.StrikeOut != 0);
    return font;
}

}  // namespace

// Without a command's help context, F1 and Help open the page on graphics options.
GraphicsOptionsForm::GraphicsOptionsForm() : GraphOptionDialog(nullptr, 15200) {
    setWindowTitle(QStringLiteral("Graphics Options"));
    auto* seriesBox = new QGroupBox(QStringLiteral("Series"), this);
    auto* seriesLayout = new QGridLayout(seriesBox);
    // Captions count from 1 but indexes from 0, filling two columns of five: "Series 7" is index
    // 6, at row 1, column 1.
    for (int i = 0; i < 10; ++i) {
        Series[static_cast<size_t>(i)] =
            new QRadioButton(QStringLiteral("Series %1").arg(i + 1), seriesBox);
        seriesLayout->addWidget(Series[static_cast<size_t>(i)], i % 5, i / 5);
        connect(Series[static_cast<size_t>(i)], &QRadioButton::clicked, this,
                [this, i] { Refresh(i); });
    }

    // Takes the pointer by reference so that it fills the member itself. The groups must exist
    // before the loops below add buttons to them.
    auto group = [this](QButtonGroup*& g) {
        g = new QButtonGroup(this);
        g->setExclusive(true);
    };
    group(shapeGroup_);
    group(wideGroup_);
    group(styleGroup_);
    group(colourGroup_);

    auto* markerBox = new QGroupBox(QStringLiteral("Marker Style"), this);
    auto* markerLayout = new QHBoxLayout(markerBox);
    for (int k = 0; k < 8; ++k) {
        QToolButton* b = PictureButton(markerBox, MarkerPicture(k));
        ImgSel[static_cast<size_t>(k)] = b;
        // The button's id is the shape number itself, which lets Refresh find the button from the
        // stored value. The other groups use width, style and swatch number in the same way.
        shapeGroup_->addButton(b, k);
        markerLayout->addWidget(b);
        connect(b, &QToolButton::clicked, this, [this, k] {
            Graph().SeriesStyles[static_cast<size_t>(current_)].Shape = k;
            Refresh(current_);
        });
    }
    auto* wideBox = new QGroupBox(QStringLiteral("Line Width"), this);
    auto* wideLayout = new QVBoxLayout(wideBox);
    // Starts at 1 because the index and the id are the width itself.
    for (int w = 1; w <= 4; ++w) {
        QToolButton* b = PictureButton(wideBox, LinePicture(w, 0));
        Wide[static_cast<size_t>(w)] = b;
        wideGroup_->addButton(b, w);
        wideLayout->addWidget(b);
        connect(b, &QToolButton::clicked, this, [this, w] {
            // Width and line style go through the option rules instead of being assigned directly;
            // the Refresh that follows shows whatever those rules left in the style.
            ChooseSeriesWidth(Graph().SeriesStyles[static_cast<size_t>(current_)], w);
            Refresh(current_);
        });
    }
    auto* styleBox = new QGroupBox(QStringLiteral("Line Style"), this);
    auto* styleLayout = new QVBoxLayout(styleBox);
    for (int s = 0; s <= 4; ++s) {
        QToolButton* b = PictureButton(styleBox, LinePicture(1, s));
        Style[static_cast<size_t>(s)] = b;
        styleGroup_->addButton(b, s);
        styleLayout->addWidget(b);
        connect(b, &QToolButton::clicked, this, [this, s] {
            ChooseSeriesPenStyle(Graph().SeriesStyles[static_cast<size_t>(current_)], s);
            Refresh(current_);
        });
    }
    auto* colourBox = new QGroupBox(QStringLiteral("Marker Colour"), this);
    auto* colourLayout = new QGridLayout(colourBox);
    // The last index is the "Other" swatch, which also gets a caption and two columns. Six go in a
    // row, so swatch 7 stands at row 1, column 1.
    for (int c = 0; c <= kOtherSwatch; ++c) {
        QToolButton* b =
            PictureButton(colourBox, SwatchPicture(c == kOtherSwatch ? otherColour_ : 0));
        if (c == kOtherSwatch) {
            b->setText(QStringLiteral("Other"));
            b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        }
        ColSel[static_cast<size_t>(c)] = b;
        colourGroup_->addButton(b, c);
        colourLayout->addWidget(b, c / 6, c % 6, 1, c == kOtherSwatch ? 2 : 1);
        connect(b, &QToolButton::clicked, this, [this, c] { ClickSwatch(c); });
    }
    // These swatches were made with colour 0 and get their real colour here. "Other" is left out
    // because Refresh repaints it.
    for (int c = 0; c < kOtherSwatch; ++c)
        ColSel[static_cast<size_t>(c)]->setIcon(
            QIcon(SwatchPicture(SwatchColour(c, buttonFace()))));

    TitleSample = new QLabel(QStringLiteral("Title Font Sample"), this);
    Command3 = new QPushButton(QStringLiteral("C&hange"), this);
    LabelSample = new QLabel(QStringLiteral("Axis Label Font Sample"), this);
    Command4 = new QPushButton(QStringLiteral("Ch&ange"), this);
    ScalAgain = new QCheckBox(QStringLiteral("Request scale limits for each graph"), this);
    Black = new QCheckBox(QStringLiteral("Do not use colour in graphs"), this);
    boxin = new QCheckBox(QStringLiteral("Box in all axes (top and right hand side lines)"), this);
    rotate = new QCheckBox(QStringLiteral("Rotate Y axis label by default"), this);
    Command1 = new QPushButton(QStringLiteral("&OK"), this);
    Command1->setDefault(true);
    Command2 = new QPushButton(QStringLiteral("&Cancel"), this);

    // The series, fonts and switches in one column beside the pictures: stacked under them
    // they made the window taller than a 1000-pixel screen holds.
    auto* top = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(seriesBox);
    top->addLayout(left);
    auto* pictures = new QVBoxLayout;
    pictures->addWidget(markerBox);
    auto* lines = new QHBoxLayout;
    lines->addWidget(wideBox);
    lines->addWidget(styleBox);
    pictures->addLayout(lines);
    pictures->addWidget(colourBox);
    top->addLayout(pictures);
    auto* fonts = new QGridLayout;
    fonts->addWidget(TitleSample, 0, 0);
    fonts->addWidget(Command3, 0, 1);
    fonts->addWidget(LabelSample, 1, 0);
    fonts->addWidget(Command4, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    left->addLayout(fonts);
    for (QCheckBox* c : {ScalAgain, Black, boxin, rotate}) left->addWidget(c);
    left->addStretch();
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(top);
    outer->addLayout(buttons);
    // Ties the window to the layout's preferred size: the user cannot resize it, and it adapts
    // when a larger sample font needs more room.
    outer->setSizeConstraint(QLayout::SetFixedSize);

    connect(Command3, &QPushButton::clicked, this,
            [this] { ChangeFont(Graph().TitleFont, TitleSample); });
    connect(Command4, &QPushButton::clicked, this,
            [this] { ChangeFont(Graph().LabelFont, LabelSample); });
    // The switches reach Graph() only here, and before CallSaveSettings, because saving takes its
    // values from there.
    connect(Command1, &QPushButton::clicked, this, [this] {
        GraphOptions& o = Graph().Options;
        // AllBlack is a number, not a bool: the box writes 1, but on loading any non-zero value
        // counts as checked.
        o.AllBlack = Black->isChecked() ? 1 : 0;
        o.RequestScales = ScalAgain->isChecked();
        o.BoxAxes = boxin->isChecked();
        o.RotateAllY = rotate->isChecked();
        CallSaveSettings();
        // Set before hiding, so that code running once the form is gone can tell how it was left.
        SetTag(QStringLiteral("OK"));
        hide();
    });
    connect(Command2, &QPushButton::clicked, this, [this] {
        // Entry 10 is not in the backup, as this dialog offers no way to edit it.
        for (size_t i = 0; i < 10; ++i) Graph().SeriesStyles[i] = backup_[i];
        SetTag(QStringLiteral("Cancel"));
        hide();
    });

    // Load.
    const GraphState& g = Graph();
    Black->setChecked(g.Options.AllBlack != 0);
    // Must be taken before the user can click, since clicks change the styles directly.
    for (size_t i = 0; i < 10; ++i) backup_[i] = g.SeriesStyles[i];
    ScalAgain->setChecked(g.Options.RequestScales);
    boxin->setChecked(g.Options.BoxAxes);
    rotate->setChecked(g.Options.RotateAllY);
    DrawSamples();
    // setChecked does not emit clicked, so the Refresh for the first series has to be called by
    // hand.
    Series[0]->setChecked(true);
    Refresh(0);
}

int32_t GraphicsOptionsForm::buttonFace() const {
    return static_cast<int32_t>(dlg::QColorToRgbValue(palette().color(QPalette::Button)));
}

// These four return -1 when their group has no checked button, which happens after Refresh meets a
// value without a picture.
int GraphicsOptionsForm::ShapeHigh() const { return shapeGroup_->checkedId(); }
int GraphicsOptionsForm::WideHigh() const { return wideGroup_->checkedId(); }
int GraphicsOptionsForm::StyleHigh() const { return styleGroup_->checkedId(); }
int GraphicsOptionsForm::ColHigh() const { return colourGroup_->checkedId(); }

int32_t GraphicsOptionsForm::SwatchColourOf(int swatch) const {
    return swatch == kOtherSwatch ? otherColour_ : SwatchColour(swatch, buttonFace());
}

// Clicks the real button, so the form closes through the same handler as for a user.
void GraphicsOptionsForm::PressOk() { Command1->click(); }
void GraphicsOptionsForm::PressCancel() { Command2->click(); }

void GraphicsOptionsForm::Refresh(int series) {
    // Set first, because the click handlers write to whichever series current_ names.
    current_ = series;
    const SeriesStyle& s = Graph().SeriesStyles[static_cast<size_t>(series)];
    const int swatch = FindSwatch(s.Colour, buttonFace());
    // A colour with its own swatch resets "Other" to 16777215, so an earlier custom colour is not
    // carried from one series to the next.
    otherColour_ = swatch == kOtherSwatch ? s.Colour : 16777215;
    ColSel[kOtherSwatch]->setIcon(QIcon(SwatchPicture(otherColour_)));
    // A value no picture shows leaves no highlight.
    auto highlight = [](QButtonGroup* g, int id) {
        if (QAbstractButton* b = g->button(id)) {
            b->setChecked(true);
        } else if (QAbstractButton* c = g->checkedButton()) {
            // An exclusive group refuses to uncheck its checked button, so exclusivity is lifted
            // for a moment. A stored width of 7, for instance, matches none of the ids 1-4 and
            // leaves the width group with nothing checked.
            g->setExclusive(false);
            c->setChecked(false);
            g->setExclusive(true);
        }
    };
    highlight(colourGroup_, swatch);
    highlight(shapeGroup_, s.Shape);
    highlight(styleGroup_, s.Style);
    highlight(wideGroup_, s.Width);
}

void GraphicsOptionsForm::ClickSwatch(int swatch) {
    if (swatch == kOtherSwatch) {
        // otherColour_ has to be updated before SwatchColourOf reads it below. The dialog starts
        // from the colour "Other" shows at present.
        otherColour_ = dlg::ChooseColour(this, otherColour_);
        ColSel[kOtherSwatch]->setIcon(QIcon(SwatchPicture(otherColour_)));
    }
    Graph().SeriesStyles[static_cast<size_t>(current_)].Colour = SwatchColourOf(swatch);
    // Looks the stored colour up again, so the highlight follows the colour and not the button
    // clicked.
    Refresh(current_);
}

// Works on a copy in the font dialog's own terms, so a cancelled choice leaves the graph font
// untouched. Only the fields copied back change; Escapement and Handle stay as they were.
void GraphicsOptionsForm::ChangeFont(GraphFont& font, QLabel* sample) {
    reporteditor::FontChoice c;
    c.faceName = font.FaceName;
    c.weight = font.Weight;
    c.size = FontPointSize(font);
    c.italic = font.Italic != 0;
    c.underline = font.Underline != 0;
    c.strikeOut = font.StrikeOut != 0;
    c.colour = font.Colour;
    c.characterSet = reporteditor::SystemCharacterSet();
    if (reporteditor::ChooseFontDialog(c, this)) {
        font.FaceName = c.faceName;
        font.Weight = c.weight;
        // Graph sizes are twice the point size: 14 points are stored as 28, the title's default.
        font.Size = c.size * 2;
        // Set flags are stored as -1, as in the default label font; the tests here accept any
        // non-zero value.
        font.Italic = c.italic ? -1 : 0;
        font.Underline = c.underline ? -1 : 0;
        font.StrikeOut = c.strikeOut ? -1 : 0;
        font.Colour = c.colour;
    }
    sample->setFont(SampleFont(font));
}

// Needed once at load; later changes go through ChangeFont, which redraws just the sample
// concerned.
void GraphicsOptionsForm::DrawSamples() {
    TitleSample->setFont(SampleFont(Graph().TitleFont));
    LabelSample->setFont(SampleFont(Graph().LabelFont));
}

void ShowGraphicsOptions() {
    // A new form for each call, so the controls and backup_ start from the present Graph() state.
    // It is centred before it is shown, so it does not appear elsewhere and jump.
    OwnedDialog<GraphicsOptionsForm> form;
    dlg::CenterFormOnParent(form.get(), nullptr);
    ShowGraphDialog(*form.get());
}

}  // namespace korvane::graphics
