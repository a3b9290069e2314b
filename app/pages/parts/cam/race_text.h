#pragma once

#include <QPainter>
#include <QRectF>
#include <QString>

/// Draws the clock and lap figures: 82 points, tabular figures, centred on one line, slanted
/// forward by a horizontal shear of 0.05, in white.
void drawRaceText(QPainter& painter, const QRectF& box, const QString& text);
