// The translation as the story drives it: the language chosen by the player or the
// options, and each text line of the script handed to the translated page.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace torvan {

class Engine;

// Reads the pack of `language` ("" or "ja" for the original) from the game folder or the
// save folder and lays the page on screen out again in it. A pack that cannot be used
// leaves the original, with its warning. Returns whether the language is now in use.
bool setLanguage(Engine& e, std::string_view language);
// The pack's face takes the characters it lacks from the face the grid uses now (after a
// language is read and whenever the grid's face is opened again).
void followGridFace(Engine& e);
// The languages the game has packs for, with the names their manifests give.
std::vector<std::pair<std::string, std::string>> availableLanguages(const Engine& e);
// The interpreter starts a text line (its line buffer and line start hold it).
void beginTextLine(Engine& e);
// A save was put back: the page on screen holds the text lines of the scenario's page
// before the resume point, which the translation lays out again. Saves keep only the
// grid, so the lines are found again in the scenario.
void restoreTranslatedPage(Engine& e);

}  // namespace torvan
