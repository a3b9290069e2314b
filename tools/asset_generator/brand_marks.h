#pragma once

#include <QColor>
#include <QPainter>
#include <QRectF>

// The product's marks: the gate mark (a racing gate framing a forward-leaning Z, with the three
// lane colours set into its lower edge) and the wordmark "ZELVORA" over "GRAND PRIX SYSTEM".
namespace brand_marks {

/// The gate mark, filling the largest square centred in `box`.
void drawGateMark(QPainter& painter, const QRectF& box);

/// The wordmark fitted into `box`: the name on top, the tagline below it spaced to the same
/// width. `align` places it horizontally (left, centre or right). Returns its ink bounds.
QRectF drawWordmark(QPainter& painter, const QRectF& box, Qt::Alignment align,
                    const QColor& tagline = QColor(0xCE, 0xA7, 0xFF));

/// The gate mark followed by the wordmark, left-aligned in `box`; returns the ink bounds.
QRectF drawLockup(QPainter& painter, const QRectF& box);

/// The three lane colours as a row of slanted bars filling `box`, `gap` (a fraction of the
/// width) apart.
void drawLaneBars(QPainter& painter, const QRectF& box, double slant = 0.8, double gap = 0.06);

}  // namespace brand_marks
