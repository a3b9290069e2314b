#pragma once

#include <QImage>
#include <QPainterPath>
#include <string>
#include <vector>

namespace standin {

/// A distinct avatar for `seed` (a participant's uids): a symmetric pattern on a colour of its
/// own, 200 × 200.
QImage paintAvatar(const std::string& seed);
/// A participant's entry picture for `seed`: a drone silhouette on a gradient, 400 × 300.
QImage paintEntryPicture(const std::string& seed);
/// The title picture of competition `id`: a banner with racing lines, 800 × 450.
QImage paintCompetitionPicture(int id);
/// The picture shown when a participant has no entry picture, 400 × 300.
QImage paintDefaultPicture();
/// The track map: `path` in the 650 × 500 design box drawn at twice that size, with a gate mark
/// at each fraction of `gates` along it and the start/finish line at fraction 0.
QImage paintTrack(const QPainterPath& path, const std::vector<double>& gates);
/// A QR code of `text` with a quiet zone, black on white; a null image when it cannot be made.
QImage paintQrCode(const std::string& text);
/// `image` encoded as PNG.
std::string pngBytes(const QImage& image);

}  // namespace standin
