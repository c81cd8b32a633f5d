#include "scan/ScanTables.h"

#include <algorithm>

namespace veltrix::scan {

bool FolderTable::Add(std::string folder) {
  if (folders_.size() >= capacity_) return false;
  folders_.push_back(std::move(folder));
  return true;
}

std::string_view TextPool::Store(std::string_view first, std::string_view second) {
  const std::size_t length = first.size() + second.size();
  if (blocks_.empty() || used_ + length > kBlockSize) {
    // A text longer than a block gets a block of its own size.
    blocks_.push_back(std::make_unique<char[]>(std::max(length, kBlockSize)));
    used_ = 0;
  }
  char* at = blocks_.back().get() + used_;
  std::copy(first.begin(), first.end(), at);
  std::copy(second.begin(), second.end(), at + first.size());
  used_ += length;
  if (length > kBlockSize) used_ = kBlockSize;  // that block is full
  return {at, length};
}

void TextPool::Clear() {
  blocks_.clear();
  used_ = kBlockSize;
}

FileTable::FileTable(std::size_t capacity) : capacity_(capacity) {}

bool FileTable::Add(std::string_view folder, std::string_view name, ByteCount size) {
  if (full()) return false;
  const std::string_view path = pool_.Store(folder, name);
  entries_.push_back({size, path.data(), static_cast<std::uint32_t>(path.size())});
  return true;
}

void FileTable::Clear() {
  entries_.clear();
  pool_.Clear();
}

std::string_view FileTable::Path(std::size_t index) const { return PathOf(entries_[index]); }

void FileTable::SortBySizeThenPath() {
  std::sort(entries_.begin(), entries_.end(), [this](const FileEntry& a, const FileEntry& b) {
    if (a.size != b.size) return a.size < b.size;
    return PathOf(a) < PathOf(b);
  });
}

}  // namespace veltrix::scan
