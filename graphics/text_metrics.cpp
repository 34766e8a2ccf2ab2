// text_metrics.cpp: fixed and Qt text metrics, the font face map and the measuring surface.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "graphics/text_metrics.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>

#include "platform/runtime/vb_conversions.h"

namespace korvane::graphics {
namespace {

// Measures graph text in pixels at 96 dots an inch, by arithmetic on the point size or through Qt
// with mapped font faces. One static provider is shared by the callers of MeasuringSurface and
// keeps the font last set, so a caller sets its font before it asks for a width or height.
constexpr double kPixelsPerPoint = 96.0 / 72.0;

std::unique_ptr<TextMetricsProvider>& Surface() {
    static std::unique_ptr<TextMetricsProvider> provider;
    return provider;
}

QFont ToQFont(const MeasuringFont& f) {
    QFont font(MapFontFace(f.faceName));
    // Qt refuses a point size of zero or less, so such a font is measured at 1 point.
    font.setPointSizeF(f.pointSize > 0 ? f.pointSize : 1);
    font.setBold(f.bold);
    font.setItalic(f.italic);
    return font;
}

// A paint device of 96 dots an inch, so that pixel measurements do not follow the screen.
const QImage& Device96() {
    static const QImage image = [] {
        QImage img(1, 1, QImage::Format_ARGB32);
        img.setDotsPerMeterX(3780);  // 96 dpi
        img.setDotsPerMeterY(3780);
        return img;
    }();
    return image;
}

}  // namespace

double FixedTextMetrics::textWidth(const QString& text) const {
    // A plain 10 point font gives 0.5 * 10 * 96 / 72 = 6.67 pixels a character. QString counts
    // UTF-16 units, so a surrogate pair counts twice.
    const double perChar = 0.5 * font_.pointSize * kPixelsPerPoint * (font_.bold ? 1.1 : 1.0);
    return perChar * text.size();
}

double FixedTextMetrics::textHeight(const QString&) const {
    return 1.2 * font_.pointSize * kPixelsPerPoint;
}

double QtTextMetrics::textWidth(const QString& text) const {
    return QFontMetricsF(ToQFont(font_), &Device96()).horizontalAdvance(text);
}

double QtTextMetrics::textHeight(const QString&) const {
    return QFontMetricsF(ToQFont(font_), &Device96()).height();
}

QString MapFontFace(const QString& faceName) {
    using platform::runtime::TextEquals;
    if (TextEquals(faceName, QStringLiteral("Arial")) ||
        TextEquals(faceName, QStringLiteral("MS Sans Serif")))
        return QStringLiteral("Liberation Sans");
    if (TextEquals(faceName, QStringLiteral("Times New Roman")))
        return QStringLiteral("Liberation Serif");
    if (TextEquals(faceName, QStringLiteral("Courier New")))
        return QStringLiteral("Liberation Mono");
    return faceName;
}

TextMetricsProvider& MeasuringSurface() {
    auto& provider = Surface();
    if (!provider) {
        // The choice is made once: asked before the application object exists, the fixed metrics
        // stay until SetMeasuringSurface replaces them.
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            provider = std::make_unique<QtTextMetrics>();
        else
            provider = std::make_unique<FixedTextMetrics>();
    }
    return *provider;
}

void SetMeasuringSurface(std::unique_ptr<TextMetricsProvider> provider) {
    // A null provider makes the next request choose anew; references to the former provider end
    // here.
    Surface() = std::move(provider);
}

}  // namespace korvane::graphics
