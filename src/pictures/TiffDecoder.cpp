// TIFF through libtiff, from memory: the first page, through libtiff's RGBA
// reader, which converts CMYK, palette, 16-bit and the other sample forms.

#include <tiffio.h>

#include <cstring>
#include <memory>
#include <vector>

#include "pictures/Decoders.h"
#include "pictures/Luma.h"

namespace veltrix::pictures {
namespace {

struct MemoryFile {
  Bytes bytes;
  toff_t at = 0;
};

tsize_t Read(thandle_t handle, tdata_t into, tsize_t length) {
  auto* file = static_cast<MemoryFile*>(handle);
  if (length <= 0 || file->at >= file->bytes.size()) return 0;
  const std::size_t count = std::min<std::size_t>(file->bytes.size() - file->at, static_cast<std::size_t>(length));
  std::memcpy(into, file->bytes.data() + file->at, count);
  file->at += count;
  return static_cast<tsize_t>(count);
}
tsize_t Write(thandle_t, tdata_t, tsize_t) { return -1; }
toff_t Seek(thandle_t handle, toff_t offset, int whence) {
  auto* file = static_cast<MemoryFile*>(handle);
  toff_t base = whence == SEEK_CUR ? file->at : whence == SEEK_END ? file->bytes.size() : 0;
  file->at = base + offset;
  return file->at;
}
int Close(thandle_t) { return 0; }
toff_t Size(thandle_t handle) { return static_cast<MemoryFile*>(handle)->bytes.size(); }
int Map(thandle_t, tdata_t*, toff_t*) { return 0; }
void Unmap(thandle_t, tdata_t, toff_t) {}

struct TiffClose {
  void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};

void Quiet(const char*, const char*, va_list) {}

class TiffDecoder final : public PictureDecoder {
 public:
  TiffDecoder() {
    // libtiff writes warnings and errors to stderr by default; a failed
    // picture is counted, not printed.
    TIFFSetWarningHandler(Quiet);
    TIFFSetErrorHandler(Quiet);
  }
  std::string_view name() const override { return "tiff"; }
  bool Recognizes(Bytes bytes, std::string_view) const override {
    return bytes.size() >= 8 && ((bytes[0] == 'I' && bytes[1] == 'I' && bytes[2] == 42 && bytes[3] == 0) ||
                                 (bytes[0] == 'M' && bytes[1] == 'M' && bytes[2] == 0 && bytes[3] == 42) ||
                                 (bytes[0] == 'I' && bytes[1] == 'I' && bytes[2] == 43 && bytes[3] == 0) ||
                                 (bytes[0] == 'M' && bytes[1] == 'M' && bytes[2] == 0 && bytes[3] == 43));
  }

  RawDecode Decode(Bytes bytes, const DecodeLimits& limits) const override {
    RawDecode result;
    MemoryFile file{bytes};
    std::unique_ptr<TIFF, TiffClose> tiff(
        TIFFClientOpen("picture", "rm", &file, Read, Write, Seek, Close, Size, Map, Unmap));
    if (!tiff) return result;
    std::uint32_t width = 0, height = 0;
    if (!TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height)) {
      return result;
    }
    result.width = static_cast<int>(width > INT32_MAX ? INT32_MAX : width);
    result.height = static_cast<int>(height > INT32_MAX ? INT32_MAX : height);
    if (const DecodeStatus verdict = SizeVerdict(width, height, limits); verdict != DecodeStatus::Decoded) {
      result.status = verdict;
      return result;
    }
    // Orientations 1 to 4 come out upright; libtiff's RGBA reader does not
    // turn a page by a quarter.
    std::vector<std::uint32_t> raster(static_cast<std::size_t>(width) * height);
    if (!TIFFReadRGBAImageOriented(tiff.get(), width, height, raster.data(), ORIENTATION_TOPLEFT, 0)) return result;
    result.luma.width = result.width;
    result.luma.height = result.height;
    result.luma.pixels.resize(raster.size());
    for (std::size_t i = 0; i < raster.size(); ++i) {
      const std::uint32_t pixel = raster[i];
      const std::uint32_t a = TIFFGetA(pixel);
      // The RGBA reader premultiplies associated alpha and leaves
      // unassociated alpha straight; both are laid over white as straight.
      result.luma.pixels[i] = Luma(OverWhite(TIFFGetR(pixel), a), OverWhite(TIFFGetG(pixel), a),
                                   OverWhite(TIFFGetB(pixel), a));
    }
    result.status = DecodeStatus::Decoded;
    return result;
  }
};

}  // namespace

std::unique_ptr<PictureDecoder> MakeTiffDecoder() { return std::make_unique<TiffDecoder>(); }

}  // namespace veltrix::pictures
