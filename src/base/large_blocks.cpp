/*
 * Fixes glibc's mmap threshold at 128 KB where that option exists.
 */
#include "base/large_blocks.h"

#include <malloc.h>

namespace torvan {

void keepLargeBlocksMapped() {
#ifdef M_MMAP_THRESHOLD
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}

}  // namespace torvan
