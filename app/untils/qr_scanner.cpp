/*
 * Holds the state and passes reports on to whichever listener callbacks are set.
 */
#include "app/untils/qr_scanner.h"

QString QrScanner::errorName(Error error) {
  switch (error) {
    case Error::noCamera:
      return QStringLiteral("noCamera");
    case Error::cameraError:
      return QStringLiteral("cameraError");
  }
  return QStringLiteral("unknown");
}

void QrScanner::setState(State state) {
  if (state == state_) return;
  // Stored before the callback, so a listener that asks state() sees the new value.
  state_ = state;
  if (listener_.onState) listener_.onState(state);
}

void QrScanner::reportDetection(const QStringList& texts) {
  if (listener_.onDetect) listener_.onDetect(texts);
}

void QrScanner::reportError(Error error) {
  // The state changes first, so onError already finds the scanner failed.
  setState(State::failed);
  if (listener_.onError) listener_.onError(error);
}
