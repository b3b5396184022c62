// torvan-tool movie: makes movies for the animation archives from picture files, and
// shows and takes apart existing ones.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "archive/jpeg_encoder.h"
#include "archive/jpeg_picture.h"
#include "archive/movie.h"
#include "archive/png_io.h"
#include "base/file_io.h"
#include "commands.h"
#include "sound/wady.h"
#include "tool_support.h"

namespace torvan::tool {

namespace {

constexpr std::string_view kCommand = "movie";

constexpr const char* kUsage =
    "usage: torvan-tool movie SUBCOMMAND [ARGS...]\n"
    "Makes, shows and takes apart the movies of the animation archives (\"qz_anim.tvn\",\n"
    "\"qz_anim2.tvn\"), which scripts play with \"anim\" and \"animq\".\n\n"
    "subcommands:\n"
    "  encode FRAMES... -o OUT [--frame-time MS] [--sound WADY] [--partial]\n"
    "                                 picture files (JPEG or PNG) to a movie\n"
    "  info FILE                      the header and one line per frame\n"
    "  extract FILE -o DIR            the frames' JPEG files and the sound into DIR\n\n"
    "'torvan-tool movie SUBCOMMAND --help' explains each subcommand.\n"
    "Exit status: 0 done, 1 failure, 2 usage error.\n";

constexpr const char* kEncodeUsage =
    "usage: torvan-tool movie encode FRAMES... -o OUT [options]\n"
    "Makes a movie of the frames in the order given. JPEG files are stored as they are;\n"
    "PNG files are coded as JPEG. Every frame must have the size of the first, which\n"
    "becomes the movie's size; the quick player (\"animq\") shows it doubled, so a movie\n"
    "for it is at most 400 x 300.\n"
    "  --frame-time MS  milliseconds per frame, 1..60000; default 33. The quick player\n"
    "                   takes 33 as 1000/30 ms and 15 as 1000/15 ms\n"
    "  --sound WADY     a byte-delta WADY sound (torvan-tool sound encode --coding delta)\n"
    "                   played with the movie: from memory when it is below 4000000 bytes,\n"
    "                   streamed from the archive otherwise\n"
    "  --stream         stream the sound from the archive whatever its size\n"
    "  --partial        a frame that differs from the one before only inside a rectangle\n"
    "                   of at most half the picture is stored as that rectangle (a partial\n"
    "                   frame), a frame equal to the one before as a hold frame; the last\n"
    "                   frame is always stored whole\n"
    "  --quality Q      JPEG quality for PNG frames and rectangles, 1..100; default 85\n"
    "The movie is one entry: pack it with 'torvan-tool archive pack -o qz_anim.tvn'.\n";

constexpr const char* kInfoUsage =
    "usage: torvan-tool movie info FILE\n"
    "Prints the movie's frame count, frame time, size and sound, then one line per frame:\n"
    "its kind (key, partial or hold), its position, and where its JPEG file lies.\n"
    "Exits with 1 when the file is not a movie the player would play.\n";

constexpr const char* kExtractUsage =
    "usage: torvan-tool movie extract FILE -o DIR\n"
    "Writes the JPEG file of every frame that has one as DIR/frameNNNN.jpg (NNNN the frame's\n"
    "number from 0) and the sound as DIR/sound.wady. 'movie info' tells where partial\n"
    "frames go.\n";

// When both are given, -o wins over --output.
const std::string* outputOption(const ParsedArgs& a) {
  const std::string* out = a.option("-o");
  return out ? out : a.option("--output");
}

// Gives `fallback` when the option is absent, and nullopt when its text is empty, has trailing
// characters or lies outside lo..hi. For example "40x" and "0" (with lo 1) both give nullopt. The
// range is checked on the long before narrowing, so the int cast cannot change the value.
std::optional<int> numberOption(const ParsedArgs& a, std::string_view name, int lo, int hi,
                                int fallback) {
  const std::string* text = a.option(name);
  if (!text) return fallback;
  char* end = nullptr;
  const long v = std::strtol(text->c_str(), &end, 10);
  if (text->empty() || *end != '\0' || v < lo || v > hi) return std::nullopt;
  return int(v);
}

// Looks only for the JPEG start-of-image marker FF D8, with at least three bytes present. Anything
// else is treated as PNG by readFrame.
bool isJpeg(const Bytes& b) {
  return b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8;
}

// `pixels` is always filled and is used for the size check and the frame comparison. `jpeg` stays
// empty for PNG input, and encode uses that to decide whether a key frame must be re-coded.
struct SourceFrame {
  Surface pixels;
  Bytes jpeg;  // as given, when the file was a JPEG
};

// A JPEG is decoded with the shared decoder only to get its pixels, and its original bytes are
// kept for storing unchanged. Any other file goes to the PNG decoder. Read and decode errors are
// returned as they are.
Result<SourceFrame> readFrame(const std::string& path, JpegDecoder& decoder) {
  auto data = readFile(path);
  if (!data) return data.error();
  SourceFrame f;
  if (isJpeg(*data)) {
    if (Status s = decoder.decode(*data, f.pixels, path); !s) return s.error();
    f.jpeg = std::move(*data);
    return f;
  }
  auto png = decodePng(*data, path);
  if (!png) return png.error();
  f.pixels = std::move(*png);
  return f;
}

// The smallest rectangle holding every pixel that differs, widened to whole 8 x 8 blocks
// so that the JPEG blocks of a partial frame line up with those of the key frame under it.
// Empty when the pictures are equal.
Rect changedArea(const Surface& a, const Surface& b) {
  // The bounds start inverted, so the first differing pixel sets them, and x1 stays -1 when
  // nothing differs. a and b must be the same size, which encode checks before calling.
  int x0 = a.width, y0 = a.height, x1 = -1, y1 = -1;
  for (int y = 0; y < a.height; ++y) {
    const std::uint8_t* p = a.row(y);
    const std::uint8_t* q = b.row(y);
    // Rows are compared whole first, at 3 bytes a pixel, so unchanged rows skip the per-pixel
    // scan.
    if (std::memcmp(p, q, std::size_t(a.width) * 3) == 0) continue;
    y0 = std::min(y0, y);
    y1 = y;
    for (int x = 0; x < a.width; ++x)
      if (std::memcmp(p + x * 3, q + x * 3, 3) != 0) {
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
      }
  }
  if (x1 < 0) return {};
  // The start is rounded down and the end rounded up to the 8 x 8 grid, then clipped to the
  // picture. For example, changed columns 13..20 give x0 = 8 and x1 = (20 + 8) & ~7 = 24, so the
  // rectangle is 16 wide.
  x0 &= ~7;
  y0 &= ~7;
  x1 = std::min(a.width, (x1 + 8) & ~7);
  y1 = std::min(a.height, (y1 + 8) & ~7);
  return {x0, y0, x1 - x0, y1 - y0};
}

// Reads the frames in order and classifies each one as hold, partial or key. Frame records and
// their JPEG bytes are collected in two parallel vectors, writeMovie builds the entry from them,
// and the result is written atomically.
int encode(Args args) {
  bool partial = false, stream = false;
  std::vector<std::string_view> rest;
  // The value-less flags are taken out first, so parseArgs only sees options that take a value.
  for (std::string_view a : args) {
    if (a == "--partial")
      partial = true;
    else if (a == "--stream")
      stream = true;
    else
      rest.push_back(a);
  }
  auto parsed = parseArgs(rest, {"-o", "--output", "--frame-time", "--sound", "--quality"});
  if (!parsed) return usageError(kCommand, parsed.error().fault);
  const std::vector<std::string_view>& positional = parsed->positional;
  if (parsed->help) {
    std::fputs(kEncodeUsage, stdout);
    return kExitOk;
  }
  const std::string* out = outputOption(*parsed);
  if (positional.empty() || !out) return usageError(kCommand, "encode takes FRAMES... and -o OUT");
  const auto frameTime = numberOption(*parsed, "--frame-time", 1, kMaxMovieFrameMs, 33);
  if (!frameTime) return usageError(kCommand, "--frame-time takes 1..60000");
  const auto quality = numberOption(*parsed, "--quality", 1, 100, kDefaultJpegQuality);
  if (!quality) return usageError(kCommand, "--quality takes 1..100");

  Bytes sound;
  // The sound is only checked to parse as a WADY header. The whole file, header included, is what
  // writeMovie receives.
  if (const std::string* soundFile = parsed->option("--sound")) {
    auto data = readFile(*soundFile);
    if (!data) {
      printError(kCommand, data.error());
      return kExitFailure;
    }
    auto header = parseWadyHeader(*data, *soundFile);
    if (!header) {
      printError(kCommand, header.error());
      return kExitFailure;
    }
    sound = std::move(*data);
  }

  JpegDecoder decoder;
  std::vector<MovieFrame> frames;
  std::vector<Bytes> pictures;
  // Holds the pixels of the frame before. After the loop it holds the last frame, whose size
  // equals the first because of the size check.
  Surface previous;
  int keys = 0, partials = 0, holds = 0;
  for (std::size_t i = 0; i < positional.size(); ++i) {
    const std::string path(positional[i]);
    auto frame = readFrame(path, decoder);
    if (!frame) {
      printError(kCommand, frame.error());
      return kExitFailure;
    }
    const Surface& px = frame->pixels;
    // Each frame is compared with the one before it. Since every earlier frame already passed this
    // check, that is the same as comparing with the first frame.
    if (i > 0 && (px.width != previous.width || px.height != previous.height)) {
      printError(kCommand, Error{path, "",
                                 std::to_string(px.width) + "x" + std::to_string(px.height) +
                                     " differs from " + std::to_string(previous.width) + "x" +
                                     std::to_string(previous.height) + " of the first frame"});
      return kExitFailure;
    }
    MovieFrame f;
    Bytes jpeg;
    const bool last = i + 1 == positional.size();
    // Without --partial, and for the first frame, the area is the whole picture. Its width is then
    // above 0, so the frame becomes a key frame.
    Rect changed{0, 0, px.width, px.height};
    if (partial && i > 0) changed = changedArea(previous, px);
    // A frame equal to the one before becomes a hold frame with empty picture bytes. The last
    // frame never takes this branch, and it also fails the partial test because its area width is
    // 0, so it ends up as a key frame.
    if (changed.w == 0 && !last) {
      f.kind = kHoldFrame;
      ++holds;
    } else if (partial && i > 0 && changed.w > 0 &&
               std::int64_t(changed.w) * changed.h * 2 <= std::int64_t(px.width) * px.height) {
      Surface part;
      part.resize(changed.w, changed.h);
      // The rectangle is copied to its own surface so it is coded from (0,0). Its place is kept in
      // the frame's x and y as 16-bit values.
      copyRect(part, 0, 0, px, changed.x, changed.y, changed.w, changed.h);
      auto coded = encodeJpeg(part, *quality);
      if (!coded) {
        printError(kCommand, Error{path, "", coded.error().fault});
        return kExitFailure;
      }
      f.kind = kPartialFrame;
      f.x = std::int16_t(changed.x);
      f.y = std::int16_t(changed.y);
      jpeg = std::move(*coded);
      ++partials;
    } else {
      // A JPEG source is stored byte for byte, and only a PNG source is coded with the chosen
      // quality.
      if (!frame->jpeg.empty()) {
        jpeg = std::move(frame->jpeg);
      } else {
        auto coded = encodeJpeg(px, *quality);
        if (!coded) {
          printError(kCommand, Error{path, "", coded.error().fault});
          return kExitFailure;
        }
        jpeg = std::move(*coded);
      }
      ++keys;
    }
    frames.push_back(f);
    // pictures[i] belongs to frames[i], and hold frames add an empty entry so the indexes stay
    // aligned.
    pictures.push_back(std::move(jpeg));
    // The next frame is compared with this frame's full source pixels, whatever kind it was stored
    // as.
    previous = std::move(frame->pixels);
  }

  MovieHeader header;
  header.frameTime = *frameTime;
  header.width = previous.width;
  header.height = previous.height;
  auto movie = writeMovie(header, std::move(frames), pictures, sound, stream);
  if (!movie) {
    printError(kCommand, Error{*out, "", movie.error().fault});
    return kExitFailure;
  }
  if (Status s = writeFileAtomic(*out, *movie); !s) {
    printError(kCommand, s.error());
    return kExitFailure;
  }
  // Repeats the streaming rule from the usage text, but only to word the summary line. writeMovie
  // itself is given just the sound and the --stream flag.
  const bool streamed =
      !sound.empty() && (stream || sound.size() >= std::size_t(kMovieStreamedSound));
  std::printf("%s: %zu frames (%d key, %d partial, %d hold), %dx%d, %d ms a frame, %s, %zu bytes\n",
              out->c_str(), pictures.size(), keys, partials, holds, header.width, header.height,
              header.frameTime,
              sound.empty() ? "no sound"
              : streamed    ? "sound streamed"
                            : "sound from memory",
              movie->size());
  // This is a note only; the movie has already been written.
  if (header.width > 400 || header.height > 300)
    std::printf("note: larger than 400x300, so the quick player shows it cut off\n");
  return kExitOk;
}

// The movie in the file, its bytes kept in `data`; a fault is reported here.
std::optional<Movie> readMovie(const std::string& path, Bytes& data) {
  // A read failure is wrapped as a Result<Movie>, so one print covers both read and parse faults.
  // `data` is filled only on success, and the callers then read frame and sound offsets as
  // positions in it.
  auto file = readFile(path);
  auto movie = file ? parseMovie(*file, path) : Result<Movie>(file.error());
  if (!movie) {
    printError(kCommand, movie.error());
    return std::nullopt;
  }
  data = std::move(*file);
  return std::move(*movie);
}

// An unrecognised kind gets a label instead of stopping the listing.
const char* kindName(std::uint16_t kind) {
  switch (kind) {
    case kKeyFrame:
      return "key";
    case kPartialFrame:
      return "partial";
    case kHoldFrame:
      return "hold";
    default:
      return "unknown (drawn as nothing)";
  }
}

// Prints the header, the sound mode and one line per frame. Frames without a picture show only
// their kind.
int info(Args args) {
  auto parsed = parseArgs(args, {});
  if (!parsed) return usageError(kCommand, parsed.error().fault);
  if (parsed->help) {
    std::fputs(kInfoUsage, stdout);
    return kExitOk;
  }
  if (parsed->positional.size() != 1) return usageError(kCommand, "info takes one FILE");
  const std::string path(parsed->positional[0]);
  Bytes data;
  auto movie = readMovie(path, data);
  if (!movie) return kExitFailure;
  const MovieHeader& h = movie->header;
  std::printf("frames: %d\nframe time: %d ms\nsize: %dx%d\n", h.frameCount, h.frameTime, h.width,
              h.height);
  switch (h.soundKind()) {
    case MovieSoundKind::None:
      // When parseMovie left a sound fault, its text is shown in place of "none".
      std::printf("sound: %s\n", movie->soundFault.empty() ? "none" : movie->soundFault.c_str());
      break;
    case MovieSoundKind::Memory:
      std::printf("sound: from memory, %d bytes at %d\n", h.soundLength, h.soundOffset);
      break;
    case MovieSoundKind::Streamed:
      std::printf("sound: streamed, from %d\n", h.soundOffset);
      break;
  }
  for (std::size_t i = 0; i < movie->frames.size(); ++i) {
    const MovieFrame& f = movie->frames[i];
    if (f.hasPicture())
      std::printf("frame %zu: %s at %d,%d, %d bytes at %d\n", i, kindName(f.kind), f.x, f.y,
                  f.length, f.offset);
    else
      std::printf("frame %zu: %s\n", i, kindName(f.kind));
  }
  return kExitOk;
}

// Copies each picture's bytes from the file unchanged, using the frame's offset and length. Files
// are named by frame index, so hold frames leave gaps in the numbering.
int extract(Args args) {
  auto parsed = parseArgs(args, {"-o", "--output"});
  if (!parsed) return usageError(kCommand, parsed.error().fault);
  if (parsed->help) {
    std::fputs(kExtractUsage, stdout);
    return kExitOk;
  }
  const std::string* out = outputOption(*parsed);
  if (parsed->positional.size() != 1 || !out)
    return usageError(kCommand, "extract takes one FILE and -o DIR");
  const std::string path(parsed->positional[0]);
  Bytes data;
  auto movie = readMovie(path, data);
  if (!movie) return kExitFailure;
  for (std::size_t i = 0; i < movie->frames.size(); ++i) {
    const MovieFrame& f = movie->frames[i];
    if (!f.hasPicture()) continue;
    char name[32];
    // The leading slash joins the name to the directory. %04zu pads to four digits and prints
    // wider numbers in full.
    std::snprintf(name, sizeof name, "/frame%04zu.jpg", i);
    const ByteSpan jpeg = ByteSpan(data).subspan(std::size_t(f.offset), std::size_t(f.length));
    if (Status s = writeFileAtomic(*out + name, jpeg); !s) {
      printError(kCommand, s.error());
      return kExitFailure;
    }
  }
  const MovieHeader& h = movie->header;
  if (h.soundKind() != MovieSoundKind::None) {
    // A streamed sound is as long as its own header says, within the entry.
    const std::size_t from = std::size_t(h.soundOffset);
    std::size_t length = data.size() - from;
    if (h.soundKind() == MovieSoundKind::Memory) {
      length = std::size_t(h.soundLength);
    } else if (auto wady = parseWadyHeader(ByteSpan(data).subspan(from)); wady) {
      if (wady->codedLength >= 0)
        length = std::min<std::size_t>(length, kWadyHeaderSize + std::size_t(wady->codedLength));
    }
    if (Status s = writeFileAtomic(*out + "/sound.wady", ByteSpan(data).subspan(from, length));
        !s) {
      printError(kCommand, s.error());
      return kExitFailure;
    }
  }
  return kExitOk;
}

}  // namespace

// Hands the arguments to runSubcommand with the usage text and the three subcommands.
int movieCommand(Args args) {
  return runSubcommand(args, kCommand, kUsage,
                       {{"encode", encode}, {"info", info}, {"extract", extract}});
}

}  // namespace torvan::tool
