// The kernel sets this machine can run, for tests that hold every set to the scalar
// formulas.
#pragma once

#include <vector>

#include "graphics/blend.h"

namespace torvan::test {

inline std::vector<KernelSet> supportedKernelSets() {
  std::vector<KernelSet> sets;
  for (KernelSet s : {KernelSet::Scalar, KernelSet::Sse2, KernelSet::Avx2})
    if (kernelSetSupported(s)) sets.push_back(s);
  return sets;
}

}  // namespace torvan::test
