/*
 * Turns SVG path text into a QPainterPath in one pass from left to right. A small reader hands out
 * command letters and numbers, while the parse loop carries the current point, the subpath's
 * start, the last control point and the previous command from one segment to the next. Text that
 * does not fit ends the parse with no result, so a half-built path is not returned.
 */
#include "svg_path.h"

#include <cctype>
#include <cstdlib>
#include <vector>

namespace standin {
namespace {

// Keeps a reference to the text, so the string must outlive the reader.
class Reader {
 public:
  explicit Reader(const std::string& text) : text_(text) {}

  void skipSeparators() {
    while (pos_ < text_.size() &&
           (std::isspace(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == ',')) {
      ++pos_;
    }
  }
  bool atEnd() {
    skipSeparators();
    return pos_ >= text_.size();
  }
  bool atCommand() {
    skipSeparators();
    return pos_ < text_.size() && std::isalpha(static_cast<unsigned char>(text_[pos_])) &&
           text_[pos_] != 'e' && text_[pos_] != 'E';
  }
  // Reads without a bounds check, so atCommand() must have returned true just before.
  char command() { return text_[pos_++]; }
  std::optional<double> number() {
    skipSeparators();
    if (pos_ >= text_.size()) return std::nullopt;
    const char* start = text_.c_str() + pos_;
    char* end = nullptr;
    // strtod stops where the number ends, so "10-5" reads as 10 and then -5 without a separator.
    const double value = std::strtod(start, &end);
    if (end == start) return std::nullopt;
    pos_ += static_cast<size_t>(end - start);
    return value;
  }

 private:
  const std::string& text_;
  size_t pos_ = 0;
};

}  // namespace

std::optional<QPainterPath> parseSvgPath(const std::string& data) {
  Reader reader(data);
  QPainterPath path;
  QPointF current, start, lastControl;
  char previous = 0;
  while (!reader.atEnd()) {
    if (!reader.atCommand()) return std::nullopt;
    const char cmd = reader.command();
    const bool relative = std::islower(static_cast<unsigned char>(cmd));
    const char op = static_cast<char>(std::toupper(static_cast<unsigned char>(cmd)));
    if (op == 'Z') {
      path.closeSubpath();
      // Closing returns to the subpath's start, and a following relative command counts from
      // there.
      current = start;
      previous = op;
      continue;
    }
    const int arity = op == 'H' || op == 'V' ? 1 : op == 'C' ? 6 : op == 'S' || op == 'Q' ? 4 : 2;
    if (op != 'M' && op != 'L' && op != 'H' && op != 'V' && op != 'C' && op != 'S' && op != 'Q' &&
        op != 'T') {
      return std::nullopt;
    }
    bool first = true;
    // A command repeats while numbers follow it.
    while (first || (!reader.atEnd() && !reader.atCommand())) {
      std::vector<double> v;
      for (int i = 0; i < arity; ++i) {
        const auto n = reader.number();
        if (!n) return std::nullopt;
        v.push_back(*n);
      }
      // Fixed for the whole segment: from (10,10), "c 1 1 2 2 3 3" has controls (11,11) and
      // (12,12) and ends at (13,13).
      const QPointF base = relative ? current : QPointF();
      auto point = [&](int i) { return base + QPointF(v[i], v[i + 1]); };
      const bool smooth = (op == 'S' && (previous == 'C' || previous == 'S')) ||
                          (op == 'T' && (previous == 'Q' || previous == 'T'));
      // Mirrors the last control point through the current one: (8,3) about (10,0) gives (12,-3).
      // Without a preceding curve of the same family, lastControl may be stale, so the current
      // point serves instead.
      const QPointF reflected = smooth ? 2 * current - lastControl : current;
      switch (op) {
        case 'M':
          current = point(0);
          if (first) {
            path.moveTo(current);
            start = current;
          } else {
            path.lineTo(current);  // extra pairs after M are lines
          }
          break;
        case 'L':
          current = point(0);
          path.lineTo(current);
          break;
        case 'H':
          current.setX(v[0] + (relative ? current.x() : 0));
          path.lineTo(current);
          break;
        case 'V':
          current.setY(v[0] + (relative ? current.y() : 0));
          path.lineTo(current);
          break;
        case 'C':
          lastControl = point(2);
          path.cubicTo(point(0), lastControl, point(4));
          current = point(4);
          break;
        case 'S':
          lastControl = point(0);
          path.cubicTo(reflected, lastControl, point(2));
          current = point(2);
          break;
        case 'Q':
          lastControl = point(0);
          path.quadTo(lastControl, point(2));
          current = point(2);
          break;
        case 'T':
          // The implied control point is stored too, so that a chain of T commands keeps
          // reflecting.
          lastControl = reflected;
          path.quadTo(lastControl, point(0));
          current = point(0);
          break;
      }
      previous = op;
      first = false;
    }
  }
  // Qt also counts a path with a lone moveTo as empty, so "M 5 5" gives no result.
  if (path.isEmpty()) return std::nullopt;
  return path;
}

}  // namespace standin
