// The AVX2 versions work on five pixels (15 bytes) per 128-bit lane with byte shuffles:
// two lanes take ten pixels a step. A lane loads 16 bytes; the low lane's 16th byte is
// overwritten by the high lane's store, and the high lane stores exactly its 15 bytes, so
// that the next step's loads never overlap a store still in flight (a partly forwarded
// load stalls far longer than the work of a step). Rows end with the scalar code, so
// nothing outside a row is read or written.
#include "graphics/tone_kernels.h"

#include <array>
#include <cstring>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace torvan {

namespace {

inline __attribute__((always_inline)) void sepiaRow(std::uint8_t* p, std::size_t pixels) {
  for (std::size_t x = 0; x < pixels; ++x, p += 3) {
    const unsigned a = (p[0] + p[1] + p[2]) / 3u;
    p[0] = static_cast<std::uint8_t>(a >> 2);
    p[1] = static_cast<std::uint8_t>((3 * a) >> 2);
    p[2] = static_cast<std::uint8_t>(a);
  }
}

inline __attribute__((always_inline)) void greyRow(std::uint8_t* p, std::size_t pixels) {
  for (std::size_t x = 0; x < pixels; ++x, p += 3)
    p[0] = p[1] = p[2] = static_cast<std::uint8_t>((p[0] + p[1] + p[2]) / 3u);
}

void sepiaScalar(std::uint8_t* p, std::size_t pixels) {
  sepiaRow(p, pixels);
}

void greyScalar(std::uint8_t* p, std::size_t pixels) {
  greyRow(p, pixels);
}

void reverseScalar(const std::uint8_t* src, std::uint8_t* dst, std::size_t pixels) {
  for (std::size_t i = 0; i < pixels; ++i) std::memcpy(dst + 3 * i, src + 3 * (pixels - 1 - i), 3);
}

#if defined(__x86_64__)

constexpr char Z = char(0x80);  // a shuffle index that yields 0

// Both lanes hold the same 16-byte pattern.
#define TORVAN_LANES(...) _mm256_setr_epi8(__VA_ARGS__, __VA_ARGS__)

// Two lanes of five pixels: the low lane from p, the high lane from p + 15.
__attribute__((target("avx2"))) inline __m256i loadTen(const std::uint8_t* p) {
  return _mm256_inserti128_si256(
      _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))),
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 15)), 1);
}

// The low lane first: its 16th byte is the high lane's first, which the high lane's
// stores then write (bytes 0..7 and 7..14, two overlapping 8-byte stores).
__attribute__((target("avx2"))) inline void storeTen(std::uint8_t* p, __m256i v) {
  const __m128i high = _mm256_extracti128_si256(v, 1);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm256_castsi256_si128(v));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(p + 15), high);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(p + 22), _mm_srli_si128(high, 7));
}

// The mean of each pixel's three bytes as 16-bit lanes 0..4 of each 128-bit lane: a / 3
// for every a up to 765 is (a * 0xAAAB) >> 17.
__attribute__((target("avx2"))) inline __m256i means(__m256i v) {
  const __m256i b =
      _mm256_shuffle_epi8(v, TORVAN_LANES(0, Z, 3, Z, 6, Z, 9, Z, 12, Z, Z, Z, Z, Z, Z, Z));
  const __m256i g =
      _mm256_shuffle_epi8(v, TORVAN_LANES(1, Z, 4, Z, 7, Z, 10, Z, 13, Z, Z, Z, Z, Z, Z, Z));
  const __m256i r =
      _mm256_shuffle_epi8(v, TORVAN_LANES(2, Z, 5, Z, 8, Z, 11, Z, 14, Z, Z, Z, Z, Z, Z, Z));
  const __m256i sum = _mm256_add_epi16(_mm256_add_epi16(b, g), r);
  return _mm256_srli_epi16(_mm256_mulhi_epu16(sum, _mm256_set1_epi16(short(0xAAAB))), 1);
}

__attribute__((target("avx2"))) inline __m256i sepiaTen(__m256i v) {
  const __m256i a = means(v);
  // Blue in the low byte and green in the high byte of each 16-bit lane, then red.
  const __m256i bg = _mm256_or_si256(
      _mm256_srli_epi16(a, 2),
      _mm256_slli_epi16(_mm256_srli_epi16(_mm256_mullo_epi16(a, _mm256_set1_epi16(3)), 2), 8));
  return _mm256_or_si256(
      _mm256_shuffle_epi8(bg, TORVAN_LANES(0, 1, Z, 2, 3, Z, 4, 5, Z, 6, 7, Z, 8, 9, Z, Z)),
      _mm256_shuffle_epi8(a, TORVAN_LANES(Z, Z, 0, Z, Z, 2, Z, Z, 4, Z, Z, 6, Z, Z, 8, Z)));
}

__attribute__((target("avx2"))) inline __m256i greyTen(__m256i v) {
  return _mm256_shuffle_epi8(means(v),
                             TORVAN_LANES(0, 0, 0, 2, 2, 2, 4, 4, 4, 6, 6, 6, 8, 8, 8, Z));
}

template <__m256i (*Tone)(__m256i), void (*Tail)(std::uint8_t*, std::size_t)>
__attribute__((target("avx2"))) void toneAvx2(std::uint8_t* row, std::size_t pixels) {
  std::size_t x = 0;
  // The high lane's load reaches pixel x + 10's first byte: it must be in the row.
  for (; x + 10 < pixels; x += 10) storeTen(row + 3 * x, Tone(loadTen(row + 3 * x)));
  Tail(row + 3 * x, pixels - x);
}

void sepiaAvx2(std::uint8_t* row, std::size_t pixels) {
  toneAvx2<sepiaTen, sepiaRow>(row, pixels);
}

void greyAvx2(std::uint8_t* row, std::size_t pixels) {
  toneAvx2<greyTen, greyRow>(row, pixels);
}

__attribute__((target("avx2"))) void reverseAvx2(const std::uint8_t* src, std::uint8_t* dst,
                                                 std::size_t pixels) {
  // Each lane loads from one byte before its five source pixels, so byte 1 + 3k + c is
  // component c of source pixel k; the output takes the pixels in the other order.
  const __m256i order = TORVAN_LANES(13, 14, 15, 10, 11, 12, 7, 8, 9, 4, 5, 6, 1, 2, 3, Z);
  std::size_t i = 0;
  // Destination pixels i .. i + 9 come from source pixels n - 10 - i .. n - 1 - i; the
  // loads start one byte before pixel n - 10 - i and the stores end on pixel i + 10.
  for (; i + 10 < pixels; i += 10) {
    const std::uint8_t* from = src + 3 * (pixels - i - 5) - 1;
    const __m256i v = _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from))),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(from - 15)), 1);
    storeTen(dst + 3 * i, _mm256_shuffle_epi8(v, order));
  }
  for (; i < pixels; ++i) std::memcpy(dst + 3 * i, src + 3 * (pixels - 1 - i), 3);
}

#undef TORVAN_LANES

#endif

constexpr ToneKernels kScalar{sepiaScalar, greyScalar, reverseScalar, KernelSet::Scalar};
#if defined(__x86_64__)
constexpr ToneKernels kAvx2{sepiaAvx2, greyAvx2, reverseAvx2, KernelSet::Avx2};
#endif

const ToneKernels& active() {
  static const ToneKernels& chosen = toneKernels(KernelSet::Best);
  return chosen;
}

void eachRow(Surface& s, void (*tone)(std::uint8_t*, std::size_t)) {
  for (int y = 0; y < s.height; ++y) tone(s.row(y), static_cast<std::size_t>(s.width));
}

}  // namespace

const ToneKernels& toneKernels(KernelSet set) {
#if defined(__x86_64__)
  if (blendKernels(set).set == KernelSet::Avx2) return kAvx2;
#else
  (void)set;
#endif
  return kScalar;
}

void sepiaPixels(Surface& s) {
  eachRow(s, active().sepia);
}

void greyPixels(Surface& s) {
  eachRow(s, active().grey);
}

void turnHalfway(Surface& s) {
  if (s.empty()) return;
  const ToneKernels& k = active();
  const auto w = static_cast<std::size_t>(s.width);
  // One row is kept aside while its partner is reversed into its place; the engine's
  // scene fits the array, anything wider takes a buffer of its own.
  std::array<std::uint8_t, 800 * 3> local;
  std::vector<std::uint8_t> wide;
  std::uint8_t* kept = local.data();
  if (w * 3 > local.size()) {
    wide.resize(w * 3);
    kept = wide.data();
  }
  for (int top = 0, bottom = s.height - 1; top <= bottom; ++top, --bottom) {
    std::memcpy(kept, s.row(top), w * 3);
    if (top != bottom) k.reverse(s.row(bottom), s.row(top), w);
    k.reverse(kept, s.row(bottom), w);
  }
}

}  // namespace torvan
