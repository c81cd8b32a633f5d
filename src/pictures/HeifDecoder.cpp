// HEIC, HEIF and AVIF through libheif: the primary image, with the rotation
// and mirroring its container asks for applied by libheif (these files keep
// their orientation there, not in EXIF).

#include <libheif/heif.h>

#include <memory>

#include "pictures/Decoders.h"
#include "pictures/Luma.h"

namespace veltrix::pictures {
namespace {

// One deleter type serves all three libheif objects, with overload resolution picking the release
// call by pointer type.
struct HeifFree {
  void operator()(heif_context* context) const { heif_context_free(context); }
  void operator()(heif_image_handle* handle) const { heif_image_handle_release(handle); }
  void operator()(heif_image* image) const { heif_image_release(image); }
};

class HeifDecoder final : public PictureDecoder {
 public:
  std::string_view name() const override { return "heif"; }
  bool Recognizes(Bytes bytes, std::string_view) const override {
    if (bytes.size() < 12) return false;
    // At least 12 bytes are required, and at most the first 64 are handed to libheif's type check.
    const int length = bytes.size() > 64 ? 64 : static_cast<int>(bytes.size());
    const heif_filetype_result type = heif_check_filetype(bytes.data(), length);
    // A "maybe" answer is accepted too; such a file that then fails to decode ends as Damaged.
    return type == heif_filetype_yes_supported || type == heif_filetype_maybe;
  }

  RawDecode Decode(Bytes bytes, const DecodeLimits& limits) const override {
    RawDecode result;
    // Declared in the order context, handle, image, these are released in reverse, so the image
    // and handle go before the context they came from.
    std::unique_ptr<heif_context, HeifFree> context(heif_context_alloc());
    if (!context) return result;
    // Without a copy, the context reads from `bytes` directly; that span stays valid because the
    // context is freed before Decode returns.
    if (heif_context_read_from_memory_without_copy(context.get(), bytes.data(), bytes.size(), nullptr).code !=
        heif_error_Ok) {
      return result;
    }
    heif_image_handle* rawHandle = nullptr;
    if (heif_context_get_primary_image_handle(context.get(), &rawHandle).code != heif_error_Ok) return result;
    std::unique_ptr<heif_image_handle, HeifFree> handle(rawHandle);
    // The size shown, after the container's rotation (its ispe box).
    result.width = heif_image_handle_get_width(handle.get());
    result.height = heif_image_handle_get_height(handle.get());
    if (const DecodeStatus verdict = SizeVerdict(result.width, result.height, limits); verdict != DecodeStatus::Decoded) {
      result.status = verdict;
      return result;
    }
    // With alpha, decoding asks for interleaved RGBA, which LumaOfRgb lays over white; without
    // alpha it asks for RGB. The channel count passed to GrayFromRgb follows the same flag.
    const bool alpha = heif_image_handle_has_alpha_channel(handle.get()) != 0;
    heif_image* rawImage = nullptr;
    if (heif_decode_image(handle.get(), &rawImage, heif_colorspace_RGB,
                          alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, nullptr)
            .code != heif_error_Ok) {
      return result;
    }
    std::unique_ptr<heif_image, HeifFree> image(rawImage);
    int stride = 0;
    const std::uint8_t* samples = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    // The luminance is built from the decoded plane's own size and row stride (which may hold
    // padding), not from the handle's size used for the limits.
    const int width = heif_image_get_width(image.get(), heif_channel_interleaved);
    const int height = heif_image_get_height(image.get(), heif_channel_interleaved);
    if (samples == nullptr || width <= 0 || height <= 0) return result;
    // The orientation stays at RawDecode's default of 1, so DecodePicture applies no further turn
    // to these pixels.
    result.luma = GrayFromRgb(samples, width, height, alpha ? 4 : 3, static_cast<std::size_t>(stride));
    result.status = DecodeStatus::Decoded;
    return result;
  }
};

}  // namespace

std::unique_ptr<PictureDecoder> MakeHeifDecoder() { return std::make_unique<HeifDecoder>(); }

}  // namespace veltrix::pictures
