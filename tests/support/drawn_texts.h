// drawn_texts.h: the texts a widget draws when it paints, each with the point it is drawn at,
// recorded by a paint device whose engine keeps the text items instead of pixels.
// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef KORVANE_TESTS_SUPPORT_DRAWN_TEXTS_H
#define KORVANE_TESTS_SUPPORT_DRAWN_TEXTS_H

#include <QAbstractItemView>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPointF>
#include <QString>
#include <QWidget>
#include <utility>
#include <vector>

namespace korvane::testing {

class TextRecorder final : public QPaintDevice {
public:
    // Of the widget's size and resolution, so that texts measure as they do on its screen.
    explicit TextRecorder(const QWidget* widget)
        : size_(widget->size()), dpiX_(widget->logicalDpiX()), dpiY_(widget->logicalDpiY()) {}
    QPaintEngine* paintEngine() const override { return &engine_; }
    const std::vector<std::pair<QPointF, QString>>& texts() const { return engine_.texts; }

protected:
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
            case PdmWidth:
                return size_.width();
            case PdmHeight:
                return size_.height();
            case PdmWidthMM:
                return size_.width() * 254 / (10 * dpiX_);
            case PdmHeightMM:
                return size_.height() * 254 / (10 * dpiY_);
            case PdmDpiX:
            case PdmPhysicalDpiX:
                return dpiX_;
            case PdmDpiY:
            case PdmPhysicalDpiY:
                return dpiY_;
            case PdmDepth:
                return 32;
            case PdmNumColors:
                return INT_MAX;
            case PdmDevicePixelRatio:
                return 1;
            case PdmDevicePixelRatioScaled:
                return int(devicePixelRatioFScale());
            default:
                return 0;
        }
    }

private:
    struct Engine final : QPaintEngine {
        Engine() : QPaintEngine(AllFeatures) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState& state) override {
            if (state.state() & DirtyTransform) transform = state.transform();
        }
        // Everything but text is left undrawn.
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawPath(const QPainterPath&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
        void drawTextItem(const QPointF& p, const QTextItem& item) override {
            texts.emplace_back(transform.map(p), item.text());
        }
        Type type() const override { return User; }
        QTransform transform;
        std::vector<std::pair<QPointF, QString>> texts;
    };
    QSize size_;
    int dpiX_, dpiY_;
    mutable Engine engine_;
};

// What the widget draws, in its own coordinates.
inline std::vector<std::pair<QPointF, QString>> DrawnTexts(QWidget* widget) {
    TextRecorder recorder(widget);
    widget->render(&recorder);
    return recorder.texts();
}

// The text an item view draws in the cell of the index (empty when it draws none).
inline QString DrawnCellText(QAbstractItemView* view, const QModelIndex& index) {
    const QRect cell = view->visualRect(index);
    QString text;
    for (const auto& [point, piece] : DrawnTexts(view->viewport()))
        if (cell.contains(point.toPoint())) text += piece;
    return text;
}

}  // namespace korvane::testing

#endif  // KORVANE_TESTS_SUPPORT_DRAWN_TEXTS_H
