#include "base/surface.h"

#include <sys/mman.h>
#include <unistd.h>

namespace torvan {

void Surface::resizeUntouched(int w, int h) {
  resize(w, h);
  // Writing the zeros brought every page in; a private anonymous page that is given back
  // reads as zeros again on the next touch, so only whole pages inside the buffer go.
  static const std::uintptr_t page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto start = reinterpret_cast<std::uintptr_t>(pixels.data());
  const std::uintptr_t first = (start + page - 1) & ~(page - 1);
  const std::uintptr_t last = (start + pixels.size()) & ~(page - 1);
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
}

}  // namespace torvan
