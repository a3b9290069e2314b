#pragma once

#include <QColor>
#include <QPainterPath>
#include <QPointF>

class QPainter;

/// Paints a soft shadow of `shape`, moved by `offset`, fading out over `blur` units beyond its
/// edge. Layers of widening translucent strokes stand in for a Gaussian blur: cheap enough to run
/// on every frame of a press animation and identical at any scale.
void paintSoftShadow(QPainter& painter, const QPainterPath& shape, QColor color, double blur,
                     QPointF offset = {});
