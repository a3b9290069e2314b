#pragma once

#include <QFont>
#include <QString>

/// Maps the font families the screens ask for to open fonts installed with the application (Noto
/// CJK), through Qt's substitution table, so CJK text renders everywhere. Idempotent.
void installFontAliases();

/// A font of `family` at `pixelSize` design units and CSS-like `weight` (100..900).
QFont appFont(const QString& family, double pixelSize, int weight = 400);
