/*
 * Reads one named section of the "effect" data into a list of entries and plays it.
 * readEffectSequence upper-cases each line, skips lines until the ":NAME" header, then feeds every
 * line to a SectionReader until the next ":" line. The reader turns F, N and S lines into entries
 * and writes its faults into the same EffectSequence it fills. playEffectSequence steps through
 * the entries on a FrameClock, drawing into the work or window surface, and after the loop always
 * shows the screen and puts the window offset back to 0, 0; PlayEffect joins the two and reports
 * the faults.
 */
#include "graphics/effect_sequence.h"

#include <algorithm>

#include "archive/archive_index.h"
#include "base/data_lines.h"
#include "base/host.h"
#include "base/log.h"
#include "base/number_text.h"
#include "base/sjis.h"
#include "graphics/blend.h"
#include "graphics/frame_clock.h"
#include "graphics/present.h"
#include "graphics/scene.h"
#include "graphics/screen_effects.h"
#include "graphics/sequence_state.h"
#include "graphics/surfaces.h"

namespace torvan {

namespace {

constexpr std::size_t kLastField = 199;    // F and S lines
constexpr std::size_t kLastNegative = 99;  // N lines
constexpr int kMaxMoveX = 800;
constexpr int kMaxMoveY = 600;

// Yields at most 200 fields, indexes 0 to 199, and the last one runs to the end of the line:
// "F,10," gives "F", "10" and an empty field, which ends the pair list in flashes.
std::vector<std::string_view> splitFields(std::string_view line) {
  std::vector<std::string_view> fields;
  for (std::size_t p = 0;;) {
    const std::size_t comma = line.find(',', p);
    fields.push_back(line.substr(p, comma == std::string_view::npos ? comma : comma - p));
    if (comma == std::string_view::npos || fields.size() > kLastField) break;
    p = comma + 1;
  }
  return fields;
}

class SectionReader {
 public:
  explicit SectionReader(EffectSequence& out) : out_(out) {}

  void line(std::string_view text) {
    const std::vector<std::string_view> f = splitFields(text);
    // text is never empty here, since readEffectSequence skips empty lines.
    switch (text[0]) {
      case 'F':
        flashes(f);
        break;
      case 'N':
        negatives(f);
        break;
      case 'S':
        shakes(f);
        break;
      default:
        break;
    }
  }

 private:
  void flashes(const std::vector<std::string_view>& f) {
    for (std::size_t k = 0; k + 1 < f.size() && k + 1 <= kLastField; k += 2) {
      const std::string_view code = f[k];
      // Returning ends the whole line, not just this pair.
      if (code.empty() || code[0] != 'F' || f[k + 1].empty()) return;
      EffectEntry entry;
      entry.ms = duration(f[k + 1]);
      if (code.size() == 1) {
        entry.kind = EffectKind::ShowFrame;
      } else if (code.size() == 4 || code.size() == 5) {
        entry.kind = code.size() == 4 ? EffectKind::Fill : EffectKind::Wash;
        // Written red, green, blue; kept blue, green, red as the surfaces are.
        entry.bgr = {colourComponent(code[3]), colourComponent(code[2]), colourComponent(code[1])};
        if (code.size() == 5) entry.level = colourComponent(code[4]);
      } else {
        out_.faults.push_back("code \"" + std::string(code) + "\" has no meaning; left out");
        // Unlike a missing "F", a code of the wrong length drops only its own pair and reading
        // goes on.
        continue;
      }
      add(entry);
    }
  }

  void negatives(const std::vector<std::string_view>& f) {
    // Odd fields become negatives and even fields frames, so "N,50,80" gives a negative for 50 ms,
    // then the frame for 80 ms.
    for (std::size_t k = 1; k < f.size() && k <= kLastNegative && !f[k].empty(); ++k) {
      EffectEntry entry;
      entry.kind = k % 2 == 1 ? EffectKind::Negative : EffectKind::ShowFrame;
      entry.ms = duration(f[k]);
      add(entry);
    }
  }

  void shakes(const std::vector<std::string_view>& f) {
    if (f.size() < 2) return;
    // One duration serves every move on the line.
    const int ms = duration(f[1]);
    for (std::size_t k = 2; k + 1 < f.size() && k + 1 <= kLastField; k += 2) {
      if (f[k].empty() || f[k + 1].empty()) return;
      EffectEntry entry;
      entry.kind = EffectKind::MoveWindow;
      entry.ms = ms;
      entry.x = held(parseNumber(f[k]), kMaxMoveX, "window move");
      entry.y = held(parseNumber(f[k + 1]), kMaxMoveY, "window move");
      add(entry);
    }
  }

  int duration(std::string_view field) {
    const int ms = parseNumber(field);
    // For example, 12000 reports a fault and gives 10000, and -5 gives 0.
    if (ms >= 0 && ms <= kMaxEffectEntryMs) return ms;
    out_.faults.push_back("duration " + std::to_string(ms) + " ms held to 0.." +
                          std::to_string(kMaxEffectEntryMs));
    return std::clamp(ms, 0, kMaxEffectEntryMs);
  }

  int held(int v, int limit, const char* what) {
    if (v >= -limit && v <= limit) return v;
    out_.faults.push_back(std::string(what) + " " + std::to_string(v) + " held to " +
                          std::to_string(limit) + " pixels");
    return std::clamp(v, -limit, limit);
  }

  void add(const EffectEntry& entry) {
    // full_ belongs to this reader, so only the first entry past the limit in a section reports a
    // fault.
    if (out_.entries.size() < kMaxEffectEntries) {
      out_.entries.push_back(entry);
    } else if (!full_) {
      full_ = true;
      out_.faults.push_back("more than " + std::to_string(kMaxEffectEntries) +
                            " entries; the rest are left out");
    }
  }

  EffectSequence& out_;
  bool full_ = false;
};

}  // namespace

EffectSequence readEffectSequence(std::span<const std::uint8_t> data, std::string_view name) {
  EffectSequence out;
  const std::string header = ":" + upperAscii(name);
  SectionReader reader(out);
  for (const std::string_view raw : splitDataLines(data)) {
    const std::string line = upperAscii(raw);
    if (line.empty()) continue;
    // The header line itself yields no entry; lines before it are ignored.
    if (!out.found) {
      out.found = line == header;
      continue;
    }
    // Any ":" line ends the section, a repeat of the same header included.
    if (line[0] == ':') break;
    reader.line(line);
  }
  return out;
}

void playEffectSequence(Host& host, Surfaces& s, SequenceState& run,
                        std::span<const EffectEntry> entries) {
  BusyScope busy(run);
  // Wash and Negative index work and previous by the screen's rows and pixels, so they are skipped
  // unless all three hold the same number of bytes.
  const bool sameSize = s.screen.pixels.size() == s.work.pixels.size() &&
                        s.screen.pixels.size() == s.previous.pixels.size();
  const std::size_t groups = static_cast<std::size_t>(s.screen.stride) / 8;
  // The negative stays in the work surface until a wash draws over it.
  bool negativeReady = false;
  FrameClock clock;
  FrameStart(host, clock);
  for (const EffectEntry& entry : entries) {
    // A stop is seen only between entries, and the frame and offset are still restored after the
    // loop.
    if (run.stopping()) break;
    switch (entry.kind) {
      case EffectKind::MoveWindow:
        setPictureOffset(host, s, entry.x, entry.y);
        break;
      case EffectKind::ShowFrame:
        showSurface(host, s, s.screen);
        break;
      case EffectKind::Fill:
        // Fill paints the window surface directly and leaves the back buffer untouched.
        s.window.fill(entry.bgr[0], entry.bgr[1], entry.bgr[2]);
        presentWindow(host, s);
        break;
      case EffectKind::Wash:
        if (!sameSize) break;
        s.previous.fill(entry.bgr[0], entry.bgr[1], entry.bgr[2]);
        s.work.fill(entry.bgr[0], entry.bgr[1], entry.bgr[2]);
        for (int y = 0; y < s.screen.height; ++y)
          BlendLevel(s.previous.row(y), s.screen.row(y), s.work.row(y), entry.level, groups);
        // The wash overwrote work, so the next Negative must rebuild it from screen.
        negativeReady = false;
        showSurface(host, s, s.work);
        break;
      case EffectKind::Negative:
        if (!sameSize) break;
        // screen does not change during the loop, so one inversion serves every later Negative
        // until a wash.
        if (!negativeReady) {
          for (std::size_t i = 0; i < s.screen.pixels.size(); ++i)
            s.work.pixels[i] = static_cast<std::uint8_t>(255 - s.screen.pixels[i]);
          negativeReady = true;
        }
        showSurface(host, s, s.work);
        break;
    }
    // Every entry is shown even when the frame before it ran late.
    FrameWait(host, clock, entry.ms);
  }
  showSurface(host, s, s.screen);
  setPictureOffset(host, s, 0, 0);
}

void PlayEffect(Host& host, Surfaces& s, SequenceState& run,
                std::span<const std::uint8_t> effectData, std::string_view name) {
  const EffectSequence sequence = readEffectSequence(effectData, name);
  const std::string shown = sjisToUtf8(name);
  for (const std::string& fault : sequence.faults)
    warn("scenario \"effect\", section \"" + shown + "\": " + fault);
  // The window offset is left as it stood, because no sequence runs.
  if (!sequence.found) {
    warn("scenario \"effect\" has no section \"" + shown + "\"; nothing shown");
    return;
  }
  playEffectSequence(host, s, run, sequence.entries);
}

}  // namespace torvan
