// torvan-tool game: writes a synthetic game as large as the biggest titles the player
// is made for, to measure the player at that size and to play it for hours.
//
// Every archive goes through the same writers as the demo's (archive, picture, sound,
// script and movie); only the payloads are synthetic, and they repeat: a handful of
// pictures and clips are encoded once and stored under thousands of names, so the game
// is made in minutes while its names and indexes are those of a real title.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "archive/archive_index.h"
#include "archive/archive_writer.h"
#include "archive/jpeg_encoder.h"
#include "archive/movie.h"
#include "archive/packed_picture_encoder.h"
#include "base/file_io.h"
#include "commands.h"
#include "save/global_data.h"
#include "script/variables.h"
#include "script_source.h"
#include "sound/ogg_encoder.h"
#include "sound/pcm.h"
#include "sound/wady_encoder.h"
#include "tool_support.h"

namespace torvan::tool {

namespace {

constexpr std::string_view kCommand = "game";

constexpr const char* kUsage =
    "usage: torvan-tool game SUBCOMMAND [ARGS...]\n"
    "Writes synthetic games to measure and soak the player with.\n\n"
    "subcommands:\n"
    "  fullsize -o DIR [--seed N] [--scenarios N] [--pages N] [--damage KIND]\n"
    "                                 a game the size of the largest titles\n\n"
    "'torvan-tool game SUBCOMMAND --help' explains each subcommand.\n"
    "Exit status: 0 done, 1 failure, 2 usage error.\n";

constexpr const char* kFullsizeUsage =
    "usage: torvan-tool game fullsize -o DIR [--seed N] [--scenarios N] [--pages N]\n"
    "                                 [--damage KIND] [--save-dir DIR]\n"
    "Writes a synthetic game of full size into DIR: scenarios chained from \"main\" through\n"
    "every scenario to an ending and back to the title, with voices, read marks,\n"
    "backgrounds, sprites, music, effects and choices that jump and call across\n"
    "scenarios; every archive kind a game folder may hold. Payloads repeat; names and\n"
    "indexes are those of a large title.\n"
    "  --seed N        the random seed (default 1): the same seed writes the same game\n"
    "  --scenarios N   scenario entries, 4..2000 (default 400); voices and pictures\n"
    "                  scale with it (60,000 voices and 2,000 pictures at 400)\n"
    "  --pages N       pages of story per chapter, 1..1000 (default 180)\n"
    "  --damage KIND   then damage one archive: \"truncated-voice\" (the last voice\n"
    "                  archive cut short in its last three entries), \"index-past-end\"\n"
    "                  (one picture record pointing past the end of its file) or\n"
    "                  \"picture-size\" (one packed picture that says it is twice as tall\n"
    "                  as its data makes)\n"
    "  --save-dir DIR  also write DIR/save0.dat, global data with every read mark of\n"
    "                  the story set, as a reader who has read it all leaves it\n"
    "Prints one line per archive and, with --damage, one \"damaged\" line per entry.\n";

struct Plan {
  std::uint32_t seed = 1;
  int scenarios = 400;
  int pages = 180;
  std::string damage;
  std::string saveDir;  // where to write global data with every read mark of the story

  int sides() const { return std::max(1, scenarios / 10); }
  // main, the chapters, the side scenes and the title.
  int chapters() const { return scenarios - 2 - sides(); }
  int voices() const { return scenarios * 150; }      // 60,000 at 400
  int oggVoices() const { return voices() * 3 / 4; }  // the rest are WADY
  int backgrounds() const { return scenarios * 7 / 2; }
  int sprites() const { return std::max(2, scenarios * 3 / 4); }  // and as many masks
};

std::string numbered(char prefix, int number, int digits) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%c%0*d", prefix, digits, number);
  return buf;
}

std::string voiceName(int n) {
  return numbered('V', n, 5);
}
std::string backgroundName(int n) {
  return numbered('A', n, 4);
}
std::string chapterName(int n) {
  return numbered('C', n, 3);
}
std::string sideName(int n) {
  return numbered('X', n, 3);
}

// ---- pictures -------------------------------------------------------------------------

Surface gradient(int w, int h, int variant) {
  Surface s;
  s.resize(w, h);
  for (int y = 0; y < h; ++y) {
    std::uint8_t* row = s.pixels.data() + std::size_t(y) * std::size_t(s.stride);
    for (int x = 0; x < w; ++x) {
      row[3 * x] = std::uint8_t((x * 255 / w + variant * 40) & 0xFF);
      row[3 * x + 1] = std::uint8_t((y * 255 / h + variant * 70) & 0xFF);
      row[3 * x + 2] = std::uint8_t(((x + y) * 127 / (w + h) + variant * 90) & 0xFF);
    }
  }
  return s;
}

// A flat figure: a filled ellipse on black, as sprites and their masks are drawn.
Surface figure(int w, int h, std::uint8_t b, std::uint8_t g, std::uint8_t r) {
  Surface s;
  s.resize(w, h);
  for (int y = 0; y < h; ++y) {
    std::uint8_t* row = s.pixels.data() + std::size_t(y) * std::size_t(s.stride);
    for (int x = 0; x < w; ++x) {
      const double dx = (x - w / 2.0) / (w / 2.0), dy = (y - h / 2.0) / (h / 2.0);
      if (dx * dx + dy * dy > 1) continue;
      row[3 * x] = b;
      row[3 * x + 1] = g;
      row[3 * x + 2] = r;
    }
  }
  return s;
}

// ---- sounds ---------------------------------------------------------------------------

Pcm tone(double seconds, int rate, double hz, int channels = 1) {
  Pcm pcm;
  pcm.format = WaveFormat::pcm16(channels, rate);
  const auto frames = static_cast<std::size_t>(seconds * rate);
  pcm.samples.resize(frames * std::size_t(channels));
  for (std::size_t i = 0; i < frames; ++i) {
    const double env = std::min(1.0, std::min(double(i), double(frames - i)) / (rate * 0.02));
    const auto v =
        static_cast<std::int16_t>(6000 * env * std::sin(2 * M_PI * hz * double(i) / rate));
    for (int c = 0; c < channels; ++c) pcm.samples[i * std::size_t(channels) + std::size_t(c)] = v;
  }
  return pcm;
}

// ---- scenarios ------------------------------------------------------------------------

constexpr const char* kSpeakers[] = {"少女", "少年", "先生", "店主", "＄０", "姉"};
constexpr const char* kOpenings[] = {
    "　坂道を上ると、", "　その日の午後、", "　港の風が、",           "　夕焼けの中で、",
    "　窓の外では、",   "　静かな部屋で、", "　遠くの汽笛が聞こえ、", "　古い手紙には、"};
constexpr const char* kMiddles[] = {
    "ふたりは黙って歩いた",   "誰かの笑い声がした", "海が光って見えた",   "鐘の音が響いていた",
    "約束のことを思い出した", "雨の匂いがした",     "灯りがひとつ点った", "猫が塀の上で眠っていた"};
constexpr const char* kEndings[] = {"。", "……。", "のだった。", "らしい。", "気がした。"};
constexpr const char* kSpoken[] = {"　ねえ、どこへ行くの？",       "　また明日、ここで会おう。",
                                   "　そんなこと、知らなかった。", "　少し休んでいこうか。",
                                   "　ありがとう。本当に。",       "　もう少しだけ、待って。"};
constexpr int kTransitions[] = {0, 1, 2, 5, 7, 10, 12, 13, 14, 15, 16, 21, 22};

template <std::size_t N>
const char* pick(std::mt19937& rng, const char* const (&list)[N]) {
  return list[rng() % N];
}

struct Story {
  const Plan& plan;
  std::mt19937 rng;
  int page = 0;  // pages written so far, over the whole game
  int voice = 0;
  int totalPages = 0;

  std::vector<int> marks{};  // every read mark the story sets

  int nextMark() {
    // Read marks spread over 1..80,000 however many pages there are.
    const int m = totalPages > 1 ? 1 + int(std::int64_t(page) * 79999 / (totalPages - 1)) : 1;
    ++page;
    marks.push_back(m);
    return m;
  }

  void pageOf(std::string& s) {
    s += "*mark " + std::to_string(nextMark()) + "\n";
    if (rng() % 4 != 0) {
      // A spoken line, voiced: voices run through every Ogg voice in turn.
      s += "*voice " + voiceName(voice % plan.oggVoices() + 1) + "\n";
      ++voice;
      s += std::string(">") + pick(rng, kSpeakers) + "\n";
      s += std::string(pick(rng, kSpoken)) + "\n";
    } else {
      s += std::string(pick(rng, kOpenings)) + pick(rng, kMiddles) + pick(rng, kEndings) + "\n";
      if (rng() % 2) s += std::string(pick(rng, kOpenings)) + pick(rng, kMiddles) + "。\n";
    }
    s += "\\\n";
  }

  std::string background() {
    return "*gra " + backgroundName(int(rng() % unsigned(plan.backgrounds())) + 1) + " " +
           std::to_string(kTransitions[rng() % std::size(kTransitions)]) + "\n";
  }

  void pages(std::string& s, int count, bool backgroundFirst = true) {
    for (int p = 0; p < count; ++p) {
      if (p % 20 == 0 && (p > 0 || backgroundFirst)) s += background();
      if (p % 7 == 3) {
        const int sprite = int(rng() % unsigned(plan.sprites())) + 1;
        s += "*gra " + numbered('B', sprite, 4) + (rng() % 2 ? " L10\n" : " R7\n");
      }
      if (p % 11 == 5) s += std::string("*se ") + (rng() % 2 ? "SE01" : "SE02") + "\n";
      if (p % 40 == 39) s += "*music " + std::to_string(1 + rng() % 2) + "\n";
      pageOf(s);
    }
  }

  // Chapter n (1-based): its pages, a choice half-way (the first item calls a side scene
  // and comes back, the second jumps ahead across a scenario), then the next chapter;
  // the last one clears the game and goes back to the title.
  std::string chapter(int n) {
    std::string s = "; chapter " + std::to_string(n) + "\n*title 第" + std::to_string(n) + "章\n";
    pages(s, plan.pages / 2);
    const int side = (n - 1) % plan.sides() + 1;
    const std::string ahead = n + 2 <= plan.chapters() ? chapterName(n + 2) : "STITLE";
    s += "*select\n{寄り道をする\n*call " + sideName(side) + "\n*go GOON\n{先を急ぐ\n*chain " +
         ahead + "\n}\n:GOON\n";
    pages(s, plan.pages - plan.pages / 2);
    if (n < plan.chapters()) return s + "*chain " + chapterName(n + 1) + "\n";
    return s + "*gameclr\n*chain STITLE\n";
  }

  std::string side(int n) {
    std::string s = "; side scene " + std::to_string(n) + "\n";
    pages(s, std::max(1, plan.pages / 4));
    return s + "*end\n";
  }

  // The first background of the second packed-picture archive: shown at once, so that
  // damage done to it is met in every run.
  int firstOfGra2() const {
    int n = plan.backgrounds() / 5 + 1;
    while (n % 3 != 1) ++n;
    return n;
  }

  std::string main() {
    // Like the demo, the story asks the hero's name after its first background.
    std::string s = "; the story starts here\n!S000=0;S028=1\n*gra S000 0\n*music 1\n*gra " +
                    backgroundName(firstOfGra2()) + " 22\n*setname\n";
    pages(s, std::max(1, plan.pages / 4), false);
    return s + "*chain " + chapterName(1) + "\n";
  }

  static std::string title() {
    return "!S000=1;S028=0\n*music 1\n:MENU\n*gra A0001 0\n*select\n{はじめから\n*chain main\n"
           "{つづきから\n*load\n*go MENU\n{終了\n*exitgame\n*go MENU\n}\n";
  }
};

// ---- writing --------------------------------------------------------------------------

struct Writer {
  std::string dir;
  bool failed = false;

  void archive(const std::string& file, const std::vector<ArchiveSource>& entries,
               ArchiveLayout layout = ArchiveLayout::General) {
    if (failed) return;
    Status s = writeArchive(dir + "/" + file, entries, layout);
    if (!s) {
      printError(kCommand, s.error());
      failed = true;
      return;
    }
    std::printf("%s\t%zu entries\n", file.c_str(), entries.size());
  }

  bool check(const Status& s) {
    if (!s && !failed) {
      printError(kCommand, s.error());
      failed = true;
    }
    return !failed;
  }

  template <class T>
  bool check(const Result<T>& r) {
    return check(r ? success() : Status(r.error()));
  }
};

Status compileScenario(std::vector<ArchiveSource>& out, const std::string& name,
                       const std::string& text) {
  std::vector<Error> warnings;
  auto entry = compileSource(name, text, warnings);
  if (!entry) return entry.error();
  if (!warnings.empty()) return warnings.front();
  out.push_back({name, std::move(*entry)});
  return success();
}

Status writeScenarios(Writer& w, const Plan& plan) {
  Story story{plan, std::mt19937(plan.seed)};
  story.totalPages = plan.chapters() * plan.pages + plan.sides() * std::max(1, plan.pages / 4) +
                     std::max(1, plan.pages / 4);
  std::vector<ArchiveSource> data;
  if (Status s = compileScenario(data, "main", story.main()); !s) return s;
  for (int n = 1; n <= plan.chapters(); ++n)
    if (Status s = compileScenario(data, chapterName(n), story.chapter(n)); !s) return s;
  for (int n = 1; n <= plan.sides(); ++n)
    if (Status s = compileScenario(data, sideName(n), story.side(n)); !s) return s;
  std::size_t bytes = 0;
  for (const ArchiveSource& a : data) bytes += a.data.size();
  w.archive("qz_data.tvn", data, ArchiveLayout::Script);
  // The title stands in the second script archive, which is searched first.
  std::vector<ArchiveSource> data2;
  if (Status s = compileScenario(data2, "STITLE", Story::title()); !s) return s;
  w.archive("qz_data2.tvn", data2, ArchiveLayout::Script);
  std::printf("scenario text\t%zu bytes, %d pages, %d voiced\n", bytes, story.page, story.voice);
  // A run that takes the first item of every choice meets this many before the title.
  std::printf("choices\t%d\n", plan.chapters());
  if (plan.saveDir.empty()) return success();
  // Global data as a reader who has read everything leaves it: skipping then runs
  // through the whole story.
  auto vars = std::make_unique<Variables>();
  for (int m : story.marks) vars->readMarks.set(std::size_t(m), true);
  std::error_code ec;
  std::filesystem::create_directories(plan.saveDir, ec);
  return writeFileAtomic(plan.saveDir + "/save0.dat", globalFlagsImage(*vars));
}

void writePictures(Writer& w, const Plan& plan) {
  // Every tenth background is a full 800x600 picture, the rest smaller.
  std::vector<Bytes> packedFull, packedSmall, jpegFull, jpegSmall;
  for (int v = 0; v < 3 && !w.failed; ++v) {
    auto pf = encodePicture(gradient(800, 600, v), PackOptions{false, true});
    auto ps = encodePicture(gradient(320, 240, v + 3), PackOptions{false, true});
    auto jf = encodeJpeg(gradient(800, 600, v + 6));
    auto js = encodeJpeg(gradient(320, 240, v + 9));
    if (!w.check(pf) || !w.check(ps) || !w.check(jf) || !w.check(js)) return;
    packedFull.push_back(*pf);
    packedSmall.push_back(*ps);
    jpegFull.push_back(*jf);
    jpegSmall.push_back(*js);
  }
  // The first fifth of the backgrounds are JPEG files, the rest packed pictures spread
  // over the three packed-picture archives.
  std::vector<ArchiveSource> gjp, gra[3];
  const int jpegCount = plan.backgrounds() / 5;
  for (int n = 1; n <= plan.backgrounds(); ++n) {
    const bool full = n % 10 == 1;
    const std::size_t v = std::size_t(n) % 3;
    if (n <= jpegCount)
      gjp.push_back({backgroundName(n), full ? jpegFull[v] : jpegSmall[v]});
    else
      gra[n % 3].push_back({backgroundName(n), full ? packedFull[v] : packedSmall[v]});
  }
  auto sprite = encodePicture(figure(200, 400, 90, 140, 200), PackOptions{true, false});
  auto mask = encodePicture(figure(200, 400, 255, 255, 255), PackOptions{true, false});
  if (!w.check(sprite) || !w.check(mask)) return;
  for (int n = 1; n <= plan.sprites(); ++n) {
    gra[0].push_back({numbered('B', n, 4), *sprite});
    gra[0].push_back({numbered('M', n, 4), *mask});
  }
  w.archive("qz_gjp.tvn", gjp);
  w.archive("qz_gra.tvn", gra[0]);
  w.archive("qz_gra2.tvn", gra[1]);
  w.archive("qz_gra3.tvn", gra[2]);
}

void writeSounds(Writer& w, const Plan& plan) {
  // Voices: Ogg Vorbis over the three voice archives (half, a third, a sixth), WADY
  // over the five WADY voice archives.
  std::vector<Bytes> ogg, wady;
  for (int v = 0; v < 3 && !w.failed; ++v) {
    auto o = encodeOggVorbis(tone(0.3, 22050, 300 + 60 * v), 0.0f);
    auto d = encodeWadyRuns(tone(0.3, 22050, 260 + 50 * v));
    if (!w.check(o) || !w.check(d)) return;
    ogg.push_back(*o);
    wady.push_back(*d);
  }
  std::vector<ArchiveSource> oggArchives[3];
  const int oggCount = plan.oggVoices();
  for (int n = 1; n <= oggCount; ++n) {
    const int k = n <= oggCount / 2 ? 0 : n <= oggCount * 5 / 6 ? 1 : 2;
    oggArchives[k].push_back({voiceName(n), ogg[std::size_t(n) % 3]});
  }
  for (int k = 0; k < 3; ++k) w.archive("qz_ogg" + std::to_string(k + 1) + ".tvn", oggArchives[k]);
  std::vector<ArchiveSource> wav[5];
  for (int n = oggCount + 1; n <= plan.voices(); ++n)
    wav[n % 5].push_back({voiceName(n), wady[std::size_t(n) % 3]});
  for (int k = 0; k < 5; ++k) w.archive("qz_wav" + std::to_string(k + 1) + ".tvn", wav[k]);

  // Music streamed with a loop, one-shot and looping effects.
  std::vector<ArchiveSource> bgm, se0, se1, se2;
  for (int m = 1; m <= 2; ++m) {
    WadyDeltaOptions o;
    o.loopStartFrame = 22050;
    auto music = encodeWadyDeltas(tone(6.0, 22050, 220 * m, 2), o);
    if (!w.check(music)) return;
    bgm.push_back({numbered('M', m, 2), *music});
  }
  for (int n = 1; n <= 2; ++n) {
    auto se = encodeWadyRuns(tone(0.2, 22050, 800 + 200 * n));
    if (!w.check(se)) return;
    se0.push_back({"SE0" + std::to_string(n), *se});
    se1.push_back({"SEH0" + std::to_string(n), *se});
  }
  auto loop = encodeWadyRuns(tone(1.0, 22050, 150));
  if (!w.check(loop)) return;
  se2.push_back({"SEL01", *loop});
  w.archive("qz_bgm.tvn", bgm);
  w.archive("qz_se0.tvn", se0);
  w.archive("qz_se1.tvn", se1);
  w.archive("qz_se2.tvn", se2);
}

void writeMovies(Writer& w) {
  std::vector<Bytes> pictures;
  std::vector<MovieFrame> frames;
  for (int f = 0; f < 3; ++f) {
    auto jpeg = encodeJpeg(gradient(160, 120, f));
    if (!w.check(jpeg)) return;
    pictures.push_back(*jpeg);
    frames.push_back(MovieFrame{});
  }
  MovieHeader header;
  header.frameCount = 3;
  header.frameTime = 100;
  header.width = 160;
  header.height = 120;
  auto movie = writeMovie(header, frames, pictures, {}, false);
  if (!w.check(movie)) return;
  w.archive("qz_anim.tvn", {{"MV01", *movie}});
  w.archive("qz_anim2.tvn", {{"MV02", *movie}});
}

// ---- damage ---------------------------------------------------------------------------

// The index record of entry `at` of a general-layout archive held in `file`.
std::size_t recordAt(const ArchiveIndex& index, std::int32_t at) {
  return 8 + std::size_t(index.l + 8) * std::size_t(at);
}

void storeI32(Bytes& b, std::size_t at, std::int32_t v) {
  for (int k = 0; k < 4; ++k) b[at + std::size_t(k)] = std::uint8_t(std::uint32_t(v) >> (8 * k));
}

Status damage(const std::string& dir, const Plan& plan) {
  const bool truncate = plan.damage == "truncated-voice";
  const std::string file = dir + (truncate ? "/qz_ogg3.tvn" : "/qz_gra2.tvn");
  auto bytes = readFile(file);
  if (!bytes) return bytes.error();
  auto index = loadArchiveIndex(file, ArchiveLayout::General, true);
  if (!index) return index.error();
  if (index->n < 4) return Error{file, "", "too few entries to damage"};
  auto say = [&](std::int32_t at) {
    std::printf("damaged\t%s\t%s\n", file.c_str(), index->storedNames[std::size_t(at)].c_str());
  };
  if (truncate) {
    // Cut inside the third entry from the end: it and the two after it run past the end.
    const std::int32_t first = index->n - 3;
    bytes->resize(std::size_t(index->offsets[std::size_t(first)]) + 1);
    for (std::int32_t at = first; at < index->n; ++at) say(at);
  } else {
    // The first background of the archive, which the story shows at once: its record
    // points past the end, or its picture says it is twice as tall as its data makes.
    const std::int32_t at = 0;
    const std::size_t record = recordAt(*index, at) + std::size_t(index->l);
    if (plan.damage == "index-past-end") {
      storeI32(*bytes, record, std::int32_t(bytes->size()) + 16);
    } else {
      // The packed header's height (at 14) doubled: the data makes half the picture.
      const std::size_t height = std::size_t(index->offsets[std::size_t(at)]) + 14;
      const unsigned h = 2u * (unsigned((*bytes)[height]) | unsigned((*bytes)[height + 1]) << 8);
      (*bytes)[height] = std::uint8_t(h);
      (*bytes)[height + 1] = std::uint8_t(h >> 8);
    }
    say(at);
  }
  return writeFileAtomic(file, *bytes);
}

std::optional<int> number(const ParsedArgs& a, std::string_view name, int lo, int hi, int fallback,
                          bool& bad) {
  const std::string* v = a.option(name);
  if (!v) return fallback;
  std::size_t used = 0;
  long n = 0;
  try {
    n = std::stol(*v, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  if (used != v->size() || n < lo || n > hi) {
    bad = true;
    return std::nullopt;
  }
  return int(n);
}

int fullsize(Args args) {
  auto parsed = parseArgs(
      args, {"-o", "--output", "--seed", "--scenarios", "--pages", "--damage", "--save-dir"});
  if (!parsed) return usageError(kCommand, parsed.error().fault);
  if (parsed->help) {
    std::fputs(kFullsizeUsage, stdout);
    return kExitOk;
  }
  const std::string* out = parsed->option("-o");
  if (!out) out = parsed->option("--output");
  if (!out || !parsed->positional.empty()) return usageError(kCommand, "expected -o DIR only");
  Plan plan;
  bool bad = false;
  plan.seed = std::uint32_t(number(*parsed, "--seed", 0, 1 << 30, 1, bad).value_or(0));
  plan.scenarios = number(*parsed, "--scenarios", 4, 2000, 400, bad).value_or(0);
  plan.pages = number(*parsed, "--pages", 1, 1000, 180, bad).value_or(0);
  if (bad) return usageError(kCommand, "--seed, --scenarios or --pages out of range");
  if (const std::string* d = parsed->option("--save-dir")) plan.saveDir = *d;
  if (const std::string* d = parsed->option("--damage")) {
    if (*d != "truncated-voice" && *d != "index-past-end" && *d != "picture-size")
      return usageError(kCommand,
                        "--damage must be truncated-voice, index-past-end or picture-size");
    plan.damage = *d;
  }

  std::error_code ec;
  std::filesystem::create_directories(*out, ec);
  if (ec) {
    printError(kCommand, Error{*out, "", "cannot make the folder: " + ec.message()});
    return kExitFailure;
  }
  Writer w{*out};
  if (!w.check(writeScenarios(w, plan))) return kExitFailure;
  writePictures(w, plan);
  writeSounds(w, plan);
  writeMovies(w);
  if (w.failed) return kExitFailure;
  if (!plan.damage.empty() && !w.check(damage(*out, plan))) return kExitFailure;
  return kExitOk;
}

}  // namespace

int gameCommand(Args args) {
  return runSubcommand(args, kCommand, kUsage, {{"fullsize", fullsize}});
}

}  // namespace torvan::tool
