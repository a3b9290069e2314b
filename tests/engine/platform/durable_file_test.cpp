// Whole-file replacement and append-only journals that survive failures (durable_file.h).
#include "engine/platform/durable_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <functional>

namespace {

using engine::FileError;
using engine::FileErrorKind;

QByteArray readAll(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return "<missing>";
  return file.readAll();
}

void put(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

// Real system calls, except that one named call fails with `errnum` once `countdown` calls of it
// have passed; also counts syncs and can shorten every write to a few bytes.
struct FaultyOps : engine::FileOps {
  std::string failCall;
  int failErrno = 0;
  int countdown = 0;
  size_t maxWrite = 0;  // 0: whole writes
  int dataSyncs = 0;

  bool failNow(const char* call) {
    if (failCall != call) return false;
    if (countdown-- > 0) return false;
    errno = failErrno;
    return true;
  }
  int open(const char* p, int f, mode_t m) override {
    return failNow("open") ? -1 : FileOps::open(p, f, m);
  }
  ssize_t write(int fd, const void* d, size_t n) override {
    if (failNow("write")) return -1;
    return FileOps::write(fd, d, maxWrite ? std::min(n, maxWrite) : n);
  }
  int fsync(int fd) override { return failNow("fsync") ? -1 : FileOps::fsync(fd); }
  int fdatasync(int fd) override {
    ++dataSyncs;
    return failNow("fdatasync") ? -1 : FileOps::fdatasync(fd);
  }
  int rename(const char* a, const char* b) override {
    return failNow("rename") ? -1 : FileOps::rename(a, b);
  }
};

class DurableFile : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }
  QString path(const char* name = "race.csv") const { return dir.filePath(name); }
  QStringList entries() const {
    return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
  }
  QTemporaryDir dir;
};

// Catches a writer that leaves a temporary file behind, appends instead of replacing, or loses
// bytes on short writes.
TEST_F(DurableFile, ReplacesWholeFileAndLeavesNoTemporary) {
  put(path(), "old content that is longer");
  FaultyOps ops;
  ops.maxWrite = 3;
  const FileError error = engine::writeFileDurably(path(), "new,1\nnew,2\n", ops);
  ASSERT_TRUE(error.ok()) << error.message.toStdString();
  EXPECT_EQ(readAll(path()), "new,1\nnew,2\n");
  EXPECT_EQ(entries(), QStringList{"race.csv"});
}

// Catches a failure reported as success, a half-written target, or a temporary file left behind,
// at each step of the replacement.
TEST_F(DurableFile, FailureAtAnyStepKeepsTheOldFile) {
  struct Case {
    const char* call;
    int errnum;
    int countdown;
    FileErrorKind kind;
  };
  const Case cases[] = {
      {"open", EACCES, 0, FileErrorKind::Unwritable},
      {"write", ENOSPC, 1, FileErrorKind::DiskFull},  // the second piece finds the disk full
      {"write", EDQUOT, 0, FileErrorKind::DiskFull},
      {"fsync", EIO, 0, FileErrorKind::Other},
      {"rename", EROFS, 0, FileErrorKind::Unwritable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.call) + " " + strerror(c.errnum));
    put(path(), "old");
    FaultyOps ops;
    ops.failCall = c.call;
    ops.failErrno = c.errnum;
    ops.countdown = c.countdown;
    ops.maxWrite = 4;
    const FileError error = engine::writeFileDurably(path(), "a much longer new content", ops);
    EXPECT_EQ(error.kind, c.kind);
    EXPECT_TRUE(error.message.contains(path())) << error.message.toStdString();
    EXPECT_EQ(readAll(path()), "old");
    EXPECT_EQ(entries(), QStringList{"race.csv"});
  }
}

// Catches a streaming writer that touches the target before commit, or keeps its temporary file
// when dropped.
TEST_F(DurableFile, StreamingWriterCommitsOrDiscards) {
  put(path("update.zip"), "old archive");
  {
    engine::DurableFileWriter writer(path("update.zip"));
    ASSERT_TRUE(writer.open().ok());
    ASSERT_TRUE(writer.write("part1-").ok());
    ASSERT_TRUE(writer.write("part2").ok());
    EXPECT_EQ(writer.bytesWritten(), 11);
    EXPECT_EQ(readAll(path("update.zip")), "old archive");
    EXPECT_EQ(entries().size(), 2);
  }  // dropped without commit
  EXPECT_EQ(readAll(path("update.zip")), "old archive");
  EXPECT_EQ(entries(), QStringList{"update.zip"});

  engine::DurableFileWriter writer(path("update.zip"));
  ASSERT_TRUE(writer.open().ok());
  ASSERT_TRUE(writer.write("new archive").ok());
  ASSERT_TRUE(writer.commit().ok());
  EXPECT_EQ(readAll(path("update.zip")), "new archive");
  EXPECT_EQ(entries(), QStringList{"update.zip"});
}

// A real folder the process may not write: a mode-0500 folder, or for root (who ignores modes)
// the kernel's /sys, which nobody may create files in. Catches a permission error reported as
// success or as the wrong kind.
TEST_F(DurableFile, UnwritableFolderIsReportedAsSuch) {
  QString folder = dir.filePath("locked");
  if (geteuid() == 0) {
    folder = "/sys";
  } else {
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
  }
  const QString target = folder + "/settings.json";
  const FileError whole = engine::writeFileDurably(target, "{}");
  EXPECT_EQ(whole.kind, FileErrorKind::Unwritable) << whole.message.toStdString();
  EXPECT_TRUE(whole.message.contains(target)) << whole.message.toStdString();

  FileError opened;
  EXPECT_EQ(engine::AppendFile::open(folder + "/journal.log", &opened), nullptr);
  EXPECT_EQ(opened.kind, FileErrorKind::Unwritable) << opened.message.toStdString();
  EXPECT_TRUE(opened.message.contains("journal.log"));
  if (geteuid() != 0) QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner);
}

// Catches a journal that rewrites earlier lines, drops the line break, or does not sync each line.
TEST_F(DurableFile, JournalAppendsSyncedLines) {
  put(path("journal.log"), "earlier\n");
  FaultyOps ops;
  ops.maxWrite = 5;
  FileError error;
  auto journal = engine::AppendFile::open(path("journal.log"), &error, ops);
  ASSERT_TRUE(journal) << error.message.toStdString();
  EXPECT_EQ(journal->size(), 8);
  EXPECT_TRUE(journal->appendLine("lap 1 12.345").ok());
  EXPECT_TRUE(journal->appendLine("lap 2 11.002\n").ok());
  EXPECT_EQ(ops.dataSyncs, 2);
  EXPECT_EQ(journal->size(), 34);
  EXPECT_EQ(readAll(path("journal.log")), "earlier\nlap 1 12.345\nlap 2 11.002\n");
}

// A real full device (/dev/full fails every write with ENOSPC), and an injected one: catches a
// failed append reported as success, and a journal that stays broken after one failure.
TEST_F(DurableFile, JournalReportsFullDisk) {
  FileError error;
  auto full = engine::AppendFile::open("/dev/full", &error);
  ASSERT_TRUE(full) << error.message.toStdString();
  error = full->appendLine("lap 1");
  EXPECT_EQ(error.kind, FileErrorKind::DiskFull);
  EXPECT_TRUE(error.message.contains("/dev/full"));

  FaultyOps ops;
  ops.failCall = "write";
  ops.failErrno = ENOSPC;
  auto journal = engine::AppendFile::open(path("journal.log"), &error, ops);
  ASSERT_TRUE(journal);
  EXPECT_EQ(journal->appendLine("lost").kind, FileErrorKind::DiskFull);
  ops.failCall.clear();  // space freed
  EXPECT_TRUE(journal->appendLine("kept").ok());
  EXPECT_EQ(readAll(path("journal.log")), "kept\n");

  ops.failCall = "fdatasync";
  ops.failErrno = EIO;
  ops.countdown = 0;
  EXPECT_EQ(journal->appendLine("unsynced").kind, FileErrorKind::Other);
}

}  // namespace
