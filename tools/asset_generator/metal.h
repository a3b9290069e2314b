#pragma once

#include <QLinearGradient>
#include <QRectF>
#include <QRgb>

/// A polished-metal fill for gold, silver and bronze: light at the top edge, the pure colour in
/// the middle, darker at the bottom.
QLinearGradient metalFill(QRgb base, const QRectF& area);

/// The metal of a place (0 gold, 1 silver, 2 bronze).
QRgb placeMetal(int place);
