/*
 * Tests the reading side of a translation pack: a PO catalog written and read back field by field,
 * damaged catalogs refused with the file named, the pack.json manifest parsed or refused, and line
 * contexts split back into a script name and a line number. PackFixture builds a game folder with
 * one archive whose SHA-256 the manifest records, a font and two PO files. Each load test spoils
 * one piece of that folder and checks what loadTranslationPack returns against the warnings caught
 * through the global sink. A WarningCapture must be made before the load, so that the list starts
 * empty and the sink is reset afterwards.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/log.h"
#include "test_support.h"
#include "text/translation_catalog.h"
#include "text/translation_pack.h"

namespace torvan {
namespace {

using test::TempDir;
using test::writeText;

// Filled by collect, the sink installed by WarningCapture; it is global so every test reads the
// same list, and only a fresh WarningCapture empties it.
std::vector<std::string> gWarnings;
void collect(std::string_view line) {
  gWarnings.emplace_back(line);
}

// Warnings said while the object lives.
struct WarningCapture {
  WarningCapture() {
    gWarnings.clear();
    setWarningSink(collect);
  }
  // Resetting the sink ends the capture, so warnings said after this object dies never reach
  // gWarnings.
  ~WarningCapture() { setWarningSink(nullptr); }
};

Bytes bytesOf(std::string_view text) {
  return Bytes(text.begin(), text.end());
}

// A PO header entry with an empty msgid that declares UTF-8 and the language; the damaged cases
// show that a file whose charset is not UTF-8 is refused.
const std::string kHeader =
    "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n"
    "\"Language: en\\n\"\n\n";

TEST(TranslationCatalog, WritesAndReadsBackEveryField) {
  Catalog in;
  in.language = "en";
  // The three entries cover a translation with a newline and escaped quotes, a translator's
  // comment, the fuzzy flag and an empty context (a system text), so every field must survive the
  // escaping.
  in.entries = {
      {"harbour@12", "　坂を下りると、港は夕風の中だった。",
       "Down the slope, the harbour\nlay in the evening \"wind\".", "speaker: none", false},
      {"harbour@40", "どこへ行ってみよう。", "Where to?", "", true},
      {"", "少女", "Girl", "", false}};
  auto text = writeCatalog(in);
  ASSERT_TRUE(text) << text.error().text();
  auto out = readCatalog(bytesOf(*text), "x.po");
  ASSERT_TRUE(out) << out.error().text();
  EXPECT_EQ(out->language, "en");
  ASSERT_EQ(out->entries.size(), in.entries.size());
  for (std::size_t i = 0; i < in.entries.size(); ++i) {
    const CatalogEntry &a = in.entries[i], &b = out->entries[i];
    EXPECT_EQ(a.context, b.context);
    EXPECT_EQ(a.original, b.original);
    EXPECT_EQ(a.translation, b.translation);
    EXPECT_EQ(a.comment, b.comment);
    EXPECT_EQ(a.fuzzy, b.fuzzy);
  }
}

TEST(TranslationCatalog, DamagedFilesAreErrorsNamingTheFile) {
  // Each case is damaged in one way only, and whatever the damage, the error must carry the file
  // name given to readCatalog.
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"unclosed string", kHeader + "msgctxt \"a@1\"\nmsgid \"x\nmsgstr \"y\"\n"},
      {"msgstr without msgid", kHeader + "msgstr \"y\"\n"},
      {"another charset",
       "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=ISO-8859-1\\n\"\n\n"
       "msgid \"x\"\nmsgstr \"\xE9\"\n"},
      {"bytes that are not UTF-8", kHeader + "msgid \"x\"\nmsgstr \"\xFF\xFE\"\n"},
      {"no header and not UTF-8", "msgid \"x\"\nmsgstr \"\x82\xA0\"\n"},
      {"a header that is not UTF-8",
       "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\"Language: "
       "e\x89\\n\"\n"},
      {"binary noise", std::string("\x00\x01\x02\xFFmsgid", 9)},
  };
  for (const auto& [what, text] : cases) {
    auto out = readCatalog(bytesOf(text), "tl/en/harbour.po");
    ASSERT_FALSE(out) << what;
    EXPECT_EQ(out.error().file, "tl/en/harbour.po") << what;
  }
}

TEST(TranslationPackManifest, ReadsAFullManifestAndRefusesBadOnes) {
  auto good =
      parseManifest(bytesOf(R"({"language":"en","name":"English","font":{"family":"DejaVu Sans",
                  "file":"f.ttf","size":20},"archives":{"qz_data.tvn":"ABCD"}})"),
                    "pack.json");
  ASSERT_TRUE(good) << good.error().text();
  EXPECT_EQ(good->language, "en");
  EXPECT_EQ(good->name, "English");
  EXPECT_EQ(good->fontFamily, "DejaVu Sans");
  EXPECT_EQ(good->fontFile, "f.ttf");
  EXPECT_EQ(good->fontSize, 20);
  // The manifest said "ABCD": hashes are kept in lower case, so comparing them with fileSha256's
  // lower-case hex does not depend on how the pack wrote them.
  EXPECT_EQ(good->archives.at("qz_data.tvn"), "abcd");
  auto again = parseManifest(bytesOf(manifestJson(*good)), "pack.json");
  ASSERT_TRUE(again);
  EXPECT_EQ(again->archives, good->archives);

  // Besides malformed JSON and wrong types, a language or font file that climbs out of the pack
  // folder with "../" is refused.
  const std::vector<std::pair<const char*, const char*>> bad = {
      {"not JSON", "{\"language\":"},
      {"an array", "[1,2]"},
      {"no language", R"({"font":{"family":"A","size":20}})"},
      {"a language that leaves the folder",
       R"({"language":"../x","font":{"family":"A","size":20}})"},
      {"no font", R"({"language":"en"})"},
      {"a font with no face", R"({"language":"en","font":{"size":20}})"},
      {"a font file outside the pack", R"({"language":"en","font":{"file":"../f.ttf","size":20}})"},
      {"a size of nothing", R"({"language":"en","font":{"family":"A","size":0}})"},
      {"a size that is text", R"({"language":"en","font":{"family":"A","size":"20"}})"},
      {"a hash that is a number",
       R"({"language":"en","font":{"family":"A","size":20},"archives":{"a":1}})"},
  };
  for (const auto& [what, text] : bad) EXPECT_FALSE(parseManifest(bytesOf(text), "p")) << what;
}

TEST(TranslationPackManifest, LineContextsRoundTripAndRejectOthers) {
  // The script name is lower-cased on the way ("Harbour" becomes "harbour"), which is what lets
  // lookups ignore case.
  auto key = splitLineContext(lineContext("Harbour", 123));
  ASSERT_TRUE(key);
  EXPECT_EQ(key->first, "harbour");
  EXPECT_EQ(key->second, 123);
  // Refused: no "@", an empty name, an empty number, a negative one, trailing letters, and
  // 99999999999, which is larger than an int can hold.
  for (const char* other :
       {"", "menu", "@12", "harbour@", "harbour@-1", "harbour@1x", "harbour@99999999999"})
    EXPECT_FALSE(splitLineContext(other)) << other;
}

// A game folder with one archive and a pack for it.
struct PackFixture {
  TempDir game;
  std::string folder = game.path() + "/tl/en";
  std::string hash;

  PackFixture() {
    // The hash is the standard one (packs are made on one machine and read on others,
    // in a browser too): FIPS 180-2's first example.
    writeText(game.file("abc"), "abc");
    EXPECT_EQ(*fileSha256(game.file("abc")),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    writeText(game.file("qz_data.tvn"), "scenario bytes");
    hash = *fileSha256(game.file("qz_data.tvn"));
    manifest(hash, "font.ttf");
    writeText(folder + "/harbour.po",
              kHeader +
                  "msgctxt \"harbour@10\"\nmsgid \"どこへ行ってみよう。\"\nmsgstr "
                  "\"Where to?\"\n\nmsgctxt \"harbour@30\"\nmsgid \"違う行\"\nmsgstr "
                  "\"Stale\"\n\n#, fuzzy\nmsgctxt \"harbour@50\"\nmsgid \"港\"\nmsgstr "
                  "\"Port\"\n");
    writeText(folder + "/system.po", kHeader + "msgid \"少女\"\nmsgstr \"Girl\"\n");
  }
  void manifest(const std::string& archiveHash, const std::string& fontFile) {
    writeText(folder + "/pack.json", R"({"language":"en","font":{"file":")" + fontFile +
                                         R"(","size":20},"archives":{"qz_data.tvn":")" +
                                         archiveHash + "\"}}");
    // Only font.ttf gets written, so a manifest naming any other font points at a missing file.
    if (fontFile == "font.ttf") writeText(folder + "/font.ttf", "face");
  }
};

TEST(TranslationPackLoad, UsesCurrentEntriesOnlyAndSaysEachStaleOneOnce) {
  PackFixture f;
  WarningCapture capture;
  auto pack = loadTranslationPack(f.game.path(), "", "en");
  ASSERT_TRUE(pack);
  EXPECT_TRUE(gWarnings.empty());
  OnceWarnings once;
  // "HARBOUR" finds "harbour@10" because the script name is lower-cased; the script's text is
  // passed in its own encoding from test::sjis, while the catalog holds UTF-8.
  EXPECT_EQ(translatedLine(*pack, once, "HARBOUR", 10, test::sjis("どこへ行ってみよう。")),
            "Where to?");
  EXPECT_FALSE(translatedLine(*pack, once, "harbour", 11, test::sjis("どこへ行ってみよう。")));
  EXPECT_FALSE(translatedLine(*pack, once, "harbour", 50, test::sjis("港"))) << "fuzzy";
  for (int i = 0; i < 3; ++i)
    EXPECT_FALSE(translatedLine(*pack, once, "harbour", 30, test::sjis("新しい行")));
  ASSERT_EQ(gWarnings.size(), 1u);
  EXPECT_NE(gWarnings[0].find("harbour@30"), std::string::npos) << gWarnings[0];
  EXPECT_EQ(translatedSystemText(*pack, "少女"), "Girl");
}

TEST(TranslationPackLoad, EachFaultIsOneWarningAndNoCrash) {
  struct Case {
    const char* what;
    void (*spoil)(PackFixture&);
    bool packLoads;
    const char* warned;
  };
  const Case cases[] = {
      {"no pack", [](PackFixture& f) { std::filesystem::remove_all(f.folder); }, false,
       "no pack.json"},
      {"another game version", [](PackFixture& f) { f.manifest(std::string(64, '0'), "font.ttf"); },
       false, "another version of qz_data.tvn"},
      {"a missing archive",
       [](PackFixture& f) { std::filesystem::remove(f.game.file("qz_data.tvn")); }, false,
       "qz_data.tvn"},
      {"a missing font", [](PackFixture& f) { f.manifest(f.hash, "gone.ttf"); }, false, "gone.ttf"},
      {"a damaged manifest", [](PackFixture& f) { writeText(f.folder + "/pack.json", "{"); }, false,
       "pack.json"},
      {"a damaged PO file",
       [](PackFixture& f) { writeText(f.folder + "/harbour.po", "msgid \"x\nmsgstr"); }, true,
       "harbour.po"},
      {"a FIFO for a PO file",
       [](PackFixture& f) {
         std::filesystem::remove(f.folder + "/harbour.po");
         // A FIFO with no writer would block a plain read, so the loader must notice it is not a
         // regular file and warn instead of hanging.
         ASSERT_EQ(mkfifo((f.folder + "/harbour.po").c_str(), 0644), 0);
       },
       true, "harbour.po"},
  };
  for (const Case& c : cases) {
    PackFixture f;
    c.spoil(f);
    WarningCapture capture;
    // An empty data folder means only the game's own tl folder is searched.
    auto pack = loadTranslationPack(f.game.path(), "", "en");
    EXPECT_EQ(pack.has_value(), c.packLoads) << c.what;
    ASSERT_EQ(gWarnings.size(), 1u) << c.what;
    EXPECT_NE(gWarnings[0].find(c.warned), std::string::npos) << c.what << ": " << gWarnings[0];
    if (pack) {
      OnceWarnings once;
      EXPECT_FALSE(translatedLine(*pack, once, "harbour", 10, test::sjis("どこへ行ってみよう。")))
          << c.what;
      EXPECT_EQ(translatedSystemText(*pack, "少女"), "Girl") << c.what;
    }
  }
}

TEST(TranslationPackLoad, FallsBackToTheUsersDataFolder) {
  PackFixture f;
  TempDir data;
  std::filesystem::create_directories(data.path() + "/tl");
  // The pack now exists only under the user's data folder, so the load succeeds only by falling
  // back there, and pack->folder records where it was found.
  std::filesystem::rename(f.folder, data.path() + "/tl/en");
  auto pack = loadTranslationPack(f.game.path(), data.path(), "en");
  ASSERT_TRUE(pack);
  EXPECT_EQ(pack->folder, data.path() + "/tl/en");
}

}  // namespace
}  // namespace torvan
