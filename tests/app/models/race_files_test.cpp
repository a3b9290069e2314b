#include "app/models/race_files.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThreadPool>
#include <cerrno>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "app/cam/cam_fixture.h"
#include "app/pages/cam_page.h"
#include "app/pages/parts/cam/lap_counted_event.h"
#include "engine/core/log.h"
#include "engine/core/log_file.h"
#include "engine/testing/fake_http_transport.h"
#include "engine/testing/manual_scheduler.h"

namespace {

QStringList linesOf(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

// Catches journal lines held in memory (lost when the program dies mid-race) instead of written
// as they come: a process killed outright after its writer took three lines leaves all three,
// and the journal is then reported as an unfinished race.
TEST(RaceFilesTest, TheJournalSurvivesAKill) {
  QTemporaryDir home;
  const QString folder = home.filePath("records");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    engine::ManualScheduler scheduler;
    auto* files = new RaceFiles(scheduler, folder);  // never destroyed: the kill comes first
    for (int lap = 0; lap < 3; ++lap)
      files->journal("race_42_1.journal", QStringLiteral("lap\tAce\t%1").arg(lap));
    bool written = false;
    files->whenWritten([&] { written = true; });
    while (!written && scheduler.waitForPosted()) {
    }
    kill(getpid(), SIGKILL);
    _exit(3);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  const QString journal = QDir(folder).filePath("race_42_1.journal");
  EXPECT_EQ(linesOf(journal), (QStringList{"lap\tAce\t0", "lap\tAce\t1", "lap\tAce\t2"}));
  EXPECT_EQ(RaceFiles::unfinishedJournals(folder), QStringList{journal});
}

// Catches a full disk or an unwritable folder reported as success, or an earlier race's file
// overwritten.
TEST(RaceFilesTest, WriteFailuresComeBackAsErrors) {
  QTemporaryDir home;
  QString error;
  // A file where the folder should be: nothing can be made there.
  QFile blocker(home.filePath("taken"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  EXPECT_TRUE(RaceFiles::writeNewFile(home.filePath("taken"), "race_%1.csv", "x", error).isEmpty());
  EXPECT_FALSE(error.isEmpty());

  if (geteuid() != 0) {  // root writes anywhere
    const QString readOnly = home.filePath("ro");
    QDir().mkpath(readOnly);
    QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ExeOwner);
    error.clear();
    EXPECT_TRUE(RaceFiles::writeNewFile(readOnly, "race_%1.csv", "x", error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
    QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }

  // A full disk: every write fails with ENOSPC; the error says so and no file is left.
  struct FullDisk : engine::FileOps {
    ssize_t write(int, const void*, size_t) override {
      errno = ENOSPC;
      return -1;
    }
  } full;
  error.clear();
  EXPECT_TRUE(RaceFiles::writeNewFile(home.path(), "race_%1.csv", "x", error, full).isEmpty());
  EXPECT_FALSE(error.isEmpty());
  EXPECT_TRUE(QDir(home.path()).entryList({"race_*"}, QDir::Files).isEmpty()) << "nothing left";

  error.clear();
  const QString first = RaceFiles::writeNewFile(home.path(), "race_%1.csv", "one", error);
  const QString second = RaceFiles::writeNewFile(home.path(), "race_%1.csv", "two", error);
  EXPECT_TRUE(first.endsWith("race_1.csv"));
  EXPECT_TRUE(second.endsWith("race_2.csv"));
  EXPECT_EQ(linesOf(first), QStringList{"one"});
}

// A disk that stops: every write blocks until release(); waitUntilStuck() returns once one does.
class StuckDisk : public engine::FileOps {
 public:
  ssize_t write(int fd, const void* data, size_t size) override {
    {
      std::unique_lock lock(mutex_);
      stuck_ = true;
      changed_.notify_all();
      changed_.wait(lock, [this] { return released_; });
    }
    return engine::FileOps::write(fd, data, size);
  }
  void waitUntilStuck() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return stuck_; });
  }
  void release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool stuck_ = false;
  bool released_ = false;
};

// The log file's system calls, watching the lines go by: `onLine` runs, on the logging thread,
// for the first line that holds `text`.
class LogWatch : public engine::FileOps {
 public:
  LogWatch(QByteArray text, std::function<void()> onLine)
      : text_(std::move(text)), onLine_(std::move(onLine)) {}
  ssize_t write(int fd, const void* data, size_t size) override {
    if (onLine_ &&
        QByteArray::fromRawData(static_cast<const char*>(data), qsizetype(size)).contains(text_))
      std::exchange(onLine_, nullptr)();
    return engine::FileOps::write(fd, data, size);
  }

 private:
  QByteArray text_;
  std::function<void()> onLine_;
};

// Catches a race save that outlives the window it reports to (a save left running on a shared
// pool with a bare pointer to the window's scheduler, the window destroyed first: under
// AddressSanitizer a use of freed memory once the save goes on), and laps lost when the program
// closes mid-race. The disk is stuck when the window closes: another race file holds the folder's
// naming while its write hangs, so the closing page's save waits behind it. Closing the window
// must wait for that save (the log says so, and only then is the disk let go) and must not
// return before the race's CSV is on disk.
TEST(RaceFilesTest, ClosingTheWindowWaitsForTheRaceSaveInFlight) {
  testing_support::ensureQtApp();
  // The camera page's folder follows the application's name: this test's races go apart.
  const QString appName = QCoreApplication::applicationName();
  QCoreApplication::setApplicationName(
      QStringLiteral("race-files-close-%1").arg(QCoreApplication::applicationPid()));
  const QString folder = CamPage::recordFolder();
  QDir(folder).removeRecursively();
  auto raceCsvs = [&] { return QDir(folder).entryList({"race_*.csv"}, QDir::Files); };

  StuckDisk disk;
  bool waitLogged = false;
  QStringList csvsWhenReleased{"not released by the log"};
  LogWatch watch("waiting for 1 race record(s)", [&] {
    waitLogged = true;
    csvsWhenReleased = raceCsvs();
    disk.release();
  });
  QTemporaryDir logs;
  engine::LogFile::Options logOptions;
  logOptions.fileOps = &watch;
  QString why;
  auto logFile = engine::LogFile::open(logs.path(), &why, logOptions);
  ASSERT_TRUE(logFile) << why.toStdString();
  engine::setLogFile(logFile);

  std::thread other([&] {
    QString error;
    RaceFiles::writeNewFile(folder, "other_%1.csv", "x", error, disk);
  });
  auto letGo = [&] {
    disk.release();
    if (other.joinable()) other.join();
    engine::setLogFile(nullptr);
    QCoreApplication::setApplicationName(appName);
  };
  struct Finally {
    std::function<void()> run;
    ~Finally() { run(); }
  } finally{letGo};
  disk.waitUntilStuck();

  // The window: scheduler, canvas and application, gone together.
  auto window = std::make_unique<testing_support::AppHarness>();
  CamhivePlatform::setInstance(std::make_shared<cam_testing::FakeCamhive>(window->scheduler));
  window->context().setHttpTransport(
      std::make_shared<engine::FakeHttpTransport>(window->scheduler));
  DataModel::titleVo() = cam_testing::track42();
  for (int i = 0; i < 2; ++i)
    DataModel::allUserslist().push_back(cam_testing::pilot(QString("P%1").arg(i)));
  window->navigator().pushNamed("/competitionDetailCameraPage", {-1, QVariantList{0, 1}});
  window->advance(0);
  auto* page = dynamic_cast<CamPage*>(window->navigator().currentPage());
  ASSERT_TRUE(page);
  page->onKey(Qt::Key_Space);
  window->advance(0);
  for (int lap = 0; lap < 2; ++lap) {
    GatePassageEvent event;
    event.user = page->userVos()[0];
    event.passage.gate = "1";
    event.raceTime = engine::fromSeconds(1 + 15 * lap);
    event.outcome.kind = lap == 0 ? PassageOutcome::Kind::holeshot : PassageOutcome::Kind::lap;
    event.outcome.laps.push_back(
        LapRecord{lap, engine::fromSeconds(lap == 0 ? 1 : 15), *event.raceTime});
    EventManager::eventBus().fire(std::move(event));
  }
  window->advance(0);
  ASSERT_EQ(page->raceRecord().laps().size(), 2u);
  const QString journal = page->raceRecord().journalName();

  window.reset();  // mid-race: the page saves the race as it closes
  const QStringList csvsWhenClosed = raceCsvs();
  // Let the disk go in any case (the save might be still waiting), then wait for what the host's
  // main waits for after its event loop.
  letGo();
  QThreadPool::globalInstance()->waitForDone();

  EXPECT_TRUE(waitLogged) << "closing did not wait for the race files";
  EXPECT_TRUE(csvsWhenReleased.isEmpty()) << "the save was not held by the stuck disk";
  ASSERT_EQ(csvsWhenClosed.size(), 1) << "the race was not on disk when the window was gone";
  const QStringList lines = linesOf(QDir(folder).filePath(csvsWhenClosed[0]));
  ASSERT_EQ(lines.size(), 3);
  EXPECT_TRUE(lines[2].contains(",P0,1,15.000,16.000,")) << lines[2].toStdString();
  EXPECT_FALSE(QFile::exists(QDir(folder).filePath(journal))) << "the saved race's journal stays";
  QDir(folder).removeRecursively();
}

}  // namespace
