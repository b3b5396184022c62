// Packed picture layout (little-endian):
//
//   0    2  not interpreted
//   2    1  flags: 0x40 = a run-length stage follows the dictionary stage,
//                  0x80 = a delta stage follows; other bits not interpreted
//   3    1  B, bytes per pixel: always 3
//   4    4  C, length of the compressed data after the header (signed)
//   8    4  M, dictionary output length when 0x40 is set (signed); unused otherwise
//   12   2  W, width in pixels
//   14   2  H, height in pixels
//   16   C  compressed data
//
// The picture's raw size is S = W x H x 3: rows of W pixels blue, green, red, top row
// first, no padding. The stages, in decoding order:
//
// Dictionary stage: C bytes -> T bytes (T = M with 0x40, else S). A flag byte precedes
// every eight items and is consumed from its top bit down; bit 0 = one literal byte,
// bit 1 = a code byte U:
//   U < 0x80, U & 3 == 3   literal run of (U >> 2) + 9 bytes (9..40)
//   U < 0x80, U & 3 < 3    match, distance (U >> 2) + 1 (1..32), length (U & 3) + 2 (2..4)
//   10xxxxxx V             distance ((U & 0x3F) << 4 | V >> 4) + 1 (1..1024),
//                          length (V & 15) + 3 (3..18)
//   11xxxxxx V X           distance ((U & 0x3F) << 8 | V) + 1 (1..16384),
//                          length X + 3 (3..255), or 256, 1024, 4096 for X = 253, 254, 255
// A match copies front to back from `distance` bytes back, so it may overlap itself.
//
// Run-length stage (0x40): M bytes -> S bytes. A byte K:
//   K < 0x80   literal run of (K & 0x7F) + 1 bytes (1..128)
//   K >= 0x80  then V: R = ((K & 0x1F) << 8 | V) + 1 copies (1..8192) of the next
//              Z = ((K >> 5) & 3) + 1 bytes (1..4); R is cut to the whole units that
//              still fit in S.
//
// Delta stage (0x80), in place on S bytes: for each colour component separately, every
// byte becomes itself plus the previous byte of that component (mod 256); the sums run
// on across row ends.
#include "archive/packed_picture.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace torvan {

namespace {

// Stored pictures may let the last dictionary copy (or a run-length literal) run a
// little past the stage's output; those bytes are produced and dropped. Only a copy
// beyond this slack is damage.
constexpr std::size_t kSlack = 256;

// The most output `inputBytes` can yield through each stage: a 3-byte long match makes
// 4096 bytes; a 6-byte run-length repeat makes 8192 units of 4 bytes.
std::uint64_t maxDictionaryOutput(std::uint64_t inputBytes) {
  return (inputBytes / 3 + 1) * 4096;
}
std::uint64_t maxRunLengthOutput(std::uint64_t inputBytes) {
  return (inputBytes / 6 + 1) * 32768;
}

class Fault {
 public:
  Fault(std::string_view file, std::string_view entry) : file_(file), entry_(entry) {}
  Error operator()(std::string fault) const {
    return Error{std::string(file_), std::string(entry_), "packed picture: " + std::move(fault)};
  }

 private:
  std::string_view file_;
  std::string_view entry_;
};

std::string sizeText(std::uint64_t a, std::uint64_t b) {
  return std::to_string(a) + "x" + std::to_string(b);
}

// Copies a match of `length` bytes from `distance` bytes back, exactly. False when the
// match reaches before the start of the output or past the slack.
inline bool copyMatchExact(std::uint8_t* out, const std::uint8_t* outStart,
                           const std::uint8_t* outLimit, std::size_t distance, std::size_t length) {
  if (distance > std::size_t(out - outStart) || length > std::size_t(outLimit - out)) return false;
  const std::uint8_t* src = out - distance;
  if (distance >= length) {
    std::memcpy(out, src, length);
  } else if (distance == 1) {
    std::memset(out, *src, length);
  } else {
    // The copy feeds on its own output: a repeating pattern of `distance` bytes.
    for (std::size_t k = 0; k < length; ++k) out[k] = src[k];
  }
  return true;
}

// The bytes copyMatchWide may write past the end of a match.
constexpr std::size_t kWideOvershoot = 16;

// Little-endian words: byte i of memory is bits 8i .. 8i+7 of the word, on any host.
inline std::uint64_t swapBytesOnBigEndian(std::uint64_t v) {
  if constexpr (std::endian::native == std::endian::big) {
    std::uint64_t r = 0;
    for (int i = 0; i < 8; ++i) r |= ((v >> (8 * i)) & 0xFF) << (56 - 8 * i);
    return r;
  }
  return v;
}
inline std::uint64_t load64(const std::uint8_t* p) {
  std::uint64_t v;
  std::memcpy(&v, p, 8);
  return swapBytesOnBigEndian(v);
}
inline void store64(std::uint8_t* p, std::uint64_t v) {
  v = swapBytesOnBigEndian(v);
  std::memcpy(p, &v, 8);
}

// A run of bytes that repeats every `period` bytes (1..15), as the 16 bytes it starts
// with: storing them again every `step` bytes (the largest multiple of the period that is
// at most 16) continues the run.
struct Pattern {
  std::uint64_t lo = 0;  // bytes 0..7, little-endian
  std::uint64_t hi = 0;  // bytes 8..15
  std::size_t step = 16;
};

constexpr std::array<std::uint8_t, 16> kPatternStep = {0,  16, 16, 15, 16, 15, 12, 14,
                                                       16, 9,  10, 11, 12, 13, 14, 15};
// For a period p below 8: 1 in every p-th byte, so that multiplying p bytes by it repeats
// them across a word; and 8 mod p, where the second word's bytes pick up the pattern.
constexpr std::array<std::uint64_t, 8> kRepeatBytes = {0,
                                                       0x0101010101010101u,
                                                       0x0001000100010001u,
                                                       0x0001000001000001u,
                                                       0x0000000100000001u,
                                                       0x0000010000000001u,
                                                       0x0001000000000001u,
                                                       0x0100000000000001u};
constexpr std::array<std::uint8_t, 8> kSecondWordPhase = {0, 0, 0, 2, 0, 3, 2, 1};

// The pattern of a period below 8 whose bytes are the low `period` bytes of `bytes` (the
// others zero).
inline Pattern shortPattern(std::uint64_t bytes, std::size_t period) {
  Pattern pattern;
  pattern.step = kPatternStep[period];
  pattern.lo = bytes * kRepeatBytes[period];
  const unsigned s = 8 * unsigned(period);
  const unsigned r = 8 * unsigned(kSecondWordPhase[period]);
  pattern.hi = (pattern.lo >> r) | (pattern.lo << (s - r));
  return pattern;
}

// Writes `length` bytes of the pattern at out, and up to 15 bytes more.
inline void storePattern(std::uint8_t* out, std::size_t length, const Pattern& pattern) {
  for (std::size_t k = 0; k < length; k += pattern.step) {
    store64(out + k, pattern.lo);
    store64(out + k + 8, pattern.hi);
  }
}

// Copies a match in 16-byte stores that may run up to kWideOvershoot bytes past its end
// (the items after it overwrite those). The caller has checked the distance and the room,
// and that at least 8 bytes precede `out`. A match nearer than 16 bytes repeats its first
// `distance` bytes; it is not copied from the bytes it is writing (each read would wait
// for the write before it to land) but built once, in registers, from the bytes before
// it, and stored as a whole.
inline void copyMatchWide(std::uint8_t* out, std::size_t distance, std::size_t length) {
  const std::uint8_t* src = out - distance;
  if (distance >= 16) {
    std::memcpy(out, src, 16);
    for (std::size_t k = 16; k < length; k += 16) std::memcpy(out + k, src + k, 16);
    return;
  }
  if (distance < 8) {
    // The word that ends at `out` rather than the one that starts at src: measured faster,
    // as fewer of the writes just before the match overlap it.
    const unsigned s = 8 * unsigned(distance);
    storePattern(out, length, shortPattern(load64(out - 8) >> (64 - s), distance));
    return;
  }
  // Bytes 8 .. distance-1 come from the second word.
  Pattern pattern;
  pattern.step = kPatternStep[distance];
  const unsigned s = 8 * unsigned(distance - 8);
  pattern.lo = load64(src);
  pattern.hi = (load64(src + 8) & ((std::uint64_t(1) << s) - 1)) | (pattern.lo << s);
  storePattern(out, length, pattern);
}

// Reads a match code (U already taken, its operands at `in`) into distance and length,
// advancing `in` past the operands. The caller has checked that they are there.
inline void readMatch(unsigned u, const std::uint8_t*& in, std::size_t& distance,
                      std::size_t& length) {
  if (u < 0x80) {
    distance = (u >> 2) + 1;
    length = (u & 3) + 2;
  } else if (u < 0xC0) {
    const unsigned v = *in++;
    distance = (((u & 0x3F) << 4) | (v >> 4)) + 1;
    length = (v & 0x0F) + 3;
  } else {
    const unsigned v = in[0];
    const unsigned x = in[1];
    in += 2;
    distance = (((u & 0x3F) << 8) | v) + 1;
    length = x == 255 ? 4096 : x == 254 ? 1024 : x == 253 ? 256 : x + 3;
  }
}

// Operand bytes that follow a code byte U (literal runs excluded).
inline std::size_t operandBytes(unsigned u) {
  return u < 0x80 ? 0 : u < 0xC0 ? 1 : 2;
}

// What a code byte U says about its item, so that the fast loop decodes every match form
// with the same few steps instead of telling them apart. The operand bytes are read as
// one little-endian word with U in its low byte: distance = base + ((word >> shift) &
// mask); length = kMatchLength[lengthRow + ((word >> lengthShift) & 0xFF)].
struct CodeForm {
  std::uint16_t distanceBase = 0;
  std::uint8_t distanceShift = 0;
  std::uint8_t distanceMask = 0;
  std::uint16_t lengthRow = 0;
  std::uint8_t lengthShift = 0;
  std::uint8_t size = 1;  // U and its operands; 0 marks a literal run
};

constexpr std::array<CodeForm, 256> makeCodeForms() {
  std::array<CodeForm, 256> forms{};
  for (unsigned u = 0; u < 256; ++u) {
    CodeForm& c = forms[u];
    if (u < 0x80 && (u & 3) == 3) {
      c.size = 0;
    } else if (u < 0x80) {
      c.distanceBase = std::uint16_t((u >> 2) + 1);
      c.lengthRow = 0;  // the row of U itself
      c.lengthShift = 0;
      c.size = 1;
    } else if (u < 0xC0) {
      c.distanceBase = std::uint16_t(((u & 0x3F) << 4) + 1);
      c.distanceShift = 12;  // V's top half
      c.distanceMask = 0x0F;
      c.lengthRow = 256;  // V's low half
      c.lengthShift = 8;
      c.size = 2;
    } else {
      c.distanceBase = std::uint16_t(((u & 0x3F) << 8) + 1);
      c.distanceShift = 8;  // V
      c.distanceMask = 0xFF;
      c.lengthRow = 512;  // X
      c.lengthShift = 16;
      c.size = 3;
    }
  }
  return forms;
}
constexpr std::array<CodeForm, 256> kCodeForms = makeCodeForms();

constexpr std::array<std::uint16_t, 768> makeMatchLengths() {
  std::array<std::uint16_t, 768> lengths{};
  for (unsigned b = 0; b < 256; ++b) {
    lengths[b] = std::uint16_t((b & 3) + 2);
    lengths[256 + b] = std::uint16_t((b & 0x0F) + 3);
    lengths[512 + b] = std::uint16_t(b == 255 ? 4096 : b == 254 ? 1024 : b == 253 ? 256 : b + 3);
  }
  return lengths;
}
constexpr std::array<std::uint16_t, 768> kMatchLength = makeMatchLengths();

inline std::uint32_t loadLittle32(const std::uint8_t* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  if constexpr (std::endian::native == std::endian::big)
    v = (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
  return v;
}

// A group of eight items reads at most 8 x 41 bytes; with this much input left the group
// needs no input checks, and the fixed-size moves below may read a little further.
constexpr std::ptrdiff_t kFastGroupInput = 8 * 41 + 40;
// Output room kept at every item of the fast loop: its plain bytes (at most 8, moved as
// 8) and a literal run (moved as 40) then need no output checks.
constexpr std::ptrdiff_t kFastOutputRoom = 48;

[[gnu::cold]] std::string dictionaryExhausted(std::size_t produced, std::size_t outSize) {
  return "compressed data ends at output byte " + std::to_string(produced) + " of " +
         std::to_string(outSize);
}

[[gnu::cold]] std::string dictionaryBadMatch(std::size_t produced, std::size_t outSize,
                                             std::size_t distance, std::size_t length) {
  if (distance > produced)
    return "match at output byte " + std::to_string(produced) + " reaches " +
           std::to_string(distance - produced) + " bytes before the start";
  return "match of " + std::to_string(length) + " bytes at output byte " +
         std::to_string(produced) + " runs past the picture's " + std::to_string(outSize) +
         " bytes";
}

// Dictionary stage into out[0 .. T + kSlack). Returns an empty string on success,
// otherwise what went wrong. The position pointers stay local (the messages get them by
// value) so that the compiler keeps them in registers.
std::string runDictionaryStage(ByteSpan input, std::uint8_t* out, std::size_t outSize) {
  const std::uint8_t* in = input.data();
  const std::uint8_t* const inEnd = in + input.size();
  std::uint8_t* const outStart = out;
  std::uint8_t* const outEnd = out + outSize;
  const std::uint8_t* const outLimit = outEnd + kSlack;

  if (outSize == 0) return {};
  const std::size_t fastSpan =
      outSize > 8 + kFastOutputRoom ? outSize - 8 - std::size_t(kFastOutputRoom) : 0;
  if (in == inEnd) return dictionaryExhausted(0, outSize);
  unsigned flags = *in++;  // the current flag byte; used bits are shifted out at the top
  int items = 0;           // items taken from it
  while (out < outEnd) {
    if (items == 8) {
      // The flag byte after the eighth item; a stream may legitimately end before the
      // one that would follow its last item, so it is read only when output is wanted.
      if (in == inEnd) return dictionaryExhausted(std::size_t(out - outStart), outSize);
      flags = *in++;
      items = 0;
    }
    // The fast loop also wants 8 bytes before `out` (see copyMatchWide); one unsigned
    // comparison checks both ends.
    if (items == 0 && inEnd - in >= kFastGroupInput && std::size_t(out - outStart) - 8 < fastSpan) {
      // Whole groups without input checks; the output is checked once per item, and a
      // match's length against the room its wide copy needs.
      // The flag byte sits at the top of `f` with a marker bit after it: the count of
      // leading zeros is the number of plain bytes before the next code (or before the
      // marker), and `f` turns 0 once the marker has been shifted out. The plain bytes go
      // in one 8-byte move, so grainy pictures cost a branch per code, not per byte.
      std::uint32_t f = (flags & 0xFFu) << 24 | 0x800000u;
      for (;;) {
        const int plain = __builtin_clz(f);  // f is not 0 here: the marker is in it
        std::memcpy(out, in, 8);
        in += plain;
        out += plain;
        f <<= plain + 1;
        if (f == 0) break;
        const std::uint32_t word = loadLittle32(in);
        const CodeForm form = kCodeForms[word & 0xFF];
        if (form.size == 0) {
          const std::size_t n = ((word & 0xFF) >> 2) + 9;
          std::memcpy(out, in + 1, 40);
          in += n + 1;
          out += n;
        } else {
          const std::size_t distance =
              form.distanceBase + ((word >> form.distanceShift) & form.distanceMask);
          const std::size_t length =
              kMatchLength[form.lengthRow + ((word >> form.lengthShift) & 0xFF)];
          in += form.size;
          if (distance > std::size_t(out - outStart))
            return dictionaryBadMatch(std::size_t(out - outStart), outSize, distance, length);
          if (length + kWideOvershoot <= std::size_t(outEnd - out)) {
            copyMatchWide(out, distance, length);
          } else if (!copyMatchExact(out, outStart, outLimit, distance, length)) {
            return dictionaryBadMatch(std::size_t(out - outStart), outSize, distance, length);
          }
          out += length;
        }
        if (outEnd - out <= kFastOutputRoom) break;
      }
      // Hand the rest of the group, if any, to the checked loop below: the marker bit
      // has moved up by one place for every item taken.
      items = f == 0 ? 8 : std::countr_zero(f) - 23;
      flags = f >> 24;
      continue;
    }

    const bool code = (flags & 0x80) != 0;
    flags <<= 1;
    ++items;
    if (in == inEnd) return dictionaryExhausted(std::size_t(out - outStart), outSize);
    if (!code) {
      *out++ = *in++;
      continue;
    }
    const unsigned u = *in++;
    if (u < 0x80 && (u & 3) == 3) {
      const std::size_t n = (u >> 2) + 9;
      if (std::size_t(inEnd - in) < n)
        return dictionaryExhausted(std::size_t(out - outStart), outSize);
      // At most 40 bytes from below outEnd: the slack holds them.
      std::memcpy(out, in, n);
      in += n;
      out += n;
      continue;
    }
    if (std::size_t(inEnd - in) < operandBytes(u))
      return dictionaryExhausted(std::size_t(out - outStart), outSize);
    std::size_t distance, length;
    readMatch(u, in, distance, length);
    if (!copyMatchExact(out, outStart, outLimit, distance, length))
      return dictionaryBadMatch(std::size_t(out - outStart), outSize, distance, length);
    out += length;
  }
  return {};
}

// Run-length stage: input[0 .. M) into out[0 .. S + kSlack).
std::string runRunLengthStage(ByteSpan input, std::uint8_t* out, std::size_t outSize) {
  std::size_t i = 0;
  std::size_t o = 0;
  const std::size_t m = input.size();
  const std::uint8_t* in = input.data();
  auto exhausted = [&] {
    return "run-length data ends at output byte " + std::to_string(o) + " of " +
           std::to_string(outSize);
  };
  while (o < outSize) {
    if (i >= m) return exhausted();
    const unsigned k = in[i++];
    if (k < 0x80) {
      const std::size_t n = (k & 0x7F) + 1;
      if (m - i < n) return exhausted();
      // At most 128 bytes from below outSize: inside the slack. The input lies in a
      // buffer with the same slack behind its m bytes, so the copy goes in whole 32-byte
      // blocks; bytes past the run are overwritten by what follows.
      for (std::size_t k32 = 0; k32 < n; k32 += 32) std::memcpy(out + o + k32, in + i + k32, 32);
      i += n;
      o += n;
      continue;
    }
    if (i >= m) return exhausted();
    const unsigned v = in[i++];
    std::size_t count = (((k & 0x1F) << 8) | v) + 1;
    const std::size_t unit = ((k >> 5) & 3) + 1;
    if (o + count * unit > outSize) count = (outSize - o) / unit;
    if (m - i < unit) return exhausted();
    const std::uint8_t* u = in + i;
    i += unit;
    if (count == 0) continue;
    // Most repeats are a few bytes long: stores of the unit repeated over 16 bytes beat a
    // call to memset or memcpy. They may run 15 bytes past the repeat, which ends within
    // S: the slack holds them, and what follows overwrites them.
    const std::size_t total = count * unit;
    storePattern(out + o, total,
                 shortPattern(load64(u) & ((std::uint64_t(1) << (8 * unit)) - 1), unit));
    o += total;
  }
  return {};
}

void runDeltaStage(std::uint8_t* data, std::size_t size) {
  std::uint8_t b = 0, g = 0, r = 0;
  std::size_t p = 0;
#if defined(__SSE2__)
  // Five pixels (15 bytes) per step: a prefix sum over bytes three apart inside the
  // register, plus the running sums carried from the step before. The carry chain is a
  // single add, so the loop runs at the speed of its loads and stores.
  if (size >= 31) {
    const __m128i firstPixel = _mm_setr_epi8(-1, -1, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    __m128i carry = _mm_setzero_si128();
    __m128i cur = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data));
    for (; p + 31 <= size; p += 15) {
      // Loaded before the store below overwrites its first byte.
      const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + p + 15));
      __m128i v = cur;
      v = _mm_add_epi8(v, _mm_slli_si128(v, 3));
      v = _mm_add_epi8(v, _mm_slli_si128(v, 6));
      v = _mm_add_epi8(v, _mm_slli_si128(v, 12));
      __m128i last = _mm_and_si128(_mm_srli_si128(v, 12), firstPixel);
      last = _mm_or_si128(last, _mm_slli_si128(last, 3));
      last = _mm_or_si128(last, _mm_slli_si128(last, 6));
      last = _mm_or_si128(last, _mm_slli_si128(last, 12));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(data + p), _mm_add_epi8(v, carry));
      carry = _mm_add_epi8(carry, last);
      cur = next;
    }
    // Put back the byte that the last store ran over.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(data + p), cur);
    const auto sums = static_cast<std::uint32_t>(_mm_cvtsi128_si32(carry));
    b = static_cast<std::uint8_t>(sums);
    g = static_cast<std::uint8_t>(sums >> 8);
    r = static_cast<std::uint8_t>(sums >> 16);
  }
#endif
  for (; p + 3 <= size; p += 3) {
    b = static_cast<std::uint8_t>(b + data[p]);
    g = static_cast<std::uint8_t>(g + data[p + 1]);
    r = static_cast<std::uint8_t>(r + data[p + 2]);
    data[p] = b;
    data[p + 1] = g;
    data[p + 2] = r;
  }
}

}  // namespace

Result<PackedHeader> parsePackedHeader(ByteSpan header, std::string_view file,
                                       std::string_view entry, const PictureLimit& limit) {
  const Fault fault(file, entry);
  if (header.size() < kPackedHeaderSize)
    return fault("header is " + std::to_string(header.size()) + " bytes, needs 16");
  PackedHeader h;
  h.flags = header[2];
  h.bytesPerPixel = header[3];
  h.compressedSize = loadI32(&header[4]);
  h.stageSize = loadI32(&header[8]);
  h.width = loadU16(&header[12]);
  h.height = loadU16(&header[14]);

  if (h.bytesPerPixel != 3)
    return fault(std::to_string(h.bytesPerPixel) + " bytes per pixel (only 3 is known)");
  if (h.width == 0 || h.height == 0) return fault("empty picture " + sizeText(h.width, h.height));
  if (h.width > kMaxPictureSide || h.height > kMaxPictureSide)
    return fault(sizeText(h.width, h.height) + " is larger than " +
                 sizeText(kMaxPictureSide, kMaxPictureSide));
  if (!limit.fits(h.width, h.height)) return fault(limit.refusal(h.width, h.height));
  if (h.compressedSize < 0)
    return fault("negative compressed length " + std::to_string(h.compressedSize));
  if (h.runLength() && h.stageSize < 0)
    return fault("negative run-length input length " + std::to_string(h.stageSize));

  const std::uint64_t c = static_cast<std::uint64_t>(h.compressedSize);
  const std::uint64_t t = h.dictionarySize();
  if (t > maxDictionaryOutput(c))
    return fault(std::to_string(c) + " bytes of compressed data cannot produce " +
                 std::to_string(t) + " bytes");
  if (h.runLength() && h.rawSize() > maxRunLengthOutput(t))
    return fault(std::to_string(t) + " bytes of run-length data cannot produce " +
                 sizeText(h.width, h.height));
  return h;
}

Status DecodePicture(ByteSpan packed, Surface& target, std::string_view file,
                     std::string_view entry, const PictureLimit& limit) {
  const Fault fault(file, entry);
  auto parsed = parsePackedHeader(packed, file, entry, limit);
  if (!parsed) return parsed.error();
  const PackedHeader& h = *parsed;
  const std::size_t c = static_cast<std::size_t>(h.compressedSize);
  if (packed.size() - kPackedHeaderSize < c)
    return fault("compressed data is " + std::to_string(c) + " bytes but only " +
                 std::to_string(packed.size() - kPackedHeaderSize) + " are there");
  const ByteSpan compressed = packed.subspan(kPackedHeaderSize, c);
  const std::size_t s = h.rawSize();
  const std::size_t t = h.dictionarySize();

  // The sizes are within the limit, yet memory may still run short; the picture is
  // then refused like a damaged one instead of taking the program down.
  try {
    // `work` ends as the picture's bytes. With the run-length stage the dictionary stage
    // writes to a buffer of its own; every byte of it that reaches the picture was written
    // first, so it needs no clearing (new[] without "()" leaves it as it is; the
    // WebAssembly build's library has no make_unique_for_overwrite).
    PixelBytes work;
    if (h.runLength()) {
      const std::unique_ptr<std::uint8_t[]> stage(new std::uint8_t[t + kSlack]);
      if (std::string why = runDictionaryStage(compressed, stage.get(), t); !why.empty())
        return fault(std::move(why));
      work.resize(s + kSlack);
      if (std::string why = runRunLengthStage(ByteSpan(stage.get(), t), work.data(), s);
          !why.empty())
        return fault(std::move(why));
    } else {
      work.resize(t + kSlack);
      if (std::string why = runDictionaryStage(compressed, work.data(), t); !why.empty())
        return fault(std::move(why));
    }
    if (h.delta()) runDeltaStage(work.data(), s);

    const int w = h.width;
    const int rowBytes = w * 3;
    Surface out;
    if (Surface::strideFor(w) == rowBytes) {
      // Rows need no padding: the working buffer already is the bitmap.
      work.resize(s);
      out.width = w;
      out.height = h.height;
      out.stride = rowBytes;
      out.pixels = std::move(work);
    } else {
      out.resize(w, h.height);
      for (int y = 0; y < h.height; ++y)
        std::memcpy(out.row(y), work.data() + std::size_t(y) * rowBytes, rowBytes);
    }
    target = std::move(out);
    return success();
  } catch (const std::bad_alloc&) {
    return fault("no memory for a picture of " + sizeText(h.width, h.height));
  }
}

}  // namespace torvan
