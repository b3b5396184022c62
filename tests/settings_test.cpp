#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "base/settings_store.h"
#include "base/sjis.h"
#include "core/settings.h"
#include "test_support.h"

namespace torvan {
namespace {

std::string sjis(const char* utf8) {
  return *utf8ToSjis(utf8);
}

TEST(Settings, EmptyStoreGivesEveryDefault) {
  test::TempDir dir;
  test::writeText(dir.file("HOLVA.ini"), "");
  SettingsStore store(dir.file("HOLVA.ini"), "KANOVELLA");
  Settings s;
  s.bgmEnabled = s.txbgA = s.fontSize = -7;  // prove the reader sets them
  ReadSettings(store, s, 1920, 1080);

  struct Expect {
    const char* name;
    std::int32_t value;
  };
  const Expect ints[] = {
      {"BGM_ENA", 1},
      {"SE_ENA", 1},
      {"Delay", 0},
      {"GMode", 0},
      {"SMode", 0},
      {"Clear", 0},
      {"Seen", 1},
      {"BreakonSelect", 1},
      {"CV1", 1},
      {"CV2", 1},
      {"SE3", 1},
      {"SE_LVL2", 0},
      {"Vol1", 0},
      {"Vol2", -1200},
      {"Vol3", -1800},
      {"Vol4", -800},
      {"FONTSIZE", 24},
      {"FONTBOLD", 0},
      {"TXBG_R", 0},
      {"TXBG_A", 200},
      {"DatePanel", 1},
      {"TXWStyle", 1},
      {"GV09", 0},
      {"Left", (1920 - 808) / 2},
      {"Top", (1080 - 624) / 2},
  };
  for (const Expect& e : ints) {
    const SettingField* f = findSettingField(e.name);
    ASSERT_NE(f, nullptr) << e.name;
    EXPECT_EQ(f->intRef(s), e.value) << e.name;
  }
  EXPECT_EQ(s.fontName, sjis("ＭＳ 明朝"));
  EXPECT_EQ(s.playerName, sjis("蒼真"));
  EXPECT_EQ(s.playerName2, sjis("蒼真"));
  EXPECT_TRUE(s.perCharacter());

  Settings p;
  readPaths(store, p, "/games/demo");
  EXPECT_EQ(p.cdDir, "NULL");
  EXPECT_EQ(p.gameDir, "/games/demo/");
  EXPECT_EQ(p.cddaDrv, "");
}

TEST(Settings, WritesReachTheFileAndReadBack) {
  test::TempDir dir;
  std::string file = dir.file("config/HOLVA.ini");  // the folder does not exist yet
  {
    SettingsStore store(file, "KANOVELLA");
    EXPECT_TRUE(store.writeInt("SMode", 1));
    EXPECT_TRUE(store.writeString("PlayerName", sjis("千早")));
  }
  EXPECT_TRUE(std::filesystem::exists(file));
  std::string text = test::readText(file);
  EXPECT_NE(text.find("[KANOVELLA]"), std::string::npos);
  EXPECT_NE(text.find("SMode=1"), std::string::npos);
  for (auto& entry : std::filesystem::directory_iterator(dir.file("config")))
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos);

  SettingsStore again(file, "KANOVELLA");
  Settings s;
  ReadSettings(again, s, 800, 600);
  EXPECT_EQ(s.sMode, 1);
  EXPECT_EQ(s.playerName, sjis("千早"));
  EXPECT_EQ(s.playerName2, sjis("蒼真"));
}

TEST(Settings, DamagedValuesFallBackToDefaults) {
  test::TempDir dir;
  test::writeText(dir.file("HOLVA.ini"),
                  "[KANOVELLA]\nBGM_ENA=yes\nFONTSIZE=99999999999\nVol2=-600\n"
                  "FontName=\xF0\x9F\x98\x80\nPlayerName=a,b\n[other]\nSMode=2\n");
  SettingsStore store(dir.file("HOLVA.ini"), "KANOVELLA");
  Settings s;
  testing::internal::CaptureStderr();
  ReadSettings(store, s, 1024, 768);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(s.bgmEnabled, 1);
  EXPECT_EQ(s.fontSize, 24);
  EXPECT_EQ(s.vol2, -600);
  EXPECT_EQ(s.fontName, sjis("ＭＳ 明朝"));  // an emoji has no Shift-JIS form
  EXPECT_EQ(s.playerName, "a,b");
  EXPECT_EQ(s.sMode, 0);  // other sections are not ours
  EXPECT_NE(err.find("BGM_ENA"), std::string::npos);
  EXPECT_NE(err.find("FontName"), std::string::npos);
}

// The files users have were written by the settings code of earlier builds; the
// fixtures under settings_format/ are what it wrote, byte for byte.
std::string formatFixture(const char* name) {
  return test::readText(std::string(TORVAN_TESTS_SOURCE) + "/settings_format/" + name);
}

struct Stored {
  const char* key;
  const char* utf8;
};
// Values that need the file's quoting and escaping, and some that must get neither.
const Stored kTrickyValues[] = {
    {"S01", "a,b"},
    {"S02", " lead"},
    {"S03", "trail "},
    {"S04", "a;b"},
    {"S05", "a ;b"},
    {"S06", "x=y"},
    {"S07", "quo\"te"},
    {"S08", "back\\slash"},
    {"S09", "tab\there"},
    {"S10", "line\nbreak"},
    {"S11", "@at"},
    {"S12", ""},
    {"S13", "全角　スペース"},
    {"S14", "ＭＳ 明朝"},
    {"S15", "#hash"},
    {"S16", "[br]"},
    {"S17",
     "c\x01"
     "1b"},
    {"S18", "\x7f"},
    {"S19", "  "},
    {"S20", "a, b ,c"},
    {"S21", "\"quoted\""},
    {"S22", "蒼真"},
    {"S23", "cr\rx"},
    {"S24", "①Ⅱ～"},
    {"S25", ";lead"},
    {"S26",
     "\x1f"
     "f"},
    {"S27", "@ByteArray(x)"},
    {"S28", "a\\,b"},
    {"S29", "end\\"},
};

TEST(SettingsFormat, WritesWhatEarlierBuildsWroteAndReadsItBack) {
  test::TempDir dir;
  const std::string file = dir.file("HOLVA.ini");
  {
    SettingsStore store(file, "KANOVELLA");
    for (const Stored& v : kTrickyValues) EXPECT_TRUE(store.writeString(v.key, sjis(v.utf8)));
    for (auto [key, n] : {std::pair{"I1", 0}, {"I2", -600}, {"I3", INT32_MAX}, {"I4", INT32_MIN}})
      EXPECT_TRUE(store.writeInt(key, n));
  }
  EXPECT_EQ(test::readText(file), formatFixture("written.ini"));
  SettingsStore again(file, "KANOVELLA");
  for (const Stored& v : kTrickyValues)
    EXPECT_EQ(sjisToUtf8(again.readString(v.key, "")), v.utf8) << v.key;
  EXPECT_EQ(again.readInt("I4", 0), INT32_MIN);
}

// A file a user edited by hand is rewritten as earlier builds rewrote it: comments and
// lines that are not values dropped, keys sorted, lists and blanks normalised, the
// other sections kept.
TEST(SettingsFormat, RewritesAHandEditedFileAsEarlierBuildsDid) {
  test::TempDir dir;
  const std::string file = dir.file("HOLVA.ini");
  test::writeText(file, formatFixture("before.ini"));
  EXPECT_TRUE(SettingsStore(file, "KANOVELLA").writeInt("SMode", 1));
  EXPECT_EQ(test::readText(file), formatFixture("after.ini"));
}

TEST(SettingsFormat, ReadsValuesAsEarlierBuildsDid) {
  test::TempDir dir;
  const std::string file = dir.file("HOLVA.ini");
  test::writeText(file, formatFixture("reads.ini"));
  SettingsStore store(file, "KANOVELLA");
  struct Read {
    const char* key;
    const char* text;  // nullptr: not there, or no value (reads as the default)
    std::int32_t number = -77;
  };
  const Read reads[] = {
      {"R01", "plain"},
      {"R02", "quoted, with comma"},
      {"R03", "a,b"},  // a list, joined again
      {"R04", "a,b,c"},
      {"R05", "spaced"},
      {"R06", " kept "},
      {"R07", "x\ty\nz"},
      {"R08", "Aあ"},  // \x41 \x3042
      {"R09", "A"},    // octal
      {"R10", "esc\"q"},
      {"R11", "tailR12=a"},  // a backslash joins the next line; ';' starts a comment
      {"R12", nullptr},
      {"R13", "a"},
      {"R14", "42", 42},
      {"R15", "0x10"},
      {"R16", "+7", 7},
      {"R17", "1e3"},
      {"R18", ""},
      {"R19", nullptr},  // @Invalid()
      {"R20", "abc"},    // @String(abc)
      {"R21", "@at"},
      {"R22", "bytes"},
      {"R23", "half\nR42=after\n"},  // an open quote runs to the end of the file
      {"R24", "abc"},
      {"R25", "蒼真"},
      {"R26", "4294967296"},
      {"R27", "-2147483648", INT32_MIN},
      {"R28", "12abc"},
      {"R29", nullptr},  // typed data
      {"R30", "ab"},
      {"R31", "x  y"},
      {"R32", ","},
      {"R33", "@other"},
      {"R34", "R35=a  continued"},
      {"R36", "5", 5},
      {"R37", "~Ag"},
      {"R39", "?'"},
      {"R40", ""},
      {"key with space", "ks"},
      {"a/b", "slash"},
      {"spaced", "v"},
      {"dup", "2", 2},
      {"nosection", nullptr},  // [General]
      {"Q", nullptr},          // no '='
      {"R41", nullptr},        // [Other]
  };
  testing::internal::CaptureStderr();
  for (const Read& r : reads) {
    EXPECT_EQ(sjisToUtf8(store.readString(r.key, "DEF")), r.text ? r.text : "DEF") << r.key;
    EXPECT_EQ(store.readInt(r.key, -77), r.number) << r.key;
  }
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(store.readString("R38", "DEF"), std::string(1, '\0'));
}

// Two stores open on one file (the settings dialog keeps one while the name entry
// writes through another): each sees what the other wrote, and neither write loses
// the other's value.
TEST(SettingsFormat, StoresOnOneFileKeepEachOthersWrites) {
  test::TempDir dir;
  const std::string file = dir.file("HOLVA.ini");
  SettingsStore first(file, "KANOVELLA"), second(file, "KANOVELLA");
  EXPECT_EQ(first.readInt("SMode", 0), 0);
  EXPECT_TRUE(second.writeInt("SMode", 2));
  EXPECT_EQ(first.readInt("SMode", 0), 2);
  EXPECT_TRUE(first.writeString("PlayerName", sjis("千早")));
  EXPECT_EQ(test::readText(file), "[KANOVELLA]\nPlayerName=千早\nSMode=2\n");
}

// A section header without its ']' leaves keys that cannot be placed: the file is read
// as far as it goes and never rewritten.
TEST(SettingsFormat, AFileWithABrokenSectionIsLeftAsItIs) {
  test::TempDir dir;
  const std::string file = dir.file("HOLVA.ini");
  const std::string text = "[KANOVELLA]\nSMode=2\n[lumo\nClear=3\n";
  test::writeText(file, text);
  testing::internal::CaptureStderr();
  SettingsStore store(file, "KANOVELLA");
  EXPECT_EQ(store.readInt("SMode", 0), 2);
  EXPECT_FALSE(store.writeInt("SMode", 1));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(test::readText(file), text);
  EXPECT_NE(err.find("[lumo"), std::string::npos) << err;
}

// A font size of 0 made the text invisible and 1000 garbled it: what the settings file
// holds is read within what the dialog offers, one warning per value.
TEST(Settings, ValuesOutsideWhatTheDialogOffersAreHeldToItWithOneWarning) {
  struct Case {
    const char* name;
    const char* stored;
    std::int32_t read;  // the stored value itself means no warning
  };
  const Case cases[] = {
      {"FONTSIZE", "0", 16},    {"FONTSIZE", "-3", 16}, {"FONTSIZE", "1000", 24},
      {"FONTSIZE", "20", 20},   {"Vol1", "500", 0},     {"Vol3", "-9999", -3000},
      {"Vol2", "-3000", -3000}, {"TXBG_A", "300", 255}, {"TXBG_R", "-1", 0},
      {"SMode", "7", 2},        {"SMode", "2", 2},      {"RC_MODE", "-1", 0},
      {"RC_MODE", "4", 4},      {"FONTBOLD", "5", 5},  // not a range of its own: non-zero
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + "=" + c.stored);
    test::TempDir dir;
    const std::string file = dir.file("HOLVA.ini");
    test::writeText(file, std::string("[KANOVELLA]\n") + c.name + "=" + c.stored + "\n");
    SettingsStore store(file, "KANOVELLA");
    Settings s;
    testing::internal::CaptureStderr();
    ReadSettings(store, s, 1024, 768);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(findSettingField(c.name)->intRef(s), c.read);
    const bool held = std::to_string(c.read) != c.stored;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), held ? 1 : 0) << err;
    if (held) {
      EXPECT_NE(err.find(file + ": KANOVELLA/" + c.name + ": " + c.stored + " is outside"),
                std::string::npos)
          << err;
      EXPECT_NE(err.find("using " + std::to_string(c.read)), std::string::npos) << err;
    }
    // The dialog starts from the same value.
    EXPECT_EQ(readSettingInt(store, c.name, 0), c.read);
  }
}

// 92 MB of garbage took 25 s and 936 MB to read and was then rewritten: a file far
// bigger than any settings file is neither read nor written, and says so.
TEST(Settings, AFileFarTooBigIsNeitherReadNorWritten) {
  test::TempDir dir;
  const std::string file = dir.file("HOLVA.ini");
  std::string garbage = "[KANOVELLA]\nFONTSIZE=20\n";
  while (garbage.size() < (3u << 20)) garbage += "x=\x01\xff garbage [ line\n";
  test::writeText(file, garbage);
  const auto t0 = std::chrono::steady_clock::now();
  testing::internal::CaptureStderr();
  bool wrote = true;
  Settings s;
  {
    SettingsStore store(file, "KANOVELLA");
    ReadSettings(store, s, 1024, 768);
    wrote = store.writeInt("SMode", 1);
  }
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(1));
  EXPECT_EQ(s.fontSize, 24);
  EXPECT_FALSE(wrote);
  EXPECT_EQ(test::readText(file), garbage);
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_NE(err.find(file + ": " + std::to_string(garbage.size()) + " bytes, too big"),
            std::string::npos)
      << err;
}

// A settings file the user made read-only stays as it is, and says why; one that is a
// link keeps being a link while the file it leads to gets the value.
TEST(Settings, AReadOnlyFileIsKeptAndALinkIsFollowed) {
  namespace fs = std::filesystem;
  test::TempDir dir;
  const std::string readOnly = dir.file("HOLVA.ini");
  test::writeText(readOnly, "[KANOVELLA]\nSMode=0\n");
  fs::permissions(readOnly, fs::perms::owner_read);
  testing::internal::CaptureStderr();
  {
    SettingsStore store(readOnly, "KANOVELLA");
    EXPECT_EQ(store.readInt("SMode", 5), 0);
    EXPECT_FALSE(store.writeInt("SMode", 1));
  }
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(test::readText(readOnly), "[KANOVELLA]\nSMode=0\n");
  EXPECT_NE(err.find(readOnly + ": read-only (mode 0400)"), std::string::npos) << err;

  fs::create_directories(dir.file("real"));
  test::writeText(dir.file("real/HOLVA.ini"), "[KANOVELLA]\nSMode=0\n");
  fs::permissions(dir.file("real/HOLVA.ini"), fs::perms::owner_read | fs::perms::owner_write);
  fs::create_symlink("real/HOLVA.ini", dir.file("linked.ini"));
  {
    SettingsStore store(dir.file("linked.ini"), "KANOVELLA");
    EXPECT_TRUE(store.writeInt("SMode", 1));
  }
  EXPECT_TRUE(fs::is_symlink(dir.file("linked.ini")));
  EXPECT_NE(test::readText(dir.file("real/HOLVA.ini")).find("SMode=1"), std::string::npos);
  EXPECT_EQ(fs::status(dir.file("real/HOLVA.ini")).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
}

TEST(Settings, SiblingStoreSitsBesideTheSettingsFile) {
  EXPECT_EQ(SettingsStore::siblingFile("/home/u/.config/HOLVA.ini"),
            "/home/u/.config/GLOAMWICK.ini");
}

}  // namespace
}  // namespace torvan
