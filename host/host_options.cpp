/*
 * Turns the command line and environment into one HostCommand: either checked options with code 0,
 * or no options with a text to print and an exit code, 0 for help and version, 2 for an error.
 * Parsing stops at the first problem, so the caller gets a single message and no half-filled
 * options. Secrets are accepted from a file or the environment, and typed ones are refused before
 * the parser runs. The log is opened separately, from options that have already passed these
 * checks.
 */
#include "host/host_options.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include "engine/core/log_file.h"
#include "engine/net/url_safety.h"

namespace {

// The missing options tell the caller not to start; 2 separates a bad command line from help and
// version, which end with 0.
HostCommand fail(const QString& text) {
  return HostCommand{std::nullopt, text, 2};
}

bool isWebUrl(const QUrl& url) {
  return url.isValid() && (url.scheme() == "http" || url.scheme() == "https") &&
         !url.host().isEmpty();
}

// The secret file's first line; nothing when it cannot be read or holds no secret.
std::optional<QString> readSecretFile(const QString& path, QString* why) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    *why = "cannot read --app-secret-file " + path + ": " + file.errorString();
    return std::nullopt;
  }
  // At most 4096 bytes of the first line are taken, and trimming drops the line ending along with
  // surrounding blanks. A blank first line therefore counts as no secret, even if later lines hold
  // text.
  const QString secret = QString::fromUtf8(file.readLine(4096)).trimmed();
  if (secret.isEmpty()) {
    *why = "--app-secret-file " + path + " holds no secret";
    return std::nullopt;
  }
  return secret;
}

}  // namespace

// The order matters: typed secrets are refused first, then syntax errors, then help and version
// are answered, and only then are option values checked. So --help with a bad --screen value still
// prints the help, while an unknown option beside --help is an error.
HostCommand parseHostCommand(const QStringList& arguments, const QProcessEnvironment& environment) {
  // A secret typed on the command line is visible to every user in the process list: refuse it
  // before anything else, with the ways that are not.
  for (const QString& a : arguments.mid(1)) {
    // The equals sign in the prefix keeps --app-secret-file, which is allowed, from matching.
    if (a == "--app-secret" || a.startsWith("--app-secret="))
      return fail(QStringLiteral("the application secret is not taken from the command line: set "
                                 "%1 or use --app-secret-file PATH")
                      .arg(kAppSecretVariable));
  }

  QCommandLineParser parser;
  parser.setApplicationDescription(
      QStringLiteral("Race display and camera lap timing for the venue screen.\n\nThe service's "
                     "application secret comes from the environment variable %1 or from the file "
                     "named by --app-secret-file, never from a command-line value.")
          .arg(kAppSecretVariable));
  const QCommandLineOption help({"h", "help"}, "Show this help and exit.");
  const QCommandLineOption version({"v", "version"}, "Show the version and exit.");
  const QCommandLineOption fullscreen("fullscreen",
                                      "Start in fullscreen (F11 toggles, Esc leaves).");
  const QCommandLineOption screen("screen", "Open the window on screen <n> (0-based).", "n");
  const QCommandLineOption serviceUrl(
      "service-url", "Base URL of the competition service (ends in /api.php).", "url");
  const QCommandLineOption appId("app-id", "Application id sent to the service.", "id");
  const QCommandLineOption secretFile(
      "app-secret-file", "Read the service's application secret from the first line of <path>.",
      "path");
  const QCommandLineOption language("language", "Language sent to the service (e.g. zh, en).",
                                    "code");
  const QCommandLineOption defaultPicture(
      "default-picture",
      "Picture of a participant without one: a full address, or a path on the service's host.",
      "url");
  // The default "0" lets the value be read below without asking whether the option was given;
  // quit-after-ms works the same way.
  const QCommandLineOption cameras("virtual-cameras", "Add <n> synthetic cameras.", "n", "0");
  const QCommandLineOption replayCamera(
      "replay-camera",
      "Play the video <file> as a camera (repeatable; the i-th file is camera position i).",
      "file");
  const QCommandLineOption replayLoop("replay-loop", "Start replayed files over at their end.");
  const QCommandLineOption quitAfter("quit-after-ms", "Quit after <ms> milliseconds.", "ms", "0");
  const QCommandLineOption screenshot("screenshot", "Save the window to <file> before quitting.",
                                      "file");
  const QCommandLineOption minLap(
      "min-lap",
      "Shortest lap counted, in seconds (default 5): a start/finish passage sooner is recorded "
      "as short and not counted.",
      "s");
  const QCommandLineOption gateGap(
      "gate-gap",
      "Longest run of frames, in milliseconds (default 200), in which a gate's marker may go "
      "unread within one passage.",
      "ms");
  const QCommandLineOption insecure(
      "allow-insecure-service",
      "Accept plain http for a service or update address on another machine (the secret and "
      "the update can then be read and changed on the network).");
  const QCommandLineOption maxJson("max-json-bytes", "Largest service answer taken.", "bytes");
  const QCommandLineOption maxPicture("max-picture-bytes", "Largest picture taken.", "bytes");
  const QCommandLineOption maxArchive("max-archive-bytes", "Largest update archive taken.",
                                      "bytes");
  const QCommandLineOption deadline("request-deadline-ms",
                                    "Time one service or picture request may take in all.", "ms");
  const QCommandLineOption archiveDeadline(
      "archive-deadline-ms", "Time the update archive's download may take in all.", "ms");
  const QCommandLineOption logMaxDay(
      "log-max-day-mb", "Most a day's log files may hold together, in megabytes (default 50).",
      "mb");
  parser.addOptions({help,         version,    fullscreen, screen,         serviceUrl,
                     appId,        secretFile, language,   defaultPicture, cameras,
                     quitAfter,    screenshot, minLap,     gateGap,        insecure,
                     maxJson,      maxPicture, maxArchive, deadline,       archiveDeadline,
                     replayCamera, replayLoop, logMaxDay});
  // parse() reports a failure to this function, whereas process() would print and exit by itself,
  // leaving the caller no HostCommand.
  if (!parser.parse(arguments)) return fail(parser.errorText());
  if (parser.isSet(help)) {
    // Without an application object the parser cannot name the program itself.
    QString text = parser.helpText();
    text.replace(QStringLiteral("<executable_name>"), QFileInfo(arguments.value(0)).fileName());
    return HostCommand{std::nullopt, text, 0};
  }
  if (parser.isSet(version))
    return HostCommand{
        std::nullopt,
        QCoreApplication::applicationName() + " " + QCoreApplication::applicationVersion() + "\n",
        0};

  // Fields whose option is absent and has no default here keep the initial values of HostOptions.
  HostOptions o;
  o.fullscreen = parser.isSet(fullscreen);
  QString why;
  // Reads a whole number of at least min. On failure it leaves *out alone and puts the message in
  // why, which the caller returns or replaces with its own. Text such as "5x", an empty value or a
  // number too big for int fails in toInt.
  auto readInt = [&](const QCommandLineOption& opt, int min, int* out) {
    bool ok = false;
    const int v = parser.value(opt).toInt(&ok);
    if (!ok || v < min) {
      why = "invalid value for --" + opt.names().first() + ": " + parser.value(opt);
      return false;
    }
    *out = v;
    return true;
  };
  // Unlike the camera count, this option has no default, so reading it when absent would fail on
  // an empty text.
  if (parser.isSet(screen)) {
    int n = 0;
    if (!readInt(screen, 0, &n)) return fail(why);
    o.screen = n;
  }
  if (!readInt(cameras, 0, &o.virtualCameras)) return fail(why);
  if (!readInt(quitAfter, 0, &o.quitAfterMs)) return fail(why);
  // values() keeps the order of the command line, which sets the camera positions: the first file
  // given is the first in the list.
  for (const QString& file : parser.values(replayCamera)) {
    if (file.trimmed().isEmpty()) return fail("empty value for --replay-camera");
    o.replayCameras << file;
  }
  o.replayLoop = parser.isSet(replayLoop);
  // The upper bound is tested only after readInt has succeeded, so it sees the new value. Both
  // failures give the same message with the full range, in place of the one in why.
  if (parser.isSet(logMaxDay) && (!readInt(logMaxDay, 1, &o.logMaxDayMb) || o.logMaxDayMb > 100000))
    return fail("invalid value for --log-max-day-mb (megabytes, 1 to 100000): " +
                parser.value(logMaxDay));
  if (parser.isSet(minLap)) {
    bool ok = false;
    const double seconds = parser.value(minLap).toDouble(&ok);
    if (!ok || !(seconds >= 0) || seconds > 3600)
      return fail("invalid value for --min-lap (seconds, 0 to 3600): " + parser.value(minLap));
    o.minLapSeconds = seconds;
  }
  if (parser.isSet(gateGap)) {
    int ms = 0;
    if (!readInt(gateGap, 1, &ms) || ms > 5000)
      return fail("invalid value for --gate-gap (milliseconds, 1 to 5000): " +
                  parser.value(gateGap));
    o.gateGapMs = ms;
  }
  // Must be set before the service address is checked, as that check reads it. The place of the
  // two options on the command line does not matter.
  o.allowInsecureService = parser.isSet(insecure);
  if (parser.isSet(serviceUrl)) {
    // Strict mode makes a malformed address invalid instead of quietly repairing it.
    const QUrl url(parser.value(serviceUrl), QUrl::StrictMode);
    if (!isWebUrl(url))
      return fail("invalid --service-url (need http:// or https://): " + parser.value(serviceUrl));
    // Every request carries the application secret in its address.
    if (!engine::isPrivateTransport(url) && !o.allowInsecureService)
      return fail("refusing plain http to " + url.host() +
                  ": the application secret would cross the network readable; use https, or "
                  "--allow-insecure-service if you must");
    o.serviceUrl = url.toString();
  }
  // The pairs hold pointers so one loop can check each option and write its field. The list needs
  // one common pair type, so all five fields must have the same type.
  for (const auto& [option, field] :
       {std::pair{&maxJson, &o.maxJsonBytes}, std::pair{&maxPicture, &o.maxPictureBytes},
        std::pair{&maxArchive, &o.maxArchiveBytes}, std::pair{&deadline, &o.requestDeadlineMs},
        std::pair{&archiveDeadline, &o.archiveDeadlineMs}}) {
    if (!parser.isSet(*option)) continue;
    bool ok = false;
    const qint64 v = parser.value(*option).toLongLong(&ok);
    // Zero is refused as well, so it cannot be used to mean "no limit".
    if (!ok || v <= 0)
      return fail("invalid value for --" + option->names().first() + ": " + parser.value(*option));
    *field = v;
  }
  // An option given with only blanks is an error and does not fall back to the default.
  for (const auto& [option, field] :
       {std::pair{&appId, &o.appId}, std::pair{&language, &o.language}}) {
    if (!parser.isSet(*option)) continue;
    *field = parser.value(*option).trimmed();
    if (field->isEmpty()) return fail("empty value for --" + option->names().first());
  }
  if (parser.isSet(defaultPicture)) {
    const QString picture = parser.value(defaultPicture).trimmed();
    // A leading slash is enough for a path; anything else must be a full web address, so
    // "pics/a.png" is refused.
    if (!picture.startsWith('/') && !isWebUrl(QUrl(picture, QUrl::StrictMode)))
      return fail(
          "invalid --default-picture (need http://, https:// or a path beginning with /): " +
          picture);
    o.defaultPicture = picture;
  }
  if (parser.isSet(secretFile)) {
    // The file wins over the environment variable, and a file that fails ends the parse without
    // trying the variable.
    o.appSecret = readSecretFile(parser.value(secretFile), &why);
    if (!o.appSecret) return fail(why);
  } else if (environment.contains(kAppSecretVariable)) {
    // A variable that is set but blank is an error, while an unset one leaves the options without
    // a secret and parsing still succeeds.
    const QString secret = environment.value(kAppSecretVariable).trimmed();
    if (secret.isEmpty())
      return fail(QStringLiteral("%1 is set but empty").arg(kAppSecretVariable));
    o.appSecret = secret;
  }
  // Empty when the option was not given.
  o.screenshot = parser.value(screenshot);
  return HostCommand{o, {}, 0};
}

// Megabytes are decimal here: the documented default of 50 gives 50,000,000 bytes. The value is
// widened before multiplying because the largest accepted setting, 100000, gives 100,000,000,000
// bytes, which does not fit in a 32-bit int.
std::shared_ptr<engine::LogFile> openHostLog(const HostOptions& options, const QString& folder,
                                             QString* why) {
  engine::LogFile::Options logOptions;
  logOptions.maxDayBytes = qint64(options.logMaxDayMb) * 1000 * 1000;
  return engine::LogFile::open(folder, why, logOptions);
}
