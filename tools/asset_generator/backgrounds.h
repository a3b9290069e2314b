#pragma once

#include <QPainter>
#include <QSizeF>
#include <cstdint>
#include <vector>

#include "asset_generator/picture_catalog.h"

/// The full-screen backgrounds: the light sign-in backdrop, the four boards, the detail page and
/// the camera page.
void addBackgrounds(std::vector<PictureSpec>& specs);

/// The dark stage every board stands on, without title or bottom-bar plate (the clips' backdrop).
void paintBroadcastStage(QPainter& painter, const QSizeF& size, uint32_t seed);
