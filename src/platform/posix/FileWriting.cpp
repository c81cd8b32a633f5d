/*
 * Low-level writing helpers: full writes and copies that retry EINTR and short transfers, hidden
 * temporary names that fit NAME_MAX, private names made from a random number or a caller's token,
 * and exclusive creation of a temporary file that retries when a name is taken.
 */
#include "platform/posix/FileWriting.h"

#include <fcntl.h>
#include <unistd.h>

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <random>
#include <vector>

namespace veltrix::platform {

bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // A write of zero bytes with data left would loop forever, so it is reported as EIO.
    if (written == 0) {
      errno = EIO;
      return false;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

bool CopyContent(int from, int to) {
  std::vector<char> buffer(1 << 18);
  for (;;) {
    const ssize_t got = ::read(from, buffer.data(), buffer.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // End of file; the copy starts at the descriptor's current position.
    if (got == 0) return true;
    if (!WriteAll(to, buffer.data(), static_cast<std::size_t>(got))) return false;
  }
}

std::string TemporaryNameFor(std::string_view fileName, unsigned tag) {
  const std::string suffix = fmt::format(".tmp-{:08x}", tag);
  // With NAME_MAX 255 and tag 42, the suffix ".tmp-0000002a" is 13 bytes, leaving room for 241
  // bytes of the name.
  const std::size_t room = NAME_MAX - 1 - suffix.size();  // 1 for the leading "."
  std::size_t keep = std::min(fileName.size(), room);
  // Cut between characters, not inside one.
  while (keep > 0 && keep < fileName.size() && (static_cast<unsigned char>(fileName[keep]) & 0xC0) == 0x80) {
    --keep;
  }
  return "." + std::string(fileName.substr(0, keep)) + suffix;
}

std::string PrivateName(std::string_view purpose) {
  // One generator per thread, seeded once, so threads need no lock.
  thread_local std::mt19937_64 random{std::random_device{}()};
  return fmt::format(".veltrix-{}-{:016x}", purpose, random());
}

bool IsUsableToken(std::string_view token) {
  if (token.empty() || token.size() > 64) return false;
  return std::all_of(token.begin(), token.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
  });
}

std::string PrivateName(std::string_view purpose, std::string_view token) {
  if (!IsUsableToken(token)) return {};
  return fmt::format(".veltrix-{}-{}", purpose, token);
}

std::string PrivateNameOf(std::string_view purpose, std::string_view token) {
  // An empty token means no journal announced the act, so the name is random; a non-empty but
  // unusable token gives an empty name.
  return token.empty() ? PrivateName(purpose) : PrivateName(purpose, token);
}

FileDescriptor CreateTemporaryAt(int folderFd, std::string_view name, mode_t mode, std::string& created) {
  thread_local std::mt19937 random{std::random_device{}()};
  // At most 100 random names; any error other than a taken name ends the loop with openat's errno,
  // and after 100 taken names errno is EEXIST.
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string candidate = TemporaryNameFor(name, static_cast<unsigned>(random()));
    FileDescriptor fd(::openat(folderFd, candidate.c_str(),
                               O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode));
    if (fd.valid()) {
      created = std::move(candidate);
      return fd;
    }
    if (errno != EEXIST) return {};
  }
  errno = EEXIST;
  return {};
}

}  // namespace veltrix::platform
