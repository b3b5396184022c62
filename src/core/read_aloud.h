// Self-voicing: finished pages read aloud by the desktop's speech engine, switched by the
// T key and kept in the player's own section of the settings file.
#pragma once

namespace torvan {

class Engine;

// The section of the settings file for the player's own settings, apart from the game's.
inline constexpr const char* kPlayerSettingsSection = "torvan";

// Hands the stored "ReadAloud" setting to the reader (at start-up, once it is attached).
void applyReadAloudSetting(Engine& e);
// The T key: reading aloud on or off, stored, and said in a notice; without a speech
// engine the notice says so and nothing changes.
void toggleReadAloud(Engine& e);

}  // namespace torvan
