// text_metrics.h: the measuring surface of graph text: a font in points and the width and
// height of a text in pixels, which the graphs take as logical units.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <memory>

namespace korvane::graphics {

struct MeasuringFont {
    QString faceName;
    double pointSize = 10;
    bool bold = false;
    bool italic = false;
    bool operator==(const MeasuringFont&) const = default;
};

class TextMetricsProvider {
public:
    virtual ~TextMetricsProvider() = default;
    virtual void setFont(const MeasuringFont& font) = 0;
    virtual MeasuringFont font() const = 0;
    virtual double textWidth(const QString& text) const = 0;
    virtual double textHeight(const QString& text) const = 0;
};

// A surface that measures in the font last set.
class FontHoldingMetrics : public TextMetricsProvider {
public:
    void setFont(const MeasuringFont& font) override { font_ = font; }
    MeasuringFont font() const override { return font_; }

protected:
    MeasuringFont font_;
};

// Deterministic metrics for layout tests: at 96 pixels an inch, every character is half the
// pixel size wide (bold 10 % wider) and a line is 1.2 times the pixel size high.
class FixedTextMetrics final : public FontHoldingMetrics {
public:
    double textWidth(const QString& text) const override;
    double textHeight(const QString& text) const override;
};

// Real metrics through Qt at 96 pixels an inch, with the Windows faces mapped to the
// Liberation fonts. Needs a QGuiApplication.
class QtTextMetrics final : public FontHoldingMetrics {
public:
    double textWidth(const QString& text) const override;
    double textHeight(const QString& text) const override;
};

// The family that stands in for a Windows face name.
QString MapFontFace(const QString& faceName);

// The surface the kit measures on: QtTextMetrics when a QGuiApplication runs, else the fixed
// metrics. Replaceable (tests install FixedTextMetrics).
TextMetricsProvider& MeasuringSurface();
void SetMeasuringSurface(std::unique_ptr<TextMetricsProvider> provider);

}  // namespace korvane::graphics
