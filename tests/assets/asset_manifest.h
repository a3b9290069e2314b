#pragma once

#include <QSize>
#include <QString>
#include <ostream>
#include <string>
#include <vector>

// The assets the screens name, written down independently of the generator that makes them: a
// regenerated file of the wrong size, length or name fails here.

/// How a picture is drawn: over other content (its corners must be clear) or as an opaque
/// surface of its own.
enum class Layer { kOverlay, kOpaque };

struct PictureAsset {
  const char* path;
  QSize pixels;
  Layer layer;
};

struct MediaAsset {
  const char* path;
  double minSeconds;
  double maxSeconds;
};

const std::vector<PictureAsset>& pictureAssets();
const std::vector<MediaAsset>& soundAssets();
const std::vector<MediaAsset>& clipAssets();

/// Every asset path above, relative to the application root ("assets/...").
std::vector<QString> allAssetPaths();

/// A test name for an asset: its file name with every character but letters and digits
/// replaced, suffixed by `index` so names that differ only in such characters stay apart.
std::string testNameOf(const char* path, size_t index);

// Failure messages name the file rather than dumping the struct's bytes.
void PrintTo(const PictureAsset& asset, std::ostream* os);
void PrintTo(const MediaAsset& asset, std::ostream* os);
