#include "settings/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/FileDescriptor.h"

namespace veltrix::settings {
namespace {

using platform::FileDescriptor;

}  // namespace

FileContent ReadWholeFile(const std::string& path) {
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file.valid()) {
    return {errno == ENOENT ? FileState::Missing : FileState::Unreadable, {}};
  }
  struct stat info {};
  if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) return {FileState::Unreadable, {}};

  FileContent result{FileState::Read, {}};
  char buffer[16384];
  for (;;) {
    const ssize_t got = ::read(file.get(), buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      return {FileState::Unreadable, {}};
    }
    if (got == 0) break;
    if (result.bytes.size() + static_cast<std::size_t>(got) > kMaxSettingsFileBytes) {
      return {FileState::Unreadable, {}};
    }
    result.bytes.append(buffer, static_cast<std::size_t>(got));
  }
  return result;
}

}  // namespace veltrix::settings
