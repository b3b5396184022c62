// The gallery viewer run headless: which slots open and how far, the full-screen
// pictures of the seen set, the completion, a scene replayed from the gallery and the
// way back, a music room.
#include <gtest/gtest.h>

#include <string>

#include "extras_support.h"
#include "interpreter_support.h"

namespace torvan {
namespace {

using test::dump;
using test::dumped;
using test::Game;
using test::play;
using test::stateOf;
using test::writeGlobalFlags;

// Slot 3 is listed on the page but has no corner in the header: it stands at (0, 0).
const char* kView =
    ":VIEW_1\nTYPE:0\nGRA:vw1,vw2,vw3\nPLATE:plate\nSET:1\nTHM_SIZE:100,75\n"
    "NEXT:700,500,750,550\nPREV:600,500,650,550\nEXIT:700,0,800,50\n1:50,50\n2:200,50\n}\n"
    "{\n1:A001,A002\n2:A003\n3:A004\n}\n"
    ":SCENES\nTYPE:1\nSET:1\nTHM_SIZE:100,75\nEXIT:700,0,800,50\n1:50,50\n2:200,50\n}\n"
    "{\n1:10,k_gal1,海の場面\n2:11,k_gal2,崖の場面\n}\n"
    ":SONGS\nTYPE:3\nSET:1\nTHM_SIZE:50,50\nNEXT:700,500,750,550\nPREV:600,500,650,550\n"
    "EXIT:700,0,800,50\n1:50,50\n2:150,50\n}\n{\n}\n";

// A001 and A003 of the gallery list have been seen.
void seen(Game& g) {
  Variables v;
  v.pictureSeen.set(0, true);
  v.pictureSeen.set(2, true);
  writeGlobalFlags(g, v);
}

test::Scripts scripts(const std::string& main) {
  return {{"main", main},
          {"view", kView},
          {"k_gal1", "!V001=50;S028=0\n=\n*end\n"},
          {"k_gal2", "=\n*end\n"}};
}

// The first n slot states of the page.
Json firstStates(const Json& v, int n) {
  Json out = Json::array();
  for (int i = 0; i < n; ++i) out.push_back(v["states"][i]);
  return out;
}

Json viewer(const Json& state) {
  return state["extras"]["viewer"];
}

TEST(GalleryViewer, OpensOnlyTheSeenPicturesOfASlot) {
  Game g;
  seen(g);
  auto r = play(g, scripts("*viewer VIEW_1\n!V002=7\n=\n"),
                "wait 200\n" + dump(g, "page.json") +
                    // Slot 3 (all unseen, at 0, 0) cannot be opened.
                    "click 10 10\nmove 10 10\n" + dump(g, "locked.json") +
                    // Slot 1 is half seen: only A001 shows, and shows again on the next click.
                    "click 60 60\n" + dump(g, "first.json") + "click 60 60\n" +
                    dump(g, "again.json") + "click 60 60 right\n" +
                    // One page: NEXT stays on it.
                    "click 710 510\n" + dump(g, "next.json") + "click 710 10\nwait 100\n");
  const Json page = dumped(g, "page.json");
  EXPECT_EQ(page["gameMode"].get<int>(), 6);
  EXPECT_EQ(page["sys"][0].get<int>(), 2);
  const Json v = viewer(page);
  EXPECT_EQ(firstStates(v, 4), Json::array({2, 3, 1, 0}));
  EXPECT_EQ(v["seen"].get<int>(), 2);
  EXPECT_EQ(v["total"].get<int>(), 4);

  const Json locked = viewer(dumped(g, "locked.json"));
  EXPECT_FALSE(locked["fullScreen"].get<bool>());
  EXPECT_EQ(locked["hovered"].get<int>(), 0);
  EXPECT_EQ(viewer(dumped(g, "first.json"))["fullPicture"].get<std::string>(), "A001");
  EXPECT_EQ(viewer(dumped(g, "again.json"))["fullPicture"].get<std::string>(), "A001");
  EXPECT_EQ(viewer(dumped(g, "next.json"))["page"].get<int>(), 0);
  EXPECT_FALSE(viewer(dumped(g, "next.json"))["fullScreen"].get<bool>());

  // EXIT: the script that ran "viewer" goes on, with the menu level back at 1.
  const Json s = stateOf(r);
  EXPECT_EQ(s["gameMode"].get<int>(), 0);
  EXPECT_EQ(s["val"][2].get<int>(), 7);
  EXPECT_EQ(s["sys"][0].get<int>(), 1);
}

TEST(GalleryViewer, CgfullMakesTheGalleryComplete) {
  Game g;
  seen(g);
  auto r = play(g, scripts("*cgfull\n*viewer VIEW_1\n"), "wait 200\n");
  const Json v = viewer(stateOf(r));
  EXPECT_EQ(v["seen"].get<int>(), 4);
  EXPECT_EQ(firstStates(v, 3), Json::array({3, 3, 3}));
}

// The test game holds none of the viewer's pictures: opening it twice says so once a name.
TEST(GalleryViewer, AMissingPictureIsWarnedAboutOncePerRun) {
  Game g;
  auto r = play(g, scripts("*viewer VIEW_1\n*viewer VIEW_1\n=\n"),
                "wait 200\nclick 710 10\nwait 200\nclick 710 10\nwait 100\n");
  const auto count = [&](const std::string& what) {
    std::size_t n = 0;
    for (auto at = r.stderrText.find(what); at != std::string::npos;
         at = r.stderrText.find(what, at + 1))
      ++n;
    return n;
  };
  EXPECT_EQ(count("no picture \"VW1\""), 1u) << r.stderrText;
  EXPECT_EQ(count("no picture \"PLATE\""), 1u) << r.stderrText;
}

// A picture block numbers its pictures by one count over the slot lines of all its
// pages: A002 listed twice has a flag at each of its places (1 and 4), and another block
// reads the flags by its own count, whatever its pictures are called.
TEST(GalleryViewer, SlotsReadTheFlagsOfTheirPlacesInTheBlock) {
  const std::string view =
      ":VIEW_1\nTYPE:0\nSET:2\nTHM_SIZE:100,75\nNEXT:700,500,750,550\nEXIT:700,0,800,50\n"
      "1:50,50\n2:200,50\n}\n{\n1:A001,A002\n2:A003\n}\n{\n1:A004\n2:A002\n}\n"
      ":OTHER\nTYPE:0\nSET:1\nTHM_SIZE:100,75\nEXIT:700,0,800,50\n1:50,50\n2:200,50\n}\n"
      "{\n1:B001\n2:B002,B003\n}\n";
  struct Case {
    const char* what;
    std::vector<std::size_t> flags;  // in "save0.dat" before the run
    const char* script;
    Json page1 = Json::array(), page2 = Json::array(), other = Json::array();  // slots 1 and 2
    int seen;                                                                  // of VIEW_1's five
  };
  const Case cases[] = {
      // The second A002 seen, not the first: its slot on the second page opens alone.
      {"second place", {0, 4}, "", {2, 1}, {1, 3}, {3, 1}, 2},
      // Shown by the story, A002 sets both places.
      {"shown", {}, "*gra A002 0\n", {2, 1}, {1, 3}, {1, 2}, 2},
      // Global data from before kept A002 at its first place only; the second follows.
      {"older data", {1}, "", {2, 1}, {1, 3}, {1, 2}, 2},
  };
  for (const Case& c : cases) {
    Game g;
    Variables v;
    for (std::size_t f : c.flags) v.pictureSeen.set(f, true);
    writeGlobalFlags(g, v);
    play(g, {{"main", std::string(c.script) + "*viewer VIEW_1\n*viewer OTHER\n"}, {"view", view}},
         "wait 200\n" + dump(g, "page1.json") + "click 710 510\nwait 100\n" +
             dump(g, "page2.json") + "click 710 10\nwait 200\n" + dump(g, "other.json") +
             "click 710 10\nwait 100\n");
    const Json page1 = viewer(dumped(g, "page1.json"));
    EXPECT_EQ(firstStates(page1, 2), c.page1) << c.what;
    EXPECT_EQ(firstStates(viewer(dumped(g, "page2.json")), 2), c.page2) << c.what;
    EXPECT_EQ(page1["seen"].get<int>(), c.seen) << c.what;
    EXPECT_EQ(page1["total"].get<int>(), 5) << c.what;
    const Json other = viewer(dumped(g, "other.json"));
    EXPECT_EQ(other["block"].get<std::string>(), "OTHER") << c.what;
    EXPECT_EQ(firstStates(other, 2), c.other) << c.what;
  }
}

TEST(GalleryViewer, ReplaysAnUnlockedSceneAndComesBackToThePage) {
  Game g;
  auto r =
      play(g, scripts("!V001=1\n!E010=1\n*viewer SCENES\n!V002=7\n=\n"),
           "wait 200\n"
           "click 210 60\nwait 100\n" +
               dump(g, "locked.json") +  // E011 clear
               "click 60 60\nwait 100\n" + dump(g, "scene.json") + "click 400 300\nwait 200\n" +
               dump(g, "back.json") + "click 710 10\nwait 100\n");
  EXPECT_EQ(dumped(g, "locked.json")["gameMode"].get<int>(), 6);
  const Json scene = dumped(g, "scene.json");
  EXPECT_EQ(scene["gameMode"].get<int>(), 0);
  EXPECT_EQ(scene["extras"]["origin"].get<int>(), 1);
  EXPECT_TRUE(scene["extras"]["endReplayShown"].get<bool>());
  EXPECT_EQ(scene["val"][1].get<int>(), 50);

  const Json back = dumped(g, "back.json");
  EXPECT_EQ(back["gameMode"].get<int>(), 6);
  EXPECT_EQ(back["extras"]["origin"].get<int>(), 0);
  EXPECT_EQ(back["val"][1].get<int>(), 1);
  EXPECT_EQ(back["sys"][28].get<int>(), 0);
  EXPECT_EQ(back["music"]["requested"].get<int>(), 1);
  EXPECT_FALSE(back["extras"]["endReplayShown"].get<bool>());

  const Json s = stateOf(r);
  EXPECT_EQ(s["gameMode"].get<int>(), 0);
  EXPECT_EQ(s["val"][2].get<int>(), 7);
}

TEST(GalleryViewer, MusicRoomPlaysAndStopsSongs) {
  Game g;
  auto r =
      play(g, scripts("*viewer SONGS\n"),
           "wait 200\nclick 160 60\nwait 100\n" + dump(g, "playing.json") +
               "click 610 510\nwait 200\n" + dump(g, "stopped.json") + "click 710 510\nwait 100\n");
  EXPECT_EQ(dumped(g, "playing.json")["music"]["requested"].get<int>(), 2);
  EXPECT_EQ(viewer(dumped(g, "stopped.json"))["playing"].get<int>(), 0);
  EXPECT_EQ(dumped(g, "stopped.json")["music"]["requested"].get<int>(), 0);
  // NEXT with nothing playing plays the last song again.
  EXPECT_EQ(viewer(stateOf(r))["playing"].get<int>(), 2);
}

}  // namespace
}  // namespace torvan
