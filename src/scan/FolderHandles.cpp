#include "scan/FolderHandles.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace veltrix::scan {
namespace {

std::size_t DefaultCapacity() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 256;
  return std::clamp<std::size_t>(static_cast<std::size_t>(limit.rlim_cur) / 4, 0, 4096);
}

}  // namespace

FolderHandles::FolderHandles(std::size_t sharers)
    : capacity_(DefaultCapacity() / std::max<std::size_t>(sharers, 1)) {}

FolderHandles::~FolderHandles() {
  for (auto& [folder, entry] : open_) {
    if (entry.fd >= 0) ::close(entry.fd);
  }
}

int FolderHandles::FolderFd(std::string_view folder) {
  if (capacity_ == 0 || folder.empty()) return -1;
  if (lastFd_ >= 0 && folder == lastFolder_) return lastFd_;
  if (auto found = open_.find(folder); found != open_.end()) {
    recent_.splice(recent_.begin(), recent_, found->second.recent);
    lastFolder_ = found->first;
    lastFd_ = found->second.fd;
    return lastFd_;
  }
  const std::string key(folder);
  const int fd = ::open(key.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_PATH);
  if (fd < 0) return -1;
  if (open_.size() >= capacity_) {
    const auto oldest = open_.find(recent_.back());
    if (oldest->second.fd == lastFd_) lastFd_ = -1;
    ::close(oldest->second.fd);
    open_.erase(oldest);
    recent_.pop_back();
  }
  recent_.push_front(key);
  const auto inserted = open_.emplace(key, Entry{fd, recent_.begin()}).first;
  lastFolder_ = inserted->first;
  lastFd_ = fd;
  return fd;
}

int FolderHandles::OpenFile(const FilePath& path, int flags) {
  const int fd = TryOpen(path, flags);
  if (fd >= 0 || (errno != EMFILE && errno != ENFILE) || open_.empty()) return fd;
  CloseOlderHalf();
  return TryOpen(path, flags);
}

int FolderHandles::TryOpen(const FilePath& path, int flags) {
  const std::string name(path.name);
  const int folder = FolderFd(path.folder);
  if (folder >= 0) return ::openat(folder, name.c_str(), flags);
  return ::open(path.Joined().c_str(), flags);
}

void FolderHandles::CloseOlderHalf() {
  const std::size_t keep = open_.size() / 2;
  while (open_.size() > keep) {
    const auto oldest = open_.find(recent_.back());
    ::close(oldest->second.fd);
    open_.erase(oldest);
    recent_.pop_back();
  }
  lastFolder_ = {};
  lastFd_ = -1;
}

}  // namespace veltrix::scan
