// graph_test_support.h: a fresh drawing state drawing into a recording canvas, fixed text
// metrics, a scripted host, and primitives read back in logical units.
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "graphics/axis_scaling.h"
#include "graphics/graph_axes.h"
#include "graphics/graph_host.h"
#include "graphics/graph_state.h"
#include "graphics/text_metrics.h"
#include "platform/metafile/graph_canvas.h"
#include "platform/metafile/wmf_player.h"
#include "platform/runtime/app_folders.h"
#include "platform/runtime/regional_symbols.h"

namespace korvane::graphics::testing {

struct ScriptedHost : GraphHost {
    struct Message {
        QString prompt;
        int32_t style;
        QString title;
    };
    std::vector<Message> messages;
    QStringList titles;
    int busy = 0;
    int32_t ShowCenteredMessage(const QString& prompt, int32_t style,
                                const QString& title) override {
        messages.push_back({prompt, style, title});
        return 1;
    }
    QStringList CategoryTitles() const override { return titles; }
    void SetBusyCursor() override { ++busy; }
};

// A primitive with its points back in logical units (y up from the canvas bottom).
struct LogicalPrimitive {
    WmfPrimitive::Kind kind;
    std::vector<QPoint> points;
    QString text;
    WmfPrimitive state;
};

// A graph of axes alone, "Weight by age" over x 0..1 and y 3.2..47.8, drawn and closed;
// false when the metafile did not open.
inline bool DrawAxesOnlyGraph() {
    Scale() = AxisScale{0, 1, 3.2, 47.8};
    if (!OpenCloseGraphMetafile(true)) return false;
    int32_t mode = 3;
    DrawAxes(true, QStringLiteral("Weight by age"), mode, 0);
    OpenCloseGraphMetafile(false);
    return true;
}

class GraphTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetGraphState();
        Scale() = AxisScale{};
        SetGraphHost(&host);
        SetMeasuringSurface(std::make_unique<FixedTextMetrics>());
        platform::runtime::SetDecimalSymbol(QStringLiteral("."));
        SetGraphCanvasFactory([this](const QString&, int w, int h) {
            canvas = std::make_shared<RecordingGraphCanvas>(w, h);
            return canvas;
        });
    }
    void TearDown() override {
        if (Graph().Open) OpenCloseGraphMetafile(false);
        SetGraphCanvasFactory({});
        SetGraphHost(nullptr);
        SetMeasuringSurface(nullptr);
        ResetGraphState();
    }

    std::vector<LogicalPrimitive> drawn() const {
        std::vector<LogicalPrimitive> out;
        if (!canvas) return out;
        for (const WmfPrimitive& p : canvas->primitives()) {
            LogicalPrimitive l{p.kind, {}, p.text, p};
            for (const QPoint& q : p.points) l.points.emplace_back(q.x(), canvas->height() - q.y());
            out.push_back(l);
        }
        return out;
    }
    std::vector<LogicalPrimitive> drawnOf(WmfPrimitive::Kind kind) const {
        std::vector<LogicalPrimitive> out;
        for (const auto& p : drawn())
            if (p.kind == kind) out.push_back(p);
        return out;
    }
    std::vector<std::pair<QPoint, QPoint>> lines() const {
        std::vector<std::pair<QPoint, QPoint>> out;
        for (const auto& p : drawnOf(WmfPrimitive::Kind::Line))
            out.emplace_back(p.points[0], p.points[1]);
        return out;
    }

    ScriptedHost host;
    std::shared_ptr<RecordingGraphCanvas> canvas;
};

}  // namespace korvane::graphics::testing
