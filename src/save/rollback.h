// Rollback: the story as it stood at each of the last 100 pages the reader was shown,
// as the slot image a save would write (without its thumbnail), with the page's first
// voice. Stepping back puts one back as a load does (picture, sprites, music, the page
// and its wait) and plays that voice; stepping forward again goes to the newer pages
// kept, up to the one the reader had reached. Going on in the story from an earlier
// page drops the newer ones. The page history (the read-only rewind) is apart from it.
#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <string>

#include "save/slot_file.h"

namespace torvan {

class Engine;

struct RollbackRing {
  static constexpr std::size_t kPages = 100;
  struct Page {
    std::unique_ptr<SlotImage> image;
    std::string voice;  // the page's first voice; empty without one
  };
  std::deque<Page> pages;  // oldest first
  std::size_t shown = 0;   // the page on the screen, when pages is not empty
};

// Keeps the page the story has just stopped at (a page wait), dropping any newer pages
// from an earlier rollback and the oldest beyond 100. Only the story's own pages count.
void noteRollbackPage(Engine& e);
// One page back or forward; false (and nothing changes) when there is none or the story
// cannot be left now (a sequence, a screen or a question over it).
bool rollBack(Engine& e);
bool rollForward(Engine& e);

}  // namespace torvan
