/*
 * Packs a folder's file entries into one little-endian blob and reads it back. PackEntries writes
 * a format byte, then for each entry its fixed fields, a flags byte, and only the digests and
 * picture that entry has. ForEachEntry walks such a blob with a bounds-checked Reader and rejects
 * it on a wrong format, a short read, unknown flags, or names that do not rise strictly.
 * UnpackEntries collects the walk into a vector, and FindEntry searches that sorted vector by
 * name.
 */
#include "cache/FolderEntries.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <utility>

namespace veltrix::cache {
namespace {

// The only format ForEachEntry accepts, written as the first byte of every blob.
constexpr std::uint8_t kFormat = 1;
// Flag bits of the present byte; any other bit set makes the blob unreadable.
constexpr std::uint8_t kHead = 1;
constexpr std::uint8_t kTail = 2;
constexpr std::uint8_t kWhole = 4;
constexpr std::uint8_t kPicture = 8;

template <typename T>
void Put(std::string& out, T value) {
  // The value is widened to 64 bits and its sizeof(T) lowest bytes are written lowest first: a u16
  // of 300 becomes 0x2C, 0x01.
  auto bits = static_cast<std::uint64_t>(value);
  char bytes[sizeof(T)];
  for (char& byte : bytes) {
    byte = static_cast<char>(bits & 0xFF);
    bits >>= 8;
  }
  out.append(bytes, sizeof bytes);
}

void PutDigest(std::string& out, const scan::Digest128& digest) {
  // High half first, the order GetDigest reads.
  Put(out, digest.high);
  Put(out, digest.low);
}

class Reader {
 public:
  explicit Reader(std::string_view blob) : blob_(blob) {}
  bool done() const { return at_ == blob_.size(); }

  template <typename T>
  bool Get(T& value) {
    // at_ never passes the blob's size, so the subtraction cannot wrap; a short tail fails without
    // moving at_.
    if (blob_.size() - at_ < sizeof(T)) return false;
    std::uint64_t bits = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) {
      bits |= static_cast<std::uint64_t>(static_cast<unsigned char>(blob_[at_ + i])) << (8 * i);
    }
    at_ += sizeof(T);
    // Narrowed back to T, so a signed field gets its two's complement bits back.
    value = static_cast<T>(bits);
    return true;
  }
  bool GetText(std::size_t length, std::string_view& text) {
    if (blob_.size() - at_ < length) return false;
    // The text is a view into the blob, not a copy.
    text = blob_.substr(at_, length);
    at_ += length;
    return true;
  }
  bool GetDigest(std::optional<scan::Digest128>& digest) {
    scan::Digest128 value;
    if (!Get(value.high) || !Get(value.low)) return false;
    digest = value;
    return true;
  }

 private:
  std::string_view blob_;
  std::size_t at_ = 0;
};

}  // namespace

std::string PackEntries(const std::vector<FileEntry>& entries) {
  std::string out;
  std::size_t length = 1;
  // Each entry can take at most 2 length bytes, the name, 37 bytes of fixed fields (8+8+8+8+4+1),
  // three 16-byte digests and an 18-byte picture (1+1+8+4+4).
  for (const FileEntry& entry : entries) length += 2 + entry.name.size() + 37 + 3 * 16 + 18;
  out.reserve(length);
  out.push_back(static_cast<char>(kFormat));
  for (const FileEntry& entry : entries) {
    // A name longer than a u16 can count is left out of the blob, so that file gets no entry.
    if (entry.name.size() > std::numeric_limits<std::uint16_t>::max()) continue;
    Put(out, static_cast<std::uint16_t>(entry.name.size()));
    out += entry.name;
    Put(out, entry.inode);
    Put(out, entry.size);
    Put(out, entry.mtimeNs);
    Put(out, entry.ctimeNs);
    Put(out, entry.seenDay);
    const scan::ContentDigests& d = entry.digests;
    Put(out, static_cast<std::uint8_t>((d.head ? kHead : 0) | (d.tail ? kTail : 0) | (d.whole ? kWhole : 0) |
                                       (entry.picture ? kPicture : 0)));
    if (d.head) PutDigest(out, *d.head);
    if (d.tail) PutDigest(out, *d.tail);
    if (d.whole) PutDigest(out, *d.whole);
    if (const auto& p = entry.picture) {
      Put(out, p->version);
      Put(out, p->status);
      Put(out, p->hash);
      // Width and height are written as u32 bit patterns, and ForEachEntry casts them back the
      // same way.
      Put(out, static_cast<std::uint32_t>(p->width));
      Put(out, static_cast<std::uint32_t>(p->height));
    }
  }
  return out;
}

bool ForEachEntry(std::string_view blob, const std::function<void(const FileEntry&)>& visit) {
  Reader in(blob);
  std::uint8_t format = 0;
  if (!in.Get(format) || format != kFormat) return false;
  FileEntry entry;
  std::string_view previous;
  bool first = true;
  while (!in.done()) {
    // Reset so that a digest or picture from the previous entry does not carry over.
    entry = {};
    std::uint16_t length = 0;
    std::uint8_t present = 0;
    // Any short read or unknown flag bit rejects the whole blob.
    if (!in.Get(length) || !in.GetText(length, entry.name) || !in.Get(entry.inode) || !in.Get(entry.size) ||
        !in.Get(entry.mtimeNs) || !in.Get(entry.ctimeNs) || !in.Get(entry.seenDay) || !in.Get(present) ||
        (present & ~(kHead | kTail | kWhole | kPicture)) != 0) {
      return false;
    }
    if (((present & kHead) && !in.GetDigest(entry.digests.head)) ||
        ((present & kTail) && !in.GetDigest(entry.digests.tail)) ||
        ((present & kWhole) && !in.GetDigest(entry.digests.whole))) {
      return false;
    }
    if (present & kPicture) {
      PictureEntry& picture = entry.picture.emplace();
      std::uint32_t width = 0;
      std::uint32_t height = 0;
      if (!in.Get(picture.version) || !in.Get(picture.status) || !in.Get(picture.hash) || !in.Get(width) ||
          !in.Get(height)) {
        return false;
      }
      picture.width = static_cast<std::int32_t>(width);
      picture.height = static_cast<std::int32_t>(height);
    }
    // Names must rise strictly, so a duplicate or an out-of-order name rejects the blob, after
    // visit has already been called for the entries before it.
    if (!first && !(previous < entry.name)) return false;
    previous = entry.name;
    first = false;
    visit(entry);
  }
  return true;
}

std::optional<std::vector<FileEntry>> UnpackEntries(std::string_view blob) {
  std::vector<FileEntry> entries;
  // Entries are copied as they are visited; if the blob is rejected, the partial vector is
  // dropped.
  if (!ForEachEntry(blob, [&](const FileEntry& entry) { entries.push_back(entry); })) return std::nullopt;
  return entries;
}

const FileEntry* FindEntry(const std::vector<FileEntry>& entries, std::string_view name) {
  // Binary search, so `entries` must be sorted by name; with duplicate names the first is
  // returned.
  const auto at = std::lower_bound(entries.begin(), entries.end(), name,
                                   [](const FileEntry& entry, std::string_view n) { return entry.name < n; });
  return at != entries.end() && at->name == name ? &*at : nullptr;
}

FileEntry* FindEntry(std::vector<FileEntry>& entries, std::string_view name) {
  // Reuses the const search; casting the result back is valid because the vector passed in is not
  // const.
  return const_cast<FileEntry*>(FindEntry(std::as_const(entries), name));
}

}  // namespace veltrix::cache
