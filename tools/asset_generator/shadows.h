#pragma once

#include <QColor>
#include <QPainter>
#include <QPointF>
#include <QSizeF>
#include <functional>

/// Paints `content` (drawn in design units on a canvas of `design` units) with a soft shadow or
/// glow of `color` under it, blurred by `blurUnits` design units and offset by `offset`.
void withGlow(QPainter& painter, const QSizeF& design, const QColor& color, double blurUnits,
              const QPointF& offset, const std::function<void(QPainter&)>& content);
