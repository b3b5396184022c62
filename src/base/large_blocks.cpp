#include "base/large_blocks.h"

#include <malloc.h>

namespace torvan {

void KeepLargeBlocksMapped() {
#ifdef M_MMAP_THRESHOLD
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}

}  // namespace torvan
