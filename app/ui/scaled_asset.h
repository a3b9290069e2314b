#pragma once

#include <QPixmap>
#include <QRectF>
#include <QString>

class QPainter;

/// The asset picture `relative` smooth-scaled to `size` pixels: scaled once, then kept with the
/// application context, so views repainted 30 times a second do not rescale large pictures each
/// time. A null pixmap when the asset cannot be read. UI thread only.
const QPixmap& scaledAsset(const QString& relative, QSize size);

/// Draws the asset into `target` from its scaled copy at the target's size.
void drawScaledAsset(QPainter& painter, const QString& relative, const QRectF& target);
