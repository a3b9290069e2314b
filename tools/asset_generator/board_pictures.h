#pragma once

#include <vector>

#include "asset_generator/picture_catalog.h"

/// The boards' pictures: bottom-bar buttons, medals, podium crowns and podium, bracket
/// triangles and the detail page's flight-statistic icons.
void addBoardPictures(std::vector<PictureSpec>& specs);
