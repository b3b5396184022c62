// Arbitrary bytes read as the "sys_flashbak" data scenario: the list keeps to its 2000
// lines and its field sizes, the two lists stay parallel, and unlocking any scene (or a
// name that is none) sets only flags of lines the list has.
#include <cstddef>
#include <cstdint>
#include <span>

#include "modes/recollection_list.h"
#include "script/variables.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace torvan;
  const RecollectionListRead read = readRecollectionList(std::span(data, size));
  const RecollectionList& list = read.list;
  if (list.display.size() > kMaxRecollectionLines || list.scenario.size() != list.display.size())
    __builtin_trap();
  for (int i = 0; i < list.size(); ++i) {
    if (list.display[std::size_t(i)].size() > kRecollectionTextBytes ||
        list.scenario[std::size_t(i)].size() > kRecollectionNameBytes)
      __builtin_trap();
    const int heading = list.headingOf(i);
    if (heading >= i || (heading >= 0 && !list.isHeading(heading))) __builtin_trap();
  }
  FlagBank<256> flags;
  for (int i = 0; i < list.size(); ++i)
    unlockRecollection(list, list.scenario[std::size_t(i)], flags);
  unlockRecollection(list, "NO SUCH SCENE", flags);
  for (std::size_t b = std::size_t(list.size()); b < flags.bits(); ++b)
    if (flags.get(b)) __builtin_trap();
  list.findLabel(":VAL1_1");
  return 0;
}
