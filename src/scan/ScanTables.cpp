#include "scan/ScanTables.h"

#include <algorithm>

namespace veltrix::scan {

bool FolderTable::Add(std::string folder) {
  if (folders_.size() >= capacity_) return false;
  folders_.push_back(std::move(folder));
  return true;
}

FileTable::FileTable(std::size_t capacity) : capacity_(capacity) {}

bool FileTable::Add(std::string_view folder, std::string_view name, ByteCount size) {
  if (full()) return false;
  FileEntry entry;
  entry.size = size;
  entry.pathOffset = pool_.size();
  entry.pathLength = static_cast<std::uint32_t>(folder.size() + name.size());
  pool_.append(folder).append(name);
  entries_.push_back(entry);
  return true;
}

void FileTable::Clear() {
  entries_.clear();
  pool_.clear();
}

std::string_view FileTable::PathOf(const FileEntry& entry) const {
  return std::string_view(pool_).substr(entry.pathOffset, entry.pathLength);
}

std::string_view FileTable::Path(std::size_t index) const { return PathOf(entries_[index]); }

void FileTable::SortBySizeThenPath() {
  std::sort(entries_.begin(), entries_.end(), [this](const FileEntry& a, const FileEntry& b) {
    if (a.size != b.size) return a.size < b.size;
    return PathOf(a) < PathOf(b);
  });
}

}  // namespace veltrix::scan
