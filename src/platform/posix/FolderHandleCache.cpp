#include "platform/FolderHandleCache.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <optional>
#include <shared_mutex>
#include <string>

#include "platform/FileDescriptor.h"
#include "platform/posix/FolderHandle.h"

namespace veltrix::platform {
namespace {

/// A compared file is opened read-only, never through a link, and without
/// blocking: O_NONBLOCK keeps a name that became a pipe from stalling the scan.
constexpr int kComparedFlags = O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK;

/// Longest path built on the stack for one open; longer ones use the heap.
constexpr std::size_t kStackPath = 4096;

/// A zero-terminated copy of `text`, on the stack when it fits.
class TerminatedText {
 public:
  /// `a` followed by `b`.
  TerminatedText(std::string_view a, std::string_view b) {
    const std::size_t length = a.size() + b.size();
    char* at = local_;
    if (length >= kStackPath) {
      heap_.resize(length);
      at = heap_.data();
    }
    std::memcpy(at, a.data(), a.size());
    std::memcpy(at + a.size(), b.data(), b.size());
    at[length] = '\0';
    text_ = at;
  }
  TerminatedText(const TerminatedText&) = delete;
  TerminatedText& operator=(const TerminatedText&) = delete;
  const char* c_str() const { return text_; }

 private:
  char local_[kStackPath];
  std::string heap_;
  const char* text_ = nullptr;
};

/// True when every "/"-separated part of `relative` (which ends in "/" or is
/// empty) is a bare name.
bool AllBareNames(std::string_view relative) {
  while (!relative.empty()) {
    const std::size_t slash = relative.find('/');
    if (slash == std::string_view::npos || !IsBareName(relative.substr(0, slash))) return false;
    relative.remove_prefix(slash + 1);
  }
  return true;
}

/// Folders kept before the descriptor table is grown to the cache's size.
constexpr std::size_t kGrowTableAt = 256;

/// Grows the process's descriptor table to hold `count` descriptors, in one
/// step. The kernel grows it by doubling, and a table shared by threads waits
/// a grace period of its RCU for each step (milliseconds, with every thread
/// of the scan stalled behind it); a scan holding thousands of folders would
/// take a dozen such steps.
void GrowDescriptorTable(std::size_t count) {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
  if (limit.rlim_cur != RLIM_INFINITY) count = std::min<std::size_t>(count, limit.rlim_cur);
  if (count < 2) return;
  const FileDescriptor any(::open("/", O_PATH | O_CLOEXEC));
  if (!any.valid()) return;
  // The lowest free descriptor at or above count - 1: the table must reach
  // it. Closed again at once; the table keeps its size.
  const FileDescriptor high(::fcntl(any.get(), F_DUPFD_CLOEXEC, static_cast<int>(count - 1)));
}

}  // namespace

std::size_t FolderHandleCache::DefaultCapacity() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 256;
  // A low limit keeps most descriptors for the files read side by side; a
  // high one keeps an eighth (at least 1024) for them and everything else.
  const auto files = static_cast<std::size_t>(limit.rlim_cur);
  return files <= 4096 ? files / 4 : files - std::max<std::size_t>(1024, files / 8);
}

void FolderHandleCache::LimitCapacity(std::size_t capacity) {
  std::lock_guard lock(mutex_);
  capacity_ = std::min(capacity_, capacity);
  while (order_.size() > capacity_) {
    held_[order_.back()].reset();
    fds_[order_.back()] = -1;
    order_.pop_back();
  }
}

std::size_t FolderHandleCache::size() const {
  std::shared_lock lock(mutex_);
  return order_.size();
}

std::size_t FolderHandleCache::filesOpenedBelow() const {
  return belowOpens_.load(std::memory_order_relaxed);
}

FolderHandleCache::Held FolderHandleCache::FindLocked(std::uint32_t folder) const {
  return folder < held_.size() ? held_[folder] : nullptr;
}

FolderHandleCache::Held FolderHandleCache::Find(std::uint32_t folder) const {
  std::shared_lock lock(mutex_);
  return FindLocked(folder);
}

bool FolderHandleCache::HasRoom() const { return order_.size() < capacity_; }

FolderHandleCache::Held FolderHandleCache::Keep(std::uint32_t folder, FolderHandle handle,
                                                bool searchFolder) {
  std::lock_guard lock(mutex_);
  if (Held held = FindLocked(folder)) return held;  // another thread was first
  auto offered = std::make_shared<const FolderHandle>(std::move(handle));
  if (!searchFolder && !HasRoom()) return offered;
  if (held_.size() <= folder) {
    held_.resize(static_cast<std::size_t>(folder) + 1);
    fds_.resize(held_.size(), -1);
  }
  held_[folder] = offered;
  fds_[folder] = offered->fd();
  if (!searchFolder) order_.push_back(folder);
  if (order_.size() == kGrowTableAt) GrowDescriptorTable(capacity_ + kGrowTableAt);
  return offered;
}

void FolderHandleCache::CloseHalf() {
  std::lock_guard lock(mutex_);
  const std::size_t keep = order_.size() / 2;
  while (order_.size() > keep) {
    held_[order_.back()].reset();
    fds_[order_.back()] = -1;
    order_.pop_back();
  }
}

FsResult<FolderHandleCache::Held> FolderHandleCache::NearestHeld(const FolderTree& tree, std::uint32_t folder,
                                                                 std::uint32_t& at) {
  std::uint32_t searchFolder = folder;
  {
    std::shared_lock lock(mutex_);
    for (at = folder;;) {
      if (Held held = FindLocked(at)) return held;
      const std::uint32_t parent = tree.Place(at).parent;
      if (parent == at) break;
      at = parent;
    }
    searchFolder = at;
  }
  // The search folder, opened as named and checked against the walk's.
  const FolderPlace place = tree.Place(searchFolder);
  std::string path(place.path);
  FsResult<FolderHandle> handle = FolderHandle::Open(path);
  if (!handle) return handle.error();
  if (place.identity.known() && handle->identity() != place.identity) {
    return FsError::System(ESTALE, "opening the folder", std::move(path));
  }
  at = searchFolder;
  return Keep(searchFolder, std::move(handle.value()), true);
}

FsResult<FolderHandleCache::Held> FolderHandleCache::Folder(const FolderTree& tree, std::uint32_t folder) {
  std::uint32_t at = folder;
  FsResult<Held> ancestor = NearestHeld(tree, folder, at);
  if (!ancestor || at == folder) return ancestor;
  const FolderPlace place = tree.Place(folder);
  const std::string_view below = place.path.substr(tree.Place(at).path.size());
  FsResult<FolderHandle> handle = (*ancestor)->Beneath(below, place.identity);
  if (!handle) return handle.error();
  return Keep(folder, std::move(handle.value()));
}

FsResult<ComparedFile> FolderHandleCache::OpenForComparing(const FolderTree& tree, std::uint32_t folder,
                                                           std::string_view name, FileIdentity expected) {
  const auto fail = [&](int error) { return FsError::System(error, "opening", std::string(name)); };
  if (!IsBareName(name)) return fail(EINVAL);
  if (name.size() > NAME_MAX) return fail(ENAMETOOLONG);
  char bare[NAME_MAX + 1];
  std::memcpy(bare, name.data(), name.size());
  bare[name.size()] = '\0';
  const auto through = [&](int folderFd) -> FsResult<ComparedFile> {
    FileDescriptor file(::openat(folderFd, bare, kComparedFlags));
    if (!file.valid()) return fail(errno);
    return ComparedFile(std::move(file));
  };
  // Through the folder when it is held; else, when there is no room for it,
  // by one lookup below the nearest held folder. Nothing when no folder above
  // it is held, or the folder itself must be opened.
  bool anyHeld = false;
  const auto viaHeld = [&]() -> std::optional<FsResult<ComparedFile>> {
    // The shared lock keeps the held folder open and moves no count of its
    // users, which the comparing threads would fight over.
    std::shared_lock lock(mutex_);
    std::uint32_t at = folder;
    while (at >= fds_.size() || fds_[at] < 0) {
      const std::uint32_t parent = tree.Place(at).parent;
      if (parent == at) break;
      at = parent;
    }
    const int held = at < fds_.size() ? fds_[at] : -1;
    anyHeld = held >= 0;
    if (held >= 0 && at == folder) return through(held);
    if (held < 0 || HasRoom() || !expected.known()) return std::nullopt;
    // The file held to what the walk saw.
    const std::string_view below = tree.Place(folder).path.substr(tree.Place(at).path.size());
    if (!AllBareNames(below)) return fail(EINVAL);
    const TerminatedText relative(below, name);
    FileDescriptor file(OpenConfined(held, relative.c_str(), kComparedFlags));
    lock.unlock();
    if (!file.valid()) {
      if (errno == ENOSYS) return std::nullopt;  // no confined lookup in this kernel
      return fail(errno);
    }
    struct stat st {};
    if (::fstat(file.get(), &st) != 0) return fail(errno);
    if (static_cast<std::uint64_t>(st.st_dev) != expected.device ||
        static_cast<std::uint64_t>(st.st_ino) != expected.inode) {
      return fail(ESTALE);
    }
    belowOpens_.fetch_add(1, std::memory_order_relaxed);
    return ComparedFile(std::move(file));
  };
  if (auto opened = viaHeld()) return std::move(*opened);
  if (!anyHeld) {
    // Its search folder, opened and held for good, and then again.
    std::uint32_t at = folder;
    const FsResult<Held> searchFolder = NearestHeld(tree, folder, at);
    if (!searchFolder) return searchFolder.error();
    if (auto opened = viaHeld()) return std::move(*opened);
  }
  // The folder opened (from the nearest held one, or its search folder),
  // checked, and kept when there is room.
  FsResult<Held> reached = Folder(tree, folder);
  if (!reached) return reached.error();
  return through((*reached)->fd());
}

}  // namespace veltrix::platform
