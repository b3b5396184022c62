// Self-voicing: finished pages read aloud by the desktop's speech engine, switched by the
// T key and kept in the player's own section of the settings file.
#pragma once

#include "base/settings_store.h"  // kPlayerSettingsSection, which the callers store under

namespace torvan {

class Engine;

// Hands the stored "ReadAloud" setting to the reader (at start-up, once it is attached).
void applyReadAloudSetting(Engine& e);
// The T key: reading aloud on or off, stored, and said in a notice; without a speech
// engine the notice says so and nothing changes.
void toggleReadAloud(Engine& e);

}  // namespace torvan
