#pragma once

#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QString>

/// The asset pictures read so far, and their copies scaled to the sizes views asked for: kept
/// with the application context, so a fresh context (a test) starts with none. Filled by
/// assetImage and scaledAsset. UI thread only.
struct AssetCache {
  QHash<QString, QImage> images;   // by path relative to the application root
  QHash<QString, QPixmap> scaled;  // by "<path>@<width>x<height>"
};
