#pragma once

#include <sys/types.h>

#include <QByteArrayView>
#include <QString>
#include <memory>

namespace engine {

/// Files that survive a crash, a power cut or a full disk.
///
/// - writeFileDurably() / DurableFileWriter replace a whole file: the bytes go to a temporary
///   file in the same folder, which is synced, renamed over the target and the folder synced.
///   Readers see either the old file or the new one, never half of either; on any failure the
///   old file is left as it was and the temporary file is removed.
/// - AppendFile is an append-only journal: each line is written whole and synced to the disk
///   before appendLine() returns.
///
/// Every failure is a FileError value (never an exception, never a silent success) whose message
/// names the path. All system calls go through FileOps so tests can inject failures (ENOSPC,
/// EIO, short writes) without a real full disk.

/// What went wrong, coarse enough for the caller to tell the operator what to do.
enum class FileErrorKind {
  None,        ///< success
  DiskFull,    ///< no space or quota left (ENOSPC, EDQUOT)
  Unwritable,  ///< the folder or file may not be written (permissions, read-only, missing folder)
  Other,       ///< any other system error (EIO, ...)
};

/// The outcome of a file operation: kind None on success, else a kind and a message naming the
/// path and the system's reason.
struct FileError {
  FileErrorKind kind = FileErrorKind::None;
  QString message;

  bool ok() const { return kind == FileErrorKind::None; }
  /// The error for the system error `errnum` while doing `what` ("write", "rename", ...) on `path`.
  static FileError fromErrno(int errnum, const char* what, const QString& path);
};

/// The system calls the writers use, POSIX-shaped: -1 and errno on failure.
class FileOps {
 public:
  virtual ~FileOps() = default;
  virtual int open(const char* path, int flags, mode_t mode);
  virtual ssize_t write(int fd, const void* data, size_t size);
  virtual int fsync(int fd);
  virtual int fdatasync(int fd);
  virtual int close(int fd);
  virtual int rename(const char* from, const char* to);
  virtual int unlink(const char* path);
};

/// The real system calls.
FileOps& systemFileOps();

/// Replaces the file at `path` (its folder must exist) with `data`, durably (see above).
FileError writeFileDurably(const QString& path, QByteArrayView data,
                           FileOps& ops = systemFileOps());

/// The streaming form of writeFileDurably(), for content that arrives in pieces (a download):
/// open(), write() any number of times, commit(). Destroying it without a successful commit()
/// removes the temporary file and leaves the target untouched. Not thread-safe.
class DurableFileWriter {
 public:
  explicit DurableFileWriter(QString path, FileOps& ops = systemFileOps());
  ~DurableFileWriter();
  DurableFileWriter(const DurableFileWriter&) = delete;
  DurableFileWriter& operator=(const DurableFileWriter&) = delete;

  /// Creates the temporary file next to the target.
  FileError open();
  /// Appends `data` to the temporary file (retrying short writes and EINTR).
  FileError write(QByteArrayView data);
  /// Syncs the temporary file, renames it over the target and syncs the folder. After a failure
  /// the writer is discarded.
  FileError commit();
  /// Drops the temporary file; the target is not touched.
  void discard();

  QString path() const { return path_; }
  qint64 bytesWritten() const { return written_; }

 private:
  FileError fail(FileError error);

  const QString path_;
  FileOps& ops_;
  QString tempPath_;
  int fd_ = -1;
  qint64 written_ = 0;
};

/// An append-only file for journals and logs: opened (created when missing) for appending, each
/// appendLine() writes one line and syncs its data to the disk. Lines are never rewritten. Not
/// thread-safe: callers that share one serialise their calls.
class AppendFile {
 public:
  /// Opens or creates `path` (its folder must exist); nullptr with `error` set on failure.
  static std::unique_ptr<AppendFile> open(const QString& path, FileError* error,
                                          FileOps& ops = systemFileOps());
  ~AppendFile();
  AppendFile(const AppendFile&) = delete;
  AppendFile& operator=(const AppendFile&) = delete;

  /// Whether appendLine waits for the line to reach the disk.
  enum class Sync {
    Data,  ///< fdatasync: the line survives a power cut (journals)
    None,  ///< only written: it survives a crash of the process, not a power cut (logs, where a
           ///< sync per line would stall the thread that logs)
  };

  /// Appends `line` and a line break (added unless `line` ends with one), then syncs as asked.
  /// On failure part of the line may be on disk; the file stays usable for the next line.
  FileError appendLine(QByteArrayView line, Sync sync = Sync::Data);

  QString path() const { return path_; }
  /// Bytes in the file: its size when opened plus what this object appended.
  qint64 size() const { return size_; }

 private:
  AppendFile(QString path, FileOps& ops, int fd, qint64 size);

  const QString path_;
  FileOps& ops_;
  const int fd_;
  qint64 size_;
};

}  // namespace engine
