#pragma once

#include <QString>

/// Plays one of the named sound effects of the camera page ("Marker", "FristMarker",
/// "CompleteSound", "BtnClick", "Finish", "Start") through the application's sound manager.
void playCamSound(const QString& name);
