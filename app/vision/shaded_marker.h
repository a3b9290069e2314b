#pragma once

#include <array>
#include <opencv2/aruco.hpp>
#include <optional>
#include <vector>

/// A marker read by `readShadedMarker`: its id and its corners in the marker's own order.
struct ShadedRead {
  int id = -1;
  std::array<cv::Point2f, 4> corners{};
};

/// Reads a candidate square whose lighting changes across it (glare, a shadow, a lamp) where
/// one threshold for the whole square fails: the square (`quad`, clockwise in the picture) is
/// mapped to 6 × 6 cells, a smooth (quadratic) lighting surface is fitted to the 20 border cells
/// (all black on a marker), then again with the inner cells that read dark, and the 16 inner
/// cells are read by how far they rise above it.
///
/// A cell pattern is accepted only when it is unmistakable: the inner cells split into two
/// groups by a gap of at least `minGap` gray levels (and four noise deviations of a cell mean),
/// the border and the dark inner cells all lie within a third of that gap of the surface, and
/// the bits match a dictionary marker exactly in some rotation. Anything else gives nothing.
std::optional<ShadedRead> readShadedMarker(const cv::Mat& gray,
                                           const std::vector<cv::Point2f>& quad,
                                           const cv::aruco::Dictionary& dictionary,
                                           double noiseSigma, double minGap);
