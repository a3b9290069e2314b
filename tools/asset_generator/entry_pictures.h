#pragma once

#include <vector>

#include "asset_generator/picture_catalog.h"

/// The sign-in and entry pictures (mark, corner badge, scan and back buttons, the contact card,
/// the broken-picture placeholder) and the title carousel's banners and competition-card tile.
void addEntryPictures(std::vector<PictureSpec>& specs);
