#pragma once

#include <QUrl>

namespace engine {

/// True when `url` names this machine: "localhost", 127.0.0.0/8 or ::1. Traffic to it never
/// leaves the machine.
bool isLoopbackUrl(const QUrl& url);

/// True when what travels to `url` is safe from the network between: https, or any web address
/// on the loopback. Plain http to another host can be read and changed on the way (a venue's
/// Wi-Fi), so credentials and downloads must not use it.
bool isPrivateTransport(const QUrl& url);

}  // namespace engine
