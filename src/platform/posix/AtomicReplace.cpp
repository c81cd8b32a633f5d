#include "platform/posix/AtomicReplace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include <fmt/format.h>

#include "paths/PathHelpers.h"
#include "platform/FileDescriptor.h"
#include "platform/posix/FileWriting.h"

namespace veltrix::platform {
namespace {

/// The file a write must replace: the target of a symbolic link, so the link
/// itself survives. False (errno ENOENT) for a link that leads nowhere.
bool ResolveTarget(const std::string& path, std::string& target) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
    target = path;
    return true;
  }
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved) == nullptr) return false;
  target = resolved;
  return true;
}

std::string Reason(int error) { return std::strerror(error); }

}  // namespace

namespace {

/// Where a replacement is written before it is renamed into place.
struct Replacement {
  FileDescriptor folder;
  FileDescriptor temp;
  std::string tempName;
  std::string baseName;
  bool hadFile = false;
  mode_t oldMode = 0;
};

/// Creates the temporary file beside `path` (beside the file a link leads
/// to). False with errno set when it can't be.
bool BeginReplacement(const std::string& path, Replacement& replacement) {
  std::string target;
  if (!ResolveTarget(path, target)) return false;
  struct stat old {};
  replacement.hadFile = ::stat(target.c_str(), &old) == 0;
  if (replacement.hadFile && !S_ISREG(old.st_mode)) {
    errno = S_ISDIR(old.st_mode) ? EISDIR : EINVAL;
    return false;
  }
  replacement.oldMode = old.st_mode & 07777;
  // A bare name is a name in the current folder.
  const std::size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  replacement.baseName = slash == std::string::npos ? target : target.substr(slash + 1);
  replacement.folder = FileDescriptor(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!replacement.folder.valid()) return false;
  // 0666 narrowed by the umask, as for any new file.
  replacement.temp = CreateTemporaryAt(replacement.folder.get(), replacement.baseName, 0666, replacement.tempName);
  return replacement.temp.valid();
}

/// Flushes the temporary file to disk and renames it over the final name;
/// with `written` false (or on any failure) removes it instead.
bool EndReplacement(Replacement& replacement, bool written) {
  written = written && (!replacement.hadFile || ::fchmod(replacement.temp.get(), replacement.oldMode) == 0) &&
            ::fsync(replacement.temp.get()) == 0;
  const bool closed = replacement.temp.Close();
  const int folder = replacement.folder.get();
  if (!written || !closed ||
      ::renameat(folder, replacement.tempName.c_str(), folder, replacement.baseName.c_str()) != 0) {
    const int error = errno;
    ::unlinkat(folder, replacement.tempName.c_str(), 0);
    errno = error;
    return false;
  }
  ::fsync(folder);
  return true;
}

}  // namespace

FsStatus ReplaceFileAtomically(const std::string& path, std::string_view content) {
  Replacement replacement;
  if (!BeginReplacement(path, replacement)) return FsError::System(errno, "writing", path);
  const bool written = WriteAll(replacement.temp.get(), content);
  const int error = errno;
  if (!EndReplacement(replacement, written)) return FsError::System(written ? errno : error, "writing", path);
  return {};
}

std::string WriteToTarget(const std::string& target, std::string_view content) {
  TargetWriter writer;
  if (std::string failure = writer.Open(target); !failure.empty()) return failure;
  writer.Write(content);
  return writer.Finish();
}

namespace {
constexpr std::size_t kWriteBlock = 1 << 16;
}  // namespace

TargetWriter::~TargetWriter() {
  if (replacing_ && !finished_) ::unlinkat(folder_.get(), tempName_.c_str(), 0);
}

std::string TargetWriter::Open(const std::string& target) {
  if (target == "-") {
    fd_ = STDOUT_FILENO;
    return {};
  }
  if (target.empty()) return Reason(ENOENT);

  auto replace = [&]() -> std::string {
    Replacement replacement;
    if (!BeginReplacement(target, replacement)) return Reason(errno);
    folder_ = std::move(replacement.folder);
    out_ = std::move(replacement.temp);
    fd_ = out_.get();
    tempName_ = std::move(replacement.tempName);
    baseName_ = std::move(replacement.baseName);
    hadFile_ = replacement.hadFile;
    oldMode_ = replacement.oldMode;
    replacing_ = true;
    return {};
  };

  // Look at what the name leads to without opening it for writing: opening a
  // FIFO would wait for a reader, and a regular file is not written in place.
  FileDescriptor looked(::open(target.c_str(), O_PATH | O_CLOEXEC));
  if (!looked.valid()) {
    const int error = errno;
    struct stat link {};
    if (error == ENOENT && ::lstat(target.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
      char pointee[PATH_MAX] = {};
      const ssize_t length = ::readlink(target.c_str(), pointee, sizeof pointee - 1);
      return fmt::format("it is a symbolic link to {}, which does not exist; the link is left as it is",
                         paths::DisplayPath(length > 0 ? std::string_view(pointee, length) : "?"));
    }
    if (error != ENOENT) return Reason(error);
    // Nothing there yet: created like a replaced file.
    return replace();
  }
  struct stat info {};
  if (::fstat(looked.get(), &info) != 0) return Reason(errno);
  if (S_ISREG(info.st_mode)) return replace();
  if (S_ISDIR(info.st_mode)) return Reason(EISDIR);

  // A device, FIFO, pipe, terminal or socket: written into, never replaced.
  // Opened again through the looked-at descriptor, so it is the same object.
  const std::string reopen = fmt::format("/proc/self/fd/{}", looked.get());
  int fd = ::open(reopen.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  // Without /proc: the name again, checked to be still the same object below.
  if (fd < 0 && errno == ENOENT) fd = ::open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  FileDescriptor out(fd);
  struct stat opened {};
  if (out.valid() && (::fstat(out.get(), &opened) != 0 || opened.st_dev != info.st_dev ||
                      opened.st_ino != info.st_ino)) {
    return "it changed while it was opened";
  }
  if (!out.valid()) {
    const int error = errno;
    if (S_ISSOCK(info.st_mode)) return "it is a socket, which can't be opened for writing";
    return Reason(error);
  }
  out_ = std::move(out);
  fd_ = out_.get();
  return {};
}

bool TargetWriter::Flush() {
  if (error_ == 0 && !buffer_.empty() && !WriteAll(fd_, buffer_)) error_ = errno;
  buffer_.clear();
  return error_ == 0;
}

void TargetWriter::Write(std::string_view piece) {
  if (error_ != 0 || fd_ < 0) return;
  if (buffer_.size() + piece.size() <= kWriteBlock) {
    buffer_.append(piece);
    return;
  }
  if (!Flush()) return;
  if (piece.size() >= kWriteBlock) {
    if (!WriteAll(fd_, piece)) error_ = errno;
  } else {
    buffer_.append(piece);
  }
}

std::string TargetWriter::Finish() {
  if (fd_ < 0) return Reason(EBADF);
  finished_ = true;
  const bool written = Flush();
  if (replacing_) {
    Replacement replacement;
    replacement.folder = std::move(folder_);
    replacement.temp = std::move(out_);
    replacement.tempName = tempName_;
    replacement.baseName = baseName_;
    replacement.hadFile = hadFile_;
    replacement.oldMode = oldMode_;
    const bool ok = EndReplacement(replacement, written);
    if (!written) return Reason(error_);
    return ok ? std::string() : Reason(errno);
  }
  if (!written) return Reason(error_);
  if (out_.valid() && !out_.Close()) return Reason(errno);
  return {};
}

}  // namespace veltrix::platform
