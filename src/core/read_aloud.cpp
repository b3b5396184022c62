#include "core/read_aloud.h"

#include "base/log.h"
#include "base/settings_store.h"
#include "core/engine.h"
#include "modes/notice.h"

namespace torvan {

namespace {

constexpr int kNoticeMs = 1200;

// The notice blocks the story and draws over the screen: only while nothing else is.
void say(Engine& e, const char* text) {
  if (e.run.busy || e.run.cutAllowed || e.run.promptCode || e.run.backlogOpen) return;
  ShowNotice(e, text, kNoticeMs);
}

}  // namespace

void applyReadAloudSetting(Engine& e) {
  const SettingsStore store(e.options.settingsFile, kPlayerSettingsSection);
  const bool on = store.readInt("ReadAloud", 0) != 0;
  PageReader* reader = e.textOut.reader;
  // The speech engine starts only for a player who asked for it.
  if (!on || !reader || !reader->available()) return;
  e.textOut.readAloud = true;
  reader->setReading(true);
}

void toggleReadAloud(Engine& e) {
  PageReader* reader = e.textOut.reader;
  if (!reader || !reader->available()) {
    warn("no speech engine: pages cannot be read aloud (install speech-dispatcher)");
    say(e, "読み上げエンジンがありません");
    return;
  }
  const bool on = !e.textOut.readAloud;
  e.textOut.readAloud = on;
  reader->setReading(on);
  SettingsStore store(e.options.settingsFile, kPlayerSettingsSection);
  if (!store.writeInt("ReadAloud", on ? 1 : 0))
    warn(Error{store.file(), "ReadAloud", "could not be written"});
  say(e, on ? "読み上げ　オン" : "読み上げ　オフ");
}

}  // namespace torvan
