// The recollection screen ("回想"): the scenes of "sys_flashbak" by category, the ones
// the player has reached drawn in their places (locked ones leave holes), a preview of
// a scene's pictures, and ten named record slots whose playlists play their scenes in
// order. Opened by "kaisou"; GameMode 8 while it shows. A scene plays as the main
// scenario with origin 2 and comes back here when it ends.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "base/geometry.h"
#include "base/input.h"
#include "base/surface.h"
#include "graphics/surfaces.h"
#include "modes/replay.h"

namespace torvan {

class Engine;

inline constexpr int kRecollectionTabs = 5;
inline constexpr int kPlaylistRowsShown = 26;

struct RecollectionState {
  int tab = 0;
  std::array<int, 3> subTab{};     // tabs 0..2
  std::array<int, 5> secondRow{};  // per sub-tab of tab 0
  int slot = 0;                    // the current record slot 0..9
  int selected = 0;                // display position + 1 of the selected scene, 0 none
  int selectedEntry = 0;           // 1-based playlist row, 0 none
  // The recollection-list line shown at each display position, -1 for none (a hole or a
  // heading).
  std::vector<int> positions;
  ReturnPoint returnPoint;
  std::array<std::int32_t, 50> playing{};  // the playlist in progress
  int playingPos = 0;

  // What the pointer is over: 0 nothing, 1 a button (hoverIndex 1..7), 2 a record slot
  // (0..9), 3 a scene (display position), 4 a playlist row.
  int hoverKind = 0;
  int hoverIndex = -1;

  // A scene title or a playlist entry carried by the pointer.
  bool pressed = false;  // a press started a drag; it becomes one once the pointer moves
  bool dragging = false;
  int dragLine = 0;      // the recollection-list line carried
  int dragFromRow = -1;  // the playlist row it came from, -1 for the scene list
  Point dragGrab{};      // where the label was taken, from its top-left corner
  Point dragAt{};        // the pointer
  Point pressAt{};

  // The preview: picture lines of the scene, stepped by the timer.
  std::vector<std::string> previewLines;
  std::size_t previewNext = 0;
  int previewCountdown = 0;  // ticks until the next step; 0 stopped
  Surface preview;           // 160 x 120 once a step has drawn
  // The preview's own scene, built step by step apart from the story's.
  Surface previewBackground;
  std::array<Surface, 10> previewSprites;
  SceneLayers previewLayers;

  Surface face, lit, strips;  // "ss_kaiso", "ss_kaiso2", "ss_kaiso_p"
  bool open = false;          // the screen's pictures are loaded

  // Gives back the pictures and stops the preview: on leaving, or once the story has left
  // the screen behind (the playlists and the slot stay).
  void releasePictures();
};

// "kaisou": loads the pictures, saves where the story stands and shows the screen.
void EnterRecollection(Engine& e);
void recollectionMouseMove(Engine& e, Point p);
void recollectionMouseDown(Engine& e, Point p, MouseButton button);
void recollectionMouseUp(Engine& e, Point p, MouseButton button);
// The 55 ms timer while the screen shows: the preview's steps.
void recollectionTick(Engine& e);
// A replayed scene ended (skip false: "end", "exit", "シーンスキップ") or was left
// ("回想モード終了", skip true): the next scene of the playlist, or back to the screen.
void SceneEnded(Engine& e, bool skip);

// Playlist edits, kept apart from the screen so that their rules read on their own.
// The first 0 among the first `limit` entries gets `line`; false when there is none.
bool appendToPlaylist(std::array<std::int32_t, 50>& list, int line, int limit);
// Removes entry `row`; the entries after it up to `last` move up and `last` becomes 0.
void removeFromPlaylist(std::array<std::int32_t, 50>& list, int row, int last);
// A drop on row r: an occupied row makes room (the 26th entry falls off), an empty one
// sends the line to the first empty row.
void insertIntoPlaylist(std::array<std::int32_t, 50>& list, int row, int line);

}  // namespace torvan
