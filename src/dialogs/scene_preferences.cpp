/*
 * Builds the radio groups for the three scene preferences and the dialog that shows them. Captions
 * start from the defaults. gameScenePreferenceCaptions finds "sys_scene" in the script archives
 * and has readScenePreferenceCaptions overwrite whatever each record supplies, logging each fault.
 * addScenePreferenceGroups then ties each group to its script value, and ShowScenePreferences runs
 * the groups modally until its close button is pressed.
 */
#include "dialogs/scene_preferences.h"

#include "archive/archive_index.h"
#include "base/data_lines.h"
#include "base/log.h"
#include "base/sjis.h"
#include "core/engine.h"
#include "dialogs/dialog.h"
#include "dialogs/run_dialog.h"

namespace torvan {

namespace {

constexpr const char* kEntry = "sys_scene";
// A caption longer than this would not fit its radio group; it is cut.
constexpr std::size_t kMaxCaptionBytes = 64;

// Strips spaces and tabs at both ends, and a carriage return at the end, so that lines with CRLF
// endings read like the others.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

}  // namespace

ScenePreferenceCaptions defaultScenePreferenceCaptions() {
  ScenePreferenceCaptions c;
  for (int i = 0; i < kScenePreferenceCount; ++i) {
    c.groups[std::size_t(i)] = "シーン" + std::to_string(i + 1);
    c.outcomes[std::size_t(i)] = {"固定1", "固定2"};
  }
  return c;
}

ScenePreferenceCaptions readScenePreferenceCaptions(ByteSpan data,
                                                    std::vector<std::string>& faults) {
  ScenePreferenceCaptions out = defaultScenePreferenceCaptions();
  int record = 0, lineNo = 0;
  for (std::string_view raw : splitDataLines(data)) {
    // Only the first three records count, and later lines are not read; blank and comment lines
    // take no record.
    if (record >= kScenePreferenceCount) break;
    ++lineNo;
    const std::string_view line = trim(raw);
    if (line.empty() || line.front() == ';') continue;
    // The record's three targets in field order: the group caption, then the first and the second
    // outcome.
    std::string* fields[3] = {&out.groups[std::size_t(record)],
                              &out.outcomes[std::size_t(record)][0],
                              &out.outcomes[std::size_t(record)][1]};
    std::string_view rest = line;
    int count = 0;
    while (count < 3) {
      const std::size_t comma = rest.find(',');
      const std::string_view field = trim(rest.substr(0, comma));
      // An empty field, as the middle one in "A,,C", leaves that caption at its default.
      if (!field.empty()) *fields[count] = sjisToUtf8(cutSjis(field, kMaxCaptionBytes));
      ++count;
      if (comma == std::string_view::npos) break;
      rest = rest.substr(comma + 1);
    }
    // Fewer than two commas end the loop early: "A,B" gives count 2 and one fault. After the third
    // field any further text, as "D" in "A,B,C,D", is ignored.
    if (count < 3)
      faults.push_back("line " + std::to_string(lineNo) + ": " + std::to_string(count) +
                       " of the 3 captions; the rest keep their defaults");
    ++record;
  }
  return out;
}

ScenePreferenceCaptions gameScenePreferenceCaptions(Engine& e) {
  // "qz_data2.tvn" first, as readScript looks.
  std::string file;
  // This only finds which archive file holds the entry, so that the warnings can name it; the
  // bytes themselves come from readScript.
  for (const ArchiveIndex* index : {&e.archives.script[1], &e.archives.script[0]})
    if (file.empty() && FindEntry(*index, kEntry) >= 0) file = index->path;
  if (file.empty()) return defaultScenePreferenceCaptions();
  auto data = e.archives.readScript(kEntry);
  if (!data) {
    warn(data.error());
    return defaultScenePreferenceCaptions();
  }
  std::vector<std::string> faults;
  ScenePreferenceCaptions captions = readScenePreferenceCaptions(*data, faults);
  for (const std::string& f : faults) warn(Error{file, kEntry, f});
  return captions;
}

void addScenePreferenceGroups(Engine& e, Dialog& d, int box,
                              const ScenePreferenceCaptions& captions) {
  for (int i = 0; i < kScenePreferenceCount; ++i) {
    const std::size_t n = std::size_t(i);
    Control& group = d.add(ControlKind::Radio, captions.groups[n], box, 0, i);
    group.items = {"選択肢を表示", captions.outcomes[n][0], captions.outcomes[n][1]};
    std::int32_t& value = e.vars.val[std::size_t(kFirstScenePreference + i)];
    // The group opens at the script value and writes each change back to it at once, not when the
    // dialog closes.
    group.value = value;
    group.onChange = [&value](Dialog&, Control& c) { value = c.value; };
  }
}

void ShowScenePreferences(Engine& e) {
  Dialog d("scenes", "シーン設定");
  const int groups = d.addBox(-1, 0, 0);
  addScenePreferenceGroups(e, d, groups, gameScenePreferenceCaptions(e));
  const int buttons = d.addBox(-1, 1, 0);
  Control& close = d.add(ControlKind::Button, "閉じる", buttons);
  close.align = Align::Right;
  close.onPress = [](Dialog& dlg, Control&) { dlg.close(); };
  d.finish();
  runDialog(e, d);
}

}  // namespace torvan
