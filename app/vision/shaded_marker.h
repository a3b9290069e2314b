#pragma once

#include <array>
#include <cstdint>
#include <opencv2/aruco.hpp>
#include <optional>
#include <vector>

/// A marker read by `readShadedMarker`: its id and its corners in the marker's own order.
struct ShadedRead {
  int id = -1;
  std::array<cv::Point2f, 4> corners{};
  double gap = 0;  // gray levels between the inner cells read white and those read black
};

/// Every marker of a 4 × 4 dictionary as 16 bits (row by row from the top left), in its four
/// rotations.
using MarkerCodes = std::vector<std::array<std::uint16_t, 4>>;
MarkerCodes markerCodes(const cv::aruco::Dictionary& dictionary);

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

/// Reads a marker of which only the part up to `seenDepth` cells from the side `quad[0]`–
/// `quad[1]` is in sight (an occluder hides the rest), from the rows of cells seen (their centre
/// a third of a cell inside that part), with the same checks as `readShadedMarker` on them (a
/// plane for the lighting). Every inner cell must be seen (only the border may be hidden): a
/// hidden inner cell could only be guessed from the dictionary, and a marker of another
/// dictionary under a board may match one of ours in the cells in sight. What hides the rest
/// must look like an occluder: one flat surface darker than the white cells that reaches past
/// the square's sides (not a quiet zone, picture or more cells beyond a square seen whole). The
/// bits must match a dictionary marker exactly, as in `readShadedMarker`. `codes` are
/// `markerCodes(dictionary)`.
std::optional<ShadedRead> readPartlyHiddenMarker(const cv::Mat& gray,
                                                 const std::vector<cv::Point2f>& quad,
                                                 double seenDepth,
                                                 const cv::aruco::Dictionary& dictionary,
                                                 const MarkerCodes& codes, double noiseSigma,
                                                 double minGap);
