/*
 * Maps picture names to PNG bytes, painting on demand. png checks and splits the name, looks in
 * the cache and otherwise calls make, which picks the painter by folder after checking that the
 * participant, competition or login attempt exists. The mutex covers only the cache, so painting
 * and the QR text callback run without it.
 */
#include "image_catalog.h"

#include <regex>
#include <sstream>

#include "decimal.h"
#include "engine/geometry/svg_path.h"
#include "picture_painter.h"

namespace standin {
namespace {

// Pieces that are not plain numbers are skipped: "0.1,x,0.5" gives 0.1 and 0.5. A piece with a
// space in it is dropped as well, because parseDecimal must consume the whole piece.
std::vector<double> trackPoints(const Competition& c) {
  std::vector<double> points;
  std::stringstream text(c.detail["type1"].value("track_point", std::string()));
  for (std::string piece; std::getline(text, piece, ',');) {
    if (const auto point = parseDecimal<double>(piece)) points.push_back(*point);
  }
  return points;
}

}  // namespace

std::string competitionCardText(int id) {
  return "competition_" + std::to_string(id);
}

// The fixtures are kept by reference and must outlive the catalog.
ImageCatalog::ImageCatalog(const FixtureStore& fixtures, std::function<std::string(int)> qrTextFor)
    : fixtures_(fixtures), qrTextFor_(std::move(qrTextFor)) {}

std::optional<std::string> ImageCatalog::png(const std::string& name) {
  // Names never reach the file system; anything off this pattern is simply unknown.
  static const std::regex pattern(R"(^(?:([a-z]+)/)?([A-Za-z0-9_-]{1,40})\.png$)");
  std::smatch match;
  // "avatars/7.png" splits into folder "avatars" and stem "7"; "default.png" leaves the folder
  // empty.
  if (!std::regex_match(name, match, pattern)) return std::nullopt;
  const std::string folder = match[1];
  const std::string stem = match[2];
  // Login QR codes change with every attempt, so they are made fresh each time.
  const bool cacheable = folder != "qrcode";
  if (cacheable) {
    std::lock_guard lock(mutex_);
    const auto it = cache_.find(name);
    if (it != cache_.end()) return it->second;
  }
  auto bytes = make(folder, stem);
  // Two threads may paint the same picture at once; emplace keeps the first result and ignores the
  // second. Unknown names are not stored, so they are looked up again on each request.
  if (bytes && cacheable) {
    std::lock_guard lock(mutex_);
    cache_.emplace(name, *bytes);
  }
  return bytes;
}

bool ImageCatalog::knownParticipant(const std::string& uids) const {
  for (const Competition& c : fixtures_.competitions()) {
    if (c.participant(uids)) return true;
  }
  return false;
}

std::optional<std::string> ImageCatalog::make(const std::string& folder,
                                              const std::string& stem) const {
  if (folder.empty()) {
    if (stem == "default") return pngBytes(paintDefaultPicture());
    return std::nullopt;
  }
  if (folder == "avatars" || folder == "entries") {
    if (!knownParticipant(stem)) return std::nullopt;
    return pngBytes(folder == "avatars" ? paintAvatar(stem) : paintEntryPicture(stem));
  }
  // The folders handled from here on name their pictures by number, so a stem that is not a whole
  // int means there is no picture.
  const auto id = parseDecimal<int>(stem);
  if (!id) return std::nullopt;
  if (folder == "qrcode") {
    const std::string text = qrTextFor_(*id);
    if (text.empty()) return std::nullopt;
    return pngBytes(paintQrCode(text));
  }
  // This check also covers cards and competition pictures, which are painted from the id alone.
  const Competition* competition = fixtures_.byId(*id);
  if (!competition) return std::nullopt;
  if (folder == "competitions") return pngBytes(paintCompetitionPicture(*id));
  if (folder == "cards") return pngBytes(paintQrCode(competitionCardText(*id)));
  if (folder == "tracks") {
    // Like a browser, a track with an error draws what was read before it.
    const engine::SvgPath track =
        engine::SvgPath::parse(QString::fromStdString(competition->trackPath()));
    if (track.path.isEmpty()) return std::nullopt;
    return pngBytes(paintTrack(track.path, trackPoints(*competition)));
  }
  return std::nullopt;
}

}  // namespace standin
