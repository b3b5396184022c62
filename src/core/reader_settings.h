// The player's own settings beside the game's (the rollback on the wheel, an opaque
// message window, high-contrast text), kept in the "[torvan]" section of the settings
// file so that the game's section holds the game's values alone. All are off by
// default. "--font" also lands here: the message face for one run over "FontName".
#pragma once

#include <string_view>

namespace torvan {

class Engine;

// Reads them into the engine's settings.
void readReaderSettings(Engine& e);
// Stores one of them by name and takes it into the settings; false when the name is
// not one of them or the file cannot be written.
bool writeReaderSetting(Engine& e, std::string_view name, int value);

}  // namespace torvan
