// The text log behind the backlog viewer: the last 200 lines the player read.
//
// Layout in memory, the same bytes saves keep:
//   buffer      201 lines x 70 bytes; a line is at most 69 bytes of Shift-JIS and a zero
//   count       n, 0..200: lines 0..n-1 are complete (oldest first), line n is being written
//   writePos    n * 70 + the bytes written into line n so far
// A save keeps the first 14000 bytes (lines 0..199), n and the write position.
//
// A line is a row of text as drawn, a speaker's name, or "@" and a voice entry name.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace torvan {

struct TextLog {
  static constexpr int kKeptLines = 200;
  static constexpr int kLineBytes = 70;
  static constexpr int kTextBytes = kLineBytes - 1;
  static constexpr std::size_t kBufferBytes = std::size_t(kKeptLines + 1) * kLineBytes;
  static constexpr std::size_t kSavedBytes = std::size_t(kKeptLines) * kLineBytes;

  std::array<std::uint8_t, kBufferBytes> buffer{};
  std::int32_t count = 0;
  std::int32_t writePos = 0;

  void clear();
  // Appends one character (one or two bytes) to line n. Once a character does not fit
  // whole in the 69 bytes the line is full: it and everything after it up to the line's
  // end are dropped, so a line never runs into the next or ends in half a character.
  void append(std::string_view character);
  // Terminates line n and starts the next; at 200 complete lines the oldest goes.
  void endLine();

  // Line i (0 = oldest kept) as Shift-JIS text; i = count gives the line being written.
  std::string line(int i) const;
  std::string pendingText() const { return line(count); }

  // The lines as a save stores them.
  std::span<const std::uint8_t, kSavedBytes> savedLines() const {
    return std::span<const std::uint8_t, kSavedBytes>(buffer.data(), kSavedBytes);
  }
  // Takes the log back from a save. A count or write position that no log can have (a
  // damaged file) is put right: the count into 0..200, the write position to the start
  // of line n. Line 200 is never saved, so a line being written there starts again
  // empty. Returns false when something had to be put right.
  bool restore(std::span<const std::uint8_t, kSavedBytes> lines, std::int32_t savedCount,
               std::int32_t savedWritePos);
};

}  // namespace torvan
