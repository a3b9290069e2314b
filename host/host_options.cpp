#include "host/host_options.h"

#include <QCommandLineParser>
#include <QUrl>

std::optional<HostOptions> parseHostOptions(const QStringList& arguments, QString* error) {
  QCommandLineParser parser;
  parser.setApplicationDescription("Race display and camera lap timing for the venue screen.");
  parser.addHelpOption();
  parser.addVersionOption();
  const QCommandLineOption fullscreen("fullscreen",
                                      "Start in fullscreen (F11 toggles, Esc leaves).");
  const QCommandLineOption screen("screen", "Open the window on screen <n> (0-based).", "n");
  const QCommandLineOption serviceUrl(
      "service-url", "Base URL of the competition service (ends in /api.php).", "url");
  const QCommandLineOption cameras("virtual-cameras", "Add <n> synthetic cameras.", "n", "0");
  const QCommandLineOption quitAfter("quit-after-ms", "Quit after <ms> milliseconds.", "ms", "0");
  const QCommandLineOption screenshot("screenshot", "Save the window to <file> before quitting.",
                                      "file");
  parser.addOptions({fullscreen, screen, serviceUrl, cameras, quitAfter, screenshot});
  if (!parser.parse(arguments)) {
    if (error) *error = parser.errorText();
    return std::nullopt;
  }
  if (parser.isSet("help") || parser.isSet("version")) {
    if (error) *error = parser.isSet("help") ? parser.helpText() : QString();
    return std::nullopt;
  }
  HostOptions o;
  o.fullscreen = parser.isSet(fullscreen);
  auto readInt = [&](const QCommandLineOption& opt, int min, int* out) {
    bool ok = false;
    const int v = parser.value(opt).toInt(&ok);
    if (!ok || v < min) {
      if (error) *error = "invalid value for --" + opt.names().first() + ": " + parser.value(opt);
      return false;
    }
    *out = v;
    return true;
  };
  if (parser.isSet(screen)) {
    int n = 0;
    if (!readInt(screen, 0, &n)) return std::nullopt;
    o.screen = n;
  }
  if (!readInt(cameras, 0, &o.virtualCameras)) return std::nullopt;
  if (!readInt(quitAfter, 0, &o.quitAfterMs)) return std::nullopt;
  if (parser.isSet(serviceUrl)) {
    const QUrl url(parser.value(serviceUrl), QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != "http" && url.scheme() != "https")) {
      if (error)
        *error = "invalid --service-url (need http:// or https://): " + parser.value(serviceUrl);
      return std::nullopt;
    }
    o.serviceUrl = url.toString();
  }
  o.screenshot = parser.value(screenshot);
  return o;
}
