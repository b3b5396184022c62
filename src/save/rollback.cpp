#include "save/rollback.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "base/log.h"
#include "core/engine.h"
#include "save/slot_state.h"
#include "save/slots.h"
#include "script/waits.h"
#include "sound/sound_system.h"

namespace torvan {

namespace {

// The first name of a voice list ("V0001 V0002 ").
std::string firstVoice(const std::array<char, PageHistory::kVoiceBytes>& list) {
  const std::string_view all(list.data(), strnlen(list.data(), list.size()));
  return std::string(all.substr(0, all.find(' ')));
}

// The voice of the page just stopped at: still with the page, or handed to the page
// history by its commit.
std::string pageVoice(const Engine& e) {
  const PageHistory& h = e.history;
  if (h.voices[0] != 0) return firstVoice(h.voices);
  if (h.counter <= 0) return {};
  return firstVoice(h.voiceLists[std::size_t((h.counter - 1) % PageHistory::kSlots)]);
}

bool storyFree(const Engine& e) {
  const RunState& r = e.run;
  return r.gameMode == kStory && r.origin == 0 && !r.busy && !r.cutAllowed && !r.backlogOpen &&
         r.promptCode == 0 && !e.panic.up && !r.firstStep && e.script.loaded;
}

// The image is compared in blocks of this size: a page changes a handful (a line of the
// log, the grid, a page of the history, a few values), and finding them is a memcmp.
constexpr std::size_t kBlock = 1024;
constexpr std::size_t kBlocks = (kSlotFileBytes + kBlock - 1) / kBlock;

std::size_t blockSize(std::size_t block) {
  return std::min(kBlock, kSlotFileBytes - block * kBlock);
}

// The blocks of `page` that differ from `newer`, their bytes zlib-compressed. The fastest
// level: slot bytes are mostly zeros and text, which it packs nearly as well as any.
RollbackRing::Page difference(const Bytes& page, const Bytes& newer, std::string voice) {
  RollbackRing::Page out;
  out.voice = std::move(voice);
  Bytes changed;
  for (std::size_t b = 0; b < kBlocks; ++b) {
    const std::size_t at = b * kBlock, n = blockSize(b);
    if (std::memcmp(page.data() + at, newer.data() + at, n) == 0) continue;
    out.blocks.push_back(static_cast<std::uint16_t>(b));
    changed.insert(changed.end(), page.begin() + std::ptrdiff_t(at),
                   page.begin() + std::ptrdiff_t(at + n));
  }
  if (changed.empty()) return out;
  uLongf size = compressBound(changed.size());
  out.packed.resize(size);
  if (compress2(out.packed.data(), &size, changed.data(), changed.size(), Z_BEST_SPEED) != Z_OK)
    size = 0;
  out.packed.resize(size);
  out.packed.shrink_to_fit();
  out.blocks.shrink_to_fit();
  return out;
}

// The whole slot bytes of page `index`: the newest page's, with the blocks of every page
// from the newest down to it put back in turn.
Result<Bytes> pageBytes(const RollbackRing& ring, std::size_t index) {
  Bytes bytes = ring.newest;
  Bytes changed;
  for (std::size_t i = ring.pages.size() - 1; i-- > index;) {
    const RollbackRing::Page& page = ring.pages[i];
    std::size_t total = 0;
    for (std::uint16_t b : page.blocks) total += blockSize(b);
    changed.resize(total);
    uLongf size = total;
    if (total > 0 &&
        (uncompress(changed.data(), &size, page.packed.data(), page.packed.size()) != Z_OK ||
         size != total))
      return Error{"rollback", "page " + std::to_string(i), "its difference cannot be unpacked"};
    std::size_t from = 0;
    for (std::uint16_t b : page.blocks) {
      std::memcpy(bytes.data() + b * kBlock, changed.data() + from, blockSize(b));
      from += blockSize(b);
    }
  }
  return bytes;
}

bool showPage(Engine& e, std::size_t index) {
  RollbackRing& ring = *e.rollback;
  auto bytes = pageBytes(ring, index);
  if (!bytes) {
    warn(bytes.error());
    return false;
  }
  auto image = ParseSlot(*bytes, "rollback");
  if (!image) {
    warn(image.error());
    return false;
  }
  ring.shown = index;
  const RollbackRing::Page& page = ring.pages[index];
  // At once: the reader steps through pages as fast as the keys go.
  PutSlotBack(e, **image, /*cue=*/false, /*quiet=*/true, /*cut=*/true);
  if (!page.voice.empty()) PlaySoundCue(e.soundSystem(), page.voice);
  return true;
}

}  // namespace

std::size_t RollbackRing::heldBytes() const {
  std::size_t total = newest.capacity();
  for (const Page& p : pages)
    total += sizeof(Page) + p.packed.capacity() + p.blocks.capacity() * sizeof(std::uint16_t) +
             p.voice.capacity();
  return total;
}

void NoteRollbackPage(Engine& e) {
  if (!isPageWait(e.run.waitMode) || e.run.origin != 0 || e.run.gameMode != kStory) return;
  if (!e.rollback) e.rollback = std::make_shared<RollbackRing>();
  RollbackRing& ring = *e.rollback;
  if (!ring.pages.empty() && ring.shown + 1 < ring.pages.size()) {
    // On from an earlier page: it becomes the newest, whole.
    auto bytes = pageBytes(ring, ring.shown);
    if (!bytes) {
      warn(bytes.error());
      ring.pages.clear();
    } else {
      ring.newest = std::move(*bytes);
      ring.pages.resize(ring.shown + 1);
    }
  }
  Bytes page = SlotBytes(*CaptureSlot(e, /*thumbnail=*/false));
  std::string voice = pageVoice(e);
  if (!ring.pages.empty())
    ring.pages.back() = difference(ring.newest, page, std::move(ring.pages.back().voice));
  ring.newest = std::move(page);
  ring.pages.push_back({{}, {}, std::move(voice)});
  if (ring.pages.size() > RollbackRing::kPages) ring.pages.pop_front();
  ring.shown = ring.pages.size() - 1;
}

bool RollBack(Engine& e) {
  if (!e.rollback || !storyFree(e)) return false;
  RollbackRing& ring = *e.rollback;
  if (ring.pages.empty()) return false;
  // Away from a kept page (on at a choice, or the next page not reached yet), the page
  // shown last comes first.
  const bool atShown = isPageWait(e.run.waitMode) && e.run.choiceState == 0;
  if (atShown && ring.shown == 0) return false;
  return showPage(e, atShown ? ring.shown - 1 : ring.shown);
}

bool RollForward(Engine& e) {
  if (!e.rollback || !storyFree(e)) return false;
  RollbackRing& ring = *e.rollback;
  if (ring.pages.empty() || ring.shown + 1 >= ring.pages.size()) return false;
  if (!isPageWait(e.run.waitMode) || e.run.choiceState != 0) return false;
  return showPage(e, ring.shown + 1);
}

}  // namespace torvan
