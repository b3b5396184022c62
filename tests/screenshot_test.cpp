// Screenshots taken by F12 and the right-click menu, and the page text handed out beside
// the screen (standard output, listeners, the reader that reads pages aloud).
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "archive/png_io.h"
#include "base/settings_store.h"
#include "base/surface.h"
#include "core/quiet_host.h"
#include "core/read_aloud.h"
#include "headless_support.h"
#include "modes/notice.h"
#include "text/text_out.h"

namespace torvan {
namespace {

bool samePixels(const Surface& a, const Surface& b) {
  return a.width == b.width && a.height == b.height && a.pixels == b.pixels;
}

std::set<std::string> pngsIn(const std::string& dir) {
  std::set<std::string> out;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
    if (entry.path().extension() == ".png") out.insert(entry.path().string());
  return out;
}

TEST(Screenshot, F12AndTheMenuWriteTheScreenAsTheHeadlessScreenshotDoes) {
  test::Game g;
  g.addScripts({{"main", "*gra S888\n>Ａ\nかき\n\\\n"}});
  g.setSettings("[KANOVELLA]\nDelay=1\n");
  const std::string shots = g.dir.file("pictures/torvan/game");
  g.tune = [&](EngineOptions& o) { o.screenshotDir = shots; };
  const std::string before = g.dir.file("before.png"), after = g.dir.file("after.png");
  // Two in the same second get names of their own; the menu item is the last one. Input
  // during a notice is not taken, so each waits for the one before to go.
  auto r = test::runGame(g, "until-idle\nscreenshot " + before +
                                "\nkey f12\nwait 2500\nkey f12\nwait 2500\nclick 400 300 right\n"
                                "menu スクリーンショット\nwait 2500\nscreenshot " +
                                after + "\n");
  EXPECT_EQ(r.exitCode, 0);
  const auto files = pngsIn(shots);
  ASSERT_EQ(files.size(), 3u) << r.stderrText;
  auto reference = readPng(before);
  ASSERT_TRUE(reference.ok());
  for (const std::string& f : files) {
    SCOPED_TRACE(f);
    EXPECT_TRUE(std::filesystem::path(f).filename().string().starts_with("20"));
    auto shot = readPng(f);
    ASSERT_TRUE(shot.ok());
    EXPECT_TRUE(samePixels(*shot, *reference));
  }
  // The notice that says where has gone again and left the screen as it was.
  auto later = readPng(after);
  ASSERT_TRUE(later.ok());
  EXPECT_TRUE(samePixels(*later, *reference));
  EXPECT_NE(r.stderrText.find("screenshot saved to " + shots + "/"), std::string::npos);
  EXPECT_EQ(r.engine->run.busy, 0);
  EXPECT_FALSE(r.engine->run.barLock);
}

TEST(Screenshot, WithoutAUsableFolderNothingIsWrittenAndThePlayGoesOn) {
  struct Case {
    const char* name;
    bool folderIsAFile;
  };
  for (const Case c : {Case{"no folder", false}, Case{"folder is a file", true}}) {
    SCOPED_TRACE(c.name);
    test::Game g;
    g.addScripts({{"main", "かき\n\\\nくけ\n\\\n"}});
    const std::string blocked = g.dir.file("blocked");
    if (c.folderIsAFile) test::writeText(blocked, "x");
    g.tune = [&](EngineOptions& o) { o.screenshotDir = c.folderIsAFile ? blocked + "/sub" : ""; };
    auto r = test::runGame(g, "until-idle\nkey f12\nclick 400 300\nuntil-idle\n");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.stderrText.find("warning"), std::string::npos);
    EXPECT_EQ(r.stderrText.find("screenshot saved"), std::string::npos);
    EXPECT_EQ(r.engine->history.counter, 2);  // the second page was reached
  }
}

// Records what a listener hears, one string per call.
struct Recorder : TextListener {
  std::vector<std::string> heard;
  void textLine(std::string_view line) override { heard.push_back("line " + std::string(line)); }
  void pageFinished(const std::vector<std::string>& lines) override {
    std::string all = "page";
    for (const std::string& l : lines) all += " " + l;
    heard.push_back(all);
  }
  void pageCleared() override { heard.push_back("cleared"); }
};

TEST(TextOut, LinesAsTheyAreTypedAndPagesWhenTheyWait) {
  test::Game g;
  // A speaker, a line wait inside the page, a line wrapped on the page, a page wait; the
  // second page ends at the clear mark without a wait.
  g.addScripts({{"main", ">少女\nねえ〓\nどっち？\n" + std::string(70, 'a') + "\n\\\nつぎ▽\n"}});
  g.setSettings("[KANOVELLA]\nDelay=1\n");
  Recorder rec;
  std::FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  g.prepare = [&](Engine& e) {
    e.textOut.listeners.push_back(&rec);
    e.textOut.lines = out;
  };
  auto r = test::runGame(g, "until-idle\nclick 400 300\nuntil-idle\nclick 400 300\nuntil-idle\n");
  EXPECT_EQ(r.exitCode, 0);

  const std::string wide(70, 'a');
  const std::vector<std::string> expected = {"line 【少女】",
                                             "line ねえ",
                                             "line どっち？",
                                             "line " + wide,
                                             "page 【少女】 ねえ どっち？ " + wide,
                                             "cleared",
                                             "line つぎ",
                                             "cleared"};
  EXPECT_EQ(rec.heard, expected);
  std::rewind(out);
  std::string written;
  for (int c; (c = std::fgetc(out)) != EOF;) written.push_back(static_cast<char>(c));
  std::fclose(out);
  EXPECT_EQ(written, "【少女】\nねえ\nどっち？\n" + wide + "\nつぎ\n");
}

// A speech engine that is there or not, and remembers the pages it was given to read.
struct FakeReader : PageReader {
  bool present = true;
  bool reading = false;
  std::vector<std::string> read;
  bool available() override { return present; }
  void setReading(bool on) override { reading = on; }
  void pageFinished(const std::vector<std::string>& lines) override {
    if (reading) read.push_back(lines.front());
  }
};

TEST(ReadAloud, TheTKeySwitchesReadingAndTheSettingKeepsItForTheNextRun) {
  for (const bool present : {true, false}) {
    SCOPED_TRACE(present);
    test::Game g;
    g.addScripts({{"main", "いち\n\\\nに\n\\\nさん\n\\\n"}});
    g.setSettings("[KANOVELLA]\nDelay=1\n");
    FakeReader reader;
    reader.present = present;
    g.prepare = [&](Engine& e) {
      e.textOut.reader = &reader;
      e.textOut.listeners.push_back(&reader);
    };
    // Each T waits for its notice to go before the next input.
    auto r = test::runGame(g,
                           "until-idle\nkey t\nwait 2500\nclick 400 300\nuntil-idle\nkey t\n"
                           "wait 2500\nclick 400 300\nuntil-idle\n");
    EXPECT_EQ(r.exitCode, 0);
    const Engine& engine = *r.engine;
    const std::string& err = r.stderrText;

    // Read: the page finished while reading was on, and not the ones before or after.
    EXPECT_EQ(reader.read, present ? std::vector<std::string>{"に"} : std::vector<std::string>{});
    EXPECT_FALSE(reader.reading);
    EXPECT_EQ(err.find("no speech engine") != std::string::npos, !present);
    EXPECT_EQ(engine.history.counter, 3);  // the story went on

    // Switched off last, the setting says so; without a speech engine nothing is stored.
    SettingsStore store(g.settingsFile(), kPlayerSettingsSection);
    EXPECT_EQ(store.readInt("ReadAloud", -1), present ? 0 : -1);
    // Left on, the next run starts reading as soon as its reader is attached.
    store.writeInt("ReadAloud", 1);
    Engine next(*r.host, g.options());
    FakeReader nextReader;
    nextReader.present = present;
    next.textOut.reader = &nextReader;
    applyReadAloudSetting(next);
    EXPECT_EQ(nextReader.reading, present);
  }
}

// The T key answers in a notice whether or not there is a speech engine to switch.
TEST(ReadAloud, TheKeyAnswersInANotice) {
  struct NoticeHost : QuietHost {
    int frames = 0;
    void present(const Surface&, const Rect& area) override {
      if (area.y == kNoticeTop && area.h == kNoticeRows) ++frames;
    }
  };
  for (const bool present : {true, false}) {
    SCOPED_TRACE(present);
    test::EngineOnHost<NoticeHost> t;
    t.start({{"main", "x\n\\\n"}});
    FakeReader reader;
    reader.present = present;
    t.engine->textOut.reader = &reader;
    testing::internal::CaptureStderr();
    t.engine->keyPress('t');
    testing::internal::GetCapturedStderr();
    EXPECT_GT(t.host.frames, 0);
    EXPECT_EQ(t.engine->textOut.readAloud, present);
    EXPECT_EQ(t.engine->run.busy, 0);
  }
}

}  // namespace
}  // namespace torvan
