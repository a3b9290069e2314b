#pragma once

#include <QImage>
#include <QString>

/// The picture of an asset named relative to the application root ("assets/images/x.png"), read
/// once and kept with the application context; a null image (logged once) when it cannot be read.
/// UI thread only.
QImage assetImage(const QString& relative);
