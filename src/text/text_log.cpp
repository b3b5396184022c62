/*
 * Keeps the text log as fixed 70-byte lines in one buffer. append fills the line being written and
 * endLine closes it. Once 200 lines are complete, endLine shifts the whole buffer down one line
 * instead of wrapping around, so the oldest line is always at offset 0. line reads a line back,
 * and restore rebuilds the state from a save and checks it.
 */
#include "text/text_log.h"

#include <algorithm>
#include <cstring>

namespace torvan {

namespace {

constexpr std::int32_t lineStart(std::int32_t n) {
  return n * TextLog::kLineBytes;
}

}  // namespace

void TextLog::clear() {
  buffer.fill(0);
  count = 0;
  writePos = 0;
}

// A character that would pass the line's 69 bytes parks writePos at the end. Every later non-empty
// character is dropped too: with 68 bytes written, a two-byte character gives 70 > 69.
void TextLog::append(std::string_view character) {
  if (character.empty()) return;
  const std::int32_t start = lineStart(count);
  const std::int32_t end = start + kTextBytes;
  if (writePos + std::int32_t(character.size()) > end) {
    writePos = end;
    return;
  }
  std::memcpy(&buffer[std::size_t(writePos)], character.data(), character.size());
  writePos += std::int32_t(character.size());
}

void TextLog::endLine() {
  buffer[std::size_t(writePos)] = 0;
  if (count < kKeptLines) {
    ++count;
  } else {
    std::memmove(buffer.data(), buffer.data() + kLineBytes, kSavedBytes);
  }
  writePos = lineStart(count);
  std::fill_n(buffer.begin() + writePos, kLineBytes, std::uint8_t(0));
}

// i = count is allowed and reads the line being written; strnlen stops at 69 bytes even without a
// terminator.
std::string TextLog::line(int i) const {
  if (i < 0 || i > count) return {};
  const char* p = reinterpret_cast<const char*>(buffer.data()) + lineStart(i);
  return std::string(p, strnlen(p, kTextBytes));
}

bool TextLog::restore(std::span<const std::uint8_t, kSavedBytes> lines, std::int32_t savedCount,
                      std::int32_t savedWritePos) {
  std::copy(lines.begin(), lines.end(), buffer.begin());
  std::fill(buffer.begin() + kSavedBytes, buffer.end(), std::uint8_t(0));
  bool sound = savedCount >= 0 && savedCount <= kKeptLines;
  count = std::clamp(savedCount, 0, kKeptLines);
  const std::int32_t start = lineStart(count);
  if (savedWritePos < start || savedWritePos > start + kTextBytes) {
    sound = false;
    savedWritePos = start;
  }
  if (count == kKeptLines) savedWritePos = start;
  writePos = savedWritePos;
  // Whatever stands after the write position was never written by this line.
  std::fill(buffer.begin() + writePos, buffer.begin() + start + kLineBytes, std::uint8_t(0));
  return sound;
}

}  // namespace torvan
