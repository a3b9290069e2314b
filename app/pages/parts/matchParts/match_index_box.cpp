/*
 * Draws a rounded white box with one centred line of black text; paint() goes through a stored
 * picture, which gets the actual drawing as a callback.
 */
#include "app/pages/parts/matchParts/match_index_box.h"

#include <QPainter>

#include "app/ui/fonts.h"

MatchIndexBox::MatchIndexBox(QSizeF size, QString text, double fontSize, QGraphicsItem* parent)
    : QGraphicsItem(parent), size_(size), text_(std::move(text)), fontSize_(fontSize) {}

void MatchIndexBox::paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) {
  // The callback brings its own painter, so paintBox() must draw through that one and not through
  // p.
  picture_.draw(*p, size_, [this](QPainter& q) { paintBox(&q); });
}

void MatchIndexBox::paintBox(QPainter* p) const {
  p->setPen(Qt::NoPen);
  p->setBrush(Qt::white);
  p->drawRoundedRect(boundingRect(), 5, 5);
  p->setFont(appFont(QStringLiteral("HarmonyOS Sans SC"), fontSize_));
  p->setPen(Qt::black);
  p->drawText(boundingRect(), Qt::AlignCenter | Qt::TextSingleLine, text_);
}
