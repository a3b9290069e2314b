#pragma once

#include <opencv2/aruco.hpp>
#include <optional>
#include <vector>

#include "app/vision/shaded_marker.h"

/// Reads a candidate square whose cells a blur has run into one another (a fast pass, a lens out
/// of focus), up to about a cell and a half, where reading each cell's own level fails: a dark
/// cell between light ones comes out grey, and the black border takes on the light of the quiet
/// zone and of the white cells.
///
/// The square (`quad`, clockwise in the picture) is sampled on a grid of its cells and the
/// quiet zone round it. For each of a set of blurs (lines of several lengths and directions,
/// and defocus) the picture is fitted by least squares as the black level with a lighting slope,
/// plus the quiet zone and each of the 16 inner cells, each blurred by it; the blur that fits
/// best gives each cell's own level. A pattern is accepted only when it is unmistakable: the
/// cells split into dark and light with a gap of at least `minGap` gray levels and four noise
/// deviations, the dark cells lie on the border's black, the quiet zone is light, the fit leaves
/// little but noise, the bits match a dictionary marker exactly in some rotation, and that marker
/// fits clearly better than any other marker of the dictionary in any rotation.
std::optional<ShadedRead> readBlurredMarker(const cv::Mat& gray,
                                            const std::vector<cv::Point2f>& quad,
                                            const cv::aruco::Dictionary& dictionary,
                                            double noiseSigma, double minGap);
