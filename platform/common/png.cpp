// PNG reading and writing with libpng. Every PNG colour type is turned into 8-bit RGBA;
// a damaged or truncated file gives an empty pixmap and, when asked, libpng's reason.
#include <png.h>

#include <csetjmp>
#include <cstring>
#include <new>
#include <string>

#include "platform/failure.h"
#include "platform/image.h"

namespace platform {
namespace {

// Larger images are refused before any pixel memory is taken for them.
constexpr png_uint_32 kMaxSide = 16384;
// The decoded pixels of one image; the game's largest is 512 x 200, and a few dozen
// kilobytes of 1-bit PNG can claim 16384 x 16384 (a gigabyte of RGBA).
constexpr uint64_t kMaxRgbaBytes = uint64_t{64} << 20;
// Deflate expands at most about 1032 times and a 1-bit pixel grows 32 times into RGBA, so
// a file claiming more pixels than this per byte is damaged.
constexpr uint64_t kMaxRgbaBytesPerFileByte = 1032 * 32;

struct MemoryReader {
  const uint8_t* data;
  size_t size;
  size_t pos;
};

// Where libpng's error handler leaves its message while reading (the error pointer).
struct ReadError {
  std::string reason;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t length) {
  auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
  if (length > reader->size - reader->pos) {
    static_cast<ReadError*>(png_get_error_ptr(png))->reason = "file ends early";
    png_error(png, "file ends early");
  }
  std::memcpy(out, reader->data + reader->pos, length);
  reader->pos += length;
}

void WriteToMemory(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

void FlushNothing(png_structp) {}

// libpng reports problems through these; a damaged file is an ordinary outcome here, so
// nothing is printed and errors unwind to the setjmp of the caller, keeping the first
// message while reading. No object with a destructor may live across the jump.
[[noreturn]] void OnError(png_structp png, png_const_charp message) {
  if (auto* error = static_cast<ReadError*>(png_get_error_ptr(png)); error && error->reason.empty()) {
    error->reason = std::string("libpng: ") + (message ? message : "error");
  }
  png_longjmp(png, 1);
}
void OnWarning(png_structp, png_const_charp) {}

// Everything that changes after setjmp lives behind `out`, `rows` and `why`, not in this
// frame's own locals, so its value is well defined after a longjmp.
bool DecodeInto(png_structp png, png_infop info, Pixmap& out, std::vector<png_bytep>& rows,
                std::string& why) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_info(png, info);
  png_uint_32 width = png_get_image_width(png, info);
  png_uint_32 height = png_get_image_height(png, info);
  int color_type = png_get_color_type(png, info);
  int bit_depth = png_get_bit_depth(png, info);
  const auto* reader = static_cast<const MemoryReader*>(png_get_io_ptr(png));
  const uint64_t rgba_bytes = uint64_t{width} * height * 4;
  if (rgba_bytes > kMaxRgbaBytes) {
    why = std::to_string(width) + " x " + std::to_string(height) + " pixels is too large";
    return false;
  }
  if (rgba_bytes > uint64_t{reader->size} * kMaxRgbaBytesPerFileByte) {
    why = std::to_string(width) + " x " + std::to_string(height) + " pixels cannot fit in " +
          std::to_string(reader->size) + " bytes";
    return false;
  }

  if (color_type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (color_type == PNG_COLOR_TYPE_GRAY && bit_depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  if (bit_depth == 16) png_set_strip_16(png);
  if (color_type == PNG_COLOR_TYPE_GRAY || color_type == PNG_COLOR_TYPE_GRAY_ALPHA) {
    png_set_gray_to_rgb(png);
  }
  png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);  // no effect when alpha is present
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != static_cast<png_size_t>(width) * 4) {
    why = "unsupported pixel layout";
    return false;
  }

  out.rgba.resize(static_cast<size_t>(width) * height * 4);
  rows.resize(height);
  for (png_uint_32 y = 0; y < height; ++y) rows[y] = &out.rgba[static_cast<size_t>(y) * width * 4];
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  out.width = static_cast<int>(width);
  out.height = static_cast<int>(height);
  return true;
}

bool EncodeInto(png_structp png, png_infop info, const Pixmap& pixels, int compression,
                std::vector<uint8_t>& out, std::vector<png_bytep>& rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, &out, WriteToMemory, FlushNothing);
  png_set_compression_level(png, compression);
  png_set_IHDR(png, info, pixels.width, pixels.height, 8, PNG_COLOR_TYPE_RGBA,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  rows.resize(pixels.height);
  for (int y = 0; y < pixels.height; ++y) {
    rows[y] = const_cast<png_bytep>(pixels.Pixel(0, y));
  }
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  return true;
}

// libpng takes a chunk's claimed length (up to 2 GB) before it finds the file too short,
// so every chunk must fit in what the file holds; one that does not means the file was cut.
bool ChunksFitInFile(const uint8_t* data, size_t size) {
  size_t pos = 8;  // past the signature
  // libpng reads a chunk's length and type (8 bytes) and then takes the length, so once those
  // are there, the data and CRC must be too.
  while (size - pos >= 8) {
    const uint32_t length = uint32_t{data[pos]} << 24 | uint32_t{data[pos + 1]} << 16 |
                            uint32_t{data[pos + 2]} << 8 | data[pos + 3];
    if (size - pos < 12 || length > size - pos - 12) return false;
    if (std::memcmp(data + pos + 4, "IEND", 4) == 0) return true;
    pos += 12 + size_t{length};
  }
  return true;  // a file ending inside a chunk's length or type is libpng's to report
}

}  // namespace

Pixmap DecodePng(const uint8_t* data, size_t size, std::string* why) {
  ReadError error;
  Pixmap out;
  if (!data || size == 0) {
    error.reason = "empty file";
  } else if (size < 8 || png_sig_cmp(data, 0, 8) != 0) {
    error.reason = "not a PNG file";
  } else if (!ChunksFitInFile(data, size)) {
    error.reason = "file ends early";
  } else if (png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, OnError,
                                                      OnWarning)) {
    png_infop info = png_create_info_struct(png);
    if (info) {
      png_set_user_limits(png, kMaxSide, kMaxSide);
      MemoryReader reader{data, size, 0};
      png_set_read_fn(png, &reader, ReadFromMemory);
      std::vector<png_bytep> rows;
      try {
        if (!DecodeInto(png, info, out, rows, error.reason)) out = {};
      } catch (const std::bad_alloc&) {
        // Thrown by our own allocations between libpng's calls, never through libpng.
        out = {};
        error.reason = "out of memory";
      }
    } else {
      error.reason = "out of memory";
    }
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
  } else {
    error.reason = "out of memory";
  }
  if (why) *why = out.Empty() ? error.reason : std::string();
  return out;
}

Pixmap LoadPng(const std::string& path, Failure* failure) {
  if (failure) *failure = {};
  auto bytes = ReadForDecoding(path, failure);
  if (!bytes) return {};
  return DecodePng(bytes->data(), bytes->size(), failure ? &failure->reason : nullptr);
}

std::vector<uint8_t> EncodePng(const Pixmap& pixels, int compression) {
  if (pixels.Empty() || pixels.rgba.size() != static_cast<size_t>(pixels.width) * pixels.height * 4) {
    return {};
  }
  if (compression < 0) compression = 0;
  if (compression > 9) compression = 9;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
  if (!png) return {};
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return {};
  }
  std::vector<uint8_t> out;
  std::vector<png_bytep> rows;
  bool ok = EncodeInto(png, info, pixels, compression, out, rows);
  png_destroy_write_struct(&png, &info);
  if (!ok) return {};
  return out;
}

}  // namespace platform
