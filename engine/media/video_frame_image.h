#pragma once

#include <QImage>

class QVideoFrame;

namespace engine {

/// The picture of a decoded video frame, ready to paint (Format_RGB32). Planar and semi-planar
/// YUV frames (what the clip decoders deliver) are converted on the CPU with the frame's own
/// colour matrix and range; Qt's own conversion would go through an OpenGL context where one
/// exists, which on a software-rendered X server costs far more than a frame period.
QImage videoFrameToImage(const QVideoFrame& frame);

}  // namespace engine
