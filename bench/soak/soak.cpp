// The soak: a game played for hours of story on a virtual clock in one process, as a
// reader would play a whole evening: auto mode through the pages, a choice taken at
// random wherever one is offered, and every few minutes of story one of the things
// readers do besides reading, in turn: a quick save, a quick load, the backlog opened
// and closed, the settings, the save list and the load list opened and closed, the
// popup menu's way back to the title. Whatever the title offers is taken in turn as
// well (recollection, gallery, the selection tree...), except leaving the game.
// Resident memory is sampled all along; the figure that counts is the last sample
// against the first page's.
//
// usage: torvan_soak --game DIR [--hours H] [--sample-minutes M] [--max-growth-mb N]
//                    [--max-late-growth-mb N]
// Prints the samples and a summary; exits 1 when the memory at the end exceeds the first
// page's by more than --max-growth-mb, or the memory at half-time by more than
// --max-late-growth-mb.
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "base/large_blocks.h"
#include "base/sjis.h"
#include "core/engine.h"
#include "core/quiet_host.h"
#include "save/slots.h"
#include "script/choices.h"
#include "script/interpreter.h"
#include "script/variables.h"

namespace {

using namespace torvan;
namespace fs = std::filesystem;

long residentKb() {
  std::ifstream in("/proc/self/status");
  std::string key;
  long value = 0;
  while (in >> key) {
    if (key == "VmRSS:") {
      in >> value;
      return value;
    }
    in.ignore(1 << 12, '\n');
  }
  return 0;
}

// The quiet host, except that a popup menu takes "タイトルへ戻る" when asked to.
class SoakHost : public QuietHost {
 public:
  bool wantTitle = false;
  int popupMenu(const std::vector<MenuItem>& items, Point) override {
    if (!wantTitle) return -1;
    wantTitle = false;
    for (const MenuItem& item : items)
      if (item.enabled && item.visible && item.caption.find("タイトル") != std::string::npos)
        return item.id;
    return -1;
  }
};

bool isQuitItem(const Engine& e, int item) {
  static const std::string quit = *utf8ToSjis("終了");
  return fieldString(e.script.choices.texts[std::size_t(item - 1)]) == quit;
}

}  // namespace

int main(int argc, char** argv) {
  // As the player does.
  keepLargeBlocksMapped();
  std::string game;
  double hours = 8, sampleMinutes = 10, maxGrowthMb = -1, maxLateGrowthMb = -1;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i], v = argv[i + 1];
    if (a == "--game")
      game = v;
    else if (a == "--hours")
      hours = std::atof(v.c_str());
    else if (a == "--sample-minutes")
      sampleMinutes = std::atof(v.c_str());
    else if (a == "--max-growth-mb")
      maxGrowthMb = std::atof(v.c_str());
    else if (a == "--max-late-growth-mb")
      maxLateGrowthMb = std::atof(v.c_str());
  }
  if (game.empty()) {
    std::fprintf(stderr,
                 "usage: torvan_soak --game DIR [--hours H] [--sample-minutes M] "
                 "[--max-growth-mb N] [--max-late-growth-mb N]\n");
    return 2;
  }
  const fs::path dir = fs::temp_directory_path() / ("torvan-soak-" + std::to_string(getpid()));
  fs::create_directories(dir / "save");

  SoakHost host;
  EngineOptions o;
  o.gameDir = game;
  o.saveDir = (dir / "save").string();
  o.settingsFile = (dir / "HOLVA.ini").string();
  o.seed = 1;
  auto engine = std::make_unique<Engine>(host, o);
  Engine& e = *engine;
  e.formCreate();

  std::mt19937 rng(1);
  const std::int64_t end = std::int64_t(hours * 3600e3);
  const std::int64_t sampleEvery = std::int64_t(sampleMinutes * 60e3);
  constexpr std::int64_t kActionEvery = 3 * 60 * 1000;
  std::int64_t nextIdle = 0, nextTick = 55, nextSample = 0, nextAction = kActionEvery;
  std::int64_t outOfStorySince = -1;
  long firstPageKb = 0, peakKb = 0, lastKb = 0, halfwayKb = 0;
  double heapMb = 0;
  int action = 0, pages = 0, choices = 0, rescues = 0;
  std::int64_t lastProgress = 0;
  bool wasPage = false;

  // heap_mb: what is allocated (touched or not); resident_mb: what is in memory.
  std::printf("virtual_min\tresident_mb\theap_mb\tscenario\tgame_mode\n");
  while (host.now < end && !e.closed()) {
    host.now = std::max(host.now, std::min(nextIdle, nextTick));
    if (host.now >= nextTick) {
      e.timerTick();
      nextTick = host.now + 55;
      continue;
    }
    nextIdle = e.idlePass();
    auto& sys = e.vars.sys;
    const bool page = e.run.waitMode != 0 && e.run.choiceState == 0;
    if (page && !wasPage) {
      ++pages;
      lastProgress = host.now;
      if (!firstPageKb) firstPageKb = residentKb();
    }
    wasPage = page;
    // A screen whose way out the clicks did not find, or a story standing still: the
    // popup menu's way to the title, else the quick save, as a reader would when lost;
    // failing both, the title is started afresh.
    if (host.now - lastProgress > 120000) {
      switch (rescues++ % 3) {
        case 0:
          host.wantTitle = true;
          e.mouseDown({400, 300}, MouseButton::Right);
          e.mouseUp({400, 300}, MouseButton::Right);
          break;
        case 1:
          quickLoad(e);
          break;
        default:
          e.run.gameMode = kStory;
          e.script.depth = 0;
          e.script.setCurrentName("STITLE");
          LoadScenario(e, "STITLE", ScenarioTarget::Story);
          break;
      }
      lastProgress = host.now;
    }

    if (e.run.gameMode != kStory || e.run.busy) {
      // A screen of its own (gallery, recollection, backlog, selection tree...): after
      // a while there, clicks about the screen, as a reader who looks at what it shows
      // and then for the way out; every screen has a button that leaves it.
      if (outOfStorySince < 0) outOfStorySince = host.now;
      if (host.now - outOfStorySince > 20000) {
        const Point at{int(rng() % 800), int(rng() % 600)};
        const MouseButton b = rng() % 4 ? MouseButton::Left : MouseButton::Right;
        e.mouseMove(at);
        e.mouseDown(at, b);
        e.mouseUp(at, b);
        outOfStorySince = host.now - 18000;
      }
    } else {
      outOfStorySince = -1;
      if (sys[sys::kAutoSpeed] == 0) sys[sys::kAutoSpeed] = 5;
      if (e.run.clickDebounce == 0 && e.run.choiceState != 0) {
        const int count = e.script.choices.count;
        for (int tries = 0; tries < 4 * count; ++tries) {
          const int item = 1 + int(rng() % unsigned(std::max(count, 1)));
          if (isQuitItem(e, item)) continue;
          if (auto at = choicePoint(e, item)) {
            e.mouseMove(*at);
            e.mouseDown(*at, MouseButton::Left);
            e.mouseUp(*at, MouseButton::Left);
            ++choices;
            lastProgress = host.now;
            break;
          }
        }
      } else if (e.run.clickDebounce == 0 && e.run.sleepTicks == -1) {
        e.mouseDown({400, 300}, MouseButton::Left);
        e.mouseUp({400, 300}, MouseButton::Left);
      }
      if (host.now >= nextAction && e.run.choiceState == 0) {
        nextAction = host.now + kActionEvery;
        switch (action++ % 7) {
          case 0:
            QuickSave(e);
            break;
          case 1:
            quickLoad(e);
            break;
          case 2:
            e.wheel(1);  // the backlog; the right button below closes it
            break;
          case 3:
            e.toolButton(ToolButton::Settings);
            break;
          case 4:
            e.toolButton(ToolButton::Save);
            break;
          case 5:
            e.toolButton(ToolButton::Load);
            break;
          case 6:
            host.wantTitle = true;
            e.mouseDown({400, 300}, MouseButton::Right);
            e.mouseUp({400, 300}, MouseButton::Right);
            break;
        }
      }
    }
    if (host.now >= nextSample) {
      nextSample = host.now + sampleEvery;
      lastKb = residentKb();
      peakKb = std::max(peakKb, lastKb);
      if (host.now >= end / 2 && !halfwayKb) halfwayKb = lastKb;
      const struct mallinfo2 m = mallinfo2();
      heapMb = double(m.uordblks + m.hblkhd) / (1024 * 1024);
      std::printf("%.0f\t%.1f\t%.1f\t%s\t%d\n", double(host.now) / 60e3, double(lastKb) / 1024,
                  heapMb, e.script.currentName().c_str(), e.run.gameMode);
      std::fflush(stdout);
    }
  }
  lastKb = residentKb();
  peakKb = std::max(peakKb, lastKb);
  e.formDestroy();
  engine.reset();
  fs::remove_all(dir);

  const double growth = double(lastKb - firstPageKb) / 1024;
  std::printf(
      "soak: %.1f virtual hours, %d pages, %d choices taken, %d times unstuck (menu, quick load or "
      "the title); "
      "resident memory at the first page %.1f MB, at the end %.1f MB (%+.1f MB), peak %.1f MB\n",
      double(host.now) / 3600e3, pages, choices, rescues, double(firstPageKb) / 1024,
      double(lastKb) / 1024, growth, double(peakKb) / 1024);
  // The second half of a run only repeats what the first half did: memory that still
  // grows there grows without a bound.
  const double lateGrowth = double(lastKb - halfwayKb) / 1024;
  std::printf("soak: from half-time to the end %+.1f MB\n", lateGrowth);
  if (maxGrowthMb >= 0 && growth > maxGrowthMb) {
    std::printf("soak: memory grew by more than %.1f MB\n", maxGrowthMb);
    return 1;
  }
  if (maxLateGrowthMb >= 0 && lateGrowth > maxLateGrowthMb) {
    std::printf("soak: memory grew by more than %.1f MB in the second half\n", maxLateGrowthMb);
    return 1;
  }
  return 0;
}
