#include "text/glyph_font.h"

#include <fcntl.h>
#include <ft2build.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include FT_FREETYPE_H
#include FT_SIZES_H
#include FT_SYNTHESIS_H

#include "base/file_io.h"
#include "base/log.h"
#include "base/sjis.h"
#include "graphics/blend.h"
#include "text/font_match.h"

namespace torvan {

namespace {

FT_Face face(void* p) {
  return static_cast<FT_Face>(p);
}
FT_Size faceSize(void* p) {
  return static_cast<FT_Size>(p);
}

// The faces opened so far on this thread, by file. The message font, the title cards and
// the credits open the same one or two files again and again, and opening a Japanese
// face reads and parses large tables; so a face is opened once and kept, and each
// GlyphFont draws through a size object of its own on it. Never freed: fonts may be
// closed by objects that outlive the thread's other storage.
struct FaceShelf {
  FT_Library library = nullptr;
  std::map<std::string, FT_Face> faces;
};
FaceShelf& faceShelf() {
  thread_local FaceShelf* shelf = new FaceShelf;
  return *shelf;
}

// A face reads its file through pread rather than through a mapping of it. A Japanese
// face is several megabytes, and FreeType touches tables and glyphs all over it; every
// page it touches of a mapping stays resident and counted against the player (1.2 MB of
// the mincho face by the first page), while read through a stream only the tables it
// keeps are held, and each glyph's outline only while it is loaded.
unsigned long readFontFile(FT_Stream stream, unsigned long offset, unsigned char* buffer,
                           unsigned long count) {
  // A count of 0 is a seek, which succeeds (returns 0) inside the file.
  if (count == 0) return offset <= stream->size ? 0 : 1;
  const int fd = static_cast<int>(stream->descriptor.value);
  unsigned long done = 0;
  while (done < count) {
    const ssize_t n = pread(fd, buffer + done, count - done, off_t(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<unsigned long>(n);
  }
  return done;
}

void closeFontFile(FT_Stream stream) {
  ::close(static_cast<int>(stream->descriptor.value));
}

// Opens the face of a font file on a stream of its own; false when the file cannot be
// read or is no font FreeType knows.
bool openFace(FT_Library library, const std::string& file, FT_Face& face) {
  auto opened = openForReading(file);
  if (!opened) return false;
  const int fd = *opened;
  struct stat st {};
  if (fstat(fd, &st) != 0 || st.st_size <= 0) {
    ::close(fd);
    return false;
  }
  // Lives as long as the face, which is kept for the run.
  auto* stream = new FT_StreamRec{};
  stream->size = static_cast<unsigned long>(st.st_size);
  stream->descriptor.value = fd;
  stream->read = readFontFile;
  stream->close = closeFontFile;
  FT_Open_Args args{};
  args.flags = FT_OPEN_STREAM;
  args.stream = stream;
  if (FT_Open_Face(library, &args, 0, &face) == 0) return true;
  // FreeType has closed the stream; its record is the caller's.
  delete stream;
  return false;
}

bool contains(std::string_view s, std::string_view part) {
  return s.find(part) != std::string_view::npos;
}

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return out;
}

bool wantsSans(std::string_view name) {
  const std::string l = lower(name);
  return contains(name, "ゴシック") || contains(l, "gothic") || contains(l, "sans");
}

std::string match(const std::string& family, bool requireFamily, const char* generic) {
  return fontFileFor(family, generic, "ja", requireFamily);
}

// Decodes UTF-8 into code points; the converter never hands back broken sequences.
std::u32string decodeUtf8(std::string_view s) {
  std::u32string out;
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    int n = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    if (i + std::size_t(n) > s.size()) n = 1;
    char32_t c = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
    for (int k = 1; k < n; ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    out.push_back(c);
    i += std::size_t(n);
  }
  return out;
}

// Blends one row of `count` pixels starting at column x of target with a colour and a
// per-pixel alpha; runs through the shared kernels on a 32-pixel scratch row so that
// glyphs blend exactly like every other picture, and clips at the target's edges.
void blendRow(Surface& target, int x, int y, const std::uint8_t* alpha, const std::uint8_t* plane) {
  if (y < 0 || y >= target.height) return;
  const int from = std::max(0, -x), to = std::min(kCellWidth, target.width - x);
  if (from >= to) return;
  std::array<std::uint8_t, kCellWidth * 3> row{}, mask{};
  std::uint8_t* t = target.row(y);
  bool any = false;
  for (int j = from; j < to; ++j) {
    std::memcpy(&row[std::size_t(j) * 3], t + (x + j) * 3, 3);
    std::memset(&mask[std::size_t(j) * 3], alpha[j], 3);
    any |= alpha[j] != 0;
  }
  if (!any) return;
  BlendMasked(row.data(), plane, mask.data(), row.data(), row.size() / 8);
  for (int j = from; j < to; ++j) std::memcpy(t + (x + j) * 3, &row[std::size_t(j) * 3], 3);
}

}  // namespace

std::u32string sjisCodePoints(std::string_view sjis) {
  return decodeUtf8(sjisToUtf8(sjis));
}

std::uint16_t glyphCode(std::string_view ch) {
  if (ch.empty()) return 0;
  if (ch.size() < 2) return static_cast<unsigned char>(ch[0]);
  return std::uint16_t(static_cast<unsigned char>(ch[0]) << 8 | static_cast<unsigned char>(ch[1]));
}

namespace {

std::string findFontFile(std::string_view faceName) {
  // The faces of the original platform are not on Linux; the IPA faces have the same
  // metrics class (full-width cells, mincho and gothic designs).
  std::string name(faceName);
  const bool sans = wantsSans(name);
  if (contains(name, "ＭＳ") || contains(name, "MS ")) name = sans ? "IPAGothic" : "IPAMincho";
  if (!name.empty())
    if (std::string f = match(name, true, nullptr); !f.empty()) return f;
  if (std::string f = match(sans ? "IPAGothic" : "IPAMincho", true, nullptr); !f.empty()) return f;
  return match({}, false, sans ? "sans-serif" : "serif");
}

}  // namespace

std::string resolveFontFile(std::string_view faceName) {
  // fontconfig walks every installed face for each match, and the message font, title
  // cards and credits ask for the same few names again and again: each answer is kept
  // for the run.
  static std::mutex lock;
  static std::map<std::string, std::string, std::less<>> known;
  const std::lock_guard<std::mutex> hold(lock);
  if (auto it = known.find(faceName); it != known.end()) return it->second;
  return known.emplace(std::string(faceName), findFontFile(faceName)).first->second;
}

Rgb textColour(int index) {
  static constexpr Rgb kColours[8] = {{255, 255, 255}, {0, 128, 0}, {255, 0, 0},   {128, 0, 128},
                                      {255, 255, 0},   {0, 0, 255}, {0, 255, 255}, {192, 192, 192}};
  return kColours[index & 7];
}

Rgb highContrastColour(int index) {
  // The game's dark green, red, purple and blue lightened; each colour still told from the
  // others.
  static constexpr Rgb kColours[8] = {{255, 255, 255}, {120, 255, 120}, {255, 120, 120},
                                      {255, 150, 255}, {255, 255, 0},   {150, 190, 255},
                                      {0, 255, 255},   {230, 230, 230}};
  return kColours[index & 7];
}

GlyphFont::~GlyphFont() {
  close();
}

void GlyphFont::close() {
  plain_.clear();
  plainAscent_.clear();
  if (size_) FT_Done_Size(faceSize(size_));
  face_ = size_ = nullptr;
  file_.clear();
}

namespace {

// Several fonts are opened (the message font, title cards, the credits), each would
// find the same lack; the player hears of it once.
void reportNoJapaneseFont(const std::string& line) {
  static bool reported = false;
  if (reported) return;
  reported = true;
  warn(line);
}

constexpr const char* kFontAdvice = "install a Japanese font, e.g. the package fonts-ipafont";

}  // namespace

bool GlyphFont::open(std::string_view sjisFaceName, int points, bool bold) {
  close();
  points_ = std::clamp(points, 1, 72);
  bold_ = bold;
  const std::string wanted = sjisToUtf8(sjisFaceName);
  const std::string file = resolveFontFile(wanted);
  FaceShelf& shelf = faceShelf();
  if (file.empty() || (!shelf.library && FT_Init_FreeType(&shelf.library) != 0)) {
    shelf.library = nullptr;
    reportNoJapaneseFont("no font is installed, so text stays blank; " + std::string(kFontAdvice));
    return false;
  }
  FT_Face f = nullptr;
  if (auto it = shelf.faces.find(file); it != shelf.faces.end()) {
    f = it->second;
  } else {
    if (!openFace(shelf.library, file, f)) {
      warn(file + ": the font file cannot be opened; text draws as nothing");
      return false;
    }
    shelf.faces.emplace(file, f);
  }
  FT_Size size = nullptr;
  if (FT_New_Size(f, &size) != 0) {
    warn(file + ": no size can be made on the font; text draws as nothing");
    return false;
  }
  size_ = size;
  face_ = f;
  file_ = file;
  applyCellSize();
  // Fontconfig answers with some face whatever is installed; without Japanese the story
  // still plays, with what that face can draw.
  if (FT_Get_Char_Index(f, U'あ') == 0 || FT_Get_Char_Index(f, U'漢') == 0)
    reportNoJapaneseFont("no Japanese font found (using " + file +
                         "), so Japanese text stays blank; " + kFontAdvice);
  return true;
}

void* GlyphFont::active() {
  FT_Activate_Size(faceSize(size_));
  return face_;
}

void GlyphFont::applyCellSize() {
  FT_Set_Char_Size(face(active()), 0, FT_F26Dot6(points_) * 64, 96, 96);
}

void GlyphFont::renderCell(char32_t codePoint, GlyphMask& out) {
  out.pixels.fill(0);
  if (!face_) return;
  FT_Face f = face(active());
  const FT_UInt index = FT_Get_Char_Index(f, FT_ULong(codePoint));
  if (index == 0) return;
  if (FT_Load_Glyph(f, index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0) return;
  if (bold_) FT_GlyphSlot_Embolden(f->glyph);
  if (FT_Render_Glyph(f->glyph, FT_RENDER_MODE_NORMAL) != 0) return;
  const FT_Bitmap& bm = f->glyph->bitmap;
  if (bm.pixel_mode != FT_PIXEL_MODE_GRAY || !bm.buffer) return;
  const int ascent = int((f->size->metrics.ascender + 63) >> 6);
  const int top = 2 + ascent - f->glyph->bitmap_top;
  const int left = f->glyph->bitmap_left;
  for (int i = 0; i < int(bm.rows); ++i) {
    const int row = top + i;
    if (row < 0 || row >= kCellHeight) continue;
    const unsigned char* src = bm.buffer + std::ptrdiff_t(i) * bm.pitch;
    for (int j = 0; j < int(bm.width); ++j) {
      const int column = left + j;
      if (column < 0 || column >= kCellWidth) continue;
      // The 8-bit coverage scaled to the 65 levels the engine's mapping expects.
      const int level = (src[j] * 64 + 127) / 255;
      out.pixels[std::size_t(row * kCellWidth + column)] = coverageFromLevel(level);
    }
  }
}

int GlyphFont::plainAscent(int pixelHeight, bool& resized) {
  if (auto it = plainAscent_.find(pixelHeight); it != plainAscent_.end()) return it->second;
  FT_Face f = face(active());
  FT_Set_Pixel_Sizes(f, 0, FT_UInt(pixelHeight));
  resized = true;
  const int ascent = int((f->size->metrics.ascender + 63) >> 6);
  plainAscent_[pixelHeight] = ascent;
  return ascent;
}

const GlyphFont::PlainGlyph& GlyphFont::plainGlyph(char32_t c, int pixelHeight, bool& resized) {
  const std::uint64_t key = std::uint64_t(pixelHeight) << 32 | std::uint32_t(c);
  if (auto it = plain_.find(key); it != plain_.end()) return it->second;
  if (plain_.size() >= kPlainCacheEntries) plain_.clear();
  PlainGlyph& g = plain_[key];
  FT_Face f = face(active());
  FT_Set_Pixel_Sizes(f, 0, FT_UInt(pixelHeight));
  resized = true;
  const FT_UInt index = FT_Get_Char_Index(f, FT_ULong(c));
  if (FT_Load_Glyph(f, index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0) return g;
  g.advance = int(f->glyph->advance.x >> 6);
  if (FT_Render_Glyph(f->glyph, FT_RENDER_MODE_NORMAL) != 0) return g;
  const FT_Bitmap& bm = f->glyph->bitmap;
  if (bm.pixel_mode != FT_PIXEL_MODE_GRAY || !bm.buffer) return g;
  g.left = f->glyph->bitmap_left;
  g.top = f->glyph->bitmap_top;
  g.width = int(bm.width);
  g.rows = int(bm.rows);
  g.coverage.resize(std::size_t(g.width) * std::size_t(g.rows));
  for (int i = 0; i < g.rows; ++i)
    std::memcpy(g.coverage.data() + std::size_t(i) * std::size_t(g.width),
                bm.buffer + std::ptrdiff_t(i) * bm.pitch, std::size_t(g.width));
  return g;
}

int GlyphFont::drawPlain(Surface& target, int x, int y, std::u32string_view text, int pixelHeight,
                         Rgb colour) {
  if (!face_ || pixelHeight <= 0) return 0;
  pixelHeight = std::min(pixelHeight, 256);
  bool resized = false;
  const int baseline = y + plainAscent(pixelHeight, resized);
  const std::uint8_t cs[3] = {colour.b, colour.g, colour.r};
  int pen = x;
  for (char32_t c : text) {
    const PlainGlyph& g = plainGlyph(c, pixelHeight, resized);
    for (int i = 0; i < g.rows; ++i) {
      const int ty = baseline - g.top + i;
      if (ty < 0 || ty >= target.height) continue;
      const std::uint8_t* src = g.coverage.data() + std::size_t(i) * std::size_t(g.width);
      for (int j = 0; j < g.width; ++j) {
        const int tx = pen + g.left + j;
        const int a = src[j];
        if (tx < 0 || tx >= target.width || a == 0) continue;
        std::uint8_t* p = target.row(ty) + tx * 3;
        for (int k = 0; k < 3; ++k)
          p[k] = std::uint8_t(((p[k] * (255 - a)) >> 8) + ((cs[k] * a) >> 8));
      }
    }
    pen += g.advance;
  }
  if (resized) applyCellSize();
  return pen - x;
}

int GlyphFont::measurePlain(std::u32string_view text, int pixelHeight) {
  if (!face_ || pixelHeight <= 0) return 0;
  pixelHeight = std::min(pixelHeight, 256);
  bool resized = false;
  int width = 0;
  for (char32_t c : text) width += plainGlyph(c, pixelHeight, resized).advance;
  if (resized) applyCellSize();
  return width;
}

namespace {

std::size_t slotOf(std::uint16_t code) {
  return (std::uint32_t(code) * 0x9E3779B1u) >> 21;  // the top 11 bits: 0 .. 2047
}

}  // namespace

int GlyphCache::indexOf(std::uint16_t code) const {
  for (std::size_t s = slotOf(code);; s = (s + 1) % kSlots) {
    const std::uint16_t held = slots_[s];
    if (held == 0) return -1;
    if (codes[held - 1u] == code) return held - 1;
  }
}

const GlyphMask* GlyphCache::find(std::uint16_t code) const {
  const int i = indexOf(code);
  return i < 0 ? nullptr : &masks[std::size_t(i)];
}

bool GlyphCache::add(std::uint16_t code, const GlyphMask& mask, const GlyphMask& shadow) {
  if (codes.size() >= kEntries) return false;
  if (codes.capacity() < kEntries) {
    codes.reserve(kEntries);
    masks.reserve(kEntries);
    shadows.reserve(kEntries);
  }
  std::size_t s = slotOf(code);
  while (slots_[s] != 0) {
    // A code already cached keeps its first entry, as a search from the front would.
    if (codes[slots_[s] - 1u] == code) return true;
    s = (s + 1) % kSlots;
  }
  codes.push_back(code);
  masks.push_back(mask);
  shadows.push_back(shadow);
  slots_[s] = static_cast<std::uint16_t>(codes.size());
  return true;
}

void GlyphCache::clear() {
  codes.clear();
  masks.clear();
  shadows.clear();
  slots_.fill(0);
}

void makeShadow(const GlyphMask& g, GlyphMask& s) {
  s.pixels.fill(0);
  for (int i = 1; i <= 33; ++i)
    for (int j = 1; j <= 30; ++j)
      s.pixels[std::size_t((i + 1) * kCellWidth + j)] =
          std::uint8_t((g.at(i - 1, j) + g.at(i, j - 1) + g.at(i, j + 1) + g.at(i + 1, j)) / 4);
}

void GlyphRenderer::render(std::string_view character) {
  const std::uint16_t code = glyphCode(character);
  if (const int i = cache.indexOf(code); i >= 0) {
    glyph = cache.masks[std::size_t(i)];
    shadow = cache.shadows[std::size_t(i)];
    return;
  }
  const std::u32string cps = decodeUtf8(sjisToUtf8(character));
  if (cps.size() == 1 && cps[0] != 0xFFFD)
    font.renderCell(cps[0], glyph);
  else
    glyph.pixels.fill(0);
  ++rendered;
  makeShadow(glyph, shadow);
  cache.add(code, glyph, shadow);
}

namespace {

bool anyCovered(const std::uint8_t* alpha) {
  std::uint64_t words[kCellWidth / 8];
  std::memcpy(words, alpha, sizeof words);
  std::uint64_t any = 0;
  for (std::uint64_t w : words) any |= w;
  return any != 0;
}

}  // namespace

void DrawGlyph(const GlyphRenderer& r, Surface& target, int x, int y, int colour,
               bool highContrast) {
  std::array<std::uint8_t, kCellWidth * 3> black{}, plane{};
  const Rgb c = highContrast ? highContrastColour(colour) : textColour(colour);
  for (int j = 0; j < kCellWidth; ++j) {
    plane[std::size_t(j) * 3] = c.b;
    plane[std::size_t(j) * 3 + 1] = c.g;
    plane[std::size_t(j) * 3 + 2] = c.r;
  }
  if (x >= 0 && y >= 0 && x + 1 + kCellWidth <= target.width && y + kCellHeight <= target.height) {
    // The whole cell and its shadow are inside: blend straight into the target's rows.
    // A row without coverage is left alone, as the clipped path below leaves it.
    const BlendKernels& k = activeKernels();
    for (int i = 0; i < kCellHeight; ++i) {
      std::uint8_t* row = target.row(y + i);
      const std::uint8_t* s = &r.shadow.pixels[std::size_t(i * kCellWidth)];
      const std::uint8_t* g = &r.glyph.pixels[std::size_t(i * kCellWidth)];
      if (anyCovered(s)) k.maskedPixels(row + (x + 1) * 3, black.data(), s, kCellWidth);
      if (anyCovered(g)) k.maskedPixels(row + x * 3, plane.data(), g, kCellWidth);
    }
    return;
  }
  for (int i = 0; i < kCellHeight; ++i) {
    blendRow(target, x + 1, y + i, &r.shadow.pixels[std::size_t(i * kCellWidth)], black.data());
    blendRow(target, x, y + i, &r.glyph.pixels[std::size_t(i * kCellWidth)], plane.data());
  }
}

}  // namespace torvan
