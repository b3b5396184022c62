/*
 * Converts between PNG data and 24-bit surfaces with libpng, reading from and writing to memory
 * buffers through custom I/O callbacks. Each public call creates libpng's structures and hands
 * them to readInto or writeFrom, the only places libpng can longjmp out of. It then destroys the
 * structures, whichever way that call returned. libpng errors reach onError, which copies the
 * message into the caller's ErrorSink before jumping back, and the public call wraps that message
 * in an Error. readPng and writePng put file reading and atomic writing around decodePng and
 * encodePng.
 */
#include "archive/png_io.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include "archive/packed_picture.h"
#include "base/file_io.h"

namespace torvan {

namespace {

// libpng reports errors by longjmp; the message is kept here for the Error.
struct ErrorSink {
  char message[200] = "";
};

// snprintf cuts the message to fit the 200-byte buffer; png_longjmp then lands at the setjmp in
// readInto or writeFrom, which returns false.
[[noreturn]] void onError(png_structp png, png_const_charp message) {
  auto* sink = static_cast<ErrorSink*>(png_get_error_ptr(png));
  std::snprintf(sink->message, sizeof sink->message, "%s", message);
  png_longjmp(png, 1);
}
// Warnings are dropped; only errors stop a read or write.
void onWarning(png_structp, png_const_charp) {}

struct MemoryReader {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t pos;
};

void readFromMemory(png_structp png, png_bytep out, png_size_t n) {
  auto* r = static_cast<MemoryReader*>(png_get_io_ptr(png));
  // Written as a subtraction because pos never exceeds size, so it cannot wrap; a short file goes
  // through png_error and so through onError.
  if (r->size - r->pos < n) png_error(png, "file ends early");
  std::memcpy(out, r->data + r->pos, n);
  r->pos += n;
}

void writeToMemory(png_structp png, png_bytep data, png_size_t n) {
  // Each chunk libpng emits is appended to the Bytes given to png_set_write_fn, so the whole file
  // builds up in memory.
  static_cast<Bytes*>(png_get_io_ptr(png))
      ->insert(static_cast<Bytes*>(png_get_io_ptr(png))->end(), data, data + n);
}
void flushMemory(png_structp) {}

// Everything libpng may longjmp out of happens in these two functions, which hold no
// objects with destructors of their own: the surface and row table belong to the caller.
bool readInto(png_structp png, png_infop info, Surface* out, std::vector<png_bytep>* rows,
              ErrorSink* sink) {
  // setjmp returns nonzero only when onError jumps back, leaving its message in the sink.
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_info(png, info);
  const png_uint_32 w = png_get_image_width(png, info);
  const png_uint_32 h = png_get_image_height(png, info);
  // Checked from the header alone, before any pixel memory is allocated; a zero side is refused
  // too. No png_error is raised here, so the message is set directly.
  if (w == 0 || h == 0 || w > png_uint_32(kMaxPictureSide) || h > png_uint_32(kMaxPictureSide)) {
    std::snprintf(sink->message, sizeof sink->message, "%ux%u is not a picture size we take",
                  unsigned(w), unsigned(h));
    return false;
  }
  // Palette, grey and low bit depths widen to 8 bits, 16-bit samples narrow to 8, alpha goes, grey
  // becomes three channels, and channels come out blue first. Interlaced passes are merged, so
  // png_read_image hands back whole rows.
  png_set_expand(png);
  png_set_scale_16(png);
  png_set_strip_alpha(png);
  png_set_gray_to_rgb(png);
  png_set_bgr(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  // Anything the transforms leave at other than 3 bytes a pixel would overrun the surface's rows;
  // a 640-wide picture must give 1920 bytes.
  if (png_get_rowbytes(png, info) != std::size_t(w) * 3) {
    std::snprintf(sink->message, sizeof sink->message, "unexpected pixel layout");
    return false;
  }
  // The row table points into the surface itself, so png_read_image writes straight into `out`.
  out->resize(int(w), int(h));
  rows->resize(h);
  for (png_uint_32 y = 0; y < h; ++y) (*rows)[y] = out->row(int(y));
  png_read_image(png, rows->data());
  return true;
}

bool writeFrom(png_structp png, png_infop info, const Surface* picture,
               std::vector<png_bytep>* rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_IHDR(png, info, png_uint_32(picture->width), png_uint_32(picture->height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // Set after png_write_info: the rows are in blue-green-red order, and the file stores red first.
  png_set_bgr(png);
  png_write_image(png, rows->data());
  png_write_end(png, nullptr);
  return true;
}

}  // namespace

Result<Surface> decodePng(ByteSpan png, const std::string& file) {
  if (png.size() < 8 || png_sig_cmp(png.data(), 0, 8) != 0)
    return Error{file, "", "not a PNG file"};
  ErrorSink sink;
  png_structp reader = png_create_read_struct(PNG_LIBPNG_VER_STRING, &sink, onError, onWarning);
  if (!reader) return Error{file, "", "out of memory"};
  png_infop info = png_create_info_struct(reader);
  if (!info) {
    png_destroy_read_struct(&reader, nullptr, nullptr);
    return Error{file, "", "out of memory"};
  }
  MemoryReader source{png.data(), png.size(), 0};
  png_set_read_fn(reader, &source, readFromMemory);
  Surface out;
  std::vector<png_bytep> rows;
  const bool ok = readInto(reader, info, &out, &rows, &sink);
  // Runs whichever way readInto returned, so libpng's memory is freed on every path.
  png_destroy_read_struct(&reader, &info, nullptr);
  if (!ok) return Error{file, "", std::string("PNG: ") + sink.message};
  return out;
}

Result<Surface> readPng(const std::string& path) {
  auto data = readFile(path);
  if (!data) return data.error();
  return decodePng(*data, path);
}

Result<Bytes> encodePng(const Surface& picture) {
  if (picture.empty()) return Error{"", "", "cannot write an empty picture as PNG"};
  ErrorSink sink;
  png_structp writer = png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, onError, onWarning);
  if (!writer) return Error{"", "", "out of memory"};
  png_infop info = png_create_info_struct(writer);
  if (!info) {
    png_destroy_write_struct(&writer, nullptr);
    return Error{"", "", "out of memory"};
  }
  Bytes out;
  png_set_write_fn(writer, &out, writeToMemory, flushMemory);
  std::vector<png_bytep> rows(static_cast<std::size_t>(picture.height));
  for (int y = 0; y < picture.height; ++y)
    rows[static_cast<std::size_t>(y)] = const_cast<png_bytep>(picture.row(y));
  const bool ok = writeFrom(writer, info, &picture, &rows);
  png_destroy_write_struct(&writer, &info);
  if (!ok) return Error{"", "", std::string("PNG: ") + sink.message};
  return out;
}

Status writePng(const std::string& path, const Surface& picture) {
  auto png = encodePng(picture);
  // Keeps the encoder's fault text but names the path.
  if (!png) return Error{path, "", png.error().fault};
  return writeFileAtomic(path, *png);
}

}  // namespace torvan
