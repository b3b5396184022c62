// What the browser host decides without a browser: keys as the page names them, and a
// dialog carried to the page and the player's actions carried back.
#include <gtest/gtest.h>

#include <string>

#include "base/surface.h"
#include "dialogs/dialog.h"
#include "platform/web/dialog_page.h"
#include "platform/web/dom_keys.h"

namespace torvan {
namespace {

TEST(WebKeys, BrowserKeysAsTheEngineTakesThem) {
  struct Row {
    const char* key;
    const char* code;
    bool ctrl;
    std::optional<Key> game;
    char letter;  // Key::Letter's letter
    char typed;   // what keyPress gets
  };
  const Row rows[] = {
      {"Enter", "NumpadEnter", false, Key::Enter, 0, '\r'},
      {" ", "Space", false, Key::Space, 0, ' '},
      {"Escape", "Escape", false, Key::Esc, 0, 0x1B},
      {"Backspace", "Backspace", false, Key::Backspace, 0, '\b'},
      {"ArrowDown", "ArrowDown", false, Key::Down, 0, 0},
      {"PageUp", "PageUp", false, Key::PageUp, 0, 0},
      {"Control", "ControlLeft", true, Key::Ctrl, 0, 0},
      {"F12", "F12", false, Key::F12, 0, 0},
      {"s", "KeyS", false, Key::Letter, 'S', 's'},
      {"S", "KeyS", false, Key::Letter, 'S', 'S'},
      // A French layout types 'a' where the US one has Q: the typed letter counts.
      {"a", "KeyQ", false, Key::Letter, 'A', 'a'},
      // A Cyrillic layout types no Latin letter: the key's place gives it.
      {"ы", "KeyS", false, Key::Letter, 'S', 's'},
      {"s", "KeyS", true, Key::Letter, 'S', 0},  // Ctrl+S types nothing
      {"Dead", "KeyE", false, Key::Letter, 'E', 0},
      {"F5", "F5", false, std::nullopt, 0, 0},
      {"1", "Digit1", false, std::nullopt, 0, 0},
  };
  for (const Row& r : rows) {
    const auto k = domGameKey(r.key, r.code);
    ASSERT_EQ(k.has_value(), r.game.has_value()) << r.key;
    if (k) {
      EXPECT_EQ(k->key, *r.game) << r.key;
      if (k->key == Key::Letter) {
        EXPECT_EQ(k->letter, r.letter) << r.key;
      }
    }
    EXPECT_EQ(domGameCharacter(r.key, r.code, r.ctrl, false), r.typed) << r.key;
  }
  EXPECT_TRUE(domActsOnRepeat("ArrowUp"));
  EXPECT_FALSE(domActsOnRepeat("Enter"));  // a held Enter would take a choice unseen
  EXPECT_TRUE(domIsFullScreenToggle("F11", false));
  EXPECT_TRUE(domIsFullScreenToggle("Enter", true));
  EXPECT_FALSE(domIsFullScreenToggle("Enter", false));
}

struct SampleDialog {
  Dialog d{"sample", "Sample"};
  int pressed = 0;
  int changes = 0;
  SampleDialog() {
    d.addPage("One");
    d.addPage("Two");
    const int one = d.addBox(0, 0, 0, "Box");
    const int two = d.addBox(1, 0, 0);
    const int bottom = d.addBox(-1, 1, 0);
    d.add(ControlKind::Check, "Loud", one, 0, 0).onChange = [this](Dialog&, Control&) {
      ++changes;
    };
    Control& radio = d.add(ControlKind::Radio, "Speed", one, 1, 0);
    radio.items = {"slow", "fast"};
    Control& slider = d.add(ControlKind::Slider, "Volume", two, 0, 0);
    slider.minimum = 0;
    slider.maximum = 10;
    d.add(ControlKind::Edit, "Name", two, 1, 0);
    Control& off = d.add(ControlKind::Button, "Off", bottom, 0, 0);
    off.enabled = false;
    d.add(ControlKind::Button, "OK", bottom, 0, 1).onPress = [this](Dialog& dlg, Control&) {
      ++pressed;
      dlg.close();
    };
    d.finish();
  }
  // Controls live in a deque: their index is found by walking it.
  int index(const char* name) {
    const Control* c = d.find(name);
    for (std::size_t i = 0; i < d.controls().size(); ++i)
      if (&d.controls()[i] == c) return int(i);
    ADD_FAILURE() << "no control " << name;
    return -1;
  }
};

TEST(WebDialogPage, CarriesTheDialogsLayoutAndState) {
  SampleDialog s;
  const Json j = dialogPageJson(s.d);
  EXPECT_EQ(j["caption"], "Sample");
  EXPECT_EQ(j["pages"], Json::array({"One", "Two"}));
  EXPECT_EQ(j["boxes"].size(), 3u);
  EXPECT_EQ(j["boxes"][0]["caption"], "Box");
  ASSERT_EQ(j["controls"].size(), s.d.controls().size());
  const Json& radio = j["controls"][std::size_t(s.index("Speed"))];
  EXPECT_EQ(radio["kind"], "radio");
  EXPECT_EQ(radio["items"], Json::array({"slow", "fast"}));
  EXPECT_EQ(radio["row"], 1);
  const Json& off = j["controls"][std::size_t(s.index("Off"))];
  EXPECT_EQ(off["enabled"], false);
  EXPECT_EQ(j["controls"][std::size_t(s.index("Volume"))]["maximum"], 10);
}

TEST(WebDialogPage, PlaysThePlayersActionsAndRefusesWhatTheyCouldNotDo) {
  SampleDialog s;
  struct Row {
    Json action;
    bool done;
  };
  const Row rows[] = {
      {{{"do", "check"}, {"control", s.index("Loud")}, {"value", 1}}, true},
      {{{"do", "choose"}, {"control", s.index("Speed")}, {"value", 1}}, true},
      {{{"do", "choose"}, {"control", s.index("Speed")}, {"value", 5}}, false},
      // The slider is on the page not shown.
      {{{"do", "change"}, {"control", s.index("Volume")}, {"value", 3}}, false},
      {{{"do", "page"}, {"value", 1}}, true},
      {{{"do", "change"}, {"control", s.index("Volume")}, {"value", 3}}, true},
      {{{"do", "edit"}, {"control", s.index("Name")}, {"text", "霧"}}, true},
      {{{"do", "edit"}, {"control", s.index("Name")}}, false},
      {{{"do", "press"}, {"control", s.index("Off")}}, false},
      {{{"do", "press"}, {"control", s.index("Loud")}}, false},  // not a button
      {{{"do", "press"}, {"control", 999}}, false},
      {{{"do", "press"}, {"control", "OK"}}, false},  // controls go by index
      {{{"do", "fly"}, {"control", s.index("OK")}}, false},
      {{{"do", "key"}, {"key", "Tab"}}, false},
      {Json::array(), false},
  };
  for (const Row& r : rows) EXPECT_EQ(applyPageAction(s.d, r.action), r.done) << r.action.dump();
  EXPECT_EQ(s.d.at("Loud").value, 1);
  EXPECT_EQ(s.changes, 1);
  EXPECT_EQ(s.d.at("Speed").value, 1);
  EXPECT_EQ(s.d.at("Volume").value, 3);
  EXPECT_EQ(s.d.at("Name").text, "霧");
  EXPECT_TRUE(s.d.isOpen());
  EXPECT_TRUE(applyPageAction(s.d, {{"do", "press"}, {"control", s.index("OK")}}));
  EXPECT_EQ(s.pressed, 1);
  EXPECT_FALSE(s.d.isOpen());
}

TEST(WebDialogPage, PixelsReachTheCanvasInItsOrderAndOnlyInTheArea) {
  Surface s;
  s.resize(3, 2);
  auto px = [&](int x, int y) { return s.pixels.data() + y * s.stride + x * 3; };
  px(1, 1)[0] = 10;  // blue
  px(1, 1)[1] = 20;  // green
  px(1, 1)[2] = 30;  // red
  std::vector<std::uint8_t> out(3 * 2 * 4, 7);
  // The area reaches past the surface: only what lies on it is written.
  surfaceRgba(s, {1, 1, 5, 5}, out.data(), 3 * 4);
  const std::uint8_t* p = out.data() + (1 * 3 + 1) * 4;
  EXPECT_EQ(p[0], 30);
  EXPECT_EQ(p[1], 20);
  EXPECT_EQ(p[2], 10);
  EXPECT_EQ(p[3], 255);
  EXPECT_EQ(out[0], 7);            // outside the area
  EXPECT_EQ(out[(1 * 3) * 4], 7);  // (0, 1): left of it
}

}  // namespace
}  // namespace torvan
