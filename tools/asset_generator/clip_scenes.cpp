/*
 * Paints five animated brand clips, one frame per call, from a painter, a canvas size and a time
 * in seconds. A shared base renders the costly sprites once at construction (backdrop, lockup and
 * glow), and the scenes then move, scale and fade those images. A frame depends on the time passed
 * in and on values fixed at construction, not on earlier frames, so frames can be painted in any
 * order. Timing windows are constants in seconds, fed to progress() and usually on to an easing
 * curve. Drawing order is layer order, from the backdrop up to the shimmer.
 */
#include "asset_generator/clip_scenes.h"

#include <QLinearGradient>
#include <QRadialGradient>
#include <cmath>
#include <numbers>
#include <vector>

#include "asset_generator/brand_marks.h"
#include "asset_generator/clip_sprites.h"
#include "asset_generator/paint_kit.h"
#include "asset_generator/palette.h"

namespace {

using namespace clip_sprites;
using palette::color;

// Slant handed to paint_kit::slanted for the shimmer, the light sweep and the sting's bars.
// SlashWipe passes twice this value and also derives its bar width and starting offset from it, so
// a change here moves that wipe's layout too.
constexpr double kSlant = 0.4;

// What every clip shares: the stage, the lockup sprite with its glow, and drifting sparks.
class BrandScene : public ClipScene {
 protected:
  // Renders the sprites for this canvas size; the mark is 0.28 of the height, about 302 px at
  // 1080. The seed fixes both the backdrop and the sparks, so a scene looks the same on each run.
  BrandScene(const QSizeF& size, uint32_t seed)
      : stage_(stage(static_cast<int>(size.width()), static_cast<int>(size.height()), seed)),
        lockup_(lockup(size.height() * 0.28, &markRect_)),
        glow_(paint_kit::glowOf(lockup_, color(palette::kPurple), 40)),
        seed_(seed) {}

  // The stage, slowly pushed in over the clip so it never looks frozen.
  void drawStage(QPainter& p, const QSizeF& s, double t, double opacity = 1) {
    // The zoom is 1 at t = 0 and 1.03 at t = 5. Since it does not drop below 1 for t >= 0 and is
    // centred, the enlarged backdrop still reaches the canvas edges.
    const double zoom = 1.0 + 0.006 * t;
    p.save();
    p.setOpacity(opacity);
    p.translate(s.width() / 2, s.height() / 2);
    p.scale(zoom, zoom);
    p.translate(-s.width() / 2, -s.height() / 2);
    p.drawImage(QRectF(QPointF(0, 0), s), stage_);
    p.restore();
  }

  void drawSparks(QPainter& p, const QSizeF& s, double t, double opacity) {
    // Reseeding on each call hands every spark the same random values in each frame, so only `t`
    // moves it. The number of draws per spark must stay fixed: one extra draw would shift the
    // values of all the sparks after it.
    paint_kit::Rng rng(seed_ * 31 + 7);
    p.save();
    p.setPen(Qt::NoPen);
    p.setCompositionMode(QPainter::CompositionMode_Plus);
    for (int i = 0; i < 70; ++i) {
      const double x = rng.range(0, s.width());
      const double speed = rng.range(20, 70);
      // Sparks rise and wrap to the bottom. Adding ten heights keeps the dividend positive, as
      // fmod keeps the sign of its input: start 100, speed 50, t = 4 and height 1080 give 10700,
      // which wraps to 980.
      const double y =
          std::fmod(rng.range(0, s.height()) - speed * t + 10 * s.height(), s.height());
      const double twinkle = 0.5 + 0.5 * std::sin(t * rng.range(1.5, 4) + rng.range(0, 6.28));
      const double r = rng.range(1.2, 3.4);
      p.setBrush(
          color(palette::kLavender, static_cast<int>(opacity * twinkle * rng.range(50, 150))));
      p.drawEllipse(QPointF(x, y), r, r);
    }
    p.restore();
  }

  // The lockup centred at `centre`, scaled, with its glow; `reveal` (0..1) uncovers it from the
  // left edge of the wordmark.
  void drawLockup(QPainter& p, const QPointF& centre, double scale, double opacity,
                  double glow = 0.7, double reveal = 1) {
    const QSizeF size(lockup_.width() * scale, lockup_.height() * scale);
    const QRectF target(centre.x() - size.width() / 2, centre.y() - size.height() / 2, size.width(),
                        size.height());
    p.save();
    p.setOpacity(opacity);
    if (reveal < 1) {
      // The uncovered part starts at the mark's right edge, so the mark itself shows even at
      // reveal 0. With a lockup 1000 wide, the mark ending at 300 and scale 1, a reveal of 0.5
      // puts the edge 650 px from the left.
      const double edge = target.left() + markRect_.right() * scale +
                          reveal * (size.width() - markRect_.right() * scale);
      QPainterPath visible;
      visible.addRect(QRectF(target.left() - 50, target.top() - 50, edge - target.left() + 50,
                             size.height() + 100));
      // Intersecting keeps a clip the caller has already set; LogoReveal relies on this, because
      // its pie-shaped clip is active while the wordmark is still hidden.
      p.setClipPath(visible, Qt::IntersectClip);
    }
    // The glow goes down first and additively, so it brightens the backdrop; the lockup is then
    // painted normally on top and keeps its own colours. Both use the same target rectangle and so
    // stay aligned at any scale.
    p.setOpacity(opacity * glow);
    p.setCompositionMode(QPainter::CompositionMode_Plus);
    p.drawImage(target, glow_);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setOpacity(opacity);
    p.drawImage(target, lockup_);
    p.restore();
  }

  // A narrow light band crossing the lockup at `x01` (0..1 across it).
  void drawShimmer(QPainter& p, const QPointF& centre, double scale, double x01) {
    // At 0 and 1 the band is out of sight, so callers can pass a clamped progress() value and pay
    // for the image copy only while the shimmer runs.
    if (x01 <= 0 || x01 >= 1) return;
    QImage layer = lockup_.copy();
    {
      // This painter lives in its own block so that it has finished with the layer before `p`
      // draws it.
      QPainter q(&layer);
      paint_kit::prepare(q);
      // SourceAtop tints just the pixels the lockup already covers, so the band does not show in
      // the gaps between letters.
      q.setCompositionMode(QPainter::CompositionMode_SourceAtop);
      // The band's centre travels from 200 px left of the image to 200 px right of it, more than
      // its 90 px half-width, so it slides in and out instead of popping up at an edge.
      const double x = -200 + x01 * (layer.width() + 400);
      QLinearGradient band(x - 90, 0, x + 90, 0);
      band.setColorAt(0, QColor(255, 255, 255, 0));
      band.setColorAt(0.5, QColor(255, 255, 255, 170));
      band.setColorAt(1, QColor(255, 255, 255, 0));
      q.setPen(Qt::NoPen);
      q.setBrush(band);
      q.drawPath(paint_kit::slanted(QRectF(x - 90, 0, 180, layer.height()), kSlant));
      q.setCompositionMode(QPainter::CompositionMode_DestinationIn);
      q.drawImage(0, 0, lockup_);
    }
    // The layer must land exactly on the lockup drawn before it, so centre and scale have to match
    // that drawLockup() call. The scenes pass scale 1 and start the shimmer after the lockup has
    // come to rest at that size.
    const QSizeF size(lockup_.width() * scale, lockup_.height() * scale);
    p.save();
    p.setCompositionMode(QPainter::CompositionMode_Plus);
    p.drawImage(QRectF(centre.x() - size.width() / 2, centre.y() - size.height() / 2, size.width(),
                       size.height()),
                layer);
    p.restore();
  }

  QPointF lockupCentre(const QSizeF& s) const { return {s.width() / 2, s.height() / 2}; }
  const QRectF& markRect() const { return markRect_; }
  const QImage& lockupImage() const { return lockup_; }

 private:
  QImage stage_;
  // Must stay declared before `lockup_`: members are initialised in declaration order, and the
  // call that builds `lockup_` writes into this one. Declared later, it would be reset to an empty
  // rectangle afterwards.
  QRectF markRect_;
  QImage lockup_;
  // Built from `lockup_`, so it has to be declared after it.
  QImage glow_;
  uint32_t seed_;
};

// Adds a wide slanted band of light whose centre runs from 700 px left of the canvas to 700 px
// right of it. At width 1920, x01 = 0.5 gives -700 + 0.5 * 3320 = 960, the middle. Nothing is
// drawn at 0 or 1.
void lightSweep(QPainter& p, const QSizeF& s, double x01, int alpha) {
  if (x01 <= 0 || x01 >= 1) return;
  const double x = -700 + x01 * (s.width() + 1400);
  QLinearGradient g(x - 300, 0, x + 300, 0);
  g.setColorAt(0, color(palette::kLavender, 0));
  g.setColorAt(0.5, color(palette::kLavender, alpha));
  g.setColorAt(1, color(palette::kLavender, 0));
  p.save();
  p.setCompositionMode(QPainter::CompositionMode_Plus);
  p.setPen(Qt::NoPen);
  p.setBrush(g);
  p.drawPath(paint_kit::slanted(QRectF(x - 300, -20, 600, s.height() + 40), kSlant));
  p.restore();
}

// A flash of the brand's lavender rather than plain white, so it never reads as a grey wash.
void flash(QPainter& p, const QSizeF& s, double amount) {
  // Callers may pass zero or less for "no flash"; larger amounts are clamped to 1 before they
  // become an alpha, so 0.35 gives 89.
  if (amount <= 0) return;
  p.save();
  p.setCompositionMode(QPainter::CompositionMode_Plus);
  p.fillRect(QRectF(QPointF(0, 0), s),
             color(palette::kLavender, static_cast<int>(255 * clamp01(amount))));
  p.restore();
}

// --- logo.mov ---------------------------------------------------------------------------------

class LogoReveal : public BrandScene {
 public:
  explicit LogoReveal(const QSizeF& s) : BrandScene(s, 101) {}

  void paint(QPainter& p, const QSizeF& s, double t) override {
    drawStage(p, s, t, easeOutCubic(progress(t, 0, 0.8)));
    drawSparks(p, s, t, progress(t, 0.5, 2.0));
    lightSweep(p, s, progress(t, 0.2, 1.3), 90);

    const QImage& art = lockupImage();
    const QPointF finalCentre = lockupCentre(s);
    const double scale = 1.0;
    // The mark first appears alone in the middle, then slides to its place in the lockup.
    const QPointF markInArt = markRect().center() - QPointF(art.width() / 2.0, art.height() / 2.0);
    const double slide = easeInOutCubic(progress(t, 1.7, 2.6));
    // `markInArt` is the mark's offset from the lockup's centre. At slide 0 the whole lockup is
    // shifted by the opposite amount, which puts the mark in mid-screen; at slide 1 the shift is
    // gone and the lockup is centred.
    const QPointF centre = finalCentre - markInArt * (1 - slide);

    const double sweep = easeInOutCubic(progress(t, 0.4, 1.4));
    // The curve overshoots to about 1.1, so the mark swells to about 1.03 before settling at 1.
    // Scaling happens around the mark's own centre, so it grows in place.
    const double grow = 0.7 + 0.3 * easeOutBack(progress(t, 0.4, 1.4));
    p.save();
    const QPointF markCentre = centre + markInArt;
    p.translate(markCentre);
    p.scale(grow, grow);
    p.translate(-markCentre);
    if (sweep < 1) {
      QPainterPath pie;
      pie.moveTo(markCentre);
      // The pie starts at twelve o'clock and opens clockwise, as negative angles do in Qt: a sweep
      // of 0.5 covers 180 degrees, the right half. Once the sweep is complete the clip is dropped,
      // or its 400 px radius would cut off the wordmark.
      pie.arcTo(QRectF(markCentre.x() - 400, markCentre.y() - 400, 800, 800), 90, -360 * sweep);
      pie.closeSubpath();
      p.setClipPath(pie);
    }
    // Only the mark is shown until the wordmark's reveal starts.
    drawLockup(p, centre, scale, progress(t, 0.4, 0.7), 0.9, easeOutCubic(progress(t, 1.9, 2.9)));
    p.restore();

    // The `t >= 1.4` factor is needed because progress() is 0 before its window, which would
    // otherwise hold the flash at full strength from the first frame. The flash starts as the
    // sweep closes.
    flash(p, s, 0.35 * (1 - progress(t, 1.4, 1.8)) * (t >= 1.4 ? 1 : 0));
    lanesUnder(p, finalCentre, art, t);
    drawShimmer(p, finalCentre, scale, progress(t, 4.0, 4.9));
  }

 private:
  void lanesUnder(QPainter& p, const QPointF& centre, const QImage& art, double t) {
    // The bars start when the lockup's slide ends at 2.6 s and grow outwards from its centre line
    // to half its width.
    const double grow = easeOutCubic(progress(t, 2.6, 3.3));
    if (grow <= 0) return;
    const double w = art.width() * 0.5 * grow;
    brand_marks::drawLaneBars(
        p, QRectF(centre.x() - w / 2, centre.y() + art.height() / 2 + 30, w, 14));
  }
};

// --- logo2.mov --------------------------------------------------------------------------------

class LogoSting : public BrandScene {
 public:
  explicit LogoSting(const QSizeF& s) : BrandScene(s, 211) {}

  void paint(QPainter& p, const QSizeF& s, double t) override {
    drawStage(p, s, t, easeOutCubic(progress(t, 0, 0.3)));
    drawSparks(p, s, t, 0.8);
    // Three bars flash across in the product's purples.
    const QRgb tones[] = {palette::kViolet, palette::kPurple, palette::kGrape};
    for (int i = 0; i < 3; ++i) {
      // Each bar takes 0.45 s and starts 0.05 s after the one before, so the last ends at 0.55 s.
      // At 0 and 1 a bar is skipped, since it is waiting or done.
      const double k = easeInOutCubic(progress(t, 0.05 * i, 0.45 + 0.05 * i));
      if (k <= 0 || k >= 1) continue;
      const double x = s.width() + 200 - k * (s.width() + 1400);
      p.setPen(Qt::NoPen);
      p.setBrush(color(tones[i], 230));
      p.drawPath(paint_kit::slanted(QRectF(x + i * 160, -20, 380, s.height() + 40), kSlant));
    }
    const double land = easeOutCubic(progress(t, 0.3, 0.75));
    if (land > 0) {
      // The lockup shrinks from 1.25 to full size while it fades in, which reads as a landing;
      // land = 0.5 gives scale 1.125.
      const double scale = 1.25 - 0.25 * land;
      drawLockup(p, lockupCentre(s), scale, land, 0.9);
    }
    // Peaks at 0.45 s, while the lockup is still landing, and is gone by 0.9 s. The `t >= 0.45`
    // factor keeps it dark before that.
    flash(p, s, 0.5 * (1 - progress(t, 0.45, 0.9)) * (t >= 0.45 ? 1 : 0));
    const double lanes = easeOutCubic(progress(t, 0.8, 1.2));
    if (lanes > 0) {
      const double w = lockupImage().width() * 0.5 * lanes;
      brand_marks::drawLaneBars(p, QRectF(s.width() / 2 - w / 2,
                                          s.height() / 2 + lockupImage().height() / 2 + 30, w, 14));
    }
    drawShimmer(p, lockupCentre(s), 1.0, progress(t, 1.8, 2.6));
  }
};

// --- cutTo1.mov -------------------------------------------------------------------------------

class SlashWipe : public BrandScene {
 public:
  explicit SlashWipe(const QSizeF& s) : BrandScene(s, 307) {}

  void paint(QPainter& p, const QSizeF& s, double t) override {
    drawStage(p, s, t);
    drawSparks(p, s, t, 0.6);
    const double in = progress(t, 0.0, 1.1);
    const double out = progress(t, 5.0, 6.2);
    const int bars = 8;
    // At 1920 × 1080 this is (1920 + 864) / 8 + 60 = 408. The bars' home positions are 348 apart,
    // so neighbours overlap by 60 px and no gap opens between them at rest.
    const double barW = (s.width() + 2 * kSlant * s.height()) / bars + 60;
    const QRgb tones[] = {palette::kPurple, palette::kGrape, palette::kViolet,
                          palette::kPodiumPurple};
    for (int i = 0; i < bars; ++i) {
      // Each bar arrives from the right a little after the one before it and leaves to the left.
      const double enter = easeOutCubic(clamp01(in * 1.6 - i * 0.08));
      // The stagger is reversed on the way out, so the rightmost bar leaves first.
      const double leave = easeInCubic(clamp01(out * 1.6 - (bars - 1 - i) * 0.08));
      const double home = -kSlant * s.height() + i * (barW - 60);
      const double x = home + (1 - enter) * (s.width() + 600) - leave * (s.width() + 1400);
      if (enter <= 0) continue;
      QLinearGradient g(x, 0, x + barW, s.height());
      g.setColorAt(0, color(tones[i % 4]));
      g.setColorAt(1, color(tones[i % 4]).darker(160));
      p.setPen(Qt::NoPen);
      p.setBrush(g);
      p.drawPath(paint_kit::slanted(QRectF(x, -10, barW + 2, s.height() + 20), kSlant * 2));
      p.setBrush(QColor(255, 255, 255, 40));
      p.drawPath(paint_kit::slanted(QRectF(x + barW - 10, -10, 6, s.height() + 20), kSlant * 2));
    }
    const double show = easeOutCubic(progress(t, 1.0, 1.6));
    const double settle = easeInOutCubic(progress(t, 5.0, 6.2));
    if (show > 0) {
      // The scale grows from 0.85 to 1 on arrival and sinks back to 0.85 as the bars leave, while
      // the glow rises from 0.5 to 0.8.
      const double scale = (0.85 + 0.15 * show) * (1 - 0.15 * settle);
      drawLockup(p, lockupCentre(s), scale, show, 0.5 + 0.3 * settle);
    }
    drawShimmer(p, lockupCentre(s), 1.0, progress(t, 2.6, 3.5));
  }
};

// --- cutTo2.mov -------------------------------------------------------------------------------

class LaneStreaks : public BrandScene {
 public:
  // Streaks are drawn up once from a fixed seed, so each keeps its height, speed and colour in
  // every frame. Their heights come from the size given here, so paint() should get the same size.
  explicit LaneStreaks(const QSizeF& s) : BrandScene(s, 401) {
    paint_kit::Rng rng(977);
    const QRgb tones[] = {palette::kLaneBlue, palette::kLaneYellow, palette::kLaneGreen,
                          palette::kPurple,   palette::kViolet,     palette::kLavender};
    for (int i = 0; i < 140; ++i) {
      Streak st;
      st.y = rng.range(-20, s.height() + 20);
      st.thickness = rng.range(3, 26);
      st.length = rng.range(400, 1600);
      st.speed = rng.range(2600, 5200);
      // Start times are in seconds; negative ones put some streaks already under way in the first
      // frame.
      st.start = rng.range(-0.3, 0.9);
      st.tone = tones[rng.next() % 6];
      streaks_.push_back(st);
    }
  }

  void paint(QPainter& p, const QSizeF& s, double t) override {
    drawStage(p, s, t);
    drawSparks(p, s, t, 0.5);
    const double open = easeInOutCubic(progress(t, 1.2, 1.9));
    const double wide = easeInOutCubic(progress(t, 5.2, 6.2));
    // The band is 440 px high once open. At the end it grows past the full height (440 + 1280 at
    // 1080), so the clip below hides the last streaks.
    const double bandH = 440 * open + (s.height() + 200) * wide;
    const QRectF band(-100, s.height() / 2 - bandH / 2, s.width() + 200, bandH);

    p.save();
    if (bandH > 0) {
      QPainterPath outside;
      outside.addRect(QRectF(QPointF(-10, -10), s + QSizeF(20, 20)));
      outside -= paint_kit::slanted(band, 0.0);
      // Streaks are clipped to the area outside the band. While the band has no height there is no
      // clip and they fill the screen.
      p.setClipPath(outside);
    }
    // Streaks run left to right; after the band opens they thin out, and they rush off at the end.
    const double density = 1 - 0.65 * open;
    for (size_t i = 0; i < streaks_.size(); ++i) {
      const Streak& st = streaks_[i];
      // Testing the index, not a random value, keeps the same streaks from frame to frame, so
      // thinning does not flicker. At density 0.35 about the first 50 of 140 remain.
      if (static_cast<double>(i) / streaks_.size() > density) continue;
      const double boost = 1 + 2.5 * wide;
      const double head = (t - st.start) * st.speed * boost;
      // The streak runs from fully off the left edge to 400 px past the right one, then repeats.
      // Length 1000 on a 1920 canvas gives a period of 3320, so a head of 4000 puts x at -320.
      const double x = std::fmod(head, s.width() + st.length + 400) - st.length;
      if (t < st.start) continue;
      QLinearGradient g(x, 0, x + st.length, 0);
      g.setColorAt(0, color(st.tone, 0));
      g.setColorAt(0.85, color(st.tone, 230));
      g.setColorAt(1, QColor(255, 255, 255, 240));
      p.setPen(Qt::NoPen);
      p.setBrush(g);
      p.drawRoundedRect(QRectF(x, st.y, st.length, st.thickness), st.thickness / 2,
                        st.thickness / 2);
    }
    p.restore();

    if (bandH > 0) {
      p.save();
      QLinearGradient edge(0, band.top(), 0, band.bottom());
      edge.setColorAt(0, color(palette::kViolet, 230));
      edge.setColorAt(0.02, color(palette::kNight, 220));
      edge.setColorAt(0.98, color(palette::kNight, 220));
      edge.setColorAt(1, color(palette::kViolet, 230));
      // The dark band fades as it widens, so the clip closes on the plain backdrop and not on a
      // dark screen.
      p.setOpacity(1 - wide);
      p.fillRect(band, edge);
      p.restore();
    }
    const double show = easeOutCubic(progress(t, 1.6, 2.2));
    if (show > 0) drawLockup(p, lockupCentre(s), 0.9 + 0.1 * show, show, 0.6);
    drawShimmer(p, lockupCentre(s), 1.0, progress(t, 3.0, 3.9));
  }

 private:
  struct Streak {
    double y, thickness, length, speed, start;
    QRgb tone;
  };
  std::vector<Streak> streaks_;
};

// --- cutTo3.mov -------------------------------------------------------------------------------

class GateTunnel : public BrandScene {
 public:
  explicit GateTunnel(const QSizeF& s) : BrandScene(s, 503) {}

  void paint(QPainter& p, const QSizeF& s, double t) override {
    drawStage(p, s, t, 0.7 + 0.3 * progress(t, 5.6, 6.4));
    drawSparks(p, s, t, 0.7);
    const QPointF c(s.width() / 2, s.height() / 2);
    // Gates come towards the viewer, spaced one unit apart in depth; new ones stop coming
    // once the lockup has arrived.
    const double speed = 1.8;
    const double travelled = t * speed;
    const double stopAt = 5.2 * speed;
    // Once the lockup is there, gates small enough to cross it fade, so it stays legible.
    const double clear = progress(t, 1.8, 2.4);
    const double lockupHalf = lockupImage().width() * 0.56;
    // Runs from far to near so that closer gates paint over distant ones.
    for (int k = 14; k >= 0; --k) {
      // The index belongs to the gate, not to its place in the loop, so a gate keeps its colour as
      // it approaches. At t = 1, 1.8 units are travelled: k = 1 is gate 2 at depth 0.55, with a
      // size of about 982 at height 1080.
      const double index = std::floor(travelled) + k;
      if (index > stopAt + 2) continue;
      const double z = index - travelled + 0.35;
      // Drops gates that have passed the viewer and keeps the division below away from zero and
      // negative depths.
      if (z <= 0.05) continue;
      const double size = s.height() * 0.5 / z;
      // `size` is half a gate's width, compared with slightly more than half the lockup's. Larger
      // gates frame the lockup and stay; smaller ones fade with `clear`.
      const double crossing = size < lockupHalf ? clear : 0;
      // Distance haze: full strength up to depth 1.8, half at 6.3 and nothing from 10.8 on.
      const double alpha = clamp01(1.2 - z / 9) * (1 - progress(t, 6.0, 6.6)) * (1 - crossing);
      drawGate(p, c, size, alpha, static_cast<int>(index));
    }
    const double show = easeOutBack(progress(t, 1.8, 2.6));
    if (show > 0) {
      // Opacity has its own ramp because the `show` curve overshoots 1; that suits the scale,
      // which peaks near 1.04, but not an opacity.
      const double fade = clamp01(progress(t, 1.8, 2.2));
      drawLockup(p, c, 0.6 + 0.4 * show, fade, 0.8);
    }
    // A triangular pulse around 5.75 s: 0.6 at its peak, 0.3 at 5.925 s and zero beyond 0.35 s on
    // either side.
    flash(p, s, 0.6 * std::max(0.0, 1 - std::abs(t - 5.75) / 0.35));
    drawShimmer(p, c, 1.0, progress(t, 3.2, 4.1));
  }

 private:
  static void drawGate(QPainter& p, const QPointF& c, double size, double alpha, int index) {
    // Skips invisible gates and huge ones about to pass the viewer; at height 1080 the limit is
    // reached at depth 0.09.
    if (alpha <= 0 || size > 6000) return;
    const QRectF r(c.x() - size, c.y() - size * 0.72, 2 * size, 1.44 * size);
    const double width = std::max(2.0, size * 0.05);
    p.save();
    p.setBrush(Qt::NoBrush);
    const QRgb tone = index % 2 ? palette::kViolet : palette::kPurple;
    p.setPen(QPen(color(tone, static_cast<int>(255 * alpha)), width));
    p.drawRoundedRect(r, size * 0.16, size * 0.16);
    // Set after the outline is drawn, because the pen colour already carries alpha and would
    // otherwise be faded twice. The lane bars have no such alpha here and need it.
    p.setOpacity(alpha);
    brand_marks::drawLaneBars(
        p, QRectF(c.x() - size * 0.3, r.bottom() - width / 2, size * 0.6, width), 0.9);
    p.restore();
  }
};

}  // namespace

// Like the other factories, this renders the sprites right away. Pass the size that paint() will
// get: the backdrop stretches to another size, but the lockup keeps the pixel size chosen here.
std::unique_ptr<ClipScene> makeLogoReveal(const QSizeF& size) {
  return std::make_unique<LogoReveal>(size);
}

std::unique_ptr<ClipScene> makeLogoSting(const QSizeF& size) {
  return std::make_unique<LogoSting>(size);
}

std::unique_ptr<ClipScene> makeSlashWipe(const QSizeF& size) {
  return std::make_unique<SlashWipe>(size);
}

std::unique_ptr<ClipScene> makeLaneStreaks(const QSizeF& size) {
  return std::make_unique<LaneStreaks>(size);
}

std::unique_ptr<ClipScene> makeGateTunnel(const QSizeF& size) {
  return std::make_unique<GateTunnel>(size);
}
