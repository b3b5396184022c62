#include "archive/jpeg_picture.h"

// jpeglib.h needs size_t and FILE declared before it.
#include <cstddef>
#include <cstdio>

#include <jerror.h>
#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "archive/packed_picture.h"

namespace torvan {

namespace {

// libjpeg's own error handler ends the process. This one jumps back to the decode call
// with the message, and notes the warnings that tell a short file.
struct ErrorHandler {
  jpeg_error_mgr base;  // first, so libjpeg's pointer to it is a pointer to us
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
  bool sawEnd;        // the data ran out and libjpeg made up an end marker
  bool sawShortScan;  // a scan met a marker while it still needed bits
};

[[noreturn]] void onError(j_common_ptr cinfo) {
  auto* handler = reinterpret_cast<ErrorHandler*>(cinfo->err);
  handler->base.format_message(cinfo, handler->message);
  std::longjmp(handler->jump, 1);
}

void onMessage(j_common_ptr cinfo, int level) {
  auto* handler = reinterpret_cast<ErrorHandler*>(cinfo->err);
  if (level >= 0) return;  // trace output
  if (handler->base.msg_code == JWRN_JPEG_EOF) handler->sawEnd = true;
  if (handler->base.msg_code == JWRN_HIT_MARKER) handler->sawShortScan = true;
  ++handler->base.num_warnings;
}

// Where the decoded rows go: sized once the header is read, then one row at a time.
struct RowSink {
  J_COLOR_SPACE space;
  int components;
  void* target;
  void (*size)(void* target, int w, int h);
  std::uint8_t* (*row)(void* target, int y);
};

}  // namespace

struct JpegDecoder::State {
  jpeg_decompress_struct cinfo;
  ErrorHandler handler;
  bool created = false;
  PictureLimit limit;

  State() {
    std::memset(&cinfo, 0, sizeof cinfo);
    cinfo.err = jpeg_std_error(&handler.base);
    handler.base.error_exit = onError;
    handler.base.emit_message = onMessage;
  }
  ~State() {
    if (created) jpeg_destroy_decompress(&cinfo);
  }
};

namespace {

// Everything libjpeg may longjmp out of happens here; the function holds no objects with
// destructors. Returns false with the handler's message set on failure; the object is
// then reset for the next picture.
bool decodeInto(JpegDecoder::State* s, ByteSpan jpeg, const RowSink* sink) {
  jpeg_decompress_struct* cinfo = &s->cinfo;
  ErrorHandler* handler = &s->handler;
  handler->message[0] = '\0';
  handler->sawEnd = false;
  handler->sawShortScan = false;
  handler->base.num_warnings = 0;
  if (setjmp(handler->jump)) {
    if (s->created) jpeg_abort_decompress(cinfo);
    return false;
  }
  if (!s->created) {
    jpeg_create_decompress(cinfo);
    s->created = true;
  }
  jpeg_mem_src(cinfo, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
  jpeg_read_header(cinfo, TRUE);
  auto refuse = [&](const char* why) {
    std::snprintf(handler->message, sizeof handler->message, "%s", why);
    jpeg_abort_decompress(cinfo);
    return false;
  };
  if (cinfo->image_width == 0 || cinfo->image_height == 0) return refuse("empty picture");
  if (!s->limit.fits(cinfo->image_width, cinfo->image_height)) {
    char why[128];
    std::snprintf(why, sizeof why, "%ux%u is larger than %s may be (%dx%d)",
                  unsigned(cinfo->image_width), unsigned(cinfo->image_height), s->limit.what,
                  s->limit.width, s->limit.height);
    return refuse(why);
  }
  cinfo->out_color_space = sink->space;
  cinfo->scale_num = 1;
  cinfo->scale_denom = 1;
  jpeg_start_decompress(cinfo);
  // A file of several scans is read whole by now: fail before allocating the picture.
  if (handler->sawEnd && jpeg_has_multiple_scans(cinfo))
    return refuse("data ends before the last row of the picture");
  if (cinfo->output_components != sink->components) return refuse("unexpected colour layout");
  // Within the limit memory may still run short: the picture is refused, not the program.
  try {
    sink->size(sink->target, int(cinfo->output_width), int(cinfo->output_height));
  } catch (const std::bad_alloc&) {
    return refuse("no memory for the picture");
  }
  while (cinfo->output_scanline < cinfo->output_height) {
    JSAMPROW row = sink->row(sink->target, int(cinfo->output_scanline));
    jpeg_read_scanlines(cinfo, &row, 1);
    if (handler->sawEnd && handler->sawShortScan) break;  // the rest would be grey
  }
  // The entropy decoder reads ahead, so running into the end of the data is harmless
  // unless a scan then lacked bits (the rest of it became grey). A file of several scans
  // that ends early lacks whole scans, which nothing else reveals.
  const bool truncated =
      handler->sawEnd && (handler->sawShortScan || jpeg_has_multiple_scans(cinfo));
  if (truncated) return refuse("data ends before the last row of the picture");
  jpeg_finish_decompress(cinfo);
  return true;
}

Status run(JpegDecoder::State& s, ByteSpan jpeg, const RowSink& sink, std::string_view file,
           std::string_view entry) {
  if (jpeg.empty()) return Error{std::string(file), std::string(entry), "JPEG: empty entry"};
  if (!decodeInto(&s, jpeg, &sink))
    return Error{std::string(file), std::string(entry), std::string("JPEG: ") + s.handler.message};
  return success();
}

RowSink surfaceSink(Surface& target) {
  return {JCS_EXT_BGR, 3, &target,
          [](void* t, int w, int h) {
            auto* s = static_cast<Surface*>(t);
            if (s->width != w || s->height != h) s->resize(w, h);
          },
          [](void* t, int y) { return static_cast<Surface*>(t)->row(y); }};
}

}  // namespace

JpegDecoder::JpegDecoder() : state_(std::make_unique<State>()) {}
JpegDecoder::~JpegDecoder() = default;

void JpegDecoder::setLimits(int maxWidth, int maxHeight) {
  PictureLimit& l = state_->limit;
  l.width = std::min(maxWidth, kMaxPictureSide);
  l.height = std::min(maxHeight, kMaxPictureSide);
  l.pixels = std::int64_t(l.width) * l.height;
  l.what = "a frame of this movie";
}

Status JpegDecoder::decode(ByteSpan jpeg, Surface& target, std::string_view file,
                           std::string_view entry) {
  return run(*state_, jpeg, surfaceSink(target), file, entry);
}

Status JpegDecoder::decode(ByteSpan jpeg, Surface32& target, std::string_view file,
                           std::string_view entry) {
  const RowSink sink{JCS_EXT_BGRX, 4, &target,
                     [](void* t, int w, int h) {
                       auto* s = static_cast<Surface32*>(t);
                       if (s->width != w || s->height != h) s->resize(w, h);
                     },
                     [](void* t, int y) {
                       return reinterpret_cast<std::uint8_t*>(static_cast<Surface32*>(t)->row(y));
                     }};
  return run(*state_, jpeg, sink, file, entry);
}

Status decodeJpegPicture(ByteSpan jpeg, Surface& target, std::string_view file,
                         std::string_view entry, const PictureLimit& limit) {
  JpegDecoder::State state;
  state.limit = limit;
  Surface picture;
  Status s = run(state, jpeg, surfaceSink(picture), file, entry);
  if (!s) return s;
  target = std::move(picture);
  return success();
}

}  // namespace torvan
