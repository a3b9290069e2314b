#pragma once

#include <QImage>
#include <QRectF>

class QPainter;

/// The part of an image of `imageSize` that fills `target` when scaled to cover it: the centre
/// crop with the target's aspect.
QRectF coverSourceRect(QSizeF imageSize, QSizeF target);
/// The largest rectangle of the image's aspect that fits in `target`, centred.
QRectF containRect(QSizeF imageSize, const QRectF& target);

/// Draws `image` scaled to cover `target` (cropped, centred). A null image draws nothing.
void drawImageCover(QPainter& painter, const QImage& image, const QRectF& target);
/// Draws `image` scaled to fit inside `target` (letter-boxed, centred).
void drawImageContain(QPainter& painter, const QImage& image, const QRectF& target);
