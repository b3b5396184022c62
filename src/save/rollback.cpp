#include "save/rollback.h"

#include <cstring>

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

bool showPage(Engine& e, std::size_t index) {
  RollbackRing& ring = *e.rollback;
  ring.shown = index;
  const RollbackRing::Page& page = ring.pages[index];
  // At once: the reader steps through pages as fast as the keys go.
  putSlotBack(e, *page.image, /*cue=*/false, /*quiet=*/true, /*cut=*/true);
  if (!page.voice.empty()) PlaySoundCue(e.soundSystem(), page.voice);
  return true;
}

}  // namespace

void noteRollbackPage(Engine& e) {
  if (!isPageWait(e.run.waitMode) || e.run.origin != 0 || e.run.gameMode != kStory) return;
  if (!e.rollback) e.rollback = std::make_shared<RollbackRing>();
  RollbackRing& ring = *e.rollback;
  if (!ring.pages.empty()) ring.pages.resize(ring.shown + 1);
  ring.pages.push_back({captureSlot(e, /*thumbnail=*/false), pageVoice(e)});
  if (ring.pages.size() > RollbackRing::kPages) ring.pages.pop_front();
  ring.shown = ring.pages.size() - 1;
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
