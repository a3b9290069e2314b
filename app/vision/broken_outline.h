#pragma once

#include <array>
#include <opencv2/core.hpp>
#include <vector>

/// A marker outline recovered from a dark region that is no quadrilateral: an occluder across the
/// marker's edge merged with its black square, or broke it.
struct BrokenOutline {
  /// When `partial` is false: the four corners of the black square, clockwise in the picture,
  /// where the lines of its sides meet (one corner may lie hidden under the occluder).
  /// When `partial` is true: the seen part of the square, clockwise: `corners[0]` and
  /// `corners[1]` end the side seen whole, `corners[2]` and `corners[3]` are where the two sides
  /// next to it run under the occluder (in that order, `corners[2]` on the side from
  /// `corners[1]`). The square goes on beyond them by an unknown length.
  std::array<cv::Point2f, 4> corners{};
  bool partial = false;
};

/// Finds the outlines of markers in the outer boundaries of the dark regions of `binary` (dark:
/// non-zero) whose polygon has runs of long straight edges meeting at convex corners as a
/// square's do: two such corners (one side seen whole and the start of the two next to it) give a
/// partial outline, three or four give the square from the lines of its four sides. The sides are
/// lines fitted to the boundary's pixels. A region whose polygon is a plain quadrilateral is left
/// out (the library reads those). Corners are in `binary`'s pixels times `scale` plus `offset`;
/// the side seen whole is at least `minSide` pixels of `binary` long. At most `maxOutlines` are
/// returned, longest seen side first.
std::vector<BrokenOutline> findBrokenOutlines(const cv::Mat& binary, double minSide, float scale,
                                              cv::Point2f offset, int maxOutlines);
