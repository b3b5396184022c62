// The events file's page (docs/headless.md, the table headed "| command | meaning |")
// names the commands, the dialog verbs and the key names the parser's own tables hold
// (platform/headless/event_script.cpp), no more and no less. The other lists of the pages
// (options, dump keys, tool commands) are checked by tests/docs_test.py.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/headless/event_script.h"

namespace torvan {
namespace {

// The docs folder stands beside the demo's sources.
const std::string kHeadlessPage = std::string(TORVAN_DEMO_SOURCE) + "/../docs/headless.md";

struct Row {
  std::string name, meaning;
};

std::vector<Row> commandTable() {
  std::ifstream in(kHeadlessPage);
  EXPECT_TRUE(in) << kHeadlessPage;
  std::vector<Row> rows;
  std::string line;
  bool inTable = false;
  while (std::getline(in, line)) {
    if (line == "| command | meaning |") {
      inTable = true;
      std::getline(in, line);  // the |---| row
      continue;
    }
    if (!inTable) continue;
    if (line.empty() || line[0] != '|') break;
    // Cells are split at bars that are not escaped as "\|".
    static const std::regex cell(R"(\|((?:[^|\\]|\\.)*))");
    std::vector<std::string> cells;
    for (std::sregex_iterator it(line.begin(), line.end(), cell), end; it != end; ++it)
      cells.push_back((*it)[1]);
    if (cells.size() >= 2) rows.push_back({cells[0], cells[1]});
  }
  EXPECT_FALSE(rows.empty()) << "no command table in " << kHeadlessPage;
  return rows;
}

std::vector<std::string> quoted(const std::string& cell) {
  static const std::regex code("`([^`]+)`");
  std::vector<std::string> out;
  for (std::sregex_iterator it(cell.begin(), cell.end(), code), end; it != end; ++it)
    out.push_back((*it)[1]);
  return out;
}

std::vector<std::string> words(const std::string& s) {
  std::istringstream in(s);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

TEST(EventsPage, NamesTheCommandsAndDialogVerbsTheParserKnows) {
  std::set<std::string> commands, dialogVerbsDocumented;
  for (const Row& row : commandTable())
    for (const std::string& form : quoted(row.name)) {
      auto w = words(form);
      ASSERT_FALSE(w.empty());
      commands.insert(w[0]);
      if (w[0] == "dialog" && w.size() > 1) dialogVerbsDocumented.insert(w[1]);
    }
  std::set<std::string> parserCommands, parserDialogVerbs;
  for (const EventVerb& v : eventVerbs()) parserCommands.insert(std::string(v.word));
  for (const DialogVerbWord& v : dialogVerbs()) parserDialogVerbs.insert(std::string(v.word));
  EXPECT_EQ(commands, parserCommands);
  EXPECT_EQ(dialogVerbsDocumented, parserDialogVerbs);
}

TEST(EventsPage, NamesTheKeysTheParserKnows) {
  std::set<std::string> documented;
  for (const Row& row : commandTable()) {
    auto forms = quoted(row.name);
    if (forms.empty() || words(forms[0])[0] != "key") continue;
    auto names = quoted(row.meaning);
    ASSERT_FALSE(names.empty()) << "the key row lists no names";
    for (const std::string& n : words(names[0])) documented.insert(n);
  }
  std::set<std::string> parserKeys;
  for (const EventKey& k : eventKeys()) parserKeys.insert(std::string(k.name));
  EXPECT_EQ(documented, parserKeys);
}

}  // namespace
}  // namespace torvan
