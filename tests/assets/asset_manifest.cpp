/*
 * Expected sizes, layering and length limits for the pictures, sounds and clips, which the test
 * suites compare with the real files. Each table is a function-local static handed out by const
 * reference: it is built on first use, so callers need not care about initialisation order between
 * source files, and it lasts until the program exits. The suites take their parameters straight
 * from these tables, while allAssetPaths joins the three for the check of the folders' contents.
 * testNameOf and PrintTo turn an entry into a test name and a readable failure message.
 */
#include "asset_manifest.h"

#include <QFileInfo>
#include <cctype>

// Pictures are drawn at about twice their design size (medals at four times, full-screen
// backgrounds at 1920 × 1080).
const std::vector<PictureAsset>& pictureAssets() {
  // The size must match the decoded image exactly. The layer decides the alpha demanded at the
  // four corners: 0 for kOverlay, 255 for kOpaque. An entry's position becomes the suffix of its
  // test name, so inserting one in the middle renames the tests after it. The folder test also
  // expects 64 distinct paths over all tables (53 + 6 + 5), so a new entry here must raise that
  // count.
  static const std::vector<PictureAsset> pictures = {
      {"assets/images/login_bg.jpg", {1920, 1080}, Layer::kOpaque},
      {"assets/images/bg01.jpg", {1920, 1080}, Layer::kOpaque},
      {"assets/images/bg02.jpg", {1920, 1080}, Layer::kOpaque},
      {"assets/images/bg03.jpg", {1920, 1080}, Layer::kOpaque},
      {"assets/images/bg04.jpg", {1920, 1080}, Layer::kOpaque},
      {"assets/images/bg4.png", {1920, 1080}, Layer::kOpaque},
      {"assets/images/cam_bg.jpg", {1920, 1080}, Layer::kOpaque},
      {"assets/images/login_icon.png", {620, 620}, Layer::kOverlay},
      {"assets/images/login_top_icons.png", {1152, 192}, Layer::kOverlay},
      {"assets/images/gp_qcode_icon@2x.png", {160, 160}, Layer::kOverlay},
      {"assets/images/btn_返回.png", {140, 140}, Layer::kOverlay},
      {"assets/images/contactUs.png", {2000, 996}, Layer::kOpaque},
      {"assets/images/error_icon_img.png", {240, 240}, Layer::kOverlay},
      {"assets/images/ziz标题01.png", {2166, 540}, Layer::kOverlay},
      {"assets/images/ziz标题02.png", {2166, 540}, Layer::kOverlay},
      {"assets/images/title_image@2x.png", {424, 424}, Layer::kOverlay},
      {"assets/images/btn_01A.png", {140, 140}, Layer::kOverlay},
      {"assets/images/btn_01B.png", {140, 140}, Layer::kOverlay},
      {"assets/images/btn_02A.png", {140, 140}, Layer::kOverlay},
      {"assets/images/btn_02B.png", {140, 140}, Layer::kOverlay},
      {"assets/images/btn_03A.png", {140, 140}, Layer::kOverlay},
      {"assets/images/btn_03B.png", {140, 140}, Layer::kOverlay},
      {"assets/images/btn_04A.png", {140, 140}, Layer::kOverlay},
      {"assets/images/btn_04B.png", {140, 140}, Layer::kOverlay},
      {"assets/images/top1_icon.png", {168, 136}, Layer::kOverlay},
      {"assets/images/top2_icon.png", {168, 136}, Layer::kOverlay},
      {"assets/images/top3_icon.png", {168, 136}, Layer::kOverlay},
      {"assets/images/top1_icon 2.png", {344, 280}, Layer::kOverlay},
      {"assets/images/top2_icon 2.png", {344, 280}, Layer::kOverlay},
      {"assets/images/top3_icon 2.png", {344, 280}, Layer::kOverlay},
      {"assets/images/top3_bg.png", {2054, 1120}, Layer::kOverlay},
      {"assets/images/color_sanJiao01.png", {26, 40}, Layer::kOverlay},
      {"assets/images/color_sanJiao02.png", {26, 40}, Layer::kOverlay},
      {"assets/images/fly_time_icon.png", {100, 100}, Layer::kOverlay},
      {"assets/images/fly_good_icon.png", {100, 100}, Layer::kOverlay},
      {"assets/images/fly_bad_icon.png", {100, 100}, Layer::kOverlay},
      {"assets/images/cam_frame.png", {1234, 944}, Layer::kOverlay},
      {"assets/images/cam_frame_light1.png", {1220, 240}, Layer::kOverlay},
      {"assets/images/cam_frame_light2.png", {1220, 240}, Layer::kOverlay},
      {"assets/images/cam_frame_light3.png", {1220, 240}, Layer::kOverlay},
      {"assets/images/cam_header_bg.png", {532, 132}, Layer::kOverlay},
      {"assets/images/cam_logo.png", {554, 300}, Layer::kOverlay},
      {"assets/images/cam_one.png", {164, 80}, Layer::kOverlay},
      {"assets/images/cam_two.png", {164, 80}, Layer::kOverlay},
      {"assets/images/cam_three.png", {164, 80}, Layer::kOverlay},
      {"assets/images/cam_three_num.png", {164, 80}, Layer::kOverlay},
      {"assets/images/cam_texture.png", {1800, 1200}, Layer::kOpaque},
      {"assets/images/cam_time_frame.png", {738, 196}, Layer::kOverlay},
      {"assets/images/big_logo@1.5x.png", {724, 200}, Layer::kOverlay},
      {"assets/images/START_3.png", {760, 1008}, Layer::kOverlay},
      {"assets/images/START_2.png", {760, 1008}, Layer::kOverlay},
      {"assets/images/START_1.png", {760, 1008}, Layer::kOverlay},
      {"assets/images/START.png", {2360, 648}, Layer::kOverlay},
  };
  return pictures;
}

// Effects are short; the countdown is three beeps and a go, about four seconds.
const std::vector<MediaAsset>& soundAssets() {
  // Both limits are in seconds and inclusive, and they apply twice: to the length the player
  // reports and to the length counted from decoded samples.
  static const std::vector<MediaAsset> sounds = {
      {"assets/sounds/btn.mp3", 0.08, 0.3},
      {"assets/sounds/MarkerSound.mp3", 0.3, 0.7},
      {"assets/sounds/FristMarkerSound.mp3", 0.6, 1.2},
      {"assets/sounds/start.mp3", 3.8, 4.3},
      {"assets/sounds/CompleteSound.mp3", 1.5, 3.0},
      {"assets/sounds/finish.mp3", 1.0, 2.2},
  };
  return sounds;
}

// The video screens lead on after 6.6 s (3.3 s for the short one) whatever the clip's length,
// so a clip must last at least that long.
const std::vector<MediaAsset>& clipAssets() {
  // The lower limit is the screen's time; the upper leaves 1.4 s of slack for the long clips (8.0
  // - 6.6) and 1.2 s for the short one.
  static const std::vector<MediaAsset> clips = {
      {"assets/videos/logo.mov", 6.6, 8.0},   {"assets/videos/cutTo1.mov", 6.6, 8.0},
      {"assets/videos/cutTo2.mov", 6.6, 8.0}, {"assets/videos/cutTo3.mov", 6.6, 8.0},
      {"assets/videos/logo2.mov", 3.3, 4.5},
  };
  return clips;
}

// Keeps table order and any duplicates; the folder test puts the result in a set, where a path
// listed twice would lower the count.
std::vector<QString> allAssetPaths() {
  std::vector<QString> paths;
  // The literals hold UTF-8, so names such as "btn_返回.png" must be decoded as such to match the
  // names read from disk.
  for (const auto& p : pictureAssets()) paths.push_back(QString::fromUtf8(p.path));
  for (const auto& s : soundAssets()) paths.push_back(QString::fromUtf8(s.path));
  for (const auto& c : clipAssets()) paths.push_back(QString::fromUtf8(c.path));
  return paths;
}

// Works on the UTF-8 bytes of the file name, so one non-ASCII character can give several
// underscores. For example "assets/images/top1_icon 2.png" at index 27 becomes
// "top1_icon_2_png_27".
std::string testNameOf(const char* path, size_t index) {
  std::string name = QFileInfo(QString::fromUtf8(path)).fileName().toStdString();
  // GoogleTest accepts only letters, digits and underscores here. The cast matters because isalnum
  // is undefined for negative values, which UTF-8 bytes are where char is signed.
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name + "_" + std::to_string(index);
}

// GoogleTest finds this overload through the argument's namespace, so it must stay in the same one
// as the struct.
void PrintTo(const PictureAsset& asset, std::ostream* os) {
  *os << asset.path;
}

void PrintTo(const MediaAsset& asset, std::ostream* os) {
  *os << asset.path;
}
