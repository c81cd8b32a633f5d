// WebP through libwebp. An animation is opened with the demuxer and its first
// frame decoded; a still picture directly.

#include <webp/decode.h>
#include <webp/demux.h>

#include <cstring>
#include <memory>

#include "pictures/Decoders.h"
#include "pictures/Luma.h"
#include "pictures/Orientation.h"

namespace veltrix::pictures {
namespace {

struct DemuxFree {
  void operator()(WebPDemuxer* demux) const { WebPDemuxDelete(demux); }
};

class WebpDecoder final : public PictureDecoder {
 public:
  std::string_view name() const override { return "webp"; }
  // Checks only the RIFF tag at byte 0 and the WEBP tag at byte 8; the RIFF size field in bytes 4
  // to 7 and the file name are not looked at.
  bool Recognizes(Bytes bytes, std::string_view) const override {
    return bytes.size() >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0 &&
           std::memcmp(bytes.data() + 8, "WEBP", 4) == 0;
  }

  // Any early return leaves `result` as default-constructed, apart from the width, height and
  // status set before it.
  RawDecode Decode(Bytes bytes, const DecodeLimits& limits) const override {
    RawDecode result;
    const WebPData data{bytes.data(), bytes.size()};
    // The demuxer and its frame and chunk iterators borrow `bytes` and do not copy them.
    std::unique_ptr<WebPDemuxer, DemuxFree> demux(WebPDemux(&data));
    if (!demux) return result;
    result.width = static_cast<int>(WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_WIDTH));
    result.height = static_cast<int>(WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_HEIGHT));
    // The canvas size is checked before any pixel is decoded, so a picture over the limits never
    // gets a pixel buffer.
    if (const DecodeStatus verdict = SizeVerdict(result.width, result.height, limits); verdict != DecodeStatus::Decoded) {
      result.status = verdict;
      return result;
    }
    WebPIterator frame;
    // Frame numbers start at 1; a still picture also comes out as a single frame.
    if (!WebPDemuxGetFrame(demux.get(), 1, &frame)) return result;
    int width = 0, height = 0;
    std::uint8_t* rgba = WebPDecodeRGBA(frame.fragment.bytes, frame.fragment.size, &width, &height);
    WebPDemuxReleaseIterator(&frame);
    if (rgba == nullptr) return result;  // the demuxer keeps every frame within the checked canvas
    // Rows of RGBA are 4 bytes a pixel, so the stride is width * 4.
    result.luma = GrayFromRgb(rgba, width, height, 4, static_cast<std::size_t>(width) * 4);
    WebPFree(rgba);
    WebPChunkIterator exif;
    // Chunk number 1 is the first EXIF chunk; without one, the orientation keeps its default.
    if (WebPDemuxGetChunk(demux.get(), "EXIF", 1, &exif)) {
      Bytes tiff(exif.chunk.bytes, exif.chunk.size);
      // Some writers keep the "Exif\0\0" prefix of a JPEG segment.
      if (tiff.size() >= 6 && std::memcmp(tiff.data(), "Exif\0\0", 6) == 0) tiff = tiff.subspan(6);
      result.orientation = TiffOrientation(tiff);
      // Released only here, because the iterator is filled only when WebPDemuxGetChunk succeeds.
      WebPDemuxReleaseChunkIterator(&exif);
    }
    result.status = DecodeStatus::Decoded;
    return result;
  }
};

}  // namespace

std::unique_ptr<PictureDecoder> MakeWebpDecoder() { return std::make_unique<WebpDecoder>(); }

}  // namespace veltrix::pictures
