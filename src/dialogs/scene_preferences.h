// The three scene preferences: for each of three kinds of scene, whether the game offers
// the choice at its end (0) or always takes its first (1) or second (2) fixed outcome.
// They are the script values V200, V201 and V202, which the scenarios test; the
// scene-preference dialog and the configuration dialog's last page both set them.
//
// The captions come from the game's data scenario "sys_scene" when it has one: up to
// three records, one a line, each "GROUP,FIRST OUTCOME,SECOND OUTCOME" for V200, V201
// and V202 in that order; ';' starts a comment line. Without it (or for a record or
// field it leaves out) the groups are "シーン1".."シーン3" and the outcomes "固定1" and
// "固定2". The first item of every group is "選択肢を表示".
#pragma once

#include <array>
#include <string>
#include <vector>

#include "base/bytes.h"

namespace torvan {

class Dialog;
class Engine;

inline constexpr int kScenePreferenceCount = 3;
inline constexpr int kFirstScenePreference = 200;  // V200

struct ScenePreferenceCaptions {
  // UTF-8.
  std::array<std::string, kScenePreferenceCount> groups;
  std::array<std::array<std::string, 2>, kScenePreferenceCount> outcomes;
};

ScenePreferenceCaptions defaultScenePreferenceCaptions();
// Reads the "sys_scene" data scenario (Shift-JIS lines, NUL-separated). What cannot be
// read keeps its default; each fault is one line in faults.
ScenePreferenceCaptions readScenePreferenceCaptions(ByteSpan data,
                                                    std::vector<std::string>& faults);
// The captions of the running game.
ScenePreferenceCaptions gameScenePreferenceCaptions(Engine& e);

// Adds the three radio groups, in three columns of a box, each showing and writing its
// script value at once.
void addScenePreferenceGroups(Engine& e, Dialog& d, int box,
                              const ScenePreferenceCaptions& captions);

// The scene-preference dialog, shown modally.
void ShowScenePreferences(Engine& e);

}  // namespace torvan
