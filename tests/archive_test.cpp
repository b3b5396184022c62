/*
 * Tests the archive index reader, the archive writer and the Archives set that opens a game's
 * archives. The tests build archive bytes by hand with rawArchive and check what the reader and
 * writer make of them. Those bytes hold a count, then (general layout only) the name-field width,
 * then one record per entry (name field, offset, size), then the data, each byte turned to 256 - b
 * in the script layout. Warning lines are captured from stderr, so a test can count them and check
 * that each names the file and the entry.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "archive/archive_index.h"
#include "archive/archive_writer.h"
#include "archive/archives.h"
#include "test_support.h"

namespace torvan {
namespace {

using test::TempDir;
using namespace std::literals;

// Archive bytes built by hand, independently of the writer, so a fault shared by the
// writer and the reader cannot hide.
struct RawEntry {
  std::string name;
  Bytes data;
};

// Little-endian: 0x01020304 goes out as 04 03 02 01. A negative value passes through uint32, so -1
// becomes FF FF FF FF, which lets damaged cases write any bit pattern.
void put32(Bytes& out, std::int32_t v) {
  auto u = static_cast<std::uint32_t>(v);
  for (int k = 0; k < 4; ++k) out.push_back(std::uint8_t(u >> (8 * k)));
}

// The name is padded with NULs to `width`. A name of exactly `width` bytes gets no NUL, and a
// longer one is cut by the resize.
void putField(Bytes& out, const std::string& name, std::size_t width) {
  std::size_t start = out.size();
  out.insert(out.end(), name.begin(), name.end());
  out.resize(start + width, 0);
}

// `l` is the general layout's name-field width and goes into its header. The script layout always
// uses 16-byte fields and has no width in its header.
Bytes rawArchive(const std::vector<RawEntry>& entries, bool script, std::int32_t l = 32) {
  const std::size_t field = script ? 16 : std::size_t(l);
  Bytes out;
  put32(out, std::int32_t(entries.size()));
  if (!script) put32(out, l);
  // Data starts right after the last record. For example, three general entries with l = 8 give 8
  // + 3 * (8 + 8) = 56.
  std::size_t offset = out.size() + entries.size() * (field + 8);
  for (const RawEntry& e : entries) {
    putField(out, e.name, field);
    put32(out, std::int32_t(offset));
    put32(out, std::int32_t(e.data.size()));
    offset += e.data.size();
  }
  // Script data is stored as 256 - b, which negateBytes undoes. A 0 stays 0, since 256 wraps to 0
  // in uint8_t.
  for (const RawEntry& e : entries)
    for (std::uint8_t b : e.data) out.push_back(script ? std::uint8_t(256 - b) : b);
  return out;
}

// Given a string_view literal ("...\0"sv), embedded NULs are kept in the bytes.
Bytes text(std::string_view s) {
  return Bytes(s.begin(), s.end());
}

// Runs `body` and returns the warning lines it wrote to stderr.
template <class F>
std::vector<std::string> warningsOf(F body) {
  // Splits on '\n', so a trailing newline adds no empty last line, and a body that writes nothing
  // gives an empty vector.
  testing::internal::CaptureStderr();
  body();
  std::string err = testing::internal::GetCapturedStderr();
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < err.size()) {
    std::size_t nl = err.find('\n', start);
    if (nl == std::string::npos) nl = err.size();
    lines.push_back(err.substr(start, nl - start));
    start = nl + 1;
  }
  return lines;
}

// An archive's index both ways the engine gets one, from bytes in memory and from the
// file at `path` (which holds `file`), with the warnings each wrote.
struct IndexedBothWays {
  ArchiveIndex parsed, read;
  std::vector<std::string> parseWarnings, readWarnings;
};

// The file is written first, because readArchiveIndex takes its bytes from disk. Each way is
// captured on its own, so each list holds only its own warnings.
IndexedBothWays indexBothWays(const Bytes& file, ArchiveLayout layout, const std::string& path) {
  test::writeBytes(path, file);
  IndexedBothWays out;
  out.parseWarnings = warningsOf([&] { out.parsed = parseArchiveIndex(file, layout, path); });
  out.readWarnings = warningsOf([&] { out.read = readArchiveIndex(path, layout); });
  return out;
}

// Negation is modulo 256: 0x01 becomes 0xFF, and 0x00 and 0x80 map to themselves, so applying it
// twice restores the input.
TEST(ArchiveIndex, NegationIsItsOwnInverse) {
  Bytes data{0x00, 0x01, 0x7F, 0x80, 0xFF};
  negateBytes(data);
  EXPECT_EQ(data, (Bytes{0x00, 0xFF, 0x81, 0x80, 0x01}));
  negateBytes(data);
  EXPECT_EQ(data, (Bytes{0x00, 0x01, 0x7F, 0x80, 0xFF}));
}

TEST(ArchiveIndex, UpperCasesLettersButNotSecondBytesOfCharacters) {
  // "ャ" is 83 62: its second byte is 'b' and must stay, or it would become "ィ" (83 42).
  EXPECT_EQ(upperAscii("bg01_a\x83\x62z"), "BG01_A\x83\x62Z");
  EXPECT_EQ(upperAscii("M01"), "M01");
}

// Names are stored upper-cased (index.names[0] is "BG01"). Of "Bg01" and "BG01", the first record
// wins. The kana entry is found only with its second byte 0x62 kept as is.
TEST(ArchiveIndex, LookUpIgnoresAsciiCaseAndTakesTheFirstOfEqualNames) {
  TempDir dir;
  std::string path = dir.file("qz_gra.tvn");
  test::writeBytes(path, rawArchive({{"Bg01", text("first")},
                                     {"other", text("x")},
                                     {"BG01", text("second")},
                                     {"\x83\x62g", text("kana")}},
                                    false));
  ArchiveIndex index = readArchiveIndex(path, ArchiveLayout::General);
  ASSERT_EQ(index.names.size(), 4u);
  EXPECT_EQ(index.path, path);
  EXPECT_EQ(index.names[0], "BG01");
  for (const char* name : {"bg01", "BG01", "bG01"}) EXPECT_EQ(FindEntry(index, name), 0) << name;
  EXPECT_EQ(FindEntry(index, "OTHER"), 1);
  EXPECT_EQ(FindEntry(index, "\x83\x62G"), 3);
  EXPECT_EQ(FindEntry(index, "\x83\x42G"), -1);
  EXPECT_EQ(FindEntry(index, "bg0"), -1);
  // An empty name matches nothing, even though padding bytes are NUL.
  EXPECT_EQ(FindEntry(index, ""), -1);
  auto data = ReadEntry(index, FindEntry(index, "bg01"));
  ASSERT_TRUE(data.ok()) << data.error().text();
  EXPECT_EQ(*data, text("first"));
}

// Each name is one byte shorter than its field, leaving exactly one NUL: 15 in the script's 16, 11
// in a general field of 12.
TEST(ArchiveIndex, LongestNamesFitTheirFieldsAndEmptyArchivesAreValid) {
  const std::string name15 = "ABCDEFGHIJKLMNO";
  Bytes script = rawArchive({{name15, text("s")}}, true);
  const std::string name11(11, 'q');
  Bytes general = rawArchive({{name11, text("g")}}, false, 12);
  std::vector<std::string> warnings = warningsOf([&] {
    ArchiveIndex s = parseArchiveIndex(script, ArchiveLayout::Script, "qz_data.tvn");
    EXPECT_EQ(FindEntry(s, "abcdefghijklmno"), 0);
    ArchiveIndex g = parseArchiveIndex(general, ArchiveLayout::General, "qz_se0.tvn");
    EXPECT_EQ(g.l, 12);
    EXPECT_EQ(FindEntry(g, name11), 0);
    for (bool isScript : {true, false}) {
      ArchiveLayout layout = isScript ? ArchiveLayout::Script : ArchiveLayout::General;
      ArchiveIndex empty = parseArchiveIndex(rawArchive({}, isScript), layout, "empty.tvn");
      EXPECT_TRUE(empty.empty());
      EXPECT_EQ(empty.n, 0);
      EXPECT_EQ(FindEntry(empty, "A"), -1);
    }
  });
  // `warnings[0]` is only streamed when the expectation fails, that is, when the vector is not
  // empty.
  EXPECT_TRUE(warnings.empty()) << warnings[0];
}

// A missing file is not damage: it gives an empty index with an empty path and no warning.
TEST(ArchiveIndex, MissingArchiveIsEmptyAndSilent) {
  TempDir dir;
  std::vector<std::string> warnings = warningsOf([&] {
    ArchiveIndex index = readArchiveIndex(dir.file("qz_gra2.tvn"), ArchiveLayout::General);
    EXPECT_TRUE(index.empty());
    EXPECT_TRUE(index.path.empty());
    EXPECT_FALSE(ReadEntry(index, 0).ok());
  });
  EXPECT_TRUE(warnings.empty());
}

// Indexes that cannot be read at all: each one must give an empty archive and exactly
// one warning naming the file, both when parsed from memory and when read from disk.
TEST(ArchiveIndex, DamagedIndexGivesEmptyArchiveAndOneWarning) {
  // Writes the header, one name field when L is in 1..63, the given record ints (offset, size),
  // then 16 bytes of filler standing for entry data.
  auto general = [](std::int32_t n, std::int32_t l, std::vector<std::int32_t> record) {
    Bytes out;
    put32(out, n);
    put32(out, l);
    if (l > 0 && l < 64) putField(out, "NAME", std::size_t(l));
    for (std::int32_t v : record) put32(out, v);
    out.resize(out.size() + 16, 0xEE);  // some entry data
    return out;
  };
  Bytes scriptTooMany = rawArchive({{"MAIN", text("x")}}, true);
  // Overwrites the count with 2, but the 29-byte file holds only one 24-byte record after its
  // 4-byte header.
  storeI32(scriptTooMany.data(), 2);

  struct Case {
    const char* what;
    Bytes file;
    ArchiveLayout layout = ArchiveLayout::General;
  };
  // With L = 8, each record takes 16 bytes, so N = 1000 would need 8 + 16000 bytes of index
  // against the few dozen written.
  const Case cases[] = {
      {"N larger than the file holds", general(1000, 8, {40, 1})},
      {"N at the largest count", general(0x7FFFFFFF, 8, {40, 1})},
      {"negative N", general(-1, 8, {40, 1})},
      {"L of 0", general(1, 0, {16, 1})},
      {"negative L", general(1, -8, {16, 1})},
      {"huge L", general(1, 0x7FFFFFF0, {16, 1})},
      {"header cut short", Bytes{1, 0}},
      {"general header without L", Bytes{0, 0, 0, 0}},
      {"script N larger than the file holds", scriptTooMany, ArchiveLayout::Script},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string path = dir.file("damaged.tvn");
    // Every case writes the same path, so each warning is checked to name that file.
    const auto [parsed, read, parseWarnings, readWarnings] = indexBothWays(c.file, c.layout, path);
    for (const ArchiveIndex* index : {&parsed, &read}) {
      EXPECT_TRUE(index->empty());
      EXPECT_TRUE(index->offsets.empty());
      EXPECT_TRUE(index->byName.empty());
      EXPECT_EQ(FindEntry(*index, "A"), -1);
    }
    for (const auto* warnings : {&parseWarnings, &readWarnings}) {
      ASSERT_EQ(warnings->size(), 1u);
      EXPECT_NE(warnings->front().find(path), std::string::npos) << warnings->front();
    }
  }
}

// One bad record (an archive cut short through its last entry, an offset past the end)
// costs only itself: the other entries stay readable, and the bad one is refused with
// one warning naming the archive and the entry. It keeps its place, so a look-up ends
// at it rather than at a copy elsewhere; a name without its NUL is never found.
TEST(ArchiveIndex, ABadRecordIsRefusedOnItsOwn) {
  // With L = 8 the index ends at 8 + 3 * 16 = 56: A is at 56..59, B at 60..61 and C at 62, for a
  // file of 63 bytes.
  const std::vector<RawEntry> entries = {{"A", text("aaaa")}, {"B", text("bb")}, {"C", text("c")}};
  const Bytes good = rawArchive(entries, false, 8);
  auto withRecord = [&](std::size_t record, std::size_t at, std::int32_t v) {
    Bytes out = good;
    // Record `record` starts at 8 + record * 16; `at` 8 is its offset field and 12 its size field.
    storeI32(&out[8 + record * 16 + at], v);
    return out;
  };
  Bytes cut = good;
  cut.pop_back();  // the last entry loses its last byte
  Bytes noNul = good;
  // Fills record 1's 8-byte name field with 'X', leaving it no NUL.
  std::fill(noNul.begin() + 8 + 16, noNul.begin() + 8 + 16 + 8, 'X');
  Bytes script = rawArchive(entries, true);
  // A script record is 16 + 8 = 24 bytes after the 4-byte header, so this is record 1's whole name
  // field.
  std::fill(script.begin() + 4 + 24, script.begin() + 4 + 24 + 16, 'X');

  struct Case {
    const char* what;
    Bytes file;
    std::size_t bad;    // the refused record
    const char* entry;  // how the warning names it
    bool found = true;  // whether a look-up of its name ends at it
    ArchiveLayout layout = ArchiveLayout::General;
  };
  const Case cases[] = {
      {"last entry cut short", cut, 2, "C"},
      {"offset past the end", withRecord(1, 8, 5000), 1, "B"},
      {"data running past the end", withRecord(0, 12, 1000), 0, "A"},
      {"offset plus size overflowing", withRecord(0, 12, 0x7FFFFFFF), 0, "A"},
      {"negative size", withRecord(1, 12, -1), 1, "B"},
      {"negative offset", withRecord(2, 8, -4), 2, "C"},
      {"name without NUL", noNul, 1, "record 1", false},
      {"script name without NUL", script, 1, "record 1", false, ArchiveLayout::Script},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir.file("qz_gra.tvn");
    const auto [parsed, read, parseWarnings, readWarnings] = indexBothWays(c.file, c.layout, path);
    for (const auto* warnings : {&parseWarnings, &readWarnings}) {
      ASSERT_EQ(warnings->size(), 1u);
      // The warning is expected as "<path>: <entry>: ...". An entry with no readable name is named
      // by "record N".
      EXPECT_NE(warnings->front().find(path + ": " + c.entry + ": "), std::string::npos)
          << warnings->front();
    }
    // Memory and disk must agree on every name, including the refused record's.
    EXPECT_EQ(parsed.names, read.names);
    ASSERT_EQ(read.names.size(), entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
      auto data = ReadEntry(read, std::int32_t(i));
      if (i != c.bad) {
        EXPECT_EQ(FindEntry(read, entries[i].name), std::int32_t(i));
        ASSERT_TRUE(data.ok()) << data.error().text();
        Bytes expected = entries[i].data;
        if (c.layout == ArchiveLayout::Script) negateBytes(expected);
        EXPECT_EQ(*data, expected);
        continue;
      }
      ASSERT_FALSE(data.ok());
      EXPECT_EQ(data.error().entry, c.entry);
      // A refused record stays at its index, so a look-up of its name ends there; a look-up of a
      // name that lost its NUL finds nothing.
      EXPECT_EQ(FindEntry(read, entries[i].name), c.found ? std::int32_t(i) : -1);
    }
  }
}

// L = 4 and three 12-byte records put the index's end at 8 + 36 = 44. B is at 44 (2 bytes), a gap
// follows at 46..49, A is at 50 (3 bytes), and C is at 53 with size 0, exactly at the file's end.
TEST(ArchiveIndex, EntriesMayLieAnywhereAfterTheIndex) {
  // Two entries stored in reverse order with a gap, plus an empty one.
  Bytes file;
  put32(file, 3);
  put32(file, 4);
  putField(file, "A", 4);
  put32(file, 50);
  put32(file, 3);
  putField(file, "B", 4);
  put32(file, 44);
  put32(file, 2);
  putField(file, "C", 4);
  put32(file, 53);
  put32(file, 0);
  file.resize(53, 0);
  file[44] = 'b';
  file[45] = 'b';
  file[50] = 'a';
  file[51] = 'a';
  file[52] = 'a';
  TempDir dir;
  std::string path = dir.file("qz_anim.tvn");
  test::writeBytes(path, file);
  ArchiveIndex index = readArchiveIndex(path, ArchiveLayout::General);
  ASSERT_EQ(index.names.size(), 3u);
  EXPECT_EQ(*ReadEntry(index, 0), text("aaa"));
  EXPECT_EQ(*ReadEntry(index, 1), text("bb"));
  EXPECT_EQ(*ReadEntry(index, 2), Bytes{});
  EXPECT_FALSE(ReadEntry(index, 3).ok());
  EXPECT_FALSE(ReadEntry(index, -1).ok());
  // A file cut short after its index was read is a failed read, not garbage.
  file.resize(51);
  test::writeBytes(path, file);
  auto cut = ReadEntry(index, 0);
  ASSERT_FALSE(cut.ok());
  EXPECT_EQ(cut.error().entry, "A");
}

// With l = 20, the writer's bytes must equal the hand-built ones in both layouts. The 15-character
// name fills a script field but for its NUL, and one name has an empty body.
TEST(ArchiveWriter, WritesTheSameBytesAsTheFormatDescribes) {
  const std::vector<RawEntry> raw = {{"main", Bytes{0x00, 0x01, 0x7F, 0x80, 0xFF}},
                                     {"Sub_15_chars_ok", text("line\0"sv)},
                                     {"\x95\x5C", Bytes{}}};
  std::vector<ArchiveSource> sources;
  for (const RawEntry& e : raw) sources.push_back({e.name, e.data});
  for (bool script : {true, false}) {
    SCOPED_TRACE(script ? "script" : "general");
    ArchiveLayout layout = script ? ArchiveLayout::Script : ArchiveLayout::General;
    auto built = buildArchive(sources, layout, 20);
    ASSERT_TRUE(built.ok()) << built.error().text();
    EXPECT_EQ(*built, rawArchive(raw, script, 20));
  }
}

TEST(ArchiveWriter, RefusesNamesThePlayerCouldNotFind) {
  struct Case {
    const char* what;
    std::vector<ArchiveSource> sources;
    ArchiveLayout layout;
    std::int32_t l;
  };
  // Each case is a name the reader would miss or confuse: no room for a NUL, a clash once
  // upper-cased, an empty name, an embedded NUL.
  const Case cases[] = {
      {"16-character script name", {{"ABCDEFGHIJKLMNOP", {}}}, ArchiveLayout::Script, 32},
      {"general name of L characters", {{"ABCD", {}}}, ArchiveLayout::General, 4},
      {"names differing in case only", {{"bg", {}}, {"BG", {}}}, ArchiveLayout::General, 32},
      {"empty name", {{"", {}}}, ArchiveLayout::Script, 32},
      {"name with NUL", {{std::string("a\0b", 3), {}}}, ArchiveLayout::General, 32},
      {"name field of 1", {{"A", {}}}, ArchiveLayout::General, 1},
  };
  for (const Case& c : cases) {
    auto built = buildArchive(c.sources, c.layout, c.l);
    EXPECT_FALSE(built.ok()) << c.what;
  }
  // With the default width, the error names the offending entry, and its fault mentions 15, the
  // longest script name allowed.
  auto tooLong = buildArchive(cases[0].sources, ArchiveLayout::Script);
  ASSERT_FALSE(tooLong.ok());
  EXPECT_EQ(tooLong.error().entry, "ABCDEFGHIJKLMNOP");
  EXPECT_NE(tooLong.error().fault.find("15"), std::string::npos) << tooLong.error().fault;
}

// qz_data2 is looked up before qz_data, so its MAIN hides main. readScript ignores case and undoes
// the negation, which the 0x00, 0x01, 0xFF bytes coming back unchanged show.
TEST(Archives, ScriptsComeFromTheSecondArchiveFirstAndAreUnNegated) {
  TempDir dir;
  test::writeBytes(
      dir.file("qz_data.tvn"),
      rawArchive({{"main", text("old\0"sv)}, {"only1", Bytes{0x00, 0x01, 0xFF}}}, true));
  test::writeBytes(dir.file("qz_data2.tvn"), rawArchive({{"MAIN", text("new\0"sv)}}, true));
  Archives archives;
  archives.openScriptArchives(dir.path());
  EXPECT_EQ(archives.script[0].path, dir.file("qz_data.tvn"));
  EXPECT_EQ(*archives.readScript("Main"), text("new\0"sv));
  EXPECT_EQ(*archives.readScript("ONLY1"), (Bytes{0x00, 0x01, 0xFF}));
  EXPECT_FALSE(archives.readScript("nothing").ok());

  // Each call starts again from the files as they now are.
  std::remove(dir.file("qz_data2.tvn").c_str());
  // Reopening reads the folder again: script[1] is now empty and main falls back to the first
  // archive.
  archives.openScriptArchives(dir.path());
  EXPECT_TRUE(archives.script[1].empty());
  EXPECT_EQ(*archives.readScript("main"), text("old\0"sv));
}

TEST(Archives, OnlyMarkedArchivesFallBackToTheDiscPath) {
  struct Slot {
    const char* file;
    bool onDisc;
    const ArchiveIndex& (*get)(const Archives&);
  };
  // `onDisc` marks the archives that are looked for under the disc prefix when the game folder
  // lacks them. The others stay empty with an empty path.
  const Slot slots[] = {
      {"qz_gra.tvn", true, [](const Archives& a) -> const ArchiveIndex& { return a.gra[0]; }},
      {"qz_gra2.tvn", false, [](const Archives& a) -> const ArchiveIndex& { return a.gra[1]; }},
      {"qz_gra3.tvn", false, [](const Archives& a) -> const ArchiveIndex& { return a.gra[2]; }},
      {"qz_gjp.tvn", false, [](const Archives& a) -> const ArchiveIndex& { return a.gjp; }},
      {"qz_wav1.tvn", false, [](const Archives& a) -> const ArchiveIndex& { return a.wav[0]; }},
      {"qz_wav5.tvn", false, [](const Archives& a) -> const ArchiveIndex& { return a.wav[4]; }},
      {"qz_se0.tvn", true, [](const Archives& a) -> const ArchiveIndex& { return a.se[0]; }},
      {"qz_se1.tvn", true, [](const Archives& a) -> const ArchiveIndex& { return a.se[1]; }},
      {"qz_se2.tvn", true, [](const Archives& a) -> const ArchiveIndex& { return a.se[2]; }},
      {"qz_ogg1.tvn", true, [](const Archives& a) -> const ArchiveIndex& { return a.ogg[0]; }},
      {"qz_ogg2.tvn", false, [](const Archives& a) -> const ArchiveIndex& { return a.ogg[1]; }},
      {"qz_ogg3.tvn", false, [](const Archives& a) -> const ArchiveIndex& { return a.ogg[2]; }},
      {"qz_bgm.tvn", true, [](const Archives& a) -> const ArchiveIndex& { return a.bgm; }},
      {"qz_anim.tvn", false, [](const Archives& a) -> const ArchiveIndex& { return a.anim[0]; }},
      {"qz_anim2.tvn", false, [](const Archives& a) -> const ArchiveIndex& { return a.anim[1]; }},
  };
  TempDir game, disc;
  // The disc path is a prefix: the file name follows it with no separator added.
  const std::string cdDir = disc.path() + "/CD_";
  for (const Slot& s : slots)
    test::writeBytes(cdDir + s.file, rawArchive({{"ONDISC", text("d")}}, false));
  Archives archives;
  archives.openArchives(game.path(), cdDir);
  for (const Slot& s : slots) {
    SCOPED_TRACE(s.file);
    const ArchiveIndex& index = s.get(archives);
    EXPECT_EQ(index.path, s.onDisc ? cdDir + s.file : "");
    EXPECT_EQ(FindEntry(index, "ondisc"), s.onDisc ? 0 : -1);
  }
  // Entry data is read from the disc copy that the index came from.
  auto fromDisc = ReadEntry(archives.gra[0], 0);
  ASSERT_TRUE(fromDisc.ok());
  EXPECT_EQ(*fromDisc, text("d"));

  // A copy in the game folder wins over the disc.
  for (const Slot& s : slots)
    test::writeBytes(game.file(s.file), rawArchive({{"INGAME", text("g")}}, false));
  // Reopened with copies in both places, every slot, including the disc-marked ones, takes the
  // game folder's file.
  archives.openArchives(game.path(), cdDir);
  for (const Slot& s : slots) {
    EXPECT_EQ(s.get(archives).path, game.file(s.file));
    EXPECT_EQ(FindEntry(s.get(archives), "INGAME"), 0);
  }
}

}  // namespace
}  // namespace torvan
