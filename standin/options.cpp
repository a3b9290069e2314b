/*
 * Turns a command line and an optional secret from the environment into one checked Options value,
 * or into a message to print. parseOptions declares the options to Qt's parser, then checks
 * syntax, help, stray words, numbers, secret and version text in that order. The first problem
 * ends the work, so a caller gets complete options or none. ParsedOptions tells the outcomes
 * apart: options set, a help text with error false, or a complaint with error true. isVersionText
 * also guards the admin update call, so both ways in accept the same version texts.
 */
#include "options.h"

#include <QCommandLineParser>
#include <QFile>

#include "decimal.h"

namespace standin {
namespace {

// The secret in `path`: its whole text less one line end, which editors and `echo` add.
std::optional<std::string> readSecretFile(const QString& path, std::string& error) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    error = "cannot read --app-secret-file " + path.toStdString() + ": " +
            file.errorString().toStdString();
    return std::nullopt;
  }
  // The file is opened without text mode, so a CRLF ending arrives here as two characters.
  std::string secret = file.readAll().toStdString();
  // The newline has to go first: "abc\r\n" becomes "abc\r" and then "abc". At most one line end is
  // removed, so "abc\n\n" keeps a newline in the secret.
  if (secret.ends_with('\n')) secret.pop_back();
  if (secret.ends_with('\r')) secret.pop_back();
  // A file with nothing but a line end is an error too, rather than a silent fall back to the
  // default secret.
  if (secret.empty()) {
    error = "--app-secret-file " + path.toStdString() + " holds no secret";
    return std::nullopt;
  }
  return secret;
}

}  // namespace

bool isVersionText(const std::string& text) {
  // Refusing a leading dot here also keeps text[i - 1] below in range, because index 0 can then
  // not be a dot.
  if (text.empty() || text.front() == '.' || text.back() == '.') return false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // In "1..2" the dot at index 2 finds another at index 1 and fails; "1.2.0" and a lone "7"
    // pass.
    if (c == '.' && text[i - 1] == '.') return false;
    if (c != '.' && (c < '0' || c > '9')) return false;
  }
  return true;
}

ParsedOptions parseOptions(const QStringList& arguments,
                           const std::optional<std::string>& environmentSecret) {
  QCommandLineParser parser;
  parser.setApplicationDescription(
      "A stand-in competition service on 127.0.0.1.\n"
      "The accepted app_secret is the application's default unless the environment variable " +
      QString(kSecretVariable) + " or --app-secret-file names another.");
  // Makes "-port 0" mean the same as "--port 0" instead of a run of one-letter options.
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  const QCommandLineOption help({"h", "help"}, "This text.");
  const QCommandLineOption port("port", "Port to listen on (0 picks a free one; default 18642).",
                                "N");
  const QCommandLineOption appId("app-id", "Accepted app_id (default 2188371).", "TEXT");
  const QCommandLineOption secretFile(
      "app-secret-file", "Accept the app_secret held in this file (one line).", "PATH");
  // Declared although it is refused below: an undeclared option would end in the parser's general
  // "unknown option" error, without the advice on what to use instead.
  QCommandLineOption secretValue("app-secret", "", "TEXT");
  secretValue.setFlags(QCommandLineOption::HiddenFromHelp);
  const QCommandLineOption confirmAfter(
      "login-confirm-after",
      "Confirm a login after N polls (0: only POST /admin/confirm-login; default 3).", "N");
  const QCommandLineOption refused("login-refused",
                                   "Confirmed accounts may not create competitions.");
  const QCommandLineOption closed("login-closed",
                                  "The login configuration answers allowLogin \"0\".");
  const QCommandLineOption live("live", "Change scores and fill the bracket over time.");
  const QCommandLineOption livePeriod("live-period-ms", "Time between live steps (default 5000).",
                                      "N");
  const QCommandLineOption fault(
      "fault",
      "Inject a fault; KIND is latency (V = ms), http500, hang, malformed, wrongtypes, or code "
      "(V = the answer's code); ENDPOINT may be *. Repeatable.",
      "ENDPOINT:KIND[:V]");
  const QCommandLineOption updateVersion(
      "update-version", "Version announced by the update configuration (default 0.9.0).", "X.Y.Z");
  const QCommandLineOption updateForced("update-forced", "Announce the update as forced.");
  const QCommandLineOption hangCap("hang-cap-ms",
                                   "Longest hold of a hanging request (default 60000).", "N");
  const QCommandLineOption quiet("quiet", "No request log on stderr.");
  parser.addOptions({help, port, appId, secretFile, secretValue, confirmAfter, refused, closed,
                     live, livePeriod, fault, updateVersion, updateForced, hangCap, quiet});

  const auto fail = [](std::string message) { return ParsedOptions{std::nullopt, message, true}; };
  // parse() reports a failure to the caller, where process() would print and exit the program
  // itself.
  if (!parser.parse(arguments)) return fail(parser.errorText().toStdString());
  // Help comes before the checks below, so "--help --port x" still prints the usage text. An
  // unknown option has already failed above.
  if (parser.isSet(help)) {
    // Without an application object the parser cannot know the program's name.
    QString text = parser.helpText();
    text.replace("<executable_name>", "competition-standin");
    return ParsedOptions{std::nullopt, text.toStdString(), false};
  }
  if (!parser.positionalArguments().isEmpty())
    return fail("unexpected argument " + parser.positionalArguments().first().toStdString());
  if (parser.isSet(secretValue)) {
    return fail(
        "--app-secret is not taken on the command line, where every user can read it; "
        "set " +
        std::string(kSecretVariable) + " or use --app-secret-file PATH");
  }

  // Starts from the defaults in the header; an option that was not given leaves its field alone.
  Options options;
  // The integer value of `option` when set; false when it is not a number from min to max.
  const auto integer = [&](const QCommandLineOption& option, long long min, long long max,
                           auto& out) {
    if (!parser.isSet(option)) return true;
    // When an option is repeated, Qt returns the last value given.
    const auto number = parseDecimal<long long>(parser.value(option).toStdString());
    if (!number || *number < min || *number > max) return false;
    // The cast to the caller's type loses nothing, because the limits passed in below fit the
    // target: at most 1000000 for the int fields.
    out = static_cast<std::remove_reference_t<decltype(out)>>(*number);
    return true;
  };
  if (!integer(port, 0, 65535, options.port)) return fail("--port needs a number from 0 to 65535");
  if (!integer(confirmAfter, 0, 1000000, options.loginConfirmAfterPolls))
    return fail("--login-confirm-after needs a number of polls (0 or more)");
  // The durations pass through plain numbers because `integer` cannot write to a chrono type.
  // Preloading them with the defaults keeps those when the option is absent.
  long long periodMs = options.livePeriod.count(), capMs = options.hangCap.count();
  if (!integer(livePeriod, 50, 3600000, periodMs))
    return fail("--live-period-ms needs a number from 50 to 3600000");
  if (!integer(hangCap, 1, 600000, capMs))
    return fail("--hang-cap-ms needs a number from 1 to 600000");
  options.livePeriod = std::chrono::milliseconds(periodMs);
  options.hangCap = std::chrono::milliseconds(capMs);

  if (parser.isSet(appId)) {
    options.appId = parser.value(appId).toStdString();
    if (options.appId.empty()) return fail("--app-id needs a non-empty value");
  }
  // The file is looked at first, and a file that cannot be used ends the parse instead of falling
  // through to the environment.
  if (parser.isSet(secretFile)) {
    std::string error;
    const auto secret = readSecretFile(parser.value(secretFile), error);
    if (!secret) return fail(error);
    options.appSecret = *secret;
  } else if (environmentSecret && !environmentSecret->empty()) {
    options.appSecret = *environmentSecret;
  }

  // The fault texts are passed on as typed; their form is not checked here.
  for (const QString& text : parser.values(fault)) options.faults.push_back(text.toStdString());
  if (parser.isSet(updateVersion)) {
    options.updateVersion = parser.value(updateVersion).toStdString();
    if (!isVersionText(options.updateVersion))
      return fail("--update-version needs numbers joined by '.'");
  }
  options.loginRefused = parser.isSet(refused);
  options.loginClosed = parser.isSet(closed);
  options.live = parser.isSet(live);
  options.updateForced = parser.isSet(updateForced);
  options.quiet = parser.isSet(quiet);
  return ParsedOptions{options, "", false};
}

}  // namespace standin
