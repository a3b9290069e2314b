#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include "engine/core/log_file.h"

#include "host/host_options.h"

namespace {
HostCommand parse(QStringList args, const QProcessEnvironment& env = QProcessEnvironment()) {
  args.prepend("zelvora_vantorq");
  return parseHostCommand(args, env);
}
}  // namespace

// Catches options read wrongly or silently accepted when malformed.
TEST(HostOptions, ParsesValidAndRejectsMalformed) {
  const HostCommand c =
      parse({"--fullscreen", "--screen", "1", "--service-url", "http://127.0.0.1:18642/api.php",
             "--virtual-cameras", "3", "--app-id", "77", "--language", "en", "--default-picture",
             "https://img.example.org/p.png", "--min-lap", "7.5", "--gate-gap", "250"});
  ASSERT_TRUE(c.options) << c.text.toStdString();
  const HostOptions& o = *c.options;
  EXPECT_TRUE(o.fullscreen);
  EXPECT_EQ(o.screen, 1);
  EXPECT_EQ(o.serviceUrl, "http://127.0.0.1:18642/api.php");
  EXPECT_EQ(o.virtualCameras, 3);
  EXPECT_EQ(o.appId, "77");
  EXPECT_EQ(o.language, "en");
  EXPECT_EQ(o.defaultPicture, "https://img.example.org/p.png");
  EXPECT_EQ(o.minLapSeconds, 7.5);
  EXPECT_EQ(o.gateGapMs, 250);
  const HostCommand replay =
      parse({"--replay-camera", "heat 1/a.mp4", "--replay-loop", "--replay-camera", "b.mkv"});
  ASSERT_TRUE(replay.options) << replay.text.toStdString();
  // In the order given: camera position i plays file i.
  EXPECT_EQ(replay.options->replayCameras, (QStringList{"heat 1/a.mp4", "b.mkv"}));
  EXPECT_TRUE(replay.options->replayLoop);

  const HostCommand defaults = parse({});
  ASSERT_TRUE(defaults.options);
  EXPECT_FALSE(defaults.options->fullscreen);
  EXPECT_FALSE(defaults.options->screen);
  EXPECT_TRUE(defaults.options->serviceUrl.isEmpty());
  EXPECT_TRUE(defaults.options->appId.isEmpty());
  EXPECT_FALSE(defaults.options->appSecret);
  EXPECT_EQ(defaults.options->virtualCameras, 0);
  EXPECT_TRUE(defaults.options->replayCameras.isEmpty());
  EXPECT_FALSE(defaults.options->replayLoop);

  const QStringList bad[] = {{"--screen", "-1"},
                             {"--screen", "x"},
                             {"--virtual-cameras", "two"},
                             {"--service-url", "file:///etc/passwd"},
                             {"--service-url", "not a url"},
                             {"--app-id", " "},
                             {"--default-picture", "file:///etc/passwd"},
                             {"--app-secret-file", "/no/such/secret"},
                             {"--min-lap", "-1"},
                             {"--min-lap", "fast"},
                             {"--min-lap", "nan"},
                             {"--gate-gap", "0"},
                             {"--gate-gap", "99999"},
                             {"--replay-camera", " "},
                             {"--replay-camera"},
                             {"--no-such-option"}};
  for (const auto& args : bad) {
    const HostCommand r = parse(args);
    EXPECT_FALSE(r.options) << args.join(' ').toStdString();
    EXPECT_EQ(r.exitCode, 2) << args.join(' ').toStdString();
    EXPECT_FALSE(r.text.isEmpty()) << args.join(' ').toStdString();
  }
}

// Catches the application secret sent over plain http to another machine (the venue Wi-Fi reads
// it), a loopback service refused, the operator's opt-out ignored, and limits read wrongly.
TEST(HostOptions, PlainHttpOnlyToTheLoopbackUnlessAllowed) {
  for (const char* url : {"http://127.0.0.1:18642/api.php", "http://localhost/api.php",
                          "http://[::1]:8080/api.php", "https://gp.example.org/api.php"}) {
    EXPECT_TRUE(parse({"--service-url", url}).options) << url;
  }
  for (const char* url : {"http://gp.example.org/api.php", "http://192.0.2.7/api.php"}) {
    const HostCommand refused = parse({"--service-url", url});
    EXPECT_FALSE(refused.options) << url;
    EXPECT_TRUE(refused.text.contains("--allow-insecure-service")) << refused.text.toStdString();
    const HostCommand allowed = parse({"--service-url", url, "--allow-insecure-service"});
    ASSERT_TRUE(allowed.options) << url;
    EXPECT_TRUE(allowed.options->allowInsecureService);
  }
  const HostCommand limits =
      parse({"--max-json-bytes", "1000", "--max-picture-bytes", "2000", "--max-archive-bytes",
             "3000", "--request-deadline-ms", "4000", "--archive-deadline-ms", "5000"});
  ASSERT_TRUE(limits.options) << limits.text.toStdString();
  EXPECT_EQ(limits.options->maxJsonBytes, 1000);
  EXPECT_EQ(limits.options->maxPictureBytes, 2000);
  EXPECT_EQ(limits.options->maxArchiveBytes, 3000);
  EXPECT_EQ(limits.options->requestDeadlineMs, 4000);
  EXPECT_EQ(limits.options->archiveDeadlineMs, 5000);
  EXPECT_FALSE(parse({}).options->maxJsonBytes);
  for (const char* bad : {"0", "-5", "lots"})
    EXPECT_FALSE(parse({"--max-json-bytes", bad}).options) << bad;
}

// Catches the day log's cap read wrongly, a malformed cap accepted, or a cap that never reaches
// the log file (the file would grow to the built-in 50 MB whatever the operator set).
TEST(HostOptions, LogDayCapReachesTheLogFile) {
  EXPECT_EQ(parse({}).options->logMaxDayMb, 50);
  struct Case {
    QStringList args;
    std::optional<int> megabytes;  // nothing when refused
  };
  const Case cases[] = {{{"--log-max-day-mb", "1"}, 1},
                        {{"--log-max-day-mb", "200"}, 200},
                        {{"--log-max-day-mb", "0"}, std::nullopt},
                        {{"--log-max-day-mb", "-3"}, std::nullopt},
                        {{"--log-max-day-mb", "lots"}, std::nullopt},
                        {{"--log-max-day-mb", "100001"}, std::nullopt},
                        {{"--log-max-day-mb"}, std::nullopt}};
  for (const Case& c : cases) {
    const HostCommand r = parse(c.args);
    const std::string what = c.args.join(' ').toStdString();
    EXPECT_EQ(r.options.has_value(), c.megabytes.has_value()) << what;
    if (r.options && c.megabytes) {
      EXPECT_EQ(r.options->logMaxDayMb, *c.megabytes) << what;
    }
    if (!c.megabytes) {
      EXPECT_EQ(r.exitCode, 2) << what;
    }
  }

  // 600 kB of lines: past half of a 1 MB cap (the day's file moves aside), far under 50 MB.
  const QString line(1000, QLatin1Char('x'));
  for (const auto& [args, rotated] :
       {std::pair{QStringList{"--log-max-day-mb", "1"}, true}, std::pair{QStringList{}, false}}) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const HostCommand c = parse(args);
    ASSERT_TRUE(c.options);
    QString why;
    const auto log = openHostLog(*c.options, dir.path(), &why);
    ASSERT_TRUE(log) << why.toStdString();
    for (int i = 0; i < 600; ++i) log->write(line);
    EXPECT_EQ(QFileInfo::exists(log->currentPath() + ".1"), rotated)
        << args.join(' ').toStdString();
    EXPECT_LT(QFileInfo(log->currentPath()).size(),
              qint64(c.options->logMaxDayMb) * 1000 * 1000 / 2);
  }
}

// Catches a secret taken from the command line (readable by every user in the process list), or
// one not read from the environment or the secret file, or a file that does not win over the
// environment.
TEST(HostOptions, SecretFromEnvironmentOrFileOnly) {
  for (const QStringList& args :
       {QStringList{"--app-secret", "s3cret"}, QStringList{"--app-secret=s3cret"}}) {
    const HostCommand r = parse(args);
    EXPECT_FALSE(r.options);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.text.contains("ZELVORA_APP_SECRET")) << r.text.toStdString();
    EXPECT_FALSE(r.text.contains("s3cret"));
  }

  QProcessEnvironment env;
  env.insert("ZELVORA_APP_SECRET", "from-env");
  const HostCommand fromEnv = parse({}, env);
  ASSERT_TRUE(fromEnv.options);
  EXPECT_EQ(fromEnv.options->appSecret, "from-env");

  QTemporaryFile file;
  ASSERT_TRUE(file.open());
  file.write("from-file\n");
  file.flush();
  const HostCommand fromFile = parse({"--app-secret-file", file.fileName()}, env);
  ASSERT_TRUE(fromFile.options) << fromFile.text.toStdString();
  EXPECT_EQ(fromFile.options->appSecret, "from-file");

  QTemporaryFile empty;
  ASSERT_TRUE(empty.open());
  EXPECT_FALSE(parse({"--app-secret-file", empty.fileName()}).options);
}

// Catches --help that misses an option or answers with an error code, and a --version that
// prints nothing; both are parsed without any Qt application object, as before a display exists.
TEST(HostOptions, HelpListsEveryOptionAndVersionAnswers) {
  const HostCommand help = parse({"--help"});
  EXPECT_FALSE(help.options);
  EXPECT_EQ(help.exitCode, 0);
  for (const char* option :
       {"--fullscreen", "--screen", "--service-url", "--app-id", "--app-secret-file", "--language",
        "--default-picture", "--virtual-cameras", "--quit-after-ms", "--screenshot", "--version",
        "--min-lap", "--gate-gap", "--replay-camera", "--replay-loop", "--log-max-day-mb",
        "ZELVORA_APP_SECRET"})
    EXPECT_TRUE(help.text.contains(option)) << option;

  QCoreApplication::setApplicationName("zelvora_vantorq");
  QCoreApplication::setApplicationVersion("9.8.7");
  const HostCommand version = parse({"--version"});
  EXPECT_FALSE(version.options);
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_TRUE(version.text.contains("9.8.7")) << version.text.toStdString();
}
