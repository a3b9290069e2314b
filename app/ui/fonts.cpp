#include "app/ui/fonts.h"

#include <QStringList>

namespace {
struct Alias {
  const char* family;
  QStringList substitutes;
};
// The one alias table: every family named by a screen, and what stands in for it. All of them are
// sans faces: the camera panel's "HanYi" labels, clock and pilot names match the boards' type.
const Alias kAliases[] = {
    {"HarmonyOS Sans SC", {"Noto Sans CJK SC", "Noto Sans"}},
    {"AlibabaPuHuiTi Black", {"Noto Sans CJK SC", "Noto Sans"}},
    {"HanYi", {"Noto Sans CJK SC", "Noto Sans"}},
    {"Hanyi", {"Noto Sans CJK SC", "Noto Sans"}},
};
}  // namespace

void installFontAliases() {
  for (const auto& a : kAliases) QFont::insertSubstitutions(a.family, a.substitutes);
}

QFont appFont(const QString& family, double pixelSize, int weight) {
  QFont f(family);
  f.setPixelSize(std::max(1, int(std::lround(pixelSize))));
  f.setWeight(QFont::Weight(std::clamp(weight, 100, 900)));
  f.setStyleStrategy(QFont::PreferAntialias);
  return f;
}
