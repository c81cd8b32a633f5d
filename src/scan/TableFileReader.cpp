#include "scan/TableFileReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "scan/CandidateFiles.h"

namespace veltrix::scan {
namespace {

struct ClosingFd {
  int fd;
  ~ClosingFd() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

ReadOutcome TableFileReader::ReadWhole(std::size_t index, std::size_t maxBytes, std::vector<std::uint8_t>& into,
                                       int& error) {
  into.clear();
  error = 0;
  CandidateFiles candidates(files_, folders_);
  const FilePath path = files_.Path(index);
  ClosingFd file{candidates.OpenFile(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
  if (file.fd < 0) {
    error = errno;
    if (error == ENOENT || error == ELOOP || error == ENOTDIR) return ReadOutcome::Gone;
    if (error == ESTALE) return ReadOutcome::Changed;
    return ReadOutcome::Failed;
  }
  struct stat st {};
  if (::fstat(file.fd, &st) != 0) {
    error = errno;
    return ReadOutcome::Failed;
  }
  if (!S_ISREG(st.st_mode) || st.st_size != files_.Size(index)) return ReadOutcome::Changed;
  const std::uint64_t expected = static_cast<std::uint64_t>(st.st_size);
  if (expected > maxBytes) return ReadOutcome::TooLarge;
  into.resize(expected);
  std::size_t done = 0;
  while (done < expected) {
    const ssize_t got = ::read(file.fd, into.data() + done, expected - done);
    if (got < 0) {
      if (errno == EINTR) continue;
      error = errno;
      into.clear();
      return ReadOutcome::Failed;
    }
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  if (done != expected) {  // shrank while being read
    into.clear();
    return ReadOutcome::Changed;
  }
  std::uint8_t extra = 0;
  if (::read(file.fd, &extra, 1) > 0) {  // grew while being read
    into.clear();
    return ReadOutcome::Changed;
  }
  return ReadOutcome::Read;
}

}  // namespace veltrix::scan
