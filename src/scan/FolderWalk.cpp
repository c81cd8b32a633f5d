#include "scan/FolderWalk.h"

#include <fnmatch.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_set>

#include "formats/FormatCategories.h"
#include "paths/PathHelpers.h"
#include "platform/NamedPaths.h"
#include "platform/FolderHandle.h"
#include "platform/FolderHandleCache.h"
#include "platform/FolderListing.h"
#include "scan/FolderTables.h"

namespace veltrix::scan {
namespace {

using platform::FileIdentity;
using platform::FileIdentityHash;
using platform::FolderListing;
using platform::ListedFile;
using platform::ListedFolder;
using platform::ListFolder;
using platform::NameFilter;

/// Folders listed ahead of the one the walk records, at most.
constexpr std::size_t kListAhead = 256;

bool IsHiddenName(std::string_view name) { return !name.empty() && name.front() == '.'; }

bool MatchesAnyGlob(std::string_view name, const std::vector<std::string>& globs) {
  if (globs.empty()) return false;
  const std::string terminated(name);  // fnmatch wants a C string
  return std::any_of(globs.begin(), globs.end(),
                     [&](const std::string& glob) { return ::fnmatch(glob.c_str(), terminated.c_str(), 0) == 0; });
}

/// Whether a listed file is collected; when not, the reason is counted.
bool WantListedFile(const WalkSetup& setup, const ListedFile& file, std::string_view name, LeftOutCounts& leftOut) {
  if (IsHiddenName(name) && !setup.searchHidden) {
    ++leftOut.hiddenFiles;
    return false;
  }
  if (file.readOnly && !setup.searchReadOnly) {
    ++leftOut.readOnlyFiles;
    return false;
  }
  const FileFilters& filters = setup.filters;
  if (!filters.names.empty() && !MatchesAnyGlob(name, filters.names)) {
    ++leftOut.unmatchedNames;
    return false;
  }
  if (MatchesAnyGlob(name, filters.excludeNames)) {
    ++leftOut.excludedNames;
    return false;
  }
  const std::int64_t size = file.stamp.size;
  if (size == 0 && !setup.searchZeroByte) {
    ++leftOut.emptyFiles;  // still collected: the comparison leaves it out
    return true;
  }
  if (size < setup.minSize) {
    ++leftOut.smallerFiles;
    return false;
  }
  if (filters.maxSize && size > *filters.maxSize) {
    ++leftOut.largerFiles;
    return false;
  }
  return true;
}

using IdentitySet = std::unordered_set<FileIdentity, FileIdentityHash>;

/// The exclude folders as they are now, by identity, so one reached under
/// another name (a link the user named as a search folder) is still left out.
IdentitySet ExcludedIdentities(const FolderTable& excluded) {
  IdentitySet identities;
  for (const std::string& folder : excluded.folders()) {
    const platform::FsResult<platform::FolderHandle> handle = platform::FolderHandle::Open(folder);
    if (handle) identities.insert(handle->identity());
  }
  return identities;
}

/// Why a folder could not be opened, in words.
std::string OpenErrorText(std::string_view folder, int error) {
  if (error == ESTALE) return "replaced while it was searched";
  if (error == ELOOP || error == ENOTDIR) {
    std::string path(folder);
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    const platform::FsResult<platform::NamedEntry> entry = platform::LookAtNamed(path, platform::FinalLink::Keep);
    if (entry && entry->kind == platform::EntryKind::Link) return "now a symbolic link, which is not followed";
  }
  return std::strerror(error);
}

/// Why a folder could not be listed, in words.
std::string ListErrorText(int error) { return std::strerror(error); }

std::string UnexaminedText(const FolderListing& listing) {
  return std::to_string(listing.unexamined) + (listing.unexamined == 1 ? " entry" : " entries") +
         " could not be examined: " + std::strerror(listing.unexaminedError);
}

/// A queued sub-folder and, once listed, what its listing found.
struct FolderJob {
  enum State { kPending, kClaimed, kDone };
  // What is needed to reach it, fixed when it is queued: from the nearest
  // folder above it held open (its parent, mostly), else from its search
  // folder.
  std::uint32_t index = 0;
  std::uint32_t anchor = 0;
  std::string belowAnchor;
  const platform::FolderHandle* root = nullptr;
  std::string relative;
  FileIdentity identity;
  // The outcome, written by whoever claimed it.
  State state = kPending;
  int openError = 0;       // the system's error when the folder could not be opened
  int listError = 0;       // the system's error when it could not be listed
  FolderListing listing;
};

/// Lists queued sub-folders in order of their index, on helper threads and on
/// the calling thread alike; the walk takes the listings strictly in order, so
/// what it records does not depend on how many threads listed them. Only the
/// calling thread touches the file table, reports, yields and asks about Stop.
class FolderLister {
 public:
  FolderLister(bool wantSubFolders, NameFilter wantFile, int helpers, platform::FolderHandleCache* folders)
      : wantSubFolders_(wantSubFolders), wantFile_(std::move(wantFile)), folders_(folders) {
    for (int i = 0; i < helpers; ++i) helpers_.emplace_back([this] { HelperLoop(); });
  }
  ~FolderLister() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_all();
    helpers_.clear();  // joins
  }

  /// Queues the folder with table index `index` (queued in index order),
  /// `belowAnchor` below the held folder `anchor` and `relative` below its
  /// search folder `root`.
  void Queue(std::uint32_t index, std::uint32_t anchor, std::string_view belowAnchor,
             const platform::FolderHandle* root, std::string_view relative, FileIdentity identity) {
    std::unique_lock lock(mutex_);
    std::unique_ptr<FolderJob> job;
    if (!spare_.empty()) {
      job = std::move(spare_.back());
      spare_.pop_back();
    }
    lock.unlock();
    if (!job) job = std::make_unique<FolderJob>();
    job->index = index;
    job->anchor = anchor;
    job->belowAnchor.assign(belowAnchor);
    job->root = root;
    job->relative.assign(relative);
    job->identity = identity;
    job->state = FolderJob::kPending;
    job->openError = 0;
    job->listError = 0;  // the listing is read only when listed, and listing starts it afresh
    lock.lock();
    if (jobs_.empty()) first_ = index;
    jobs_.push_back(std::move(job));
    lock.unlock();
    changed_.notify_one();
  }

  /// Gives back a job the walk has recorded, for a later folder: its lists
  /// keep their room, so listing allocates little once the walk is under
  /// way, and nothing one thread allocated is freed by another meanwhile.
  void Recycle(std::unique_ptr<FolderJob> job) {
    std::lock_guard lock(mutex_);
    spare_.push_back(std::move(job));
  }

  /// The listing of folder `index`, the oldest queued. Lists it on this
  /// thread when no helper has started it, and lists later folders while a
  /// helper finishes it; `wait` (yield, ask about Stop) is called between
  /// waits and may return false to give up (nullptr).
  std::unique_ptr<FolderJob> Take(std::uint32_t index, const std::function<bool()>& wait) {
    std::unique_lock lock(mutex_);
    for (;;) {
      FolderJob& job = *jobs_[index - first_];
      if (job.state == FolderJob::kDone) break;
      FolderJob* other = job.state == FolderJob::kPending ? &job : NextPending();
      if (other != nullptr) {
        other->state = FolderJob::kClaimed;
        lock.unlock();
        List(*other);
        lock.lock();
        other->state = FolderJob::kDone;
        continue;
      }
      changed_.wait_for(lock, std::chrono::milliseconds(2));
      if (jobs_[index - first_]->state == FolderJob::kDone) break;
      lock.unlock();
      if (!wait()) return nullptr;
      lock.lock();
    }
    std::unique_ptr<FolderJob> done = std::move(jobs_.front());
    jobs_.pop_front();
    ++first_;
    lock.unlock();
    changed_.notify_all();  // the window ahead moved
    return done;
  }

 private:
  /// The first job not yet claimed within the window ahead; needs the lock.
  FolderJob* NextPending() {
    const std::size_t end = std::min(jobs_.size(), kListAhead);
    for (std::size_t k = pendingHint_ > first_ ? pendingHint_ - first_ : 0; k < end; ++k) {
      if (jobs_[k]->state == FolderJob::kPending) {
        pendingHint_ = first_ + k;
        return jobs_[k].get();
      }
    }
    pendingHint_ = first_ + end;
    return nullptr;
  }

  void List(FolderJob& job) {
    try {
      const platform::FolderHandleCache::Held anchor =
          folders_ != nullptr ? folders_->Find(job.anchor) : nullptr;
      platform::FsResult<platform::FolderHandle> folder =
          anchor != nullptr ? anchor->Beneath(job.belowAnchor, job.identity)
                            : job.root->Beneath(job.relative, job.identity);
      if (!folder) {
        job.openError = folder.error().code;
        return;
      }
      const platform::FsStatus listed = ListFolder(*folder, wantSubFolders_, wantFile_, job.listing);
      if (!listed) {
        job.listError = listed.error().code;
        return;
      }
      if (folders_ != nullptr) folders_->Keep(job.index, std::move(folder.value()));
    } catch (const std::exception&) {
      job.listing = {};
      job.listError = ENOMEM;
    }
  }

  void HelperLoop() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
      FolderJob* job = NextPending();
      if (job == nullptr) {
        changed_.wait(lock);
        continue;
      }
      job->state = FolderJob::kClaimed;
      lock.unlock();
      List(*job);
      lock.lock();
      job->state = FolderJob::kDone;
      changed_.notify_all();
    }
  }

  const bool wantSubFolders_;
  const NameFilter wantFile_;
  platform::FolderHandleCache* const folders_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::unique_ptr<FolderJob>> jobs_;  // from index first_ on
  std::vector<std::unique_ptr<FolderJob>> spare_;  // recorded, for reuse
  std::uint32_t first_ = 0;
  std::size_t pendingHint_ = 0;  // no pending job before this index
  bool stopping_ = false;
  std::vector<std::jthread> helpers_;  // last: joined before the rest goes
};

int ListingThreads(int asked) {
  if (asked > 0) return asked;
  return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
}

}  // namespace

WalkEnd WalkFolders(const WalkSetup& setup, FileTable& files, ScanPacer& pacer, LeftOutCounts& leftOut) {
  pacer.progress().percent = 0;
  for (const std::string& folder : setup.searchFolders->folders()) files.AddRoot(folder);
  const std::size_t rootCount = files.FolderCount();
  const IdentitySet excludedIdentities = ExcludedIdentities(*setup.excludeFolders);
  IdentitySet visitedFolders;
  IdentitySet collectedLinks;

  // Hidden names are examined too, so the walk can say how many it left out.
  const NameFilter wantFile = [&](std::string_view name) { return formats::MatchesAnyPattern(name, setup.patterns); };
  // The search folders stay open for the whole walk; every other folder is
  // opened below its own, by bare names. A test that changes the tree at the
  // moment a folder is opened has the walk list on this thread alone.
  std::vector<std::shared_ptr<const platform::FolderHandle>> roots(rootCount);
  const int helpers = setup.beforeOpen ? 0 : ListingThreads(setup.threads) - 1;
  FolderLister lister(setup.includeSubFolders, wantFile, helpers, setup.folders);
  const std::function<bool()> wait = [&] {
    pacer.Yield();
    return pacer.CheckStop();
  };

  FolderListing rootListing;
  std::unique_ptr<FolderJob> job;
  for (std::uint32_t i = 0; i < files.FolderCount(); ++i) {
    if (job) lister.Recycle(std::move(job));
    if (!pacer.CheckStop()) return WalkEnd::Stopped;
    const std::string_view folder = files.Folder(i).path;  // in the pool: stays valid
    pacer.Message(ReadingFolderMessage(folder));
    if (setup.beforeOpen) setup.beforeOpen(folder);

    const bool root = i < rootCount;
    const FolderListing* listing = &rootListing;
    if (root) {
      platform::FsResult<platform::FolderHandle> handle = platform::FolderHandle::Open(std::string(folder));
      if (!handle) {
        // A search folder that vanished since it was chosen adds nothing.
        const int error = handle.error().code;
        if (error != ENOENT) pacer.observer().OnFolderError(folder, std::strerror(error));
        pacer.Yield();
        continue;
      }
      files.SetFolderIdentity(i, handle->identity());
      roots[i] = setup.folders != nullptr
                     ? setup.folders->Keep(i, std::move(handle.value()), true)
                     : std::make_shared<const platform::FolderHandle>(std::move(handle.value()));
      if (!visitedFolders.insert(files.Folder(i).identity).second) {
        pacer.Yield();
        continue;
      }
      const platform::FsStatus listed = ListFolder(*roots[i], setup.includeSubFolders, wantFile, rootListing);
      if (!listed) {
        pacer.observer().OnFolderError(folder, ListErrorText(listed.error().code));
        pacer.Yield();
        continue;
      }
    } else {
      job = lister.Take(i, wait);
      if (!job) return WalkEnd::Stopped;
      if (job->openError != 0) {
        pacer.observer().OnFolderError(folder, OpenErrorText(folder, job->openError));
        pacer.Yield();
        continue;
      }
      if (!visitedFolders.insert(files.Folder(i).identity).second) {
        pacer.Yield();
        continue;
      }
      if (job->listError != 0) {
        pacer.observer().OnFolderError(folder, ListErrorText(job->listError));
        pacer.Yield();
        continue;
      }
      listing = &job->listing;
    }
    if (listing->unexamined > 0) pacer.observer().OnFolderError(folder, UnexaminedText(*listing));

    for (const ListedFile& file : listing->files) {
      if (!WantListedFile(setup, file, listing->Name(file), leftOut)) continue;
      if (file.hardLinked && !collectedLinks.insert(file.stamp.id).second) continue;
      if (!files.Add(i, listing->Name(file), file.stamp)) return WalkEnd::TableFull;
      pacer.progress().totalFiles = static_cast<std::int64_t>(files.size());
      pacer.Publish();
      if (setup.maxResults > 0 && files.size() >= static_cast<std::size_t>(setup.maxResults)) {
        return WalkEnd::MaxResults;
      }
    }

    const std::uint32_t rootIndex = files.Folder(i).root;
    // The sub-folders are opened from the nearest folder held open: this
    // one, unless the cache had no room for it.
    std::uint32_t anchor = i;
    while (setup.folders != nullptr && anchor != rootIndex && setup.folders->Find(anchor) == nullptr) {
      anchor = files.Folder(anchor).parent;
    }
    for (const ListedFolder& sub : listing->subFolders) {
      const std::string_view name = listing->Name(sub);
      if (IsHiddenName(name) && !setup.searchHidden) {
        ++leftOut.hiddenFolders;
        continue;
      }
      if (excludedIdentities.count(sub.identity) != 0) continue;
      if (setup.filters.oneFileSystem && sub.identity.device != files.Folder(rootIndex).identity.device) {
        ++leftOut.otherFileSystems;
        continue;
      }
      std::string subFolder;
      subFolder.reserve(folder.size() + name.size() + 1);
      subFolder.append(folder).append(name).append("/");
      if (IsExcluded(subFolder, *setup.excludeFolders)) continue;
      const std::uint32_t index = files.AddFolder(i, name, sub.identity);
      lister.Queue(index, anchor, files.Folder(index).path.substr(files.Folder(anchor).path.size()),
                   roots[rootIndex].get(), files.RelativeFolder(index), sub.identity);
    }
    pacer.Yield();
  }
  return WalkEnd::Complete;
}

}  // namespace veltrix::scan
