#pragma once

// The EXIF orientation tag, found in the bytes of a file, and turning a
// decoded picture upright by it.

#include "pictures/Picture.h"
#include "pictures/PictureDecoder.h"

namespace veltrix::pictures {

/// The orientation tag (0x0112) of the first IFD of a TIFF structure ("II*\0"
/// or "MM\0*" first), as EXIF data and TIFF files hold it; 1 when there is
/// none or the structure is damaged. Never reads outside `tiff`.
Orientation TiffOrientation(Bytes tiff);

/// The orientation of a JPEG file from its first APP1 "Exif" segment; 1 when
/// there is none.
Orientation JpegOrientation(Bytes jpeg);

/// True when the orientation turns the picture by a quarter (5 to 8): width
/// and height trade places.
bool SwapsSides(Orientation orientation);

/// The image turned and mirrored so that it shows as the orientation asks.
GrayImage Upright(const GrayImage& image, Orientation orientation);

}  // namespace veltrix::pictures
