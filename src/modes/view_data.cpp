/*
 * Reads one labelled block of the "view" data into a ViewBlock and numbers the block's pictures
 * for the picture-seen flags. readViewBlock works on the upper-cased, non-empty lines and finds
 * the block's label. It hands each header line to Reader::header and each page line to
 * Reader::pictures or Reader::slot. All of these add faults to the same ViewRead and go on,
 * instead of stopping. Slot lines append their names to pictureOrder as they are read, and
 * galleryPictureList, picturePlaces and pictureSeenIndex look names up in that order.
 */
#include "modes/view_data.h"

#include <algorithm>

#include "base/data_lines.h"
#include "base/number_text.h"
#include "base/sjis.h"

namespace torvan {

namespace {

// The most lines one page block reads. Every line counts toward it, including lines without a
// colon and lines with an unknown key.
constexpr int kPageBlockLines = 41;

struct Line {
  int number;  // counted from 1 over every line of the data
  // Upper-cased, so labels, keys and picture names compare without regard to single-byte case.
  std::string text;
};

// The lines the reader looks at: upper-cased, without the empty ones and "{".
std::vector<Line> usefulLines(std::span<const std::uint8_t> data) {
  std::vector<Line> out;
  int number = 0;
  for (const std::string_view raw : splitDataLines(data)) {
    ++number;
    if (raw.empty() || raw == "{") continue;
    out.push_back({number, upperSjis(raw)});
  }
  return out;
}

// Splits at every comma and trims blanks and tabs from each field. The result always has at least
// one field: "" gives one empty field, and "A,,B" gives three with an empty middle.
std::vector<std::string> fields(std::string_view value) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = value.find(',', start);
    std::string_view f =
        value.substr(start, comma == std::string_view::npos ? comma : comma - start);
    while (!f.empty() && (f.front() == ' ' || f.front() == '\t')) f.remove_prefix(1);
    while (!f.empty() && (f.back() == ' ' || f.back() == '\t')) f.remove_suffix(1);
    out.emplace_back(f);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return out;
}

bool startsWithDigit(std::string_view s) {
  return !s.empty() && s[0] >= '0' && s[0] <= '9';
}

// Every check records a fault and carries on with a fallback value, so no single line ends the
// read.
class Reader {
 public:
  Reader(ViewRead& out) : out_(out) {}

  void fault(int line, const std::string& what) {
    out_.faults.push_back("line " + std::to_string(line) + ": " + what);
  }

  std::string name(int line, std::string_view text, std::size_t limit, const char* what) {
    if (text.size() > limit)
      fault(line, std::string(what) + " longer than " + std::to_string(limit) + " bytes; cut");
    return std::string(cutSjis(text, limit));
  }

  // Missing names leave empty pictures, and names past the third are dropped; either case records
  // one fault.
  void pictures(int line, std::string_view value, std::array<std::string, 3>& into) {
    const auto f = fields(value);
    if (f.size() != 3) fault(line, "GRA wants three picture names");
    for (std::size_t i = 0; i < 3; ++i)
      into[i] = i < f.size() ? name(line, f[i], kViewNameBytes, "picture name") : std::string();
  }

  ViewRect rect(std::string_view value) {
    // The defaults are ViewRect's own -1s. A rect left at -1 contains no point, because x >= -1
    // and x < -1 never hold together.
    const auto v = parseNumberList<4>(value, {-1, -1, -1, -1});
    return ViewRect{v[0], v[1], v[2], v[3]};
  }

  // k of a slot line, or 0 when it is not one of the 40 slots.
  int slotNumber(int line, std::string_view key) {
    // Returns 0 to mean "not a slot", since valid slots are 1..kViewSlots. For example, "0:" and
    // "41:" both give 0 with a fault.
    const int k = parseNumber(key);
    if (k < 1 || k > kViewSlots) {
      fault(line, "slot " + std::string(key) + " is not one of 1.." + std::to_string(kViewSlots));
      return 0;
    }
    return k;
  }

  void header(const Line& l, std::string_view key, std::string_view value, int& pages,
              std::array<std::string, 3>& gra) {
    ViewBlock& b = out_.block;
    if (key == "TYPE") {
      b.type = parseNumber(value);
      if (b.type < 0 || b.type > 3) {
        fault(l.number, "TYPE " + std::to_string(b.type) + " is not 0..3; 0 is used");
        b.type = kPictureGallery;
      }
    } else if (key == "GRA") {
      pictures(l.number, value, gra);
    } else if (key == "PLATE") {
      b.plate = name(l.number, value, kViewNameBytes, "picture name");
    } else if (key == "SET") {
      // Range-checked only after the header ends, in readViewBlock.
      pages = parseNumber(value);
    } else if (key == "THM_SIZE") {
      const auto v = parseNumberList<2>(value, {0, 0});
      b.thumbWidth = std::clamp(v[0], 0, 800);
      b.thumbHeight = std::clamp(v[1], 0, 600);
    } else if (key == "NEXT") {
      b.next = rect(value);
    } else if (key == "PREV") {
      b.prev = rect(value);
    } else if (key == "EXIT") {
      b.exit = rect(value);
    } else if (startsWithDigit(key)) {
      if (const int k = slotNumber(l.number, key)) {
        const auto v = parseNumberList<2>(value, {0, 0});
        b.slotX[std::size_t(k - 1)] = v[0];
        b.slotY[std::size_t(k - 1)] = v[1];
      }
    } else {
      fault(l.number, "unknown key \"" + sjisToUtf8(key) + "\"; left out");
    }
  }

  // The names go into pictureOrder before the slot number is checked, and whatever the TYPE. So a
  // slot with a bad number, or a scene slot's flag, scenario and title, still take up picture
  // numbers.
  void slot(const Line& l, std::string_view key, std::string_view value, ViewPage& page) {
    ViewBlock& b = out_.block;
    std::vector<std::string> f = fields(value);
    if (f.size() > kMaxSlotPictures) {
      fault(l.number,
            "more than " + std::to_string(kMaxSlotPictures) + " names; the rest are left out");
      f.resize(kMaxSlotPictures);
    }
    // The first picture's number is pictureOrder's size before this line. For example, a first
    // line "1:A,B" gives 0, and a later "2:C" gives 2. Empty names get no number, and s.pictures
    // skips them as well, so the slot's i-th picture stays flag firstNumber + i.
    const int number = static_cast<int>(b.pictureOrder.size());
    for (const std::string& p : f)
      if (!p.empty()) b.pictureOrder.push_back(std::string(cutSjis(p, kViewNameBytes)));
    const int k = slotNumber(l.number, key);
    if (!k) return;
    ViewSlot& s = page.thumbs[std::size_t(k - 1)];
    // Cleared first, so a slot given twice on a page keeps only its last line.
    s = ViewSlot{};
    s.listed = true;
    switch (b.type) {
      case kPictureGallery:
        s.firstNumber = number;
        for (const std::string& p : f)
          if (!p.empty()) s.pictures.push_back(name(l.number, p, kViewNameBytes, "picture name"));
        if (s.pictures.empty()) fault(l.number, "a picture slot without pictures");
        break;
      case kSceneGallery:
        // The slot is kept anyway. f always has a field 0; a missing scenario or title stays
        // empty.
        if (f.size() < 3) fault(l.number, "a scene slot wants a flag, a scenario and a title");
        s.flag = parseNumber(f[0]);
        if (s.flag < 0 || s.flag >= 1024) {
          fault(l.number, "flag E" + f[0] + " is not one of E0..E1023; the slot stays locked");
          // -1 marks a slot that no flag unlocks.
          s.flag = -1;
        }
        if (f.size() > 1) s.scenario = name(l.number, f[1], kViewScenarioBytes, "scenario name");
        if (f.size() > 2) s.title = name(l.number, f[2], kViewTitleBytes, "title");
        break;
      case kMusicRoom:
        // The whole value, commas included, is the description.
        s.title = name(l.number, value, kViewTitleBytes, "description");
        break;
      default:
        break;
    }
  }

 private:
  ViewRead& out_;
};

}  // namespace

ViewRead readViewBlock(std::span<const std::uint8_t> data, std::string_view blockName) {
  ViewRead out;
  ViewBlock& b = out.block;
  Reader r(out);
  const std::vector<Line> lines = usefulLines(data);
  const std::string label = ":" + upperSjis(blockName);
  std::size_t i = 0;
  while (i < lines.size() && lines[i].text != label) ++i;
  // A missing label adds no fault: found stays false and the block stays empty.
  if (i == lines.size()) return out;
  b.found = true;
  ++i;

  // A line "key:value"; false for one without a colon.
  auto split = [&](const Line& l, std::string_view& key, std::string_view& value) {
    const std::string_view t = l.text;
    // Only the first colon splits, so the value keeps any later colons.
    const std::size_t colon = t.find(':');
    if (colon == std::string_view::npos) {
      r.fault(l.number, "no \":\" between key and value; left out");
      return false;
    }
    key = t.substr(0, colon);
    value = t.substr(colon + 1);
    return true;
  };
  // A ":" line is the next block's label. It ends the header or a page without being consumed.
  auto endsBlock = [&](const Line& l) { return l.text[0] == ':'; };

  int pages = 0;
  std::array<std::string, 3> gra;
  bool closed = false;
  for (; i < lines.size() && !endsBlock(lines[i]); ++i) {
    // Any line starting with "}" closes the header. i moves past it so that page reading starts on
    // the next line.
    if (lines[i].text[0] == '}') {
      closed = true;
      ++i;
      break;
    }
    std::string_view key, value;
    if (split(lines[i], key, value)) r.header(lines[i], key, value, pages, gra);
  }
  const int headerEnd = i < lines.size() ? lines[i].number : 0;
  if (!closed) r.fault(headerEnd, "the header of " + label + " has no \"}\"");
  // For example, a missing SET or SET 0 gives one page, and SET 150 gives kMaxViewPages.
  if (pages < 1 || pages > kMaxViewPages) {
    const int used = std::clamp(pages, 1, kMaxViewPages);
    r.fault(headerEnd, "SET " + std::to_string(pages) + " is not 1.." +
                           std::to_string(kMaxViewPages) + "; " + std::to_string(used) +
                           " page(s) are used");
    pages = used;
  }

  // Every page exists even when the lines run out first. Such pages keep the header's pictures and
  // unlisted slots.
  b.pages.resize(static_cast<std::size_t>(pages));
  for (ViewPage& page : b.pages) {
    page.pictures = gra;
    int read = 0;
    // A page ends at a "}" line (consumed), after kPageBlockLines lines, or at a label. The next
    // page starts where this one stopped.
    for (; i < lines.size() && read < kPageBlockLines && !endsBlock(lines[i]); ++i, ++read) {
      if (lines[i].text[0] == '}') {
        ++i;
        break;
      }
      std::string_view key, value;
      if (!split(lines[i], key, value)) continue;
      if (key == "GRA")
        r.pictures(lines[i].number, value, page.pictures);
      else if (startsWithDigit(key))
        r.slot(lines[i], key, value, page);
      else
        r.fault(lines[i].number, "unknown key \"" + sjisToUtf8(key) + "\" in a page; left out");
    }
  }
  return out;
}

std::vector<std::string> galleryPictureList(const ViewBlock& block) {
  std::vector<std::string> list = block.pictureOrder;
  // Names past the 2000th have no picture-seen flag and are dropped.
  if (list.size() > kMaxGalleryPictures) list.resize(kMaxGalleryPictures);
  return list;
}

std::vector<int> picturePlaces(const std::vector<std::string>& list, std::string_view name) {
  // Cuts the name at its first 0 byte, if any, and upper-cases it to match the list. Every equal
  // entry's place is returned, in list order.
  const std::string wanted = upperSjis(name.substr(0, std::min(name.find('\0'), name.size())));
  std::vector<int> out;
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i] == wanted) out.push_back(static_cast<int>(i));
  return out;
}

int pictureSeenIndex(const std::vector<std::string>& list, std::string_view name) {
  const std::vector<int> places = picturePlaces(list, name);
  return places.empty() ? -1 : places.front();
}

}  // namespace torvan
