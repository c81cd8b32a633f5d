/*
 * Paints synthetic test pictures with Qt and encodes them into many file formats.
 * MakeSourcePicture seeds an mt19937 from the seed and the generator, then paints one of two
 * scenes and adds grain. The same seed, generator and size give the same random sequence.
 * MakeVariant derives each Variant from a source by scaling, re-encoding, cropping, brightening,
 * adding an EXIF orientation or converting to HEIC. The Encode functions wrap Qt's image writers,
 * libheif, libjpeg-turbo, giflib, libwebp and libtiff, and some of them return an empty QByteArray
 * when encoding cannot start or fails.
 */
#include "support/PictureMaker.h"

#include <gif_lib.h>
#include <libheif/heif.h>
#include <tiffio.h>
#include <unistd.h>
#include <webp/encode.h>
#include <webp/mux.h>
#include <turbojpeg.h>

#include <QBuffer>
#include <QFont>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cstdlib>
#include <random>

namespace veltrix::testing {

// Creates a QGuiApplication once, and only if no Qt application exists yet. When QT_QPA_PLATFORM
// is unset it defaults to offscreen, so painting works without a display, and any value already
// set is kept. argc and argv are static because Qt requires them to stay valid for the
// application's lifetime.
void EnsureGuiApplication() {
  if (QCoreApplication::instance() != nullptr) return;
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static int argc = 1;
  static char name[] = "veltrix_picture_maker";
  static char* argv[] = {name, nullptr};
  static auto* app = new QGuiApplication(argc, argv);  // never destroyed, as in the Qt tests
  (void)app;
}

namespace {

QColor RandomColour(std::mt19937& random) {
  std::uniform_int_distribution<int> channel(0, 255);
  return QColor(channel(random), channel(random), channel(random));
}

const char* const kWords[] = {"harbour", "granite", "meadow", "lantern", "copper", "thistle",
                              "orchard", "glacier", "saffron", "quarry", "falcon", "willow"};

// Tuning scene: a linear gradient, then 6 to 14 rectangles or ellipses with even odds, then three
// random words. Each box's corner lies within the first 90% of each side, so every shape starts
// inside the picture.
void DrawTuning(QPainter& painter, std::mt19937& random, int width, int height) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  QLinearGradient background(0, 0, width * unit(random), height);
  background.setColorAt(0, RandomColour(random));
  background.setColorAt(1, RandomColour(random));
  painter.fillRect(0, 0, width, height, background);
  std::uniform_int_distribution<int> shapes(6, 14);
  const int count = shapes(random);
  for (int i = 0; i < count; ++i) {
    const QRectF box(unit(random) * width * 0.9, unit(random) * height * 0.9, (0.05 + 0.35 * unit(random)) * width,
                     (0.05 + 0.35 * unit(random)) * height);
    painter.setPen(QPen(RandomColour(random), 1 + 6 * unit(random)));
    painter.setBrush(RandomColour(random));
    if (unit(random) < 0.5) {
      painter.drawRect(box);
    } else {
      painter.drawEllipse(box);
    }
  }
  QFont font("DejaVu Sans");
  for (int i = 0; i < 3; ++i) {
    font.setPixelSize(static_cast<int>(30 + 60 * unit(random)));
    painter.setFont(font);
    painter.setPen(RandomColour(random));
    // The baseline falls between 60 and height - 20, and random() % 12 picks one of the twelve
    // words.
    painter.drawText(QPointF(unit(random) * width * 0.7, 60 + unit(random) * (height - 80)),
                     kWords[random() % std::size(kWords)]);
  }
}

// Held-out scene: a three-stop radial gradient, then 5 to 11 shapes. About 40% are polygons, 30%
// pies and 30% lines. Translucent discs are drawn last.
void DrawHeldOut(QPainter& painter, std::mt19937& random, int width, int height) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  QRadialGradient background(width * unit(random), height * unit(random), std::max(width, height) * (0.4 + unit(random)));
  background.setColorAt(0, RandomColour(random));
  background.setColorAt(0.6, RandomColour(random));
  background.setColorAt(1, RandomColour(random));
  painter.fillRect(0, 0, width, height, background);
  std::uniform_int_distribution<int> shapes(5, 11);
  const int count = shapes(random);
  for (int i = 0; i < count; ++i) {
    painter.setPen(QPen(RandomColour(random), 2 + 20 * unit(random), Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(RandomColour(random));
    const double kind = unit(random);
    if (kind < 0.4) {
      QPolygonF polygon;
      const int corners = 3 + static_cast<int>(random() % 5);
      const QPointF centre(unit(random) * width, unit(random) * height);
      const double radius = (0.08 + 0.25 * unit(random)) * width;
      for (int c = 0; c < corners; ++c) {
        // The angle jitter is under 0.6 of a step, so the corners keep increasing in angle and go
        // round the centre in order. Each radius is scaled by 0.5 to 1.5.
        const double angle = 2 * M_PI * (c + 0.6 * unit(random)) / corners;
        polygon << centre + QPointF(std::cos(angle), std::sin(angle)) * radius * (0.5 + unit(random));
      }
      painter.drawPolygon(polygon);
    } else if (kind < 0.7) {
      const QRectF box(unit(random) * width * 0.8, unit(random) * height * 0.8, (0.1 + 0.4 * unit(random)) * width,
                       (0.1 + 0.4 * unit(random)) * height);
      // Qt measures pie angles in sixteenths of a degree. The start ranges over the full 5760, and
      // the span runs from 576 to 3456, that is from 36 to 216 degrees.
      painter.drawPie(box, static_cast<int>(unit(random) * 5760), static_cast<int>((0.2 + unit(random)) * 2880));
    } else {
      painter.drawLine(QPointF(unit(random) * width, unit(random) * height),
                       QPointF(unit(random) * width, unit(random) * height));
    }
  }
  // Blotches: soft translucent discs.
  painter.setPen(Qt::NoPen);
  for (int i = 0; i < 25; ++i) {
    QColor colour = RandomColour(random);
    // Alpha ranges from 40 to 99, so the discs stay see-through.
    colour.setAlpha(40 + static_cast<int>(random() % 60));
    painter.setBrush(colour);
    const double r = 10 + 60 * unit(random);
    painter.drawEllipse(QPointF(unit(random) * width, unit(random) * height), r, r);
  }
}

/// Grain: every pixel moved by a small random amount (Tuning), or sparse
/// speckle of strong dots (HeldOut).
void AddNoise(QImage& image, PictureGenerator generator, std::mt19937& random) {
  // The same offset d is added to all three channels of a pixel and then clamped. For example,
  // (250, 10, 100) with d of +12 becomes (255, 22, 112).
  if (generator == PictureGenerator::Tuning) {
    std::uniform_int_distribution<int> grain(-12, 12);
    for (int y = 0; y < image.height(); ++y) {
      // Reading the rows as QRgb relies on the image being Format_RGB32, which MakeSourcePicture
      // creates.
      auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
      for (int x = 0; x < image.width(); ++x) {
        const int d = grain(random);
        const QRgb p = line[x];
        line[x] = qRgb(std::clamp(qRed(p) + d, 0, 255), std::clamp(qGreen(p) + d, 0, 255),
                       std::clamp(qBlue(p) + d, 0, 255));
      }
    }
  } else {
    std::uniform_int_distribution<int> x(0, image.width() - 1), y(0, image.height() - 1);
    // One dot per 50 pixels, so 640x480 gets 6144 dots. Positions may repeat, and each dot is pure
    // black or pure white.
    const int dots = image.width() * image.height() / 50;
    for (int i = 0; i < dots; ++i) {
      const int v = static_cast<int>(random() % 2) * 255;
      image.setPixel(x(random), y(random), qRgb(v, v, v));
    }
  }
}

// Each channel is multiplied by factor, rounded and capped at 255. With 1.08, 100 becomes 108
// (108.5 truncated) and 240 becomes 255 (259.7 capped).
QImage Brighter(const QImage& image, double factor) {
  QImage out = image.convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < out.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < out.width(); ++x) {
      const QRgb p = line[x];
      line[x] = qRgb(std::min(255, static_cast<int>(qRed(p) * factor + 0.5)),
                     std::min(255, static_cast<int>(qGreen(p) * factor + 0.5)),
                     std::min(255, static_cast<int>(qBlue(p) * factor + 0.5)));
    }
  }
  return out;
}

}  // namespace

QImage MakeSourcePicture(PictureGenerator generator, std::uint32_t seed, int width, int height) {
  EnsureGuiApplication();
  // The seed is multiplied with unsigned 32-bit wrap-around and offset by generator, so the two
  // generators start from different states for the same seed.
  std::mt19937 random(seed * 2654435761u + (generator == PictureGenerator::Tuning ? 17u : 91u));
  QImage image(width, height, QImage::Format_RGB32);
  {
    // The painter lives in this block and is destroyed before AddNoise edits pixels directly.
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    if (generator == PictureGenerator::Tuning) {
      DrawTuning(painter, random, width, height);
    } else {
      DrawHeldOut(painter, random, width, height);
    }
  }
  // The noise draws from the same generator, so its values depend on how many numbers the drawing
  // consumed.
  AddNoise(image, generator, random);
  return image;
}

const std::vector<Variant>& AllVariants() {
  // The list is in a fixed order and includes Heic, which can encode to empty bytes where no HEVC
  // encoder exists.
  static const std::vector<Variant> all = {Variant::Resized50, Variant::Resized25, Variant::JpegQ95,
                                           Variant::JpegQ40,   Variant::Cropped3,  Variant::Brighter8,
                                           Variant::Png,       Variant::ExifRotated, Variant::Heic};
  return all;
}

const char* VariantName(Variant variant) {
  switch (variant) {
    case Variant::Resized50: return "resized 50%";
    case Variant::Resized25: return "resized 25%";
    case Variant::JpegQ95: return "JPEG q95";
    case Variant::JpegQ40: return "JPEG q40";
    case Variant::Cropped3: return "cropped 3%";
    case Variant::Brighter8: return "brightness +8%";
    case Variant::Png: return "PNG";
    case Variant::ExifRotated: return "EXIF-rotated";
    case Variant::Heic: return "HEIC";
  }
  // Reached only for a value that is none of the listed enumerators.
  return "?";
}

QByteArray EncodeJpeg(const QImage& image, int quality) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  // The quality argument runs from 0 to 100, and the bytes land in the QByteArray through the
  // buffer.
  image.save(&buffer, "JPEG", quality);
  return bytes;
}

QByteArray EncodePng(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

QByteArray EncodeJpegWithOrientation(const QImage& stored, int quality, int orientation) {
  const QByteArray jpeg = EncodeJpeg(stored, quality);
  // APP1: "Exif\0\0", a big-endian TIFF header, one IFD with one entry.
  const unsigned char tiff[] = {'M', 'M', 0, 42, 0, 0, 0, 8,                 // header, IFD at 8
                                0, 1,                                         // one entry
                                0x01, 0x12, 0, 3, 0, 0, 0, 1,                 // Orientation, SHORT, 1
                                0, static_cast<unsigned char>(orientation), 0, 0,  // the value
                                0, 0, 0, 0};                                  // no next IFD
  QByteArray payload("Exif\0\0", 6);
  payload.append(reinterpret_cast<const char*>(tiff), sizeof tiff);
  // A JPEG segment length counts its own two bytes but not the marker. Here that is the 6-byte
  // "Exif\0\0" plus the 26-byte table, plus 2, which gives 34.
  const int length = payload.size() + 2;
  QByteArray segment;
  segment.append(char(0xFF)).append(char(0xE1)).append(char(length >> 8)).append(char(length & 0xFF));
  segment.append(payload);
  // The first two bytes are the JPEG start-of-image marker, so the APP1 segment goes directly
  // after it, ahead of everything the encoder wrote.
  return jpeg.left(2) + segment + jpeg.mid(2);
}

namespace {

// Returns empty bytes when no encoder exists for format, when one cannot be obtained, or when
// encoding fails. The context is freed on every path, and the encoder and image only where they
// were made.
QByteArray EncodeHeif(const QImage& image, int quality, heif_compression_format format) {
  if (!heif_have_encoder_for_format(format)) return {};
  heif_context* context = heif_context_alloc();
  heif_encoder* encoder = nullptr;
  QByteArray out;
  if (heif_context_get_encoder_for_format(context, format, &encoder).code == heif_error_Ok) {
    heif_encoder_set_lossy_quality(encoder, quality);
    // The fastest presets: the test material needs a real file, not the
    // smallest one.
    if (format == heif_compression_HEVC) heif_encoder_set_parameter(encoder, "preset", "ultrafast");
    if (format == heif_compression_AV1) heif_encoder_set_parameter(encoder, "speed", "9");
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    heif_image* picture = nullptr;
    heif_image_create(rgb.width(), rgb.height(), heif_colorspace_RGB, heif_chroma_interleaved_RGB, &picture);
    heif_image_add_plane(picture, heif_channel_interleaved, rgb.width(), rgb.height(), 8);
    int stride = 0;
    std::uint8_t* plane = heif_image_get_plane(picture, heif_channel_interleaved, &stride);
    // Rows are copied one at a time because libheif's stride and QImage's row length can both be
    // wider than width * 3.
    for (int y = 0; y < rgb.height(); ++y) std::memcpy(plane + y * stride, rgb.constScanLine(y), rgb.width() * 3);
    if (heif_context_encode_image(context, picture, encoder, nullptr, nullptr).code == heif_error_Ok) {
      heif_writer writer{};
      writer.writer_api_version = 1;
      // A capture-less lambda converts to the plain function pointer libheif expects. The output
      // QByteArray arrives through the userdata argument of heif_context_write.
      writer.write = [](heif_context*, const void* data, size_t size, void* into) {
        static_cast<QByteArray*>(into)->append(static_cast<const char*>(data), static_cast<qsizetype>(size));
        return heif_error{heif_error_Ok, heif_suberror_Unspecified, ""};
      };
      heif_context_write(context, &writer, &out);
    }
    heif_image_release(picture);
    heif_encoder_release(encoder);
  }
  heif_context_free(context);
  return out;
}

}  // namespace

QByteArray EncodeCmykJpeg(const QImage& image, int quality) {
  // Inverted CMYK with no black: C, M, Y hold R, G, B, and K is 255.
  const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
  std::vector<unsigned char> cmyk(static_cast<std::size_t>(rgb.width()) * rgb.height() * 4);
  for (int y = 0; y < rgb.height(); ++y) {
    const unsigned char* in = rgb.constScanLine(y);
    for (int x = 0; x < rgb.width(); ++x) {
      unsigned char* out = cmyk.data() + (static_cast<std::size_t>(y) * rgb.width() + x) * 4;
      out[0] = in[3 * x];
      out[1] = in[3 * x + 1];
      out[2] = in[3 * x + 2];
      out[3] = 255;
    }
  }
  tjhandle handle = tjInitCompress();
  unsigned char* jpeg = nullptr;
  unsigned long size = 0;
  QByteArray bytes;
  // A pitch of 0 tells TurboJPEG the rows are packed at width * 4 bytes. TJSAMP_444 keeps every
  // channel at full resolution.
  if (tjCompress2(handle, cmyk.data(), rgb.width(), 0, rgb.height(), TJPF_CMYK, &jpeg, &size, TJSAMP_444, quality,
                  0) == 0) {
    bytes = QByteArray(reinterpret_cast<const char*>(jpeg), static_cast<qsizetype>(size));
  }
  tjFree(jpeg);
  tjDestroy(handle);
  return bytes;
}

QByteArray EncodeHeic(const QImage& image, int quality) { return EncodeHeif(image, quality, heif_compression_HEVC); }
QByteArray EncodeAvif(const QImage& image, int quality) { return EncodeHeif(image, quality, heif_compression_AV1); }

// Each palette index i holds grey level i, so Grayscale8 bytes can serve directly as pixel
// indices. EGifSetGifVersion(gif, true) selects GIF89. Empty input, or a failed EGifOpen, gives
// empty bytes.
QByteArray EncodeGreyGif(const std::vector<QImage>& frames) {
  QByteArray out;
  if (frames.empty()) return out;
  const int width = frames[0].width();
  const int height = frames[0].height();
  auto write = [](GifFileType* gif, const GifByteType* data, int length) {
    static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(data), length);
    return length;
  };
  int error = 0;
  GifFileType* gif = EGifOpen(&out, write, &error);
  if (gif == nullptr) return {};
  GifColorType colours[256];
  for (int i = 0; i < 256; ++i) colours[i] = {static_cast<GifByteType>(i), static_cast<GifByteType>(i), static_cast<GifByteType>(i)};
  ColorMapObject* map = GifMakeMapObject(256, colours);
  EGifSetGifVersion(gif, true);
  EGifPutScreenDesc(gif, width, height, 8, 0, map);
  for (const QImage& frame : frames) {
    // Every frame is scaled to the first frame's size, ignoring aspect ratio, so all frames share
    // the screen descriptor.
    const QImage grey = frame.convertToFormat(QImage::Format_Grayscale8).scaled(width, height);
    EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr);
    for (int y = 0; y < height; ++y) {
      EGifPutLine(gif, const_cast<GifPixelType*>(grey.constScanLine(y)), width);
    }
  }
  EGifCloseFile(gif, &error);
  GifFreeMapObject(map);
  return out;
}

// Frames are encoded lossless, 100 ms apart, and scaled to the first frame's size. Empty input
// gives empty bytes.
QByteArray EncodeAnimatedWebp(const std::vector<QImage>& frames) {
  if (frames.empty()) return {};
  const int width = frames[0].width();
  const int height = frames[0].height();
  WebPAnimEncoderOptions options;
  WebPAnimEncoderOptionsInit(&options);
  WebPAnimEncoder* encoder = WebPAnimEncoderNew(width, height, &options);
  WebPConfig config;
  WebPConfigInit(&config);
  config.lossless = 1;
  int timestamp = 0;
  for (const QImage& frame : frames) {
    const QImage rgba = frame.convertToFormat(QImage::Format_RGBA8888).scaled(width, height);
    WebPPicture picture;
    WebPPictureInit(&picture);
    picture.use_argb = 1;
    picture.width = width;
    picture.height = height;
    WebPPictureImportRGBA(&picture, rgba.constBits(), static_cast<int>(rgba.bytesPerLine()));
    WebPAnimEncoderAdd(encoder, &picture, timestamp, &config);
    WebPPictureFree(&picture);
    timestamp += 100;
  }
  // Adding a null frame marks the end timestamp, which sets how long the last frame lasts.
  WebPAnimEncoderAdd(encoder, nullptr, timestamp, nullptr);
  WebPData data;
  WebPDataInit(&data);
  QByteArray out;
  if (WebPAnimEncoderAssemble(encoder, &data)) {
    out = QByteArray(reinterpret_cast<const char*>(data.bytes), static_cast<qsizetype>(data.size));
  }
  WebPDataClear(&data);
  WebPAnimEncoderDelete(encoder);
  return out;
}

// libtiff writes to a path, so mkstemp makes a unique file that is closed, written by libtiff,
// read back in 64 KiB chunks and then removed. Each page becomes one TIFF directory, stored in
// strips of 16 rows.
QByteArray EncodeMultipageTiff(const std::vector<QImage>& pages) {
  char path[] = "/tmp/veltrix-tiff-XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) return {};
  ::close(fd);
  TIFF* tiff = TIFFOpen(path, "w");
  for (const QImage& page : pages) {
    const QImage rgb = page.convertToFormat(QImage::Format_RGB888);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, rgb.width());
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, rgb.height());
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 16);
    for (int y = 0; y < rgb.height(); ++y) {
      TIFFWriteScanline(tiff, const_cast<uchar*>(rgb.constScanLine(y)), static_cast<std::uint32_t>(y), 0);
    }
    TIFFWriteDirectory(tiff);
  }
  TIFFClose(tiff);
  QByteArray out;
  if (FILE* file = std::fopen(path, "rb")) {
    char buffer[65536];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) out.append(buffer, static_cast<qsizetype>(got));
    std::fclose(file);
  }
  ::unlink(path);
  return out;
}

// Sources are stored as JPEG at quality 92, above the quality-90 variants.
EncodedPicture EncodeSource(const QImage& source) { return {EncodeJpeg(source, 92), "jpg"}; }

EncodedPicture MakeVariant(const QImage& source, Variant variant) {
  switch (variant) {
    case Variant::Resized50:
      // Integer division halves each side, ignoring aspect ratio, so 641x481 becomes 320x240.
      return {EncodeJpeg(source.scaled(source.size() / 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), 90), "jpg"};
    case Variant::Resized25:
      return {EncodeJpeg(source.scaled(source.size() / 4, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), 90), "jpg"};
    case Variant::JpegQ95: return {EncodeJpeg(source, 95), "jpg"};
    case Variant::JpegQ40: return {EncodeJpeg(source, 40), "jpg"};
    case Variant::Cropped3:
      // Only the right edge is cropped, by 3% rounded down. A width of 1000 becomes 970, while a
      // width of 33 loses 0 pixels.
      return {EncodeJpeg(source.copy(0, 0, source.width() - source.width() * 3 / 100, source.height()), 90), "jpg"};
    case Variant::Brighter8: return {EncodeJpeg(Brighter(source, 1.08), 90), "jpg"};
    case Variant::Png: return {EncodePng(source), "png"};
    case Variant::ExifRotated: {
      // Turned a quarter anticlockwise as stored; orientation 6 turns it back.
      const QImage stored = source.transformed(QTransform().rotate(-90));
      return {EncodeJpegWithOrientation(stored, 90, 6), "jpg"};
    }
    // The bytes can be empty, still labelled "heic", when no HEVC encoder is available.
    case Variant::Heic: return {EncodeHeic(source, 80), "heic"};
  }
  // Reached only for a value that is none of the listed enumerators. It returns empty bytes and an
  // empty extension.
  return {};
}

}  // namespace veltrix::testing
