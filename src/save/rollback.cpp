#include "save/rollback.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>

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
// log, the grid, a page of the history, a few values), and finding them is a memcmp. The
// image is compared as the object it is in memory (it holds arrays of plain values alone,
// and captureSlot makes it zero-filled, padding included), so that keeping a page costs
// no more than capturing it.
static_assert(std::is_trivially_copyable_v<SlotImage>);
constexpr std::size_t kImageBytes = sizeof(SlotImage);
constexpr std::size_t kBlock = 1024;
constexpr std::size_t kBlocks = (kImageBytes + kBlock - 1) / kBlock;

std::size_t blockSize(std::size_t block) {
  return std::min(kBlock, kImageBytes - block * kBlock);
}

const std::uint8_t* bytesOf(const SlotImage& image) {
  return reinterpret_cast<const std::uint8_t*>(&image);
}

// The blocks of `page` that differ from `newer`, their bytes as they are.
RollbackRing::Page difference(const SlotImage& page, const SlotImage& newer, std::string voice) {
  RollbackRing::Page out;
  out.voice = std::move(voice);
  const std::uint8_t* const mine = bytesOf(page);
  const std::uint8_t* const theirs = bytesOf(newer);
  for (std::size_t b = 0; b < kBlocks; ++b) {
    const std::size_t at = b * kBlock, n = blockSize(b);
    if (std::memcmp(mine + at, theirs + at, n) == 0) continue;
    out.blocks.push_back(static_cast<std::uint16_t>(b));
    out.bytes.insert(out.bytes.end(), mine + at, mine + at + n);
  }
  out.blocks.shrink_to_fit();
  return out;
}

// Packs the blocks' bytes with zlib's fastest level: slot bytes are mostly zeros and
// text, which it packs nearly as well as any.
void pack(RollbackRing::Page& page) {
  if (page.packed || page.bytes.empty()) return;
  uLongf size = compressBound(page.bytes.size());
  Bytes out(size);
  if (compress2(out.data(), &size, page.bytes.data(), page.bytes.size(), Z_BEST_SPEED) != Z_OK)
    return;
  out.resize(size);
  out.shrink_to_fit();
  page.bytes = std::move(out);
  page.packed = true;
}

// Page `index` whole: the newest page, with the blocks of every page from the newest
// down to it put back in turn.
Result<std::unique_ptr<SlotImage>> pageImage(const RollbackRing& ring, std::size_t index) {
  auto image = std::make_unique<SlotImage>(*ring.newest);
  auto* const bytes = reinterpret_cast<std::uint8_t*>(image.get());
  Bytes unpacked;
  for (std::size_t i = ring.pages.size() - 1; i-- > index;) {
    const RollbackRing::Page& page = ring.pages[i];
    const Bytes* blocks = &page.bytes;
    if (page.packed) {
      std::size_t total = 0;
      for (std::uint16_t b : page.blocks) total += blockSize(b);
      unpacked.resize(total);
      uLongf size = total;
      if (uncompress(unpacked.data(), &size, page.bytes.data(), page.bytes.size()) != Z_OK ||
          size != total)
        return Error{"rollback", "page " + std::to_string(i), "its difference cannot be unpacked"};
      blocks = &unpacked;
    }
    std::size_t from = 0;
    for (std::uint16_t b : page.blocks) {
      if (b >= kBlocks || from + blockSize(b) > blocks->size())
        return Error{"rollback", "page " + std::to_string(i), "its difference is damaged"};
      std::memcpy(bytes + b * kBlock, blocks->data() + from, blockSize(b));
      from += blockSize(b);
    }
  }
  return image;
}

bool showPage(Engine& e, std::size_t index) {
  RollbackRing& ring = *e.rollback;
  auto image = pageImage(ring, index);
  if (!image) {
    warn(image.error());
    return false;
  }
  ring.shown = index;
  const RollbackRing::Page& page = ring.pages[index];
  // At once: the reader steps through pages as fast as the keys go.
  putSlotBack(e, **image, /*cue=*/false, /*quiet=*/true, /*cut=*/true);
  if (!page.voice.empty()) PlaySoundCue(e.soundSystem(), page.voice);
  return true;
}

}  // namespace

std::size_t RollbackRing::heldBytes() const {
  std::size_t total = newest ? sizeof(SlotImage) : 0;
  for (const Page& p : pages)
    total += sizeof(Page) + p.bytes.capacity() + p.blocks.capacity() * sizeof(std::uint16_t) +
             p.voice.capacity();
  return total;
}

void noteRollbackPage(Engine& e) {
  if (!isPageWait(e.run.waitMode) || e.run.origin != 0 || e.run.gameMode != kStory) return;
  if (!e.rollback) e.rollback = std::make_shared<RollbackRing>();
  RollbackRing& ring = *e.rollback;
  if (!ring.pages.empty() && ring.shown + 1 < ring.pages.size()) {
    // On from an earlier page: it becomes the newest, whole.
    auto image = pageImage(ring, ring.shown);
    if (!image) {
      warn(image.error());
      ring.pages.clear();
    } else {
      ring.newest = std::move(*image);
      ring.pages.resize(ring.shown + 1);
    }
  }
  std::unique_ptr<SlotImage> page = captureSlot(e, /*thumbnail=*/false);
  std::string voice = pageVoice(e);
  if (!ring.pages.empty())
    ring.pages.back() = difference(*ring.newest, *page, std::move(ring.pages.back().voice));
  ring.newest = std::move(page);
  ring.pages.push_back({{}, {}, false, std::move(voice)});
  if (ring.pages.size() > RollbackRing::kPages) ring.pages.pop_front();
  ring.shown = ring.pages.size() - 1;
  // A skip goes through pages faster than packing them would let it, and most of them
  // leave the ring before the reader stops: they are packed once the reading is paced
  // again (a handful of milliseconds at most, for a full ring).
  if (e.run.skipState == 0)
    for (RollbackRing::Page& p : ring.pages) pack(p);
}

bool rollBack(Engine& e) {
  if (!e.rollback || !storyFree(e)) return false;
  RollbackRing& ring = *e.rollback;
  if (ring.pages.empty()) return false;
  // Away from a kept page (on at a choice, or the next page not reached yet), the page
  // shown last comes first.
  const bool atShown = isPageWait(e.run.waitMode) && e.run.choiceState == 0;
  if (atShown && ring.shown == 0) return false;
  return showPage(e, atShown ? ring.shown - 1 : ring.shown);
}

bool rollForward(Engine& e) {
  if (!e.rollback || !storyFree(e)) return false;
  RollbackRing& ring = *e.rollback;
  if (ring.pages.empty() || ring.shown + 1 >= ring.pages.size()) return false;
  if (!isPageWait(e.run.waitMode) || e.run.choiceState != 0) return false;
  return showPage(e, ring.shown + 1);
}

}  // namespace torvan
