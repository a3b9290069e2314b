// SVG path data, as the competition detail delivers a track ("type1" → "track_path", any
// Unicode text), through the path parser and the measurements the camera page makes on it: the
// first contour, its length, a point at a share of the length, the shifted copy it draws.
// Besides the sanitizers' checks: a stop on an error says where, inside the text.

#include <QTransform>
#include <cstdio>
#include <cstdlib>

#include "engine/geometry/svg_path.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
  const engine::SvgPath parsed = engine::SvgPath::parse(text);
  if (!parsed.ok() && (parsed.errorPosition > text.size() || parsed.error.isEmpty())) {
    std::fprintf(stderr, "error at %lld of %lld without a place or a reason\n",
                 static_cast<long long>(parsed.errorPosition), static_cast<long long>(text.size()));
    std::abort();
  }
  const QPainterPath contour = engine::firstContour(parsed.path);
  const double length = contour.length();
  if (contour.elementCount() > 0 && length > 0)
    (void)contour.pointAtPercent(contour.percentAtLength(length * 0.37));
  (void)QTransform::fromTranslate(60, 0).map(parsed.path).boundingRect();
  return 0;
}
