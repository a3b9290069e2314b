#include "app/models/race_files.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>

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

}  // namespace
