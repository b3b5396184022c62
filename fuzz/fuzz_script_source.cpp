// Arbitrary bytes as a UTF-8 scenario source for the tool's compiler: an error naming a
// line, or an entry of Shift-JIS lines each ending in one 0 byte, one line for each line
// of the source. The entry written back as text is clean Shift-JIS and compiles to the
// same text again; any entry at all decompiles without a crash.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "base/log.h"
#include "fuzz_check.h"
#include "script_source.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace torvan;
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  bool damaged = false;
  tool::decompileEntry(ByteSpan(data, size), damaged);

  std::vector<Error> warnings;
  auto entry = tool::compileSource("fuzz.txt", text, warnings);
  // Dropped while fuzzing; a seed that does not compile cleanly fails its test.
  for (const Error& w : warnings) warn(w);
  if (!entry) {
    warn(entry.error());
    check(entry.error().entry.starts_with("line "));
    return 0;
  }
  std::string_view body = text;
  if (body.starts_with("\xEF\xBB\xBF")) body.remove_prefix(3);
  const auto lines = std::count(body.begin(), body.end(), '\n') + (body.ends_with('\n') ? 0 : 1);
  check(std::count(entry->begin(), entry->end(), 0) == (body.empty() ? 0 : lines));
  check(entry->empty() || entry->back() == 0);

  const std::string back = tool::decompileEntry(*entry, damaged);
  check(!damaged);
  std::vector<Error> ignored;
  auto again = tool::compileSource("again.txt", back, ignored);
  check(again.ok());
  bool againDamaged = false;
  check(tool::decompileEntry(*again, againDamaged) == back);
  return 0;
}
