#include "engine/platform/durable_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstring>

namespace engine {

namespace {

QByteArray nativePath(const QString& path) {
  return QFile::encodeName(path);
}

// Writes all of `data`, going on after short writes and interrupted calls.
FileError writeAll(FileOps& ops, int fd, QByteArrayView data, const QString& path) {
  const char* at = data.data();
  size_t left = size_t(data.size());
  while (left > 0) {
    const ssize_t done = ops.write(fd, at, left);
    if (done < 0) {
      if (errno == EINTR) continue;
      return FileError::fromErrno(errno, "write", path);
    }
    // A regular file that takes no byte of a non-empty write has no room for it.
    if (done == 0) return FileError::fromErrno(ENOSPC, "write", path);
    at += done;
    left -= size_t(done);
  }
  return {};
}

// Makes a rename or a new name in `folder` durable. A file system that cannot sync a folder
// (EINVAL) keeps its names in order by other means.
FileError syncFolder(FileOps& ops, const QString& folder) {
  const int fd = ops.open(nativePath(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (fd < 0) return FileError::fromErrno(errno, "open folder", folder);
  FileError error;
  if (ops.fsync(fd) != 0 && errno != EINVAL) error = FileError::fromErrno(errno, "sync", folder);
  ops.close(fd);
  return error;
}

QString folderOf(const QString& path) {
  return QFileInfo(path).absolutePath();
}

}  // namespace

FileError FileError::fromErrno(int errnum, const char* what, const QString& path) {
  FileError error;
  switch (errnum) {
    case ENOSPC:
    case EDQUOT:
      error.kind = FileErrorKind::DiskFull;
      break;
    case EACCES:
    case EPERM:
    case EROFS:
    case ENOENT:
    case ENOTDIR:
    case EISDIR:
      error.kind = FileErrorKind::Unwritable;
      break;
    default:
      error.kind = FileErrorKind::Other;
  }
  error.message = QStringLiteral("cannot %1 %2: %3")
                      .arg(QString::fromUtf8(what), path, QString::fromLocal8Bit(strerror(errnum)));
  return error;
}

int FileOps::open(const char* path, int flags, mode_t mode) {
  return ::open(path, flags, mode);
}
ssize_t FileOps::write(int fd, const void* data, size_t size) {
  return ::write(fd, data, size);
}
int FileOps::fsync(int fd) {
  return ::fsync(fd);
}
int FileOps::fdatasync(int fd) {
  return ::fdatasync(fd);
}
int FileOps::close(int fd) {
  return ::close(fd);
}
int FileOps::rename(const char* from, const char* to) {
  return ::rename(from, to);
}
int FileOps::unlink(const char* path) {
  return ::unlink(path);
}

FileOps& systemFileOps() {
  static FileOps ops;
  return ops;
}

FileError writeFileDurably(const QString& path, QByteArrayView data, FileOps& ops) {
  DurableFileWriter writer(path, ops);
  if (FileError error = writer.open(); !error.ok()) return error;
  if (FileError error = writer.write(data); !error.ok()) return error;
  return writer.commit();
}

DurableFileWriter::DurableFileWriter(QString path, FileOps& ops)
    : path_(std::move(path)), ops_(ops) {}

DurableFileWriter::~DurableFileWriter() {
  discard();
}

FileError DurableFileWriter::open() {
  discard();
  const QFileInfo target(path_);
  // A hidden name in the same folder: the rename stays on one file system, and a listing of the
  // folder does not offer a half-written file.
  for (int attempt = 0; attempt < 16; ++attempt) {
    tempPath_ = target.absolutePath() + "/." + target.fileName() + ".tmp-" +
                QString::number(QRandomGenerator::global()->generate(), 36);
    fd_ =
        ops_.open(nativePath(tempPath_).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd_ >= 0) return {};
    if (errno != EEXIST) break;
  }
  const int errnum = errno;
  tempPath_.clear();
  return FileError::fromErrno(errnum, "create a file next to", path_);
}

FileError DurableFileWriter::write(QByteArrayView data) {
  if (fd_ < 0) return FileError::fromErrno(EBADF, "write", path_);
  FileError error = writeAll(ops_, fd_, data, path_);
  if (!error.ok()) return fail(std::move(error));
  written_ += data.size();
  return {};
}

FileError DurableFileWriter::commit() {
  if (fd_ < 0) return FileError::fromErrno(EBADF, "write", path_);
  if (ops_.fsync(fd_) != 0) return fail(FileError::fromErrno(errno, "sync", path_));
  const int fd = fd_;
  fd_ = -1;
  // A failed close can report a delayed write error (NFS); the data is not known to be there.
  if (ops_.close(fd) != 0) return fail(FileError::fromErrno(errno, "close", path_));
  if (ops_.rename(nativePath(tempPath_).constData(), nativePath(path_).constData()) != 0) {
    return fail(FileError::fromErrno(errno, "replace", path_));
  }
  tempPath_.clear();
  return syncFolder(ops_, folderOf(path_));
}

void DurableFileWriter::discard() {
  if (fd_ >= 0) ops_.close(fd_);
  fd_ = -1;
  if (!tempPath_.isEmpty()) ops_.unlink(nativePath(tempPath_).constData());
  tempPath_.clear();
  written_ = 0;
}

FileError DurableFileWriter::fail(FileError error) {
  discard();
  return error;
}

std::unique_ptr<AppendFile> AppendFile::open(const QString& path, FileError* error, FileOps& ops) {
  const QByteArray name = nativePath(path);
  bool created = true;
  int fd = ops.open(name.constData(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0 && errno == EEXIST) {
    created = false;
    fd = ops.open(name.constData(), O_WRONLY | O_APPEND | O_CLOEXEC, 0);
  }
  if (fd < 0) {
    if (error) *error = FileError::fromErrno(errno, "open", path);
    return nullptr;
  }
  // A new file's name must reach the disk too, or a crash can lose the whole journal.
  if (created) {
    if (FileError sync = syncFolder(ops, folderOf(path)); !sync.ok()) {
      ops.close(fd);
      if (error) *error = sync;
      return nullptr;
    }
  }
  struct stat info {};
  const qint64 size = ::fstat(fd, &info) == 0 ? qint64(info.st_size) : 0;
  if (error) *error = {};
  return std::unique_ptr<AppendFile>(new AppendFile(path, ops, fd, size));
}

AppendFile::AppendFile(QString path, FileOps& ops, int fd, qint64 size)
    : path_(std::move(path)), ops_(ops), fd_(fd), size_(size) {}

AppendFile::~AppendFile() {
  ops_.close(fd_);
}

FileError AppendFile::appendLine(QByteArrayView line, Sync sync) {
  QByteArray whole(line.data(), line.size());
  if (!whole.endsWith('\n')) whole.append('\n');
  // One write call for the whole line, so lines of a crash's last moment are not interleaved.
  FileError error = writeAll(ops_, fd_, whole, path_);
  if (!error.ok()) return error;
  size_ += whole.size();
  if (sync == Sync::Data && ops_.fdatasync(fd_) != 0)
    return FileError::fromErrno(errno, "sync", path_);
  return {};
}

}  // namespace engine
