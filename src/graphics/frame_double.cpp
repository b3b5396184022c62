// Scalar, SSE2 and AVX2 doubling. A half-sum of two 32-bit pixels is one shift, one mask
// and one add for the whole pixel (no byte can carry into the next, the halves add to at
// most 254), so the vector versions are the scalar arithmetic four or eight pixels wide.
#include "graphics/frame_double.h"

#include <algorithm>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace torvan {

namespace {

void spreadScalar(const std::uint32_t* src, std::uint32_t* out, int w) {
  for (int i = 0; i + 1 < w; ++i) {
    out[2 * i] = src[i];
    out[2 * i + 1] = halfSum(src[i], src[i + 1]);
  }
  out[2 * w - 2] = src[w - 1];
}

void halfSumsScalar(const std::uint32_t* a, const std::uint32_t* b, std::uint32_t* out,
                    std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) out[i] = halfSum(a[i], b[i]);
}

#if defined(__x86_64__)

inline __m128i halfSum4(__m128i a, __m128i b) {
  const __m128i low7 = _mm_set1_epi32(0x7F7F7F7F);
  return _mm_add_epi32(_mm_and_si128(_mm_srli_epi32(a, 1), low7),
                       _mm_and_si128(_mm_srli_epi32(b, 1), low7));
}

// SSE2 is part of x86-64, so these need no target attribute.
void spreadSse2(const std::uint32_t* src, std::uint32_t* out, int w) {
  int i = 0;
  // Four source pixels and their right neighbours make eight target pixels.
  for (; i + 4 < w; i += 4) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i + 1));
    const __m128i h = halfSum4(a, b);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i), _mm_unpacklo_epi32(a, h));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * i + 4), _mm_unpackhi_epi32(a, h));
  }
  spreadScalar(src + i, out + 2 * i, w - i);
}

void halfSumsSse2(const std::uint32_t* a, const std::uint32_t* b, std::uint32_t* out,
                  std::size_t n) {
  std::size_t i = 0;
  for (; i + 4 <= n; i += 4)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                     halfSum4(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i)),
                              _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i))));
  halfSumsScalar(a + i, b + i, out + i, n - i);
}

__attribute__((target("avx2"))) inline __m256i halfSum8(__m256i a, __m256i b) {
  const __m256i low7 = _mm256_set1_epi32(0x7F7F7F7F);
  return _mm256_add_epi32(_mm256_and_si256(_mm256_srli_epi32(a, 1), low7),
                          _mm256_and_si256(_mm256_srli_epi32(b, 1), low7));
}

__attribute__((target("avx2"))) void spreadAvx2(const std::uint32_t* src, std::uint32_t* out,
                                                int w) {
  int i = 0;
  for (; i + 8 < w; i += 8) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i + 1));
    const __m256i h = halfSum8(a, b);
    // The unpacks work inside each 128-bit lane; the permutes put the lanes in order.
    const __m256i lo = _mm256_unpacklo_epi32(a, h);  // a0 h0 a1 h1 | a4 h4 a5 h5
    const __m256i hi = _mm256_unpackhi_epi32(a, h);  // a2 h2 a3 h3 | a6 h6 a7 h7
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 2 * i),
                        _mm256_permute2x128_si256(lo, hi, 0x20));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 2 * i + 8),
                        _mm256_permute2x128_si256(lo, hi, 0x31));
  }
  // The tail in this function's own (VEX) code: legacy SSE after 256-bit work stalls.
  for (; i + 1 < w; ++i) {
    out[2 * i] = src[i];
    out[2 * i + 1] = halfSum(src[i], src[i + 1]);
  }
  out[2 * w - 2] = src[w - 1];
}

__attribute__((target("avx2"))) void halfSumsAvx2(const std::uint32_t* a, const std::uint32_t* b,
                                                  std::uint32_t* out, std::size_t n) {
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8)
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i),
                        halfSum8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i)),
                                 _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i))));
  for (; i < n; ++i) out[i] = halfSum(a[i], b[i]);
}

#endif

constexpr DoubleKernels kScalar{spreadScalar, halfSumsScalar, KernelSet::Scalar};
#if defined(__x86_64__)
constexpr DoubleKernels kSse2{spreadSse2, halfSumsSse2, KernelSet::Sse2};
constexpr DoubleKernels kAvx2{spreadAvx2, halfSumsAvx2, KernelSet::Avx2};
#endif

}  // namespace

const DoubleKernels& doubleKernels(KernelSet set) {
  // The blend kernels' choice is the machine's; the same set serves here.
  set = blendKernels(set).set;
#if defined(__x86_64__)
  if (set == KernelSet::Avx2) return kAvx2;
  if (set == KernelSet::Sse2) return kSse2;
#endif
  return kScalar;
}

void doublePicture(const Surface32& src, Surface32& dst, KernelSet set) {
  const int w = src.width, h = src.height;
  if (w <= 0 || h <= 0 || dst.width != 2 * w || dst.height != 2 * h) return;
  const DoubleKernels& k = doubleKernels(set);
  const auto tw = static_cast<std::size_t>(dst.width);
  for (int r = 0; r < h; ++r) {
    std::uint32_t* out = dst.row(2 * r);
    if (w >= 2) {
      k.spreadRow(src.row(r), out, w);
      out[2 * w - 2] = out[2 * w - 1] = out[2 * w - 3];
    }
    // The row between this one and the one above, once both are spread.
    if (r >= 1) k.halfSums(dst.row(2 * r - 2), out, dst.row(2 * r - 1), tw);
  }
  if (h >= 2) {
    std::copy_n(dst.row(2 * h - 4), tw, dst.row(2 * h - 2));
    std::copy_n(dst.row(2 * h - 3), tw, dst.row(2 * h - 1));
  }
}

}  // namespace torvan
