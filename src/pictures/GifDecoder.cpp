// GIF through giflib, reading records only up to the first image: an
// animation's later frames are never decoded. The first frame is laid on a
// white screen; its transparent colour shows white.

#include <gif_lib.h>

#include <cstring>
#include <memory>
#include <vector>

#include "pictures/Decoders.h"
#include "pictures/Luma.h"

namespace veltrix::pictures {
namespace {

// The file stays in the caller's span, since Bytes is a view and nothing is copied. `at` counts
// how far giflib has read; ReadFromMemory advances it.
struct MemoryInput {
  Bytes bytes;
  std::size_t at = 0;
};

// giflib's read callback copies up to `length` bytes from where the last read stopped and returns
// how many it gave. At the end of the data, or for a negative length, it gives 0 instead of
// reading past the span.
int ReadFromMemory(GifFileType* gif, GifByteType* into, int length) {
  auto* input = static_cast<MemoryInput*>(gif->UserData);
  const std::size_t left = input->bytes.size() - input->at;
  const std::size_t count = length < 0 ? 0 : std::min<std::size_t>(left, static_cast<std::size_t>(length));
  std::memcpy(into, input->bytes.data() + input->at, count);
  input->at += count;
  return static_cast<int>(count);
}

// Deleter for the unique_ptr: it closes the giflib handle on every return path from Decode, and
// the close error code is ignored.
struct GifClose {
  void operator()(GifFileType* gif) const {
    int error = 0;
    DGifCloseFile(gif, &error);
  }
};

/// The transparent colour index of a Graphics Control extension, or -1.
int TransparentIndex(const GifByteType* block) {
  // block[0] is the sub-block's length, and bit 0 of block[1] says whether a transparent index is
  // given. That index sits in block[4], so a block shorter than 4 bytes gives none.
  if (block == nullptr || block[0] < 4) return -1;
  return (block[1] & 1) ? block[4] : -1;
}

class GifDecoder final : public PictureDecoder {
 public:
  std::string_view name() const override { return "gif"; }
  bool Recognizes(Bytes bytes, std::string_view) const override {
    // Both GIF signature versions are checked over 6 bytes; the extension argument is not used.
    return bytes.size() >= 6 && (std::memcmp(bytes.data(), "GIF87a", 6) == 0 || std::memcmp(bytes.data(), "GIF89a", 6) == 0);
  }

  RawDecode Decode(Bytes bytes, const DecodeLimits& limits) const override {
    RawDecode result;
    MemoryInput input{bytes};
    int error = 0;
    // giflib reads through ReadFromMemory with `input` as user data, so `input` must outlive
    // `gif`. Because `input` is declared first, it is destroyed after `gif`.
    std::unique_ptr<GifFileType, GifClose> gif(DGifOpen(&input, ReadFromMemory, &error));
    if (!gif) return result;
    // This is the logical screen's size, not the frame's: the luminance covers the whole screen,
    // and the frame is laid on it at its offset.
    result.width = gif->SWidth;
    result.height = gif->SHeight;
    if (const DecodeStatus verdict = SizeVerdict(result.width, result.height, limits); verdict != DecodeStatus::Decoded) {
      result.status = verdict;
      return result;
    }
    // The last Graphics Control extension read before the image decides transparency. -1 matches
    // no index, since indices are 0 to 255.
    int transparent = -1;
    // Reads records until the first image descriptor. An error, or reaching the end before any
    // image, returns the result with RawDecode's default Damaged status.
    for (;;) {
      GifRecordType record;
      if (DGifGetRecordType(gif.get(), &record) == GIF_ERROR) return result;
      if (record == TERMINATE_RECORD_TYPE) return result;  // no image at all
      if (record == EXTENSION_RECORD_TYPE) {
        int code = 0;
        GifByteType* block = nullptr;
        if (DGifGetExtension(gif.get(), &code, &block) == GIF_ERROR) return result;
        if (code == GRAPHICS_EXT_FUNC_CODE) transparent = TransparentIndex(block);
        // The extension's remaining sub-blocks must be read off, until giflib hands back a null
        // block, before the next record type can be read.
        while (block != nullptr) {
          if (DGifGetExtensionNext(gif.get(), &block) == GIF_ERROR) return result;
        }
        continue;
      }
      if (record != IMAGE_DESC_RECORD_TYPE) continue;
      if (DGifGetImageDesc(gif.get()) == GIF_ERROR) return result;
      break;
    }
    const GifImageDesc& frame = gif->Image;
    // A frame's local colour table wins over the global one; with neither there is nothing to map
    // indices to, so the result stays Damaged.
    const ColorMapObject* colours = frame.ColorMap != nullptr ? frame.ColorMap : gif->SColorMap;
    if (colours == nullptr || frame.Width <= 0 || frame.Height <= 0 ||
        !WithinPixelLimit(frame.Width, frame.Height, limits.maxPixels)) {
      return result;
    }
    // The frame's rows, in the order the file holds them (interlaced: four passes).
    std::vector<GifPixelType> line(static_cast<std::size_t>(frame.Width));
    std::vector<int> rows;
    if (frame.Interlace) {
      for (int start : {0, 4, 2, 1}) {
        // Interlace passes are rows 0, 8, 16..., then 4, 12..., then 2, 6..., then 1, 3.... For a
        // 10-row frame, the file holds rows 0 8 4 2 6 1 3 5 7 9 in that order.
        const int step = start == 0 ? 8 : start == 4 ? 8 : start == 2 ? 4 : 2;
        for (int y = start; y < frame.Height; y += step) rows.push_back(y);
      }
    } else {
      for (int y = 0; y < frame.Height; ++y) rows.push_back(y);
    }
    result.luma.width = result.width;
    result.luma.height = result.height;
    // Every screen pixel starts white (255), so screen areas the frame doesn't cover, and its
    // transparent pixels, stay white.
    result.luma.pixels.assign(static_cast<std::size_t>(result.width) * result.height, 255);
    for (int y : rows) {
      // A line failing midway discards the partial image and returns an empty RawDecode, whose
      // status is Damaged.
      if (DGifGetLine(gif.get(), line.data(), frame.Width) == GIF_ERROR) return {};
      const int screenY = frame.Top + y;
      // Frame rows and columns falling outside the screen are still read, to keep giflib in step,
      // but dropped. Indices past the colour table's count are dropped too.
      if (screenY < 0 || screenY >= result.height) continue;
      for (int x = 0; x < frame.Width; ++x) {
        const int screenX = frame.Left + x;
        const int index = line[x];
        if (screenX < 0 || screenX >= result.width || index == transparent || index >= colours->ColorCount) continue;
        const GifColorType& colour = colours->Colors[index];
        result.luma.pixels[static_cast<std::size_t>(screenY) * result.width + screenX] =
            Luma(colour.Red, colour.Green, colour.Blue);
      }
    }
    result.status = DecodeStatus::Decoded;
    return result;
  }
};

}  // namespace

// Factory for the decoder list; the decoder has no members, so a single instance can serve every
// call.
std::unique_ptr<PictureDecoder> MakeGifDecoder() { return std::make_unique<GifDecoder>(); }

}  // namespace veltrix::pictures
