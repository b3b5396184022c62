#include "base/surface.h"

#include <sys/mman.h>
#include <unistd.h>

namespace torvan {

void Surface::resizeUntouched(int w, int h) {
  resize(w, h);
  // Fresh storage is untouched, but a buffer that was reused (or memory calloc had to
  // clear) has its pages in.
  releasePixels();
}

void Surface::releasePixels() {
  // A private anonymous page that is given back reads as zeros again on the next touch,
  // so whole pages inside the buffer go and the bytes at either end are cleared.
  static const std::uintptr_t page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto start = reinterpret_cast<std::uintptr_t>(pixels.data());
  const std::uintptr_t first = (start + page - 1) & ~(page - 1);
  const std::uintptr_t end = start + pixels.size();
  const std::uintptr_t last = end & ~(page - 1);
  if (last <= first) {
    std::fill(pixels.begin(), pixels.end(), std::uint8_t(0));
    return;
  }
  std::memset(pixels.data(), 0, first - start);
  std::memset(pixels.data() + (last - start), 0, end - last);
  madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
}

}  // namespace torvan
