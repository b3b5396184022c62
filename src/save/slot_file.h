// A save slot: everything needed to resume the story at the line where the player
// saved, as a fixed sequence of raw blocks, little-endian, 144978 bytes. There is no
// magic number, version or checksum: slots written by any program that keeps this
// layout load here, and slots written here load there.
//
//   offset  size   content
//   0       96     description: "YYYY/MM/DD hh:mm:ss", two blanks and the chapter
//                  title, NUL-terminated; bytes 94 and 95 always 0
//   96      32     user comment, NUL-terminated, at most 30 bytes of text
//   128     128    FLG bank: 1024 flags, bit n in byte n >> 3 at bit n & 7
//   256     1024   reserved block
//   1280    4000   VAL bank: V000..V999, i32
//   5280    800    SYS bank: S000..S199, i32
//   6080    10240  read marks: bit n once "mark " n ran
//   16320   1250   T flags: T0000..T9999
//   17570   256    resume record: 64 i32 (words below)
//   17826   14000  text log lines 0..199, 70 bytes each, oldest first
//   31826   2048   the scenario line being run, NUL-terminated
//   33874   1024   names (below)
//   34898   640    string variables: entry n at 32 n, NUL-terminated; entry 9 is the
//                  chapter title and may run on to 64 bytes
//   35538   2000   text grid characters: 20 rows of 100 bytes
//   37538   2000   text grid colour indexes
//   39538   40000  page history: the grid characters of each of 20 pages
//   79538   80     page history: S023 of each page, i32
//   79618   2560   page history: the picture string of each page, 128 bytes
//   82178   5120   page history: the voice list of each page, 256 bytes
//   87298   80     page history: S150 of each page, i32
//   87378   57600  thumbnail: the scene at 160 x 120, 3 bytes a pixel (blue, green, red),
//                  top row first
//
// Resume record words: 0 call depth (0..9); 1..9 return offsets of the call frames;
// 10 message window shown; 11 WaitTicks; 12 CharDelay; 13 WaitMode; 14 GameMode;
// 15 1 after "grb ", 0 after "gra "; 16 spare (0); 17, 18 text cursor column and row;
// 19 wide spacing (inline tag "2"); 20 text colour; 21 text log line count (0..200);
// 22 text log write position; 23 interpreter enabled; 24 next-line flag; 25 start of
// the current line; 26 where to resume (the program counter, or during a choice S010
// when set, else the choice's line); 27 scenario size; 28 column in the line; 29 S150;
// 30 page history counter; 31 0; 32 page empty; 33..63 0.
//
// Names, each NUL-terminated in its field: 0 the scenario names of call frames 0..8,
// 30 bytes each; 270 current scenario; 300 the scenario loaded (load reloads it);
// 330 background picture or colour; 360 sprite list (60 bytes); 420 spare;
// 450 the scenario "rec" started in; 480 looping effect; 510 last voice; 540 speaker
// (20 bytes); 560..1023 unused.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/bytes.h"
#include "base/result.h"

namespace torvan {

inline constexpr std::size_t kSlotFileBytes = 144978;
inline constexpr int kThumbnailWidth = 160;
inline constexpr int kThumbnailHeight = 120;

// Words of the resume record.
namespace resume {
constexpr int kDepth = 0;
constexpr int kFrames = 1;  // 1..9
constexpr int kWindowShown = 10;
constexpr int kWaitTicks = 11;
constexpr int kCharDelay = 12;
constexpr int kWaitMode = 13;
constexpr int kGameMode = 14;
constexpr int kGrb = 15;
constexpr int kColumn = 17;
constexpr int kRow = 18;
constexpr int kWideSpacing = 19;
constexpr int kColour = 20;
constexpr int kLogCount = 21;
constexpr int kLogWritePos = 22;
constexpr int kInterpreterEnabled = 23;
constexpr int kNextLine = 24;
constexpr int kLineStart = 25;
constexpr int kResumeAt = 26;
constexpr int kScenarioSize = 27;
constexpr int kLineColumn = 28;
constexpr int kFullScreenText = 29;
constexpr int kHistoryCounter = 30;
constexpr int kPageEmpty = 32;
}  // namespace resume

using Name30 = std::array<char, 30>;

struct SlotNames {
  std::array<Name30, 9> frames{};
  Name30 current{};
  Name30 loaded{};
  Name30 background{};
  std::array<char, 60> sprites{};
  Name30 spare{};
  Name30 recordStart{};
  Name30 loopSe{};
  Name30 lastVoice{};
  std::array<char, 20> speaker{};
  std::array<std::uint8_t, 464> unused{};
};

// The file's blocks as typed fields, in file order.
struct SlotImage {
  std::array<char, 96> description{};
  std::array<char, 32> comment{};
  std::array<std::uint8_t, 128> flg{};
  std::array<std::uint8_t, 1024> reserved{};
  std::array<std::int32_t, 1000> val{};
  std::array<std::int32_t, 200> sys{};
  std::array<std::uint8_t, 10240> readMarks{};
  std::array<std::uint8_t, 1250> t{};
  std::array<std::int32_t, 64> resume{};
  std::array<std::uint8_t, 14000> log{};
  std::array<char, 2048> line{};
  SlotNames names{};
  std::array<char, 640> strings{};
  std::array<std::uint8_t, 2000> grid{};
  std::array<std::uint8_t, 2000> colours{};
  std::array<std::array<std::uint8_t, 2000>, 20> historyPages{};
  std::array<std::int32_t, 20> historySys23{};
  std::array<std::array<char, 128>, 20> historyPictures{};
  std::array<std::array<char, 256>, 20> historyVoices{};
  std::array<std::int32_t, 20> historyTextModes{};
  std::array<std::uint8_t, kThumbnailWidth * kThumbnailHeight * 3> thumbnail{};
};

// One field of the layout as the walk reports it.
struct SlotField {
  const char* name;
  std::size_t offset;
  std::size_t size;
};

// Every field in file order with its offset and size: the layout reading and writing
// both walk, and the table tests check against the documented offsets.
std::vector<SlotField> slotLayout();

// The file's bytes; a file of any size other than 144978 is an error naming it.
Result<std::unique_ptr<SlotImage>> parseSlot(ByteSpan data, const std::string& path);
Bytes slotBytes(const SlotImage& image);

// Refuses a slot whose fields cannot be right: a call depth outside 0..9, a text-log
// count outside 0..200, a write position, line start, column or resume position
// outside its buffer, a wait or character delay longer than a script can ask for, a
// menu level outside 0..3, a game mode with a screen the slot cannot bring back, a
// scenario name without its terminating zero, no scenario to resume. The error names
// the file and the field. (Whether the resume position lies within the scenario the
// game holds under that name is for the loader, which knows the game.)
Status checkSlot(const SlotImage& image, const std::string& path);

// Header texts as the list dialog shows them: the date (bytes 0..18), the detail (from
// byte 20, beginning with the chapter title), the comment (from byte 96).
struct SlotHeader {
  std::array<char, 128> bytes{};
  std::string date() const;
  std::string detail() const;
  std::string comment() const;
};

// A NUL-terminated text of a fixed field; the whole field when it has no NUL.
template <std::size_t N>
std::string slotText(const std::array<char, N>& field) {
  return fieldText(ByteSpan(reinterpret_cast<const std::uint8_t*>(field.data()), N));
}

}  // namespace torvan
