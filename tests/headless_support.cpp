/*
 * Helpers for headless tests. Game writes UTF-8 scripts into a scenario archive and builds engine
 * options for its folders. runGame parses an event script, builds a HeadlessHost and an Engine,
 * and runs them while capturing stderr. PageOnScreen prepares surfaces, glyphs and a page holding
 * two characters.
 */
#include "headless_support.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "archive/archive_writer.h"
#include "base/sjis.h"
#include "script/story_frame.h"
#include "script/story_text.h"
#include "text/glyph_draw.h"
#include "text/message_window.h"
#include "text/page_text.h"

namespace torvan::test {

void Game::addScripts(const std::vector<std::pair<std::string, std::string>>& scripts) {
  std::vector<ArchiveSource> entries;
  for (const auto& [name, source] : scripts) {
    // A script that cannot be converted to Shift JIS is recorded as a test failure, and its entry
    // is still written, but empty.
    auto sjis = utf8ToSjis(source);
    EXPECT_TRUE(sjis.ok()) << name;
    std::string text = sjis ? *sjis : std::string();
    entries.push_back({name, scenarioBytes(text)});
  }
  std::filesystem::create_directories(gameDir());
  Status s = writeArchive(gameDir() + "/qz_data.tvn", entries, ArchiveLayout::Script);
  EXPECT_TRUE(s.ok());
}

PageOnScreen::PageOnScreen() {
  e.surfaces.create();
  RebuildGlyphCache(e);
  BuildPanelSource(e);
  e.surfaces.background.fill(100, 100, 100);
  Redraw(e, 0);
  NewPage(e.text());
  const std::string text = *utf8ToSjis("かき");
  // Each of these characters is two bytes in Shift JIS, so each PutChar receives one whole
  // character.
  for (std::size_t i = 0; i < text.size(); i += 2)
    PutChar(e.text(), std::string_view(text).substr(i, 2));
}

EngineOptions Game::options() const {
  EngineOptions o;
  o.gameDir = gameDir();
  o.saveDir = saveDir();
  o.settingsFile = settingsFile();
  // A fixed seed makes runs repeat. tune runs afterwards and may override any field.
  o.seed = 1;
  if (tune) tune(o);
  return o;
}

Run runGame(const Game& game, const std::string& events, bool autoplay) {
  Run r;
  auto parsed = parseEventScript(events, "events");
  EXPECT_TRUE(parsed.ok()) << (parsed ? "" : parsed.error().text());
  HeadlessOptions ho;
  // After a parse error the host runs with no events; the failure is already recorded above.
  if (parsed) ho.events = *parsed;
  ho.autoplay = autoplay;
  std::filesystem::create_directories(game.gameDir());
  r.host = std::make_unique<HeadlessHost>(std::move(ho));
  r.engine = std::make_unique<Engine>(*r.host, game.options());
  if (game.prepare) game.prepare(*r.engine);
  // The capture wraps only run(), so stderrText holds just the run's warnings.
  testing::internal::CaptureStderr();
  r.exitCode = r.host->run(*r.engine);
  r.stderrText = testing::internal::GetCapturedStderr();
  return r;
}

}  // namespace torvan::test
