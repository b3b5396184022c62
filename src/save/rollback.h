// Rollback: the story as it stood at each of the last 100 pages the reader was shown,
// as the slot image a save would write (without its thumbnail), with the page's first
// voice. Stepping back puts one back as a load does (picture, sprites, music, the page
// and its wait) and plays that voice; stepping forward again goes to the newer pages
// kept, up to the one the reader had reached. Going on in the story from an earlier
// page drops the newer ones. The page history (the read-only rewind) is apart from it.
//
// Memory: one page to the next changes little of a slot (a line of the log, the grid, a
// page of the history, a few values), so only the newest page is kept whole (a
// SlotImage, 145 kB) and each older one as the 1 KiB blocks in which it differs from the page after
// it, zlib-compressed once the reader reads at their own pace (while skipping, as they
// are: packing every page would slow a skip down, and most leave the ring unseen). The
// ring holds at most the whole image plus 100 such differences, each at most one image
// (or zlib's bound for one), so never more than the 14.5 MB whole images took; in the
// demo about 2 kB a page once packed, some 20 kB while a skip runs (docs/performance.md).
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "save/slot_file.h"

namespace torvan {

class Engine;

struct RollbackRing {
  static constexpr std::size_t kPages = 100;
  struct Page {
    // The blocks in which this page differs from the next newer one, and their bytes as
    // this page has them; both empty for the newest page, which is `newest` itself.
    std::vector<std::uint16_t> blocks;
    Bytes bytes;
    bool packed = false;  // bytes are zlib-compressed (not yet while a skip runs)
    std::string voice;    // the page's first voice; empty without one
  };
  std::deque<Page> pages;             // oldest first
  std::unique_ptr<SlotImage> newest;  // the newest page, whole
  std::size_t shown = 0;              // the page on the screen, when pages is not empty

  // What the ring holds of the heap for its pages (images, differences, voices).
  std::size_t heldBytes() const;
};

// Keeps the page the story has just stopped at (a page wait), dropping any newer pages
// from an earlier rollback and the oldest beyond 100. Only the story's own pages count.
void noteRollbackPage(Engine& e);
// One page back or forward; false (and nothing changes) when there is none or the story
// cannot be left now (a sequence, a screen or a question over it).
bool rollBack(Engine& e);
bool rollForward(Engine& e);

}  // namespace torvan
