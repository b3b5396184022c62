// Where the C library puts large blocks (surfaces, decoded pictures and sounds, scenario
// buffers): always in mappings of their own.
#pragma once

namespace torvan {

// By default glibc raises its mapping threshold each time a mapped block is freed, up to
// 32 MB: after the first 800 x 600 surface is given back, every later one comes from the
// heap, where freed blocks stay resident and calloc must clear them. Over an evening of
// play that kept about 10 MB more resident than the player held. A fixed threshold keeps
// every block of 128 KB and more in a mapping of its own, returned to the system when it
// is freed and untouched (all zeros, costing nothing) until it is drawn. Call it first
// thing in main.
void keepLargeBlocksMapped();

}  // namespace torvan
