#include "scan/ScanTables.h"

#include <algorithm>
#include <utility>

namespace veltrix::scan {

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
  if (a.folder.data() == b.folder.data() && a.folder.size() == b.folder.size()) {
    return a.name.compare(b.name);
  }
  // Walk both joined texts a piece at a time, comparing the overlap of the
  // current pieces.
  std::string_view pieceA = a.folder, restA = a.name;
  std::string_view pieceB = b.folder, restB = b.name;
  for (;;) {
    if (pieceA.empty() && !restA.empty()) pieceA = std::exchange(restA, {});
    if (pieceB.empty() && !restB.empty()) pieceB = std::exchange(restB, {});
    if (pieceA.empty() || pieceB.empty()) {
      return pieceA.empty() == pieceB.empty() ? 0 : (pieceA.empty() ? -1 : 1);
    }
    const std::size_t n = std::min(pieceA.size(), pieceB.size());
    if (const int order = pieceA.substr(0, n).compare(pieceB.substr(0, n)); order != 0) return order;
    pieceA.remove_prefix(n);
    pieceB.remove_prefix(n);
  }
}

std::string_view TextPool::Store(std::string_view text) {
  const std::size_t length = text.size();
  if (blocks_.empty() || used_ + length > kBlockSize) {
    // A text longer than a block gets a block of its own size.
    blocks_.push_back(std::make_unique<char[]>(std::max(length, kBlockSize)));
    used_ = 0;
  }
  char* at = blocks_.back().get() + used_;
  std::copy(text.begin(), text.end(), at);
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
  if (lastFolder_.data() == nullptr || lastFolder_ != folder) lastFolder_ = pool_.Store(folder);
  const std::string_view storedName = pool_.Store(name);
  entries_.push_back({size, lastFolder_.data(), storedName.data(),
                      static_cast<std::uint32_t>(lastFolder_.size()),
                      static_cast<std::uint32_t>(storedName.size())});
  return true;
}

void FileTable::Clear() {
  entries_.clear();
  pool_.Clear();
  lastFolder_ = {};
}

void FileTable::SortBySizeThenPath() {
  std::sort(entries_.begin(), entries_.end(), [this](const FileEntry& a, const FileEntry& b) {
    if (a.size != b.size) return a.size < b.size;
    return CompareJoined(a.Path(), b.Path()) < 0;
  });
}

}  // namespace veltrix::scan
