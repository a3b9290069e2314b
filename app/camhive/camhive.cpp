/*
 * Forwards each camera request to whatever CamhivePlatform::instance() returns at that moment, so
 * a platform swapped with setInstance serves the next request. Callbacks are moved straight
 * through, and both values and failures reach them as a CamhiveResult.
 */
#include "app/camhive/camhive.h"

#include <QString>

#include "engine/core/log.h"

void Camhive::getDeviceList(CamhiveCallback<QStringList> done) const {
  engine::logText("getDeviceList");
  CamhivePlatform::instance().getDeviceList(std::move(done));
}

void Camhive::open(int camNum, int deviceIndex, CamhiveCallback<bool> done) const {
  // The device index comes first in the text, the reverse of the parameter order: open(1, 0) logs
  // "open 0 1".
  engine::logText("open " + QString::number(deviceIndex) + " " + QString::number(camNum));
  CamhivePlatform::instance().open(camNum, deviceIndex, std::move(done));
}

void Camhive::captureFrame(int camNum, CamhiveCallback<std::optional<CamhiveFrame>> done) const {
  CamhivePlatform::instance().captureFrame(camNum, std::move(done));
}

void Camhive::release(int camNum, CamhiveCallback<void> done) const {
  CamhivePlatform::instance().release(camNum, std::move(done));
}

void Camhive::openTagged(int camNum, int deviceIndex, std::uint64_t token,
                         CamhiveCallback<bool> done) const {
  // Logs the same text as open, without the token.
  engine::logText("open " + QString::number(deviceIndex) + " " + QString::number(camNum));
  CamhivePlatform::instance().openTagged(camNum, deviceIndex, token, std::move(done));
}

void Camhive::releaseTagged(int camNum, std::uint64_t token, CamhiveCallback<void> done) const {
  CamhivePlatform::instance().releaseTagged(camNum, token, std::move(done));
}
