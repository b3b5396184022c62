// The backlog viewer: the text log as a scrollable list over a darkened copy of the
// scene, where a click on a voice marker plays that voice again.
//
// Screen layout (scene coordinates):
//   list       29 rows from (150, 10), 19 pixels apart, the newest line at the bottom;
//              text in the message face 18 pixels high, white
//   voice      "sys_blVR" at the row's start, "sys_blVR2" under the pointer; a click
//              on x 150..245 of the row plays the voice
//   bar        "sys_bl_bar" at (690, 10): columns 0..31 the bar, 32..63 the pressed
//              arrows, 96..127 the bar's alpha; up arrow rows 0..19, down arrow 552..569
//   thumb      "sys_bl_cur" at (694, 530 - offset * 500 / (n - 29)) once n >= 30
// The voice markers and the thumb carry their mask in their right half. The viewer is a
// screen of its own: it draws the whole frame into the back buffer and presents it.
//
// Read in a translation, each line the pack translates is one entry of the list: the
// translation in the pack's face, and below it (unless the reader turned it off) the
// original rows, smaller and grey, so the eye finds the translation first. Entries are as
// tall as they need; the list shows as many whole entries as fit, the offset still counts
// log lines and stops at entry boundaries, and the voice markers keep their rows.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "base/geometry.h"
#include "base/surface.h"
#include "text/proportional_layout.h"

namespace torvan {

struct TextLog;
struct TextRoom;

// Open while the engine's backlog-open flag is set (GameMode 2). The game decides when
// it opens and closes and what a voice marker plays; the viewer draws and scrolls.
struct BacklogViewer {
  static constexpr int kRows = 29;

  // Lines from the newest; 0 shows the newest line at the bottom.
  std::int32_t offset = 0;
  // The voice entry of each row's voice line, empty for other rows.
  std::array<std::string, kRows> rowVoices;
  std::int32_t hoveredRow = -1;  // -1: the pointer is not over the list
  std::int32_t highlight = 0;    // 0 none, 1 up arrow, 2 down arrow
  std::int32_t drag = 0;         // 0 none, 1 up arrow held, 2 down arrow held, 3 the bar
  Surface savedScreen;           // the back buffer as it was when the viewer opened
  Surface backdrop;              // the darkened scene with the bar
  Surface bar, thumb, voiceMark, voiceMarkHovered;

  // Read in a translation: the log's lines as the list shows them, laid out when the
  // viewer opens. Empty otherwise: each log line is a row of its own.
  struct Entry {
    std::int32_t first = 0;  // the log lines it shows
    std::int32_t lines = 1;
    bool translated = false;
    PageLayout translation;
    std::int32_t height = 0;  // pixels
  };
  std::vector<Entry> entries;
  // Where each row of the list was drawn: the top of row i, and after the last one
  // shown its bottom.
  std::array<std::int32_t, kRows + 1> rowTops{};
  std::int32_t shownRows = 0;
  std::int32_t shownFirst = 0;  // the log line at the top, with entries
};

// The log line in the top row of the list.
int backlogFirstLine(const BacklogViewer& v, const TextLog& log);

// Opens the viewer over the present frame, scrolled to the newest line, with the bar,
// the thumb and the voice markers already loaded into it; DrawBacklog shows it.
void openBacklogView(const TextRoom& t);
void DrawBacklog(const TextRoom& t);
void BacklogMouseMove(const TextRoom& t, Point p);
// A left click: scrolls by the bar, or gives the voice entry of the marker clicked
// (empty for anything else).
std::string BacklogMouseDown(const TextRoom& t, Point p);
void BacklogMouseUp(BacklogViewer& v);
// delta > 0 turned up: older lines; otherwise newer ones.
void BacklogWheel(const TextRoom& t, int delta);
// Puts the story's frame back and lets the pictures go.
void closeBacklogView(const TextRoom& t);

}  // namespace torvan
