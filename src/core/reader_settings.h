// The player's own settings beside the game's (the rollback on the wheel, an opaque
// message window, high-contrast text, the translated text's size and line spacing, the
// original under each translated line of the backlog), kept in the "[torvan]" section of
// the settings file so that the game's section holds the game's values alone. By default
// each leaves things as the game has them (the backlog's original shows only in a
// translation).
// "--font" also lands here: the message face for one run over "FontName".
#pragma once

#include <string_view>

namespace torvan {

class Engine;

// What the translated text's size ("TranslationTextSize", pixels; 0, the default, takes
// the pack's own) and line spacing ("TranslationLineSpacing", percent of the face's line
// height) may be.
inline constexpr int kTranslationSizeMin = 12, kTranslationSizeMax = 40;
inline constexpr int kTranslationSpacingMin = 80, kTranslationSpacingMax = 200;

// Reads them into the engine's settings (the translation's two into its state).
void readReaderSettings(Engine& e);
// Stores one of them by name and takes it into the settings; false when the name is
// not one of them or the file cannot be written.
bool writeReaderSetting(Engine& e, std::string_view name, int value);

}  // namespace torvan
