/*
 * Builds the story scene. The background comes from an archive picture or a colour code, sprites
 * are placed by position, and each sprite's picture and mask are cached in round-robin slots.
 * SetSprites parses a sprite list into position names and loads any uncached names; ComposeScene
 * then draws the background and the sprites into the scene surface through positionSlots, so it
 * relies on SetSprites having run since the names last changed. Parts pictures go straight onto
 * the window, with pixels of one key colour skipped.
 */
#include "graphics/scene.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "archive/archives.h"
#include "archive/load_picture.h"
#include "base/host.h"
#include "graphics/blend.h"
#include "graphics/picture_files.h"
#include "graphics/present.h"
#include "graphics/sequence_state.h"
#include "graphics/sprite_draw.h"
#include "graphics/surfaces.h"
#include "graphics/tone_kernels.h"

namespace torvan {

namespace {

// Background names and colour codes are kept cut to this many characters in the layers.
constexpr std::size_t kBackgroundNameMax = 29;

// Only ASCII a to z are changed; every other byte passes through as it is.
std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

void copyInto(Surface& dst, const Surface& src, int x, int y) {
  copyRect(dst, x, y, src, 0, 0, src.width, src.height);
}

// Fills dst from src starting at (sx, sy), as much as both hold.
void copyRectFrom(Surface& dst, const Surface& src, int sx, int sy) {
  // What is left of src past (sx, sy), capped by dst; an 80-pixel-wide source read from sx 48
  // gives at most 32 columns.
  const int w = std::min(dst.width, src.width - sx), h = std::min(dst.height, src.height - sy);
  if (w <= 0 || h <= 0) return;
  for (int r = 0; r < h; ++r) std::memcpy(dst.row(r), src.row(sy + r) + sx * 3, std::size_t(w) * 3);
}

}  // namespace

// One hex digit scaled by 16, so 'f' gives 15 * 16 = 240. 'g' or 'G' stands for the full 255, and
// anything else, including a 0 byte, gives 0.
std::uint8_t colourComponent(char c) {
  if (isDigit(c)) return static_cast<std::uint8_t>((c - '0') * 16);
  if (c >= 'a' && c <= 'f') return static_cast<std::uint8_t>((c - 'a' + 10) * 16);
  if (c >= 'A' && c <= 'F') return static_cast<std::uint8_t>((c - 'A' + 10) * 16);
  if (c == 'g' || c == 'G') return 255;
  return 0;
}

void loadSystemPictures(Surfaces& s, Archives& archives) {
  SystemPictures& p = s.system;
  const std::pair<const char*, Surface*> pictures[] = {
      {"sys_sw", &p.sysSw},         {"sys_sw2", &p.sysSw2},    {"dy_base", &p.dyBase},
      {"sys_qbtn", &p.sysQbtn},     {"AUTO_BAR", &p.autoBar},  {"AUTO_CR", &p.autoCr},
      {"sys_clickw", &p.sysClickw}, {"sys_empty", &p.sysEmpty}};
  // The results are not checked, so a system picture that fails to load leaves its surface as it
  // was.
  for (auto [name, target] : pictures) LoadPicture(archives, name, *target);
  // dyBaseHalf is only sized here, to half of dyBase's height (an odd height rounds down), and
  // only when dyBase is not empty.
  if (!p.dyBase.empty()) p.dyBaseHalf.resize(p.dyBase.width, p.dyBase.height / 2);
  // The first quick button is the sys_qbtn sheet from column 48 on.
  copyRectFrom(s.quickButton[0], p.sysQbtn, 48, 0);
}

bool loadBackground(Surfaces& s, Archives& archives, std::string_view name) {
  // The name is recorded before the load, so it is kept even when the load fails.
  s.layers.backgroundName = std::string(name.substr(0, kBackgroundNameMax));
  return loadScriptPicture(archives, name, s.background, kScenePictureLimit);
}

void fillBackground(Surfaces& s, std::string_view code) {
  s.layers.backgroundName = std::string(code.substr(0, kBackgroundNameMax));
  std::array<std::uint8_t, 3> bgr{};
  for (std::size_t k = 0; k < 3; ++k)
    bgr[k] = colourComponent(k + 1 < code.size() ? code[k + 1] : 0);
  s.background.fill(bgr[0], bgr[1], bgr[2]);
}

void clearAllSprites(SceneLayers& l) {
  l.spriteCount = 0;
  for (auto& n : l.positionNames) n.clear();
}

std::string spritesString(const SceneLayers& l) {
  return l.positionNames[0] + "," + l.positionNames[1];
}

std::string placeSprite(SceneLayers& l, std::string_view name, bool left, bool right) {
  if (left || right) {
    // When one sprite is shown, a right placement first clears position 0, so the new sprite
    // stands alone.
    if (right && l.spriteCount == 1) l.positionNames[0].clear();
    l.positionNames[left ? 0 : 1] = upper(name);
    return spritesString(l);
  }
  // Without a side, every position but the first is cleared and the name comes back as given, not
  // upper-cased; position 0 itself is left untouched.
  for (int p = 1; p < SceneLayers::kPositions; ++p) l.positionNames[p].clear();
  return std::string(name);
}

int SetSprites(Surfaces& s, Archives& archives, std::string_view list) {
  SceneLayers& l = s.layers;
  // The list ends at its first NUL byte and is upper-cased, so lookups against the slot names
  // ignore case.
  const std::string text = upper(list.substr(0, std::min(list.find('\0'), list.size())));
  std::array<std::string, SceneLayers::kPositions> fields;
  std::size_t fieldCount = 0;
  {
    std::size_t start = 0;
    // Splits on commas into at most kPositions fields; once the fields are full, any text after
    // the last field's comma is dropped.
    while (fieldCount < fields.size()) {
      const std::size_t comma = text.find(',', start);
      fields[fieldCount++] =
          text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
  }
  const bool trailingComma = !text.empty() && text.back() == ',';
  for (std::size_t p = 0; p < fields.size(); ++p) {
    // A "-" field keeps that position's current name, and positions past the given fields are
    // cleared.
    if (p < fieldCount && fields[p] == "-") continue;
    l.positionNames[p] = p < fieldCount ? fields[p] : std::string();
  }

  int last = -1;
  for (int p = SceneLayers::kPositions - 1; p >= 0; --p)
    if (!l.positionNames[p].empty()) {
      last = p;
      break;
    }
  if (last < 0) {
    l.spriteCount = 0;
    return 0;
  }
  int transition = 1;
  const std::string& lastName = l.positionNames[last];
  // A last name that starts with a digit is a transition number, not a sprite: its leading digits
  // are read and that position is dropped. For example "A,B,12" gives transition 12 and two
  // sprites; without such a number the transition is 1.
  if (isDigit(lastName[0])) {
    transition = 0;
    for (char ch : lastName) {
      if (!isDigit(ch)) break;
      // The cap keeps transition * 10 from overflowing int on a long run of digits.
      transition = std::min(transition * 10 + (ch - '0'), 1000000);
    }
    l.positionNames[last].clear();
    l.spriteCount = last;
  } else {
    l.spriteCount = last + 1;
  }
  // A trailing comma counts one more, empty, position after the last name: "A," splits into "A"
  // and "", so the count goes from 1 to 2.
  if (trailingComma &&
      l.spriteCount<SceneLayers::kPositions&& static_cast<int>(fieldCount) - 1> last)
    ++l.spriteCount;

  // Fill the cache; a load may overwrite a slot an earlier position found, so the scan
  // starts again after every load until a pass loads nothing. Each pass loads at most
  // one picture and there are fewer positions than slots, so this ends.
  for (bool loaded = true; loaded;) {
    loaded = false;
    for (int p = 0; p < l.spriteCount && !loaded; ++p) {
      const std::string& name = l.positionNames[p];
      if (name.empty()) continue;
      auto it = std::find(l.slotNames.begin(), l.slotNames.end(), name);
      // A name already in a slot reuses it without loading again.
      if (it != l.slotNames.end()) {
        l.positionSlots[p] = static_cast<std::int32_t>(it - l.slotNames.begin());
        continue;
      }
      // Slots are taken round-robin from nextSlot, and the name that held the slot is dropped. The
      // mask is the name with its first letter replaced by M. The slot takes the name even if a
      // load fails.
      const int slot = l.nextSlot;
      l.slotNames[slot] = name;
      loadScriptPicture(archives, name, s.spritePicture(slot), kScenePictureLimit);
      loadScriptPicture(archives, "M" + name.substr(1), s.spriteMask(slot), kScenePictureLimit);
      l.nextSlot = (slot + 1) % SceneLayers::kSlots;
      loaded = true;
    }
  }
  return transition;
}

void ComposeScene(Surfaces& s, const SpritePlaces& places) {
  SceneLayers& l = s.layers;
  copyInto(s.scene, s.background, 0, 0);
  const auto& at = places.centres;
  auto draw = [&](int position, int centre) {
    if (l.positionNames[position].empty()) return;
    const int slot = l.positionSlots[position];
    const Surface& sprite = s.spritePicture(slot);
    // The sprite is centred across its centre and drawn from the top edge; a 200-wide sprite at
    // centre 400 starts at x 300.
    DrawMaskedSprite(s.scene, sprite, s.spriteMask(slot), centre - sprite.width / 2, 0);
  };
  const bool swapped = places.swapped;
  // Each count uses its own run of centres: one sprite entry 0, two entries 1 and 2, three entries
  // 3 to 5, four entries 6 to 9. Later draws cover earlier ones.
  switch (l.spriteCount) {
    case 1:
      draw(0, at[0]);
      break;
    case 2:
      // Swapped reverses the drawing order, so position 0 ends up over position 1 instead of under
      // it.
      if (swapped) {
        draw(1, at[2]);
        draw(0, at[1]);
      } else {
        draw(0, at[1]);
        draw(1, at[2]);
      }
      break;
    case 3:
      draw(0, at[3]);
      draw(2, at[5]);
      // Position 1, in the middle, is drawn last and lies over the two beside it.
      draw(1, at[4]);
      break;
    case 4:
      if (swapped) {
        draw(3, at[9]);
        draw(2, at[8]);
        draw(0, at[6]);
        draw(1, at[7]);
      } else {
        draw(0, at[6]);
        draw(1, at[7]);
        draw(3, at[9]);
        draw(2, at[8]);
      }
      break;
    default:
      break;
  }
}

void ApplyTone(Surface& s, const Tone& tone) {
  switch (tone.kind) {
    case 1: {
      const std::int32_t level = tone.level;
      if (level >= 0 && level <= 16) {
        // (b * level) >> 4 is (b * level * 16) >> 8, the darken blend, and stays in range.
        Darken(s, s, level * 16);
        break;
      }
      // Levels outside 0..16 take this byte loop, which multiplies each of the width * 3 bytes by
      // level in 64 bits and shifts by 4.
      for (int y = 0; y < s.height; ++y) {
        std::uint8_t* p = s.row(y);
        for (int i = 0; i < s.width * 3; ++i)
          p[i] = static_cast<std::uint8_t>((static_cast<std::int64_t>(p[i]) * level) >> 4);
      }
      break;
    }
    case 2:
      // Kinds 2 to 4 hand the surface to the tone kernels; any other kind leaves it as it is.
      sepiaPixels(s);
      break;
    case 3:
      greyPixels(s);
      break;
    case 4:
      turnHalfway(s);
      break;
    default:
      break;
  }
}

void loadParts(Surfaces& s, Archives& archives, std::string_view name) {
  loadScriptPicture(archives, name, s.parts, kSheetPictureLimit);
}

void loadSecondParts(Surfaces& s, Archives& archives, std::string_view name) {
  // The work surface stays 800 x 600 whatever the picture's size: the transitions
  // write whole frames into it.
  Surface second;
  // When the load fails, work keeps its size and content.
  if (loadScriptPicture(archives, name, second, kSheetPictureLimit)) {
    s.work.resize(Surfaces::kWidth, Surfaces::kHeight);
    copyInto(s.work, second, 0, 0);
  }
}

void partsSet(Host& host, Surfaces& s, int x1, int y1, int x2, int y2, int dx, int dy) {
  const Surface& parts = s.parts;
  Surface& win = s.window;
  // Only the part of the rectangle inside the parts picture and the window is drawn.
  const CopyArea a =
      clipCopy(win, dx, dy, parts, x1, y1, std::int64_t(x2) - x1, std::int64_t(y2) - y1);
  if (a.empty()) return;
  for (int r = 0; r < a.h; ++r) {
    const std::uint8_t* src = parts.row(a.sy + r) + a.sx * 3;
    std::uint8_t* dst = win.row(a.dy + r) + a.dx * 3;
    for (int x = 0; x < a.w; ++x, src += 3, dst += 3)
      if (!(src[0] == 255 && src[1] == 255 && src[2] == 0)) std::memcpy(dst, src, 3);
  }
  // The whole window is presented, not just the copied rectangle.
  presentWindow(host, s);
}

void DirectDraw(Host& host, Surfaces& s, Archives& archives, const SequenceState& run,
                std::string_view name, int ms, int x, int y) {
  // The wait runs ms from the start of the call, so the load time counts against it. The picture
  // is drawn only when it loads, but the wait happens either way.
  const std::int64_t start = host.tickCount();
  if (loadScriptPicture(archives, name, s.parts, kSheetPictureLimit)) {
    copyInto(s.window, s.parts, x, y);
    presentWindow(host, s);
  }
  const std::int64_t until = start + ms;
  while (host.tickCount() < until && !run.quit) {
    host.pumpEvents();
    const std::int64_t left = until - host.tickCount();
    // Sleeps at most 10 ms at a time, so events are pumped and a quit ends the wait soon after it
    // is set.
    if (left > 0) host.sleep(static_cast<int>(std::min<std::int64_t>(left, 10)));
  }
}

}  // namespace torvan
