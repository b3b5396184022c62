/*
 * readRecollectionList builds the parallel display and scenario vectors and the byScenario index
 * in one pass. It records each problem as a fault instead of dropping the line, so line numbers
 * stay where the flags expect them. findLabel and headingOf scan these vectors by line number, and
 * linesOf looks names up in the index.
 */
#include "modes/recollection_list.h"

#include "base/data_lines.h"
#include "base/sjis.h"

namespace torvan {

int RecollectionList::findLabel(std::string_view label) const {
  const std::string wanted = upperSjis(label);
  for (int i = 0; i < size(); ++i)
    if (isLabel(i) && display[static_cast<std::size_t>(i)] == wanted) return i;
  return -1;
}

const std::vector<int>* RecollectionList::linesOf(std::string_view name) const {
  const auto it =
      byScenario.find(upperSjis(name.substr(0, std::min(name.find('\0'), name.size()))));
  return it == byScenario.end() ? nullptr : &it->second;
}

int RecollectionList::headingOf(int line) const {
  // A heading groups the scenes of its own category only: a category without headings
  // does not lend its scenes to the last heading of the one before.
  for (int i = line - 1; i >= 0; --i) {
    if (isHeading(i)) return i;
    // Meeting a label first means the line sits above every heading of its category.
    if (isLabel(i)) return -1;
  }
  return -1;
}

RecollectionListRead readRecollectionList(std::span<const std::uint8_t> data) {
  RecollectionListRead out;
  RecollectionList& list = out.list;
  int number = 0;
  bool ended = false;
  for (const std::string_view raw : splitDataLines(data)) {
    ++number;
    if (raw.empty()) continue;
    const std::string line = upperSjis(raw);
    // The comparison is on the upper-cased line, so ":end" stops reading too.
    if (line == ":END") {
      ended = true;
      break;
    }
    auto fault = [&](const std::string& what) {
      out.faults.push_back("line " + std::to_string(number) + ": " + what);
    };
    // The check runs before adding, so the 2001st kept line and all after it are dropped. ended is
    // set, so no missing-":END" fault is added as well.
    if (list.display.size() == kMaxRecollectionLines) {
      fault("more than " + std::to_string(kMaxRecollectionLines) +
            " entries; the rest are left out");
      ended = true;
      break;
    }
    std::string text, scenario;
    // Empty lines were skipped, so line[0] exists. Labels and headings keep the whole line, commas
    // included, and no scenario.
    if (line[0] == ':' || line[0] == '*') {
      text = line;
    } else {
      const std::size_t comma = line.find(',');
      text = line.substr(0, comma);
      if (comma == std::string::npos)
        fault("a scene without \",\" and a scenario name; listed, but it cannot be played");
      else
        scenario = line.substr(comma + 1);
      // A scenario name that is too long is cleared, so the scene keeps its text but is never
      // indexed or playable.
      if (scenario.size() > kRecollectionNameBytes) {
        fault("scenario name longer than " + std::to_string(kRecollectionNameBytes) +
              " bytes; listed, but it cannot be played");
        scenario.clear();
      }
      // This catches "TEXT," only. A cleared over-long name also leaves scenario empty, but then
      // the line runs past the comma, so that line is not reported twice.
      if (comma != std::string::npos && scenario.empty() && line.size() == comma + 1)
        fault("a scene that names no scenario; listed, but it cannot be played");
    }
    if (text.size() > kRecollectionTextBytes) {
      fault("text longer than " + std::to_string(kRecollectionTextBytes) + " bytes; cut");
      text = std::string(cutSjis(text, kRecollectionTextBytes));
    }
    if (!scenario.empty())
      list.byScenario[scenario].push_back(static_cast<int>(list.display.size()));
    list.display.push_back(std::move(text));
    list.scenario.push_back(std::move(scenario));
  }
  if (!ended) out.faults.push_back("no line \":END\"; the list ends with the data");
  return out;
}

}  // namespace torvan
