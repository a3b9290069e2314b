#include "engine/geometry/svg_path.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <string>

#include "engine/geometry/svg_arc.h"

namespace engine {
namespace {

bool isSpace(QChar c) {
  return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}
bool isDigit(QChar c) {
  return c >= u'0' && c <= u'9';
}
bool isNumberStart(QChar c) {
  return isDigit(c) || c == u'.' || c == u'+' || c == u'-';
}
// How many numbers one group of a command's arguments holds (an arc's two flags included).
int arityOf(char command) {
  switch (command) {
    case 'M':
    case 'L':
    case 'T':
      return 2;
    case 'H':
    case 'V':
      return 1;
    case 'C':
      return 6;
    case 'S':
    case 'Q':
      return 4;
    case 'A':
      return 7;
    default:
      return -1;
  }
}

/// Reads the tokens of path data; every read leaves the position at the offending character when
/// it fails.
class Reader {
 public:
  explicit Reader(QStringView text) : text_(text) {}

  qsizetype position() const { return pos_; }
  bool atEnd() const { return pos_ >= text_.size(); }
  QChar peek() const { return atEnd() ? QChar() : text_[pos_]; }
  void advance() { ++pos_; }

  void skipSpaces() {
    while (!atEnd() && isSpace(text_[pos_])) ++pos_;
  }
  /// Skips spaces, at most one comma and more spaces; true when a comma was among them.
  bool skipSeparator() {
    skipSpaces();
    if (peek() != u',') return false;
    ++pos_;
    skipSpaces();
    return true;
  }

  /// A number: sign, digits with an optional point (".5", "1." and "1.5" alike), and an exponent
  /// only when digits follow its "e", so "1e" is the number 1 followed by a stray "e".
  std::optional<double> number() {
    const qsizetype start = pos_;
    qsizetype i = pos_;
    if (i < text_.size() && (text_[i] == u'+' || text_[i] == u'-')) ++i;
    qsizetype digits = 0;
    for (; i < text_.size() && isDigit(text_[i]); ++i) ++digits;
    if (i < text_.size() && text_[i] == u'.') {
      ++i;
      for (; i < text_.size() && isDigit(text_[i]); ++i) ++digits;
    }
    if (digits == 0) return std::nullopt;
    if (i < text_.size() && (text_[i] == u'e' || text_[i] == u'E')) {
      qsizetype j = i + 1;
      if (j < text_.size() && (text_[j] == u'+' || text_[j] == u'-')) ++j;
      if (j < text_.size() && isDigit(text_[j])) {
        for (i = j; i < text_.size() && isDigit(text_[i]); ++i) {
        }
      }
    }
    // The token is plain ASCII; from_chars reads it without regard to the locale.
    std::string token = text_.sliced(start, i - start).toLatin1().toStdString();
    if (token.front() == '+') token.erase(0, 1);
    double value = 0;
    const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), value);
    if (ec != std::errc() || end != token.data() + token.size() || !std::isfinite(value) ||
        std::abs(value) > SvgPath::kLargestNumber)
      return std::nullopt;
    pos_ = i;
    return value;
  }

  /// An arc flag: exactly one "0" or "1", which may run straight into the next number.
  std::optional<bool> flag() {
    const QChar c = peek();
    if (c != u'0' && c != u'1') return std::nullopt;
    ++pos_;
    return c == u'1';
  }

 private:
  QStringView text_;
  qsizetype pos_ = 0;
};

/// Builds the path from complete argument groups, keeping the state that S, T and Z need.
class PathBuilder {
 public:
  QPainterPath path;

  void draw(char command, bool relative, bool firstGroup, const double* v) {
    const QPointF base = relative ? current_ : QPointF();
    const auto point = [&](int i) { return base + QPointF(v[i], v[i + 1]); };
    if (command == 'M' && firstGroup) {
      current_ = start_ = point(0);
      path.moveTo(current_);
      closed_ = false;
      lastCubic_.reset();
      lastQuad_.reset();
      return;
    }
    // Drawing on after Z starts a new subpath where the closed one began.
    if (closed_) {
      path.moveTo(current_);
      closed_ = false;
    }
    std::optional<QPointF> cubic, quad;
    switch (command) {
      case 'M':  // further pairs after a move are lines
      case 'L':
        current_ = point(0);
        path.lineTo(current_);
        break;
      case 'H':
        current_.setX(v[0] + (relative ? current_.x() : 0));
        path.lineTo(current_);
        break;
      case 'V':
        current_.setY(v[0] + (relative ? current_.y() : 0));
        path.lineTo(current_);
        break;
      case 'C':
        cubic = point(2);
        path.cubicTo(point(0), *cubic, point(4));
        current_ = point(4);
        break;
      case 'S':
        // The first control point mirrors the previous curve's last one, or is the current point.
        cubic = point(0);
        path.cubicTo(lastCubic_ ? 2 * current_ - *lastCubic_ : current_, *cubic, point(2));
        current_ = point(2);
        break;
      case 'Q':
        quad = point(0);
        path.quadTo(*quad, point(2));
        current_ = point(2);
        break;
      case 'T':
        quad = lastQuad_ ? 2 * current_ - *lastQuad_ : current_;
        path.quadTo(*quad, point(0));
        current_ = point(0);
        break;
      case 'A':
        appendSvgArc(path, {v[0], v[1], v[2], v[3] != 0, v[4] != 0, point(5)});
        current_ = point(5);
        break;
    }
    lastCubic_ = cubic;
    lastQuad_ = quad;
  }

  void close() {
    path.closeSubpath();
    current_ = start_;
    closed_ = true;
    lastCubic_.reset();
    lastQuad_.reset();
  }

 private:
  QPointF current_, start_;
  bool closed_ = false;
  std::optional<QPointF> lastCubic_, lastQuad_;
};

}  // namespace

SvgPath SvgPath::parse(QStringView data) {
  SvgPath result;
  Reader reader(data);
  PathBuilder builder;
  const auto fail = [&](const QString& why) {
    result.path = builder.path;
    result.errorPosition = reader.position();
    result.error = why;
    return result;
  };

  reader.skipSpaces();
  if (!reader.atEnd() && reader.peek() != u'M' && reader.peek() != u'm')
    return fail(QStringLiteral("path data must begin with a move (M or m)"));
  for (;;) {
    reader.skipSpaces();
    if (reader.atEnd()) break;
    const QChar letter = reader.peek();
    const char upper = char(letter.toUpper().toLatin1());
    const bool isZ = upper == 'Z';
    if (!isZ && arityOf(upper) < 0) {
      return fail(isNumberStart(letter) ? QStringLiteral("a number where a command was expected")
                                        : QStringLiteral("unknown command '%1'").arg(letter));
    }
    reader.advance();
    const bool relative = letter.isLower();
    if (isZ) {
      builder.close();
      continue;
    }
    const int arity = arityOf(upper);
    reader.skipSpaces();
    for (bool firstGroup = true;; firstGroup = false) {
      double v[7];
      for (int i = 0; i < arity; ++i) {
        if (i > 0) reader.skipSeparator();
        if (upper == 'A' && (i == 3 || i == 4)) {
          const auto f = reader.flag();
          if (!f) return fail(QStringLiteral("expected an arc flag (0 or 1)"));
          v[i] = *f ? 1 : 0;
        } else {
          const auto n = reader.number();
          if (!n) return fail(QStringLiteral("expected a number"));
          v[i] = *n;
        }
      }
      builder.draw(upper, relative, firstGroup, v);
      // Another group follows when a number does; a comma promises one.
      const bool comma = reader.skipSeparator();
      if (!comma && !isNumberStart(reader.peek())) break;
    }
  }
  result.path = builder.path;
  return result;
}

QPainterPath firstContour(const QPainterPath& path) {
  QPainterPath contour;
  for (int i = 0; i < path.elementCount(); ++i) {
    const QPainterPath::Element e = path.elementAt(i);
    switch (e.type) {
      case QPainterPath::MoveToElement:
        if (i > 0) return contour;
        contour.moveTo(e);
        break;
      case QPainterPath::LineToElement:
        contour.lineTo(e);
        break;
      case QPainterPath::CurveToElement:
        // A curve's two further points follow it as data elements.
        contour.cubicTo(e, path.elementAt(i + 1), path.elementAt(i + 2));
        i += 2;
        break;
      case QPainterPath::CurveToDataElement:
        break;
    }
  }
  return contour;
}

}  // namespace engine
