// Replaying a scene from the recollection screen or the scene gallery: where the story
// stood when the screen was entered, starting a scene as the main scenario, and coming
// back to that point once the scene is over.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "script/script_state.h"
#include "script/variables.h"

namespace torvan {

class Engine;
class Screen;

enum ReplayOrigin : std::int32_t { kFromStory = 0, kFromGallery = 1, kFromRecollection = 2 };

// The story as it stood when an extra screen was entered: its place in the scenario and
// the call stack, and the per-game variables a replayed scene may change. The global
// banks (EVR, the G values, the flag areas of the global data) are the player's and are
// left as the scene leaves them.
struct ReturnPoint {
  bool saved = false;
  std::string scenario;  // the scenario in the buffer
  std::string current;   // the current scenario name of the call-stack bookkeeping
  std::int32_t pc = 0;
  std::int32_t depth = 0;
  std::array<CallFrame, ScriptState::kMaxDepth> stack{};
  FlagBank<128> flg;
  FlagBank<1250> t;
  std::array<std::int32_t, 1000> val{};
  std::array<std::int32_t, 200> sys{};
  std::array<std::array<char, Variables::kStringBytes>, Variables::kStringCount> strings{};
};

// The popup entries of the tool strip's "終了" menu that only a replayed scene shows.
struct ReplayMenu {
  bool sceneSkip = false;  // "シーンスキップ": a further scene of the playlist follows
  bool endReplay = false;  // "回想モード終了"
};

void saveReturnPoint(Engine& e, ReturnPoint& rp);
// Puts the story's variables back as they were when the point was saved.
void restoreStoryVariables(Engine& e, const ReturnPoint& rp);
// Reloads the scenario of the point and continues where it stood, with the call stack
// and the variables as they were.
void restoreReturnPoint(Engine& e, const ReturnPoint& rp);

// Starts `scenario` as the main scenario with an empty call stack, from the story's
// state at the return point. Returns false and changes nothing when the game has no such
// scenario.
bool startReplay(Engine& e, std::string_view scenario, std::int32_t origin, const ReturnPoint& rp);

// The replayed scene is over: the story goes back to the return point, with an empty
// page and the window closed, and `screen` is pushed to take the input again. The caller
// draws its screen and starts its music.
void returnToScreen(Engine& e, const ReturnPoint& rp, Screen& screen);

// The common end of a replayed scene (the "回想モード終了" entry, "end" or "exit" at the
// top of a scene): back to the screen it was started from.
void endReplay(Engine& e);

}  // namespace torvan
