#pragma once

#include <opencv2/core.hpp>
#include <vector>

/// The difference in gray levels between the white and the black cells of a detected marker:
/// the quad `corners` (in the marker's own corner order) is mapped to a 6 × 6 cell square, and
/// the centres of the cells are averaged by the marker's `bits` (4 × 4, 1 is white; the border
/// cells are black). A printed marker shows a large difference; a blob of noise that happened to
/// decode shows about the noise level.
double markerContrast(const cv::Mat& gray, const std::vector<cv::Point2f>& corners,
                      const cv::Mat& bits);
