#pragma once

// From a file's bytes to its fingerprint: decode, orient, hash.

#include <string_view>

#include "pictures/PictureDecoder.h"
#include "pictures/PictureHashStore.h"

namespace veltrix::pictures {

/// `extension`: the file's, without the dot, any case.
PictureFingerprint FingerprintOf(Bytes bytes, std::string_view extension, const DecodeLimits& limits = {});

/// The extension of a file name (text after its last dot), "" when none.
std::string_view ExtensionOf(std::string_view name);

}  // namespace veltrix::pictures
