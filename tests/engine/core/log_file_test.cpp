// The operator's log on disk (LogFile) and what every log line goes through (log.h).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/log_file.h"
#include "engine/platform/durable_file.h"

namespace {

// A clock the test moves by hand.
struct TestClock {
  QDateTime now{QDate(2026, 3, 14), QTime(23, 59, 58)};
  engine::LogFile::Clock clock() {
    return [this] { return now; };
  }
};

QString readAll(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll());
}

void touch(const QString& path) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
}

// Routes the process's log lines to a file for one test, and back to standard output after it.
class LogToFile : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    log = engine::LogFile::open(dir.path(), nullptr, clock.clock());
    ASSERT_TRUE(log);
    engine::setLogFile(log);
    engine::setLogToConsole(false);
  }
  void TearDown() override {
    engine::setLogFile(nullptr);
    engine::setLogToConsole(true);
  }
  QString today() const { return readAll(log->currentPath()); }

  QTemporaryDir dir;
  TestClock clock;
  std::shared_ptr<engine::LogFile> log;
};

}  // namespace

// Catches lines lost, unstamped or written to the wrong day's file, and a day change that keeps
// writing into yesterday's file.
TEST_F(LogToFile, OneFilePerDayWithStampedLines) {
  engine::logLine("currentPage", "2");
  clock.now = clock.now.addSecs(3);  // past midnight
  engine::logText("second\nline");
  const QString first = readAll(dir.filePath("2026-03-14.log"));
  const QString second = readAll(dir.filePath("2026-03-15.log"));
  EXPECT_EQ(first, "2026-03-14 23:59:58.000 currentPage=======2\n");
  EXPECT_EQ(second, "2026-03-15 00:00:01.000 second\nline\n");
  EXPECT_EQ(log->currentPath(), dir.filePath("2026-03-15.log"));
}

// Catches per-frame lines filling the day's file (tens of megabytes an hour at a race).
TEST_F(LogToFile, FrequentLinesStayOutOfTheFile) {
  engine::logFrequent("myDetectMarkers=false===true");
  engine::logText("lapCounted");
  EXPECT_EQ(today(), "2026-03-14 23:59:58.000 lapCounted\n");
}

// Catches a restart that truncates the day's file instead of appending to it.
TEST_F(LogToFile, ReopeningAppends) {
  engine::logText("before");
  log = engine::LogFile::open(dir.path(), nullptr, clock.clock());
  ASSERT_TRUE(log);
  engine::setLogFile(log);
  engine::logText("after");
  EXPECT_EQ(today().count('\n'), 2) << today().toStdString();
}

// Catches old files kept forever, recent ones (or files that are not ours) removed, at start
// and when a running application crosses midnight.
TEST(LogFile, KeepsFourteenDaysOfFiles) {
  QTemporaryDir dir;
  TestClock clock;
  clock.now = QDateTime(QDate(2026, 3, 20), QTime(23, 59, 59));
  const QDate today = clock.now.date();
  for (int age : {1, 12, 13, 14, 15, 40})
    touch(dir.filePath(today.addDays(-age).toString("yyyy-MM-dd") + ".log"));
  for (const char* other : {"notes.txt", "2026-01-01.log.gz", "2026-13-45.log"})
    touch(dir.filePath(other));

  auto log = engine::LogFile::open(dir.path(), nullptr, clock.clock());
  ASSERT_TRUE(log);
  auto present = [&](int age) {
    return QFile::exists(dir.filePath(today.addDays(-age).toString("yyyy-MM-dd") + ".log"));
  };
  for (int age : {0, 1, 12, 13}) EXPECT_TRUE(present(age)) << "age " << age;
  for (int age : {14, 15, 40}) EXPECT_FALSE(present(age)) << "age " << age;
  for (const char* other : {"notes.txt", "2026-01-01.log.gz", "2026-13-45.log"})
    EXPECT_TRUE(QFile::exists(dir.filePath(other))) << other;

  clock.now = clock.now.addSecs(1);  // a new day: the 13-day-old file is now 14 days old
  log->write("tomorrow");
  EXPECT_FALSE(present(13));
  EXPECT_TRUE(present(12));
}

// Catches a folder that cannot be written taken for a working log (lines silently lost).
TEST(LogFile, UnwritableFolderIsReported) {
  QTemporaryDir dir;
  touch(dir.filePath("file"));
  QString why;
  EXPECT_EQ(engine::LogFile::open(dir.filePath("file/logs"), &why), nullptr);
  EXPECT_FALSE(why.isEmpty());
}

// Catches a log folder outside the user's state folder, or a relative XDG_STATE_HOME obeyed.
TEST(LogFile, DefaultFolderFollowsXdgState) {
  const QByteArray saved = qgetenv("XDG_STATE_HOME");
  qputenv("XDG_STATE_HOME", "/srv/state");
  EXPECT_EQ(engine::LogFile::defaultFolder("zv"), "/srv/state/zv/logs");
  qputenv("XDG_STATE_HOME", "relative/state");
  EXPECT_EQ(engine::LogFile::defaultFolder("zv"), QDir::homePath() + "/.local/state/zv/logs");
  qunsetenv("XDG_STATE_HOME");
  EXPECT_EQ(engine::LogFile::defaultFolder("zv"), QDir::homePath() + "/.local/state/zv/logs");
  if (!saved.isNull()) qputenv("XDG_STATE_HOME", saved);
}

// Catches a secret or a credential-carrying query reaching a log line, in plain or
// percent-encoded form, and a masking that mangles the rest of the line.
TEST_F(LogToFile, SecretsAndQueriesNeverWritten) {
  engine::hideInLog("S3cr+t/Key");
  struct Case {
    QString line, written;
  };
  const std::vector<Case> cases = {
      {"post=======1==Connection refused==S3cr+t/Key",
       "post=======1==Connection refused==<hidden>"},
      {"body app_secret=S3cr%2Bt%2FKey&x=1", "body app_secret=<hidden>&x=1"},
      {"Error transferring http://h:1/api.php/x?app_id=2&app_secret=abc - server replied: Bad",
       "Error transferring http://h:1/api.php/x?<hidden> - server replied: Bad"},
      {"iosUrl=======HTTPS://cdn.test/a.zip?sig=xyz\"",
       "iosUrl=======HTTPS://cdn.test/a.zip?<hidden>\""},
      {"a question? yes, http://h/p no query", "a question? yes, http://h/p no query"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(engine::redactedForLog(c.line), c.written) << c.line.toStdString();
    engine::logText(c.line);
  }
  const QString written = today();
  EXPECT_FALSE(written.contains("S3cr")) << written.toStdString();
  EXPECT_FALSE(written.contains("abc")) << written.toStdString();
  EXPECT_EQ(written.count('\n'), int(cases.size()));
}

// Catches lines of different threads interleaved or lost (camera threads log too).
TEST_F(LogToFile, LinesFromManyThreadsStayWhole) {
  constexpr int kThreads = 4, kLines = 500;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < kLines; ++i)
        engine::logLine("thread", QString("%1 line %2 end").arg(t).arg(i));
    });
  for (auto& thread : threads) thread.join();
  const QStringList lines = today().split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), kThreads * kLines);
  for (const QString& line : lines) EXPECT_TRUE(line.endsWith(" end")) << line.toStdString();
}

namespace {

// Real file calls; writes fail with ENOSPC while `full` is set.
struct SwitchableDisk : engine::FileOps {
  bool full = false;
  ssize_t write(int fd, const void* data, size_t size) override {
    if (full) {
      errno = ENOSPC;
      return -1;
    }
    return FileOps::write(fd, data, size);
  }
};

}  // namespace

// Catches a day's log that grows without bound (a camera fault logging all day fills the disk),
// a rotation that loses the newest lines, and rotated files never removed.
TEST(LogFile, ADayIsCappedByRotation) {
  QTemporaryDir dir;
  TestClock clock;
  engine::LogFile::Options options;
  options.clock = clock.clock();
  options.maxDayBytes = 400;
  auto log = engine::LogFile::open(dir.path(), nullptr, options);
  ASSERT_TRUE(log);
  for (int i = 0; i < 50; ++i)
    log->write(QStringLiteral("line %1 of the day").arg(i, 2, 10, QChar('0')));
  const QString current = readAll(dir.filePath("2026-03-14.log"));
  const QString rotated = readAll(dir.filePath("2026-03-14.log.1"));
  EXPECT_LE(current.toUtf8().size() + rotated.toUtf8().size(), 400);
  EXPECT_TRUE(current.endsWith("line 49 of the day\n")) << current.toStdString();
  EXPECT_FALSE(rotated.isEmpty());
  EXPECT_EQ(log->failedWrites(), 0);

  clock.now = clock.now.addDays(20);
  log->write("much later");
  EXPECT_FALSE(QFile::exists(dir.filePath("2026-03-14.log.1")));
  EXPECT_FALSE(QFile::exists(dir.filePath("2026-03-14.log")));
}

// Catches failed writes ignored (a full disk taken for a working log), reported for every line
// (flooding standard error), or forgotten once writing works again.
TEST(LogFile, FailedWritesAreCountedAndReportedOnce) {
  QTemporaryDir dir;
  TestClock clock;
  SwitchableDisk disk;
  engine::LogFile::Options options;
  options.clock = clock.clock();
  options.fileOps = &disk;
  auto log = engine::LogFile::open(dir.path(), nullptr, options);
  ASSERT_TRUE(log);
  log->write("before");
  disk.full = true;
  testing::internal::CaptureStderr();
  for (int i = 0; i < 3; ++i) log->write("lost");
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(log->failedWrites(), 3);
  EXPECT_NE(said.find("No space left"), std::string::npos) << said;
  EXPECT_EQ(said.find("No space left"), said.rfind("No space left")) << said;
  disk.full = false;
  log->write("after");
  EXPECT_EQ(readAll(log->currentPath()),
            "2026-03-14 23:59:58.000 before\n2026-03-14 23:59:58.000 after\n"
            "2026-03-14 23:59:58.000 log: 3 earlier lines could not be written\n");
}
