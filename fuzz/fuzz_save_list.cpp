// Arbitrary bytes as a slot file seen by the save/load list: the first byte picks the
// slot (1..99) and what to do with the row, the rest is the file, of any size. The list
// reads the header, converts its texts, shows the thumbnail of a whole slot, sorts by
// every column and stores a comment, and never crashes; a file shorter than a header
// is listed as damaged, and every row keeps its four columns.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/file_io.h"
#include "dialogs/dialog.h"
#include "save/save_list.h"
#include "save/slots.h"
#include "scenario_game.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace torvan;
  static test::ScenarioGame game("fuzz-savelist", test::scenarioBytes(">A\ntext\n\\\n"));
  Engine& e = *game.engine;

  if (size == 0) return 0;
  const int slot = data[0] % kQuickSaveSlot + 1;
  const bool storeComment = (data[0] & 0x80) != 0;
  const std::string path = slotPath(e, slot);
  if (Status s = writeFileAtomic(path, ByteSpan(data + 1, size - 1)); !s) std::abort();

  Dialog d = buildSaveLoadDialog(e, kSaveListSave);
  Control& list = d.at("スロット一覧");
  if (list.rows.size() != std::size_t(kQuickSaveSlot)) std::abort();
  d.selectRow(list, slot - 1);
  if (storeComment) d.press(d.at("コメント登録(最大全角15文字)"));
  for (int column = 0; column < 4; ++column) d.sortBy(list, column);
  for (const auto& row : list.rows)
    if (row.size() != 4) std::abort();
  // A file too short for its header has nothing to show or load.
  if (size - 1 < sizeof(SlotHeader::bytes) && !d.at("サムネイル").picture.empty()) std::abort();

  std::error_code ignored;
  std::filesystem::remove(path, ignored);
  return 0;
}
