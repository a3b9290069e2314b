#pragma once

#include <QString>

/// Draws every picture under `assetsRoot`/images into one labelled PNG at `outFile`, each on a
/// checkerboard (so transparency shows) and scaled to fit its cell.
bool writeContactSheet(const QString& assetsRoot, const QString& outFile, QString* error);
