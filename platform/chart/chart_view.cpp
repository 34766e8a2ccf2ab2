// chart_view.cpp: painting a chart control's metafile.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/chart/chart_view.h"

#include <QPainter>

#include "platform/metafile/wmf_player.h"

namespace korvane::platform::chart {

ChartView::ChartView(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(false);
    chart_.SetChangeListener([this] { update(); });
}

ChartView::~ChartView() { chart_.SetChangeListener({}); }

void ChartView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    const auto picture = metafile::WmfPicture::fromBytes(chart_.MetafileBytes());
    if (picture.isValid()) picture.play(painter, QRectF(rect()));
}

}  // namespace korvane::platform::chart
