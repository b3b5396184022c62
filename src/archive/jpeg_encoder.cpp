/*
 * Encodes a 24-bit surface into an in-memory baseline JPEG through libjpeg, turning libjpeg's
 * fatal errors into an Error instead of ending the process. encodeJpeg installs the jumping error
 * handler, and compress makes every libjpeg call that may longjmp, feeding the surface's
 * blue-green-red rows into a buffer that libjpeg allocates. encodeJpeg then copies that buffer
 * out, destroys the compressor and frees the buffer on success and failure alike.
 */
#include "archive/jpeg_encoder.h"

// jpeglib.h needs size_t and FILE declared before it.
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <string>

namespace torvan {

namespace {

struct ErrorJump {
  jpeg_error_mgr base;  // first, so libjpeg's pointer to it is a pointer to us
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

// Formats libjpeg's message into the handler, then jumps back to the setjmp in compress, so
// libjpeg never continues after a fatal error.
[[noreturn]] void onError(j_common_ptr c) {
  auto* e = reinterpret_cast<ErrorJump*>(c->err);
  e->base.format_message(c, e->message);
  std::longjmp(e->jump, 1);
}

// Everything libjpeg may longjmp out of; no objects with destructors live here.
bool compress(jpeg_compress_struct* c, ErrorJump* err, const Surface* s, int quality,
              unsigned char** mem, unsigned long* size) {
  // A nonzero return means onError jumped here; the caller still destroys the compressor and frees
  // any buffer already allocated.
  if (setjmp(err->jump)) return false;
  jpeg_create_compress(c);
  jpeg_mem_dest(c, mem, size);
  c->image_width = JDIMENSION(s->width);
  c->image_height = JDIMENSION(s->height);
  c->input_components = 3;
  c->in_color_space = JCS_EXT_BGR;
  jpeg_set_defaults(c);
  jpeg_set_quality(c, quality, TRUE);
  jpeg_start_compress(c, TRUE);
  while (c->next_scanline < c->image_height) {
    // The cast is needed only because libjpeg's row type is not const; compression reads the row
    // and does not write to it.
    JSAMPROW row = const_cast<JSAMPROW>(s->row(int(c->next_scanline)));
    jpeg_write_scanlines(c, &row, 1);
  }
  jpeg_finish_compress(c);
  return true;
}

}  // namespace

Result<Bytes> encodeJpeg(const Surface& picture, int quality) {
  if (picture.empty()) return Error{"", "", "JPEG: empty picture"};
  jpeg_compress_struct c{};
  ErrorJump err;
  c.err = jpeg_std_error(&err.base);
  err.base.error_exit = onError;
  err.message[0] = '\0';
  unsigned char* mem = nullptr;
  unsigned long size = 0;
  // Out-of-range quality is clamped rather than refused: 0 becomes 1 and 150 becomes 100.
  const bool ok = compress(&c, &err, &picture, std::clamp(quality, 1, 100), &mem, &size);
  Bytes out;
  if (ok) out.assign(mem, mem + size);
  jpeg_destroy_compress(&c);
  // libjpeg may have allocated the buffer even on failure, so it is freed on both paths; free on a
  // null pointer does nothing.
  std::free(mem);
  if (!ok) return Error{"", "", std::string("JPEG: ") + err.message};
  return out;
}

}  // namespace torvan
