/*
 * Converts between a save slot's 144978 bytes and the typed SlotImage, checks a parsed image for
 * values that cannot be right, and reads the header texts. walkSlot is the single list of fields
 * and offsets. slotLayout, parseSlot and slotBytes each hand it a visitor, so reading, writing and
 * the layout table cannot disagree. The load and store overloads are picked by field type, and
 * arrays recurse into their elements. checkSlot works on an image parseSlot has already produced.
 */
#include "save/slot_file.h"

#include <cstring>
#include <optional>
#include <type_traits>

#include "script/script_state.h"
#include "script/variables.h"
#include "text/text_log.h"

namespace torvan {

namespace {

// The one description of the layout: every field with its documented offset, in file
// order. The reader, the writer and the layout table all walk it.
template <class Image, class Visit>
void walkSlot(Image& s, Visit&& v) {
  // Each offset plus its field's byte size is the next offset, so the fields cover the file with
  // no gap or overlap. For example, VAL at 1280 holds 1000 i32, which is 4000 bytes and ends at
  // 5280, where SYS starts. Changing a field's type means moving every offset after it.
  v("description", 0, s.description);
  v("comment", 96, s.comment);
  v("FLG", 128, s.flg);
  v("reserved block", 256, s.reserved);
  v("VAL", 1280, s.val);
  v("SYS", 5280, s.sys);
  v("read marks", 6080, s.readMarks);
  v("T flags", 16320, s.t);
  v("resume record", 17570, s.resume);
  v("text log", 17826, s.log);
  v("line buffer", 31826, s.line);
  // The names block starts at 33874. Nine frame names of 30 bytes each end at 34144, where the
  // current scenario begins.
  auto& n = s.names;
  v("call frame names", 33874, n.frames);
  v("current scenario", 34144, n.current);
  v("loaded scenario", 34174, n.loaded);
  v("background name", 34204, n.background);
  v("sprite list", 34234, n.sprites);
  v("spare name", 34294, n.spare);
  v("rec scenario", 34324, n.recordStart);
  v("looping effect", 34354, n.loopSe);
  v("last voice", 34384, n.lastVoice);
  v("speaker", 34414, n.speaker);
  v("unused names", 34434, n.unused);
  v("string variables", 34898, s.strings);
  v("text grid", 35538, s.grid);
  v("text colours", 37538, s.colours);
  v("page history pages", 39538, s.historyPages);
  v("page history S023", 79538, s.historySys23);
  v("page history pictures", 79618, s.historyPictures);
  v("page history voices", 82178, s.historyVoices);
  v("page history S150", 87298, s.historyTextModes);
  // The thumbnail's 57600 bytes end at 144978, the whole file. That is why parseSlot's exact-size
  // check keeps every &data[at] read in range.
  v("thumbnail", 87378, s.thumbnail);
}

// Only declared, so a field of any type without a specialisation below fails to compile instead of
// getting a size.
template <class T>
struct Bytesize;
template <>
struct Bytesize<char> : std::integral_constant<std::size_t, 1> {};
template <>
struct Bytesize<std::uint8_t> : std::integral_constant<std::size_t, 1> {};
template <>
struct Bytesize<std::int32_t> : std::integral_constant<std::size_t, 4> {};
// Sizes multiply through nesting: the 20 history pictures of 128 chars give 20 * 128 * 1 = 2560.
template <class T, std::size_t N>
struct Bytesize<std::array<T, N>> : std::integral_constant<std::size_t, N * Bytesize<T>::value> {};

// The argument is used only for its type; its contents are never read.
template <class T>
constexpr std::size_t bytesOf(const T&) {
  return Bytesize<std::remove_const_t<T>>::value;
}

void load(const std::uint8_t* p, char& v) {
  v = static_cast<char>(*p);
}
void load(const std::uint8_t* p, std::uint8_t& v) {
  v = *p;
}
// Each VAL, SYS, resume and history word is four file bytes read through loadI32.
void load(const std::uint8_t* p, std::int32_t& v) {
  v = loadI32(p);
}
// Element i starts at p + i * element size. For example, historyPages[3][5] is read from 39538 + 3
// * 2000 + 5.
template <class T, std::size_t N>
void load(const std::uint8_t* p, std::array<T, N>& field) {
  for (std::size_t i = 0; i < N; ++i) load(p + i * Bytesize<T>::value, field[i]);
}

void store(std::uint8_t* p, char v) {
  *p = static_cast<std::uint8_t>(v);
}
void store(std::uint8_t* p, std::uint8_t v) {
  *p = v;
}
void store(std::uint8_t* p, std::int32_t v) {
  storeI32(p, v);
}
template <class T, std::size_t N>
void store(std::uint8_t* p, const std::array<T, N>& field) {
  for (std::size_t i = 0; i < N; ++i) store(p + i * Bytesize<T>::value, field[i]);
}

// True when a NUL appears anywhere in the field, not only at its end.
template <std::size_t N>
bool terminated(const std::array<char, N>& field) {
  return std::memchr(field.data(), 0, N) != nullptr;
}

// Produces text such as "is 12, outside 0..9", where both bounds are inclusive.
std::string outside(std::int64_t value, std::int64_t low, std::int64_t high) {
  return "is " + std::to_string(value) + ", outside " + std::to_string(low) + ".." +
         std::to_string(high);
}

// Stops at the first NUL or at to, whichever comes first. A field starting with NUL gives an empty
// string.
std::string until(const std::array<char, 128>& bytes, std::size_t from, std::size_t to) {
  std::size_t end = from;
  while (end < to && bytes[end] != 0) ++end;
  return std::string(bytes.data() + from, end - from);
}

}  // namespace

std::vector<SlotField> slotLayout() {
  std::vector<SlotField> out;
  // Only the fields' types and offsets are looked at, never their contents.
  static const SlotImage shape{};
  walkSlot(shape, [&](const char* name, std::size_t at, const auto& field) {
    out.push_back({name, at, bytesOf(field)});
  });
  return out;
}

Result<std::unique_ptr<SlotImage>> parseSlot(ByteSpan data, const std::string& path) {
  // Any size but the exact one is refused before a byte is read, including empty data.
  if (data.size() != kSlotFileBytes)
    return Error{
        path, "",
        std::to_string(data.size()) + " bytes; a save slot has " + std::to_string(kSlotFileBytes)};
  auto image = std::make_unique<SlotImage>();
  walkSlot(*image, [&](const char*, std::size_t at, auto& field) { load(&data[at], field); });
  return image;
}

Bytes slotBytes(const SlotImage& image) {
  // Zero-filled first; the contiguous fields then overwrite every byte.
  Bytes out(kSlotFileBytes, 0);
  walkSlot(image, [&](const char*, std::size_t at, const auto& field) { store(&out[at], field); });
  return out;
}

Status checkSlot(const SlotImage& s, const std::string& path) {
  using namespace resume;
  const auto& r = s.resume;
  const std::int64_t buffer = ScriptState::kBufferBytes;
  // Every check returns the first fault found, so the error names one field only.
  auto bad = [&](std::string field, std::string fault) {
    return Status(Error{path, std::move(field), std::move(fault)});
  };
  auto within = [&](int word, const char* field, std::int64_t low,
                    std::int64_t high) -> std::optional<Status> {
    // The bounds are inclusive: a depth equal to kMaxDepth passes.
    if (r[word] < low || r[word] > high) return bad(field, outside(r[word], low, high));
    return std::nullopt;
  };
  if (auto e = within(kDepth, "call depth", 0, ScriptState::kMaxDepth)) return *e;
  // Runs only after the depth passed its range check. A depth of 2 checks words 1 and 2 and frame
  // names 0 and 1, and each name must be terminated and non-empty.
  for (int i = 0; i < r[kDepth]; ++i) {
    const std::string frame = "call frame " + std::to_string(i);
    if (r[kFrames + i] < 0 || r[kFrames + i] > buffer)
      return bad(frame + " return offset", outside(r[kFrames + i], 0, buffer));
    if (!terminated(s.names.frames[std::size_t(i)]) || s.names.frames[std::size_t(i)][0] == 0)
      return bad(frame + " name", "has no scenario name");
  }
  // The screens of the other modes keep state a slot does not hold; only the story
  // and the story with its window hidden can be resumed.
  if (r[kGameMode] != 0 && r[kGameMode] != 1)
    return bad("game mode", "is " + std::to_string(r[kGameMode]) + ", not the story (0 or 1)");
  // Waits and the menu level beyond what any script can set would hold the story or
  // the Load and Save buttons for good after the load, with nothing to say why.
  if (auto e = within(kWaitTicks, "wait ticks", 0, ScriptState::kLongestWaitTicks)) return *e;
  // One tick more is allowed here than for the wait ticks.
  if (r[kCharDelay] > ScriptState::kLongestWaitTicks + 1)
    return bad("character delay", "is " + std::to_string(r[kCharDelay]) + ", more than " +
                                      std::to_string(ScriptState::kLongestWaitTicks + 1));
  if (s.sys[sys::kMenuLevel] < 0 || s.sys[sys::kMenuLevel] > sys::kHighestMenuLevel)
    return bad("menu level (S000)", outside(s.sys[sys::kMenuLevel], 0, sys::kHighestMenuLevel));
  if (auto e = within(kLogCount, "text log count", 0, TextLog::kKeptLines)) return *e;
  // The write position must be a valid index into the log buffer, so its top is kBufferBytes - 1.
  if (auto e = within(kLogWritePos, "text log write position", 0,
                      std::int64_t(TextLog::kBufferBytes) - 1))
    return *e;
  if (auto e = within(kLineStart, "line start", 0, buffer)) return *e;
  if (auto e = within(kResumeAt, "resume position", 0, buffer)) return *e;
  if (auto e = within(kScenarioSize, "scenario size", 0, buffer)) return *e;
  if (auto e = within(kLineColumn, "line column", 0, std::int64_t(ScriptState::kLineBytes) - 1))
    return *e;
  // Only negative values are refused.
  if (r[kHistoryCounter] < 0)
    return bad("page history counter", "is " + std::to_string(r[kHistoryCounter]));
  if (!terminated(s.line)) return bad("line buffer", "has no terminating zero");
  const SlotNames& n = s.names;
  // The frame names were checked in the loop above. The sprite list has another size, so it is
  // checked on its own below.
  const std::pair<const char*, const Name30*> names[] = {
      {"current scenario", &n.current},   {"loaded scenario", &n.loaded},
      {"background name", &n.background}, {"spare name", &n.spare},
      {"rec scenario", &n.recordStart},   {"looping effect", &n.loopSe},
      {"last voice", &n.lastVoice}};
  for (auto [field, name] : names)
    if (!terminated(*name)) return bad(field, "has no terminating zero");
  if (!terminated(n.sprites)) return bad("sprite list", "has no terminating zero");
  // A load reloads this scenario, so an empty name leaves nothing to resume.
  if (n.loaded[0] == 0) return bad("loaded scenario", "is empty: nothing to resume");
  return success();
}

std::string SlotHeader::date() const {
  // Bytes 0..18 hold the 19 characters of "YYYY/MM/DD hh:mm:ss"; byte 19 is skipped.
  return until(bytes, 0, 19);
}

std::string SlotHeader::detail() const {
  // Bytes 20..94; the detail always ends before the two zero bytes at 94 and 95.
  return until(bytes, 20, 95);
}

std::string SlotHeader::comment() const {
  // Takes the whole 32-byte comment field, up to its first NUL.
  return until(bytes, 96, 128);
}

}  // namespace torvan
