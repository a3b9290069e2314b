#pragma once

#include <vector>

#include "asset_generator/picture_catalog.h"

/// The camera page's pictures: the camera frame and its coloured side lights, the pilot header
/// plate, the idle logo, the place badges, the panel texture, the clock plate, the big logo and
/// the start countdown.
void addCameraPictures(std::vector<PictureSpec>& specs);
