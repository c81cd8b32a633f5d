/*
 * Implements the scan tables: folder paths go into a TextPool, file names into a NamePool found by
 * 32-bit positions, and 40-byte FileEntry records into an array in memory of its own. A FileTable
 * takes search folders first, then sub-folders whose path is the parent's path plus the name plus
 * "/", then files that name a folder index. Sorting orders entries by size, then by the bytes of
 * the joined paths, without building the strings.
 */
#include "scan/ScanTables.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

#include "platform/Memory.h"

namespace veltrix::scan {

static_assert(sizeof(FileEntry) == 40, "a collected file costs 40 bytes besides its name");
static_assert(std::is_trivially_copyable_v<FileEntry>, "entries are moved as bytes");

bool FolderTable::Add(std::string folder) {
  if (folders_.size() >= capacity_) return false;
  folders_.push_back(std::move(folder));
  return true;
}

std::string FilePath::Joined() const {
  std::string path;
  path.reserve(folder.size() + name.size());
  path.append(folder).append(name);
  return path;
}

int CompareJoined(const FilePath& a, const FilePath& b) {
  // Files of one folder share the same pooled folder text, so an equal pointer and length mean
  // equal folders, and only the names decide.
  if (a.folder.data() == b.folder.data() && a.folder.size() == b.folder.size()) {
    return a.name.compare(b.name);
  }
  // Walk both joined texts a piece at a time, comparing the overlap of the
  // current pieces.
  std::string_view pieceA = a.folder, restA = a.name;
  std::string_view pieceB = b.folder, restB = b.name;
  // Each side moves from its folder to its name once its current piece is used up. Example:
  // "a/"+"bc" against "a/b"+"d": "a/" matches, then "b" matches, then "c" against "d" gives a
  // negative result.
  for (;;) {
    if (pieceA.empty() && !restA.empty()) pieceA = std::exchange(restA, {});
    if (pieceB.empty() && !restB.empty()) pieceB = std::exchange(restB, {});
    if (pieceA.empty() || pieceB.empty()) {
      // When both sides have ended, the texts are equal; otherwise the side that ended is a prefix
      // of the other and sorts first.
      return pieceA.empty() == pieceB.empty() ? 0 : (pieceA.empty() ? -1 : 1);
    }
    const std::size_t n = std::min(pieceA.size(), pieceB.size());
    if (const int order = pieceA.substr(0, n).compare(pieceB.substr(0, n)); order != 0) return order;
    pieceA.remove_prefix(n);
    pieceB.remove_prefix(n);
  }
}

char* TextPool::Reserve(std::size_t length) {
  // A text that doesn't fit in the rest of the current block opens a new block, and that rest
  // stays unused.
  if (blocks_.empty() || used_ + length > kBlockSize) {
    // A text longer than a block gets a block of its own size.
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(std::max(length, kBlockSize)));
    used_ = 0;
  }
  char* at = blocks_.back().get() + used_;
  used_ += length;
  // Example: a 3 MiB text gets a 3 MiB block, and used_ is capped so the next text opens another
  // block.
  if (length > kBlockSize) used_ = kBlockSize;  // that block is full
  return at;
}

std::string_view TextPool::Store(std::string_view text) {
  char* at = Reserve(text.size());
  std::copy(text.begin(), text.end(), at);
  return {at, text.size()};
}

std::string_view TextPool::Store(std::string_view a, std::string_view b, std::string_view c) {
  const std::size_t length = a.size() + b.size() + c.size();
  char* at = Reserve(length);
  char* end = std::copy(a.begin(), a.end(), at);
  end = std::copy(b.begin(), b.end(), end);
  std::copy(c.begin(), c.end(), end);
  return {at, length};
}

void TextPool::Clear() {
  blocks_.clear();
  used_ = kBlockSize;
}

bool NamePool::Store(std::string_view name, std::uint32_t& position) {
  // A name needs its bytes plus the zero byte; used_ starting at kBlockSize makes the first call
  // open a block.
  if (used_ + name.size() + 1 > kBlockSize) {
    // The block number must fit in the 12 bits above the 20-bit offset, so there are at most 4096
    // blocks of 1 MiB.
    if (blocks_.size() >= (std::size_t{1} << (32 - kOffsetBits))) return false;
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(kBlockSize));
    used_ = 0;
  }
  char* at = blocks_.back().get() + used_;
  std::copy(name.begin(), name.end(), at);
  at[name.size()] = '\0';
  // Example: block 2 at offset 10 gives (2 << 20) | 10 = 2097162, and At splits it back into block
  // and offset.
  position = static_cast<std::uint32_t>(((blocks_.size() - 1) << kOffsetBits) | used_);
  used_ += name.size() + 1;
  return true;
}

void NamePool::Clear() {
  blocks_.clear();
  used_ = kBlockSize;
}

FileEntryArray::~FileEntryArray() { clear(); }

void FileEntryArray::push_back(const FileEntry& entry) {
  // Capacity doubles from 16384 entries (640 KiB). GrowMapping gets the old and the new byte
  // sizes, and a null result becomes bad_alloc.
  if (size_ == capacity_) {
    constexpr std::size_t kFirstCapacity = 1 << 14;
    const std::size_t capacity = capacity_ == 0 ? kFirstCapacity : capacity_ * 2;
    void* memory = platform::GrowMapping(data_, capacity_ * sizeof(FileEntry), capacity * sizeof(FileEntry));
    if (memory == nullptr) throw std::bad_alloc();
    data_ = static_cast<FileEntry*>(memory);
    capacity_ = capacity;
  }
  data_[size_++] = entry;
}

void FileEntryArray::clear() {
  // Frees the whole mapping, so the next push_back starts again at the first capacity.
  platform::ReleaseMapping(data_, capacity_ * sizeof(FileEntry));
  data_ = nullptr;
  size_ = 0;
  capacity_ = 0;
}

FileTable::FileTable(std::size_t capacity) : capacity_(capacity) {}

std::uint32_t FileTable::AddRoot(std::string_view path) {
  const auto index = static_cast<std::uint32_t>(folders_.size());
  folders_.push_back({pool_.Store(path), {}, index, index});
  return index;
}

std::uint32_t FileTable::AddFolder(std::uint32_t parent, std::string_view name,
                                   platform::FileIdentity identity) {
  const auto index = static_cast<std::uint32_t>(folders_.size());
  const FolderNode& up = folders_[parent];
  // The new node takes its parent's root. It is built from `up` before push_back, which may
  // reallocate folders_ and leave `up` dangling.
  folders_.push_back({pool_.Store(up.path, name, "/"), identity, up.root, parent});
  return index;
}

bool FileTable::Add(std::uint32_t folder, std::string_view name, const platform::FileStamp& stamp) {
  std::uint32_t position = 0;
  // A zero byte would cut the name short at the pool's terminator; when the name pool is full,
  // nothing is stored.
  if (full() || name.size() > NamePool::kLongestName || name.find('\0') != std::string_view::npos ||
      !names_.Store(name, position)) {
    return false;
  }
  // Only a device unlike the folder's is kept, aside, by folder and inode; the entry itself holds
  // just a flag.
  const bool otherDevice = stamp.id.device != folders_[folder].identity.device;
  if (otherDevice) otherDevices_[{folder, stamp.id.inode}] = stamp.id.device;
  FileEntry entry;
  entry.size = stamp.size;
  entry.mtimeNs = stamp.mtimeNs;
  entry.ctimeNs = stamp.ctimeNs;
  entry.inode = stamp.id.inode;
  entry.name = position;
  entry.folder = folder;
  entry.otherDevice = otherDevice;
  entries_.push_back(entry);
  return true;
}

std::uint64_t FileTable::DeviceOf(const FileEntry& entry) const {
  if (!entry.otherDevice) return folders_[entry.folder].identity.device;
  const auto found = otherDevices_.find({entry.folder, entry.inode});
  return found == otherDevices_.end() ? 0 : found->second;
}

platform::FileStamp FileTable::Stamp(std::size_t index) const {
  const FileEntry& entry = entries_[index];
  return {{DeviceOf(entry), entry.inode}, entry.size, entry.mtimeNs, entry.ctimeNs};
}

platform::ScanRecord FileTable::Record(std::size_t index) const {
  // rootLength tells how much of the path is the search folder that the file lies under.
  const FolderNode& root = folders_[folders_[entries_[index].folder].root];
  platform::ScanRecord record;
  record.rootLength = static_cast<std::uint32_t>(root.path.size());
  record.root = root.identity;
  record.stamp = Stamp(index);
  return record;
}

void FileTable::Clear() {
  entries_.clear();
  folders_.clear();
  otherDevices_.clear();
  pool_.Clear();
  names_.Clear();
}

void FileTable::SortBySizeThenPath() {
  // Sizes first, on the integer alone; then only the files that share a size
  // are put in path order. The order is the same as one sort by size then
  // path, without a path comparison between files of different sizes.
  std::sort(entries_.begin(), entries_.end(),
            [](const FileEntry& a, const FileEntry& b) { return a.size < b.size; });
  const auto byPath = [this](const FileEntry& a, const FileEntry& b) {
    const FilePath pathA{folders_[a.folder].path, names_.At(a.name), a.folder, {}};
    const FilePath pathB{folders_[b.folder].path, names_.At(b.name), b.folder, {}};
    return CompareJoined(pathA, pathB) < 0;
  };
  for (FileEntry* begin = entries_.begin(); begin != entries_.end();) {
    FileEntry* end = begin + 1;
    while (end != entries_.end() && end->size == begin->size) ++end;
    // Runs of one file are already in place; longer runs are sorted by joined path.
    if (end - begin >= 2) std::sort(begin, end, byPath);
    begin = end;
  }
}

}  // namespace veltrix::scan
