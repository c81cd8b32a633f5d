/*
 * Opens the folders and files of a FileTable by descriptor. Search folders are opened by path once
 * and kept in roots_. Every other folder is opened beneath its root, checked against the identity
 * the walk recorded, and kept in a least-recently-used cache where open_ maps a folder index to
 * its handle and its place in recent_. lastFolder_ and lastFd_ answer a repeated request for the
 * same folder without a lookup. When descriptors run out, the older half of the cache is closed
 * and the open is tried once more.
 */
#include "scan/FolderHandles.h"

#include <fcntl.h>
#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <string>

namespace veltrix::scan {
namespace {

// Example: a soft limit of 1024 gives 256, and 65536 gives 32768; a failed query or no limit gives
// 256.
std::size_t DefaultCapacity() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 256;
  // A low limit keeps most descriptors for the files read side by side.
  const auto files = static_cast<std::size_t>(limit.rlim_cur);
  return files <= 4096 ? files / 4 : files / 2;
}

}  // namespace

// Zero sharers count as one; two sharers under a limit of 1024 get 128 each.
FolderHandles::FolderHandles(const FileTable& table, std::size_t sharers)
    : table_(table), capacity_(DefaultCapacity() / std::max<std::size_t>(sharers, 1)) {}

void FolderHandles::AdoptRoot(std::uint32_t folder, platform::FolderHandle handle) {
  roots_[folder] = std::move(handle);
}

const platform::FolderHandle* FolderHandles::Root(std::uint32_t root) {
  if (auto found = roots_.find(root); found != roots_.end()) return &found->second;
  const FolderNode& node = table_.Folder(root);
  platform::FolderHandle handle = platform::FolderHandle::OpenNamed(std::string(node.path));
  if (!handle.valid()) return nullptr;
  if (node.identity.known() && handle.identity() != node.identity) {
    errno = ESTALE;
    return nullptr;
  }
  return &(roots_[root] = std::move(handle));
}

int FolderHandles::FolderFd(std::uint32_t folder) {
  if (folder == lastFolder_ && lastFd_ >= 0) return lastFd_;
  const FolderNode& node = table_.Folder(folder);
  if (node.root == folder) {
    const platform::FolderHandle* root = Root(folder);
    if (root == nullptr) return -1;
    lastFolder_ = folder;
    lastFd_ = root->fd();
    return lastFd_;
  }
  if (auto found = open_.find(folder); found != open_.end()) {
    // Splicing moves the folder to the front without invalidating the iterator stored in its
    // Entry.
    recent_.splice(recent_.begin(), recent_, found->second.recent);
    lastFolder_ = folder;
    lastFd_ = found->second.handle.fd();
    return lastFd_;
  }
  const platform::FolderHandle* root = Root(node.root);
  if (root == nullptr) return -1;
  platform::FolderHandle handle = root->OpenBeneath(table_.RelativeFolder(folder), node.identity);
  if (!handle.valid() && (errno == EMFILE || errno == ENFILE) && !open_.empty()) {
    CloseOlderHalf();
    handle = root->OpenBeneath(table_.RelativeFolder(folder), node.identity);
  }
  if (!handle.valid()) return -1;
  // With no room the cache is emptied and this folder becomes its only entry, so its descriptor
  // stays valid until another folder is opened.
  if (capacity_ == 0) {
    // No room to keep it: the caller still gets it for this one use.
    open_.clear();
    recent_.clear();
  } else if (open_.size() >= capacity_) {
    open_.erase(recent_.back());
    recent_.pop_back();
  }
  recent_.push_front(folder);
  const int fd = handle.fd();
  open_.insert_or_assign(folder, Entry{std::move(handle), recent_.begin()});
  lastFolder_ = folder;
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
  if (path.folderIndex == FileTable::kNoFolder || !platform::IsBareName(path.name)) {
    errno = EINVAL;
    return -1;
  }
  const int folder = FolderFd(path.folderIndex);
  if (folder < 0) return -1;
  const std::string name(path.name);
  // O_NOFOLLOW is added to any flags, so a file name that has become a symbolic link fails to
  // open.
  return ::openat(folder, name.c_str(), flags | O_NOFOLLOW);
}

void FolderHandles::CloseOlderHalf() {
  // Example: 7 open folders keep 3. Roots are untouched; the shortcut is cleared because its
  // descriptor may just have been closed.
  const std::size_t keep = open_.size() / 2;
  while (open_.size() > keep) {
    open_.erase(recent_.back());
    recent_.pop_back();
  }
  lastFolder_ = FileTable::kNoFolder;
  lastFd_ = -1;
}

}  // namespace veltrix::scan
