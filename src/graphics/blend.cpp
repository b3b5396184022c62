// Scalar, SSE2 and AVX2 versions of the blends. The vector versions widen bytes to
// 16-bit lanes and multiply there (every product fits: at most 255 * 256), keeping
// exactly the scalar arithmetic, so the sets are interchangeable bit for bit.
#include "graphics/blend.h"

#include <algorithm>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace torvan {

namespace {

// Each kernel is written once per vector width as a step function that runs from byte i
// as far as whole vectors reach and returns where it stopped. The AVX2 kernels finish
// their rows with the 16-byte and scalar steps inlined into them, so the tail of a row
// is VEX code too: calling plain SSE code with the upper halves of the registers in use
// costs far more than the tail itself on a sprite's 600-byte rows.
#define TORVAN_INLINE inline __attribute__((always_inline))

TORVAN_INLINE void levelTail(const std::uint8_t* x, const std::uint8_t* y, std::uint8_t* out, int a,
                             std::size_t i, std::size_t n) {
  const unsigned ua = static_cast<unsigned>(a), ub = 256u - ua;
  for (; i < n; ++i) out[i] = static_cast<std::uint8_t>((x[i] * ua + y[i] * ub) >> 8);
}

TORVAN_INLINE void maskedTail(const std::uint8_t* a, const std::uint8_t* b, const std::uint8_t* m,
                              std::uint8_t* out, std::size_t i, std::size_t n) {
  for (; i < n; ++i)
    out[i] = static_cast<std::uint8_t>(((a[i] * (255u - m[i])) >> 8) + ((b[i] * m[i]) >> 8));
}

TORVAN_INLINE void darkenTail(const std::uint8_t* src, std::uint8_t* out, int v, std::size_t i,
                              std::size_t n) {
  const unsigned uv = static_cast<unsigned>(v);
  for (; i < n; ++i) out[i] = static_cast<std::uint8_t>((src[i] * uv) >> 8);
}

TORVAN_INLINE void maskedPixelsTail(std::uint8_t* d, const std::uint8_t* c,
                                    const std::uint8_t* alpha, std::size_t i, std::size_t n) {
  for (; i < n; ++i) {
    const unsigned m = alpha[i];
    for (std::size_t k = 3 * i; k < 3 * i + 3; ++k)
      d[k] = static_cast<std::uint8_t>(((d[k] * (255u - m)) >> 8) + ((c[k] * m) >> 8));
  }
}

void maskedPixelsScalar(std::uint8_t* d, const std::uint8_t* c, const std::uint8_t* alpha,
                        std::size_t pixels) {
  maskedPixelsTail(d, c, alpha, 0, pixels);
}

void levelScalar(const std::uint8_t* x, const std::uint8_t* y, std::uint8_t* out, int a,
                 std::size_t groups) {
  levelTail(x, y, out, a, 0, groups * 8);
}

void maskedScalar(const std::uint8_t* a, const std::uint8_t* b, const std::uint8_t* m,
                  std::uint8_t* out, std::size_t groups) {
  maskedTail(a, b, m, out, 0, groups * 8);
}

void darkenScalar(const std::uint8_t* src, std::uint8_t* out, int v, std::size_t groups) {
  darkenTail(src, out, v, 0, groups * 8);
}

#if defined(__x86_64__)

// SSE2 is part of x86-64, so these need no target attribute.
TORVAN_INLINE std::size_t levelSteps16(const std::uint8_t* x, const std::uint8_t* y,
                                       std::uint8_t* out, int a, std::size_t i, std::size_t n) {
  const __m128i va = _mm_set1_epi16(static_cast<short>(a));
  const __m128i vb = _mm_set1_epi16(static_cast<short>(256 - a));
  const __m128i zero = _mm_setzero_si128();
  for (; i + 16 <= n; i += 16) {
    __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i*>(x + i));
    __m128i py = _mm_loadu_si128(reinterpret_cast<const __m128i*>(y + i));
    __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(px, zero), va),
                               _mm_mullo_epi16(_mm_unpacklo_epi8(py, zero), vb));
    __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(px, zero), va),
                               _mm_mullo_epi16(_mm_unpackhi_epi8(py, zero), vb));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                     _mm_packus_epi16(_mm_srli_epi16(lo, 8), _mm_srli_epi16(hi, 8)));
  }
  return i;
}

// (a * w) >> 8 is the high half of (a << 8) * w: unpacking a into the high byte of each
// lane gives a << 8 for free, and pmulhuw drops the low 16 bits, so no shifts remain.
// 255 - m is m with its bits flipped.
TORVAN_INLINE std::size_t maskedSteps16(const std::uint8_t* a, const std::uint8_t* b,
                                        const std::uint8_t* m, std::uint8_t* out, std::size_t i,
                                        std::size_t n) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i flip = _mm_set1_epi8(-1);
  for (; i + 16 <= n; i += 16) {
    __m128i pa = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
    __m128i pb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
    __m128i pm = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m + i));
    __m128i pw = _mm_xor_si128(pm, flip);
    __m128i lo =
        _mm_add_epi16(_mm_mulhi_epu16(_mm_unpacklo_epi8(zero, pa), _mm_unpacklo_epi8(pw, zero)),
                      _mm_mulhi_epu16(_mm_unpacklo_epi8(zero, pb), _mm_unpacklo_epi8(pm, zero)));
    __m128i hi =
        _mm_add_epi16(_mm_mulhi_epu16(_mm_unpackhi_epi8(zero, pa), _mm_unpackhi_epi8(pw, zero)),
                      _mm_mulhi_epu16(_mm_unpackhi_epi8(zero, pb), _mm_unpackhi_epi8(pm, zero)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lo, hi));
  }
  return i;
}

TORVAN_INLINE std::size_t darkenSteps16(const std::uint8_t* src, std::uint8_t* out, int v,
                                        std::size_t i, std::size_t n) {
  const __m128i vv = _mm_set1_epi16(static_cast<short>(v));
  const __m128i zero = _mm_setzero_si128();
  for (; i + 16 <= n; i += 16) {
    __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    __m128i lo = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(p, zero), vv), 8);
    __m128i hi = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(p, zero), vv), 8);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lo, hi));
  }
  return i;
}

void levelSse2(const std::uint8_t* x, const std::uint8_t* y, std::uint8_t* out, int a,
               std::size_t groups) {
  const std::size_t n = groups * 8;
  levelTail(x, y, out, a, levelSteps16(x, y, out, a, 0, n), n);
}

void maskedSse2(const std::uint8_t* a, const std::uint8_t* b, const std::uint8_t* m,
                std::uint8_t* out, std::size_t groups) {
  const std::size_t n = groups * 8;
  maskedTail(a, b, m, out, maskedSteps16(a, b, m, out, 0, n), n);
}

void darkenSse2(const std::uint8_t* src, std::uint8_t* out, int v, std::size_t groups) {
  const std::size_t n = groups * 8;
  darkenTail(src, out, v, darkenSteps16(src, out, v, 0, n), n);
}

// Without byte shuffles the mask is widened through a small buffer, 16 pixels at a time.
void maskedPixelsSse2(std::uint8_t* d, const std::uint8_t* c, const std::uint8_t* alpha,
                      std::size_t pixels) {
  std::uint8_t mask[48];
  std::size_t i = 0;
  for (; i + 16 <= pixels; i += 16) {
    for (int j = 0; j < 16; ++j) mask[3 * j] = mask[3 * j + 1] = mask[3 * j + 2] = alpha[i + j];
    maskedSteps16(d + 3 * i, c + 3 * i, mask, d + 3 * i, 0, 48);
  }
  maskedPixelsTail(d, c, alpha, i, pixels);
}

// The AVX2 unpacks and packs work within 128-bit lanes; unpacking low and high and
// packing them back keeps every byte in place, so no permutes are needed.
__attribute__((target("avx2"))) void levelAvx2(const std::uint8_t* x, const std::uint8_t* y,
                                               std::uint8_t* out, int a, std::size_t groups) {
  const __m256i va = _mm256_set1_epi16(static_cast<short>(a));
  const __m256i vb = _mm256_set1_epi16(static_cast<short>(256 - a));
  const __m256i zero = _mm256_setzero_si256();
  std::size_t n = groups * 8, i = 0;
  for (; i + 32 <= n; i += 32) {
    __m256i px = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(x + i));
    __m256i py = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(y + i));
    __m256i lo = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(px, zero), va),
                                  _mm256_mullo_epi16(_mm256_unpacklo_epi8(py, zero), vb));
    __m256i hi = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(px, zero), va),
                                  _mm256_mullo_epi16(_mm256_unpackhi_epi8(py, zero), vb));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i),
                        _mm256_packus_epi16(_mm256_srli_epi16(lo, 8), _mm256_srli_epi16(hi, 8)));
  }
  levelTail(x, y, out, a, levelSteps16(x, y, out, a, i, n), n);
}

__attribute__((target("avx2"))) void maskedAvx2(const std::uint8_t* a, const std::uint8_t* b,
                                                const std::uint8_t* m, std::uint8_t* out,
                                                std::size_t groups) {
  // The same high-half products as maskedSteps16.
  const __m256i zero = _mm256_setzero_si256();
  const __m256i flip = _mm256_set1_epi8(-1);
  std::size_t n = groups * 8, i = 0;
  for (; i + 32 <= n; i += 32) {
    __m256i pa = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i));
    __m256i pb = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i));
    __m256i pm = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(m + i));
    __m256i pw = _mm256_xor_si256(pm, flip);
    __m256i lo = _mm256_add_epi16(
        _mm256_mulhi_epu16(_mm256_unpacklo_epi8(zero, pa), _mm256_unpacklo_epi8(pw, zero)),
        _mm256_mulhi_epu16(_mm256_unpacklo_epi8(zero, pb), _mm256_unpacklo_epi8(pm, zero)));
    __m256i hi = _mm256_add_epi16(
        _mm256_mulhi_epu16(_mm256_unpackhi_epi8(zero, pa), _mm256_unpackhi_epi8(pw, zero)),
        _mm256_mulhi_epu16(_mm256_unpackhi_epi8(zero, pb), _mm256_unpackhi_epi8(pm, zero)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_packus_epi16(lo, hi));
  }
  maskedTail(a, b, m, out, maskedSteps16(a, b, m, out, i, n), n);
}

__attribute__((target("avx2"))) void darkenAvx2(const std::uint8_t* src, std::uint8_t* out, int v,
                                                std::size_t groups) {
  const __m256i vv = _mm256_set1_epi16(static_cast<short>(v));
  const __m256i zero = _mm256_setzero_si256();
  std::size_t n = groups * 8, i = 0;
  for (; i + 32 <= n; i += 32) {
    __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
    __m256i lo = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(p, zero), vv), 8);
    __m256i hi = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(p, zero), vv), 8);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_packus_epi16(lo, hi));
  }
  darkenTail(src, out, v, darkenSteps16(src, out, v, i, n), n);
}

// Sixteen mask bytes become the 48 bytes of their pixels with three byte shuffles, and
// the 48 bytes blend as three 16-byte steps.
__attribute__((target("avx2"))) void maskedPixelsAvx2(std::uint8_t* d, const std::uint8_t* c,
                                                      const std::uint8_t* alpha,
                                                      std::size_t pixels) {
  const __m128i spread0 = _mm_setr_epi8(0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5);
  const __m128i spread1 = _mm_setr_epi8(5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8, 9, 9, 9, 10, 10);
  const __m128i spread2 =
      _mm_setr_epi8(10, 11, 11, 11, 12, 12, 12, 13, 13, 13, 14, 14, 14, 15, 15, 15);
  std::size_t i = 0;
  for (; i + 16 <= pixels; i += 16) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(alpha + i));
    alignas(16) std::uint8_t mask[48];
    _mm_store_si128(reinterpret_cast<__m128i*>(mask), _mm_shuffle_epi8(a, spread0));
    _mm_store_si128(reinterpret_cast<__m128i*>(mask + 16), _mm_shuffle_epi8(a, spread1));
    _mm_store_si128(reinterpret_cast<__m128i*>(mask + 32), _mm_shuffle_epi8(a, spread2));
    maskedSteps16(d + 3 * i, c + 3 * i, mask, d + 3 * i, 0, 48);
  }
  maskedPixelsTail(d, c, alpha, i, pixels);
}

#endif

#undef TORVAN_INLINE

constexpr BlendKernels kScalar{levelScalar, maskedScalar, darkenScalar, maskedPixelsScalar,
                               KernelSet::Scalar};
#if defined(__x86_64__)
constexpr BlendKernels kSse2{levelSse2, maskedSse2, darkenSse2, maskedPixelsSse2, KernelSet::Sse2};
constexpr BlendKernels kAvx2{levelAvx2, maskedAvx2, darkenAvx2, maskedPixelsAvx2, KernelSet::Avx2};
#endif

KernelSet bestSet() {
#if defined(__x86_64__)
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2")) return KernelSet::Avx2;
  return KernelSet::Sse2;
#else
  return KernelSet::Scalar;
#endif
}

}  // namespace

bool kernelSetSupported(KernelSet set) {
  switch (set) {
    case KernelSet::Scalar:
    case KernelSet::Best:
      return true;
    case KernelSet::Sse2:
      return bestSet() != KernelSet::Scalar;
    case KernelSet::Avx2:
      return bestSet() == KernelSet::Avx2;
  }
  return false;
}

const BlendKernels& blendKernels(KernelSet set) {
  if (set == KernelSet::Best || !kernelSetSupported(set)) set = bestSet();
#if defined(__x86_64__)
  if (set == KernelSet::Avx2) return kAvx2;
  if (set == KernelSet::Sse2) return kSse2;
#endif
  return kScalar;
}

const BlendKernels& activeKernels() {
  // Fixed by the hardware, so choosing it once is not state that could differ per run.
  static const BlendKernels& chosen = blendKernels(KernelSet::Best);
  return chosen;
}

const char* kernelSetName(KernelSet set) {
  switch (set) {
    case KernelSet::Scalar:
      return "scalar";
    case KernelSet::Sse2:
      return "sse2";
    case KernelSet::Avx2:
      return "avx2";
    case KernelSet::Best:
      return kernelSetName(activeKernels().set);
  }
  return "?";
}

void Darken(const Surface& src, Surface& dst, int v) {
  v = std::clamp(v, 0, 256);
  const int w = std::min(src.width, dst.width), h = std::min(src.height, dst.height);
  if (w <= 0 || h <= 0) return;
  const std::size_t bytes = static_cast<std::size_t>(w) * 3;
  const BlendKernels& k = activeKernels();
  for (int y = 0; y < h; ++y) {
    k.darken(src.row(y), dst.row(y), v, bytes / 8);
    // A width whose rows are not whole groups still darkens its last bytes.
    for (std::size_t i = bytes & ~std::size_t(7); i < bytes; ++i)
      dst.row(y)[i] = static_cast<std::uint8_t>((src.row(y)[i] * unsigned(v)) >> 8);
  }
}

}  // namespace torvan
