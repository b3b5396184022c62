// The in-scene confirmation prompt: a darkened band across the scene (rows 150..237)
// with a question and the answers "はい" and "いいえ", answered with the mouse. The
// action of its code runs only on a left press while "はい" is lit; the right button and
// every press elsewhere cancel, and keys do nothing while it is open.
//
// The band is an overlay of the frame: a repaint while it is open shows it again.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/geometry.h"
#include "base/input.h"
#include "base/surface.h"

namespace torvan {

class Engine;

// What "はい" does.
enum PromptCode : std::int32_t {
  kPromptNone = 0,
  kPromptQuickLoad = 1,    // "クイックロードしますか？": the quick-save slot is loaded
  kPromptReturnTitle = 3,  // "タイトルへ戻りますか？": back to the title scenario
};

struct PromptState {
  std::int32_t answer = 0;  // 1 while "はい" is lit
  Surface saved;            // the back buffer's rows under the band, put back on closing
  Surface plain;            // the darkened band with the question
  Surface band;             // plain with the two answers in their colours
};

// The rows the band covers.
inline constexpr int kPromptTop = 150;
inline constexpr int kPromptRows = 88;

// Opens the prompt over what the back buffer shows; the question is UTF-8. The tool
// strip is locked until it closes.
void ShowPrompt(Engine& e, std::string_view question, std::int32_t code);
// The pointer moved (scene coordinates): "はい" is lit over 300 <= x < 370,
// 193 < y < 224, and "いいえ" everywhere else.
void PromptHover(Engine& e, Point p);
// A mouse button was pressed: the band goes, and with the left button on a lit "はい"
// the action of the code runs.
void ClosePrompt(Engine& e, MouseButton button);

// The title screen's scenario: returning to the title starts it as the main scenario.
inline constexpr const char* kTitleScenario = "STITLE";

// The action of code 3: music off, the call stack emptied, the message window closed
// and the scenario "STITLE" started.
void returnToTitle(Engine& e);

// Each row of the band darkened: the 16 rows at either edge from 255/256 down by
// 12/256 a row, the 56 inside to 63/256.
void darkenPromptBand(Surface& band);

}  // namespace torvan
