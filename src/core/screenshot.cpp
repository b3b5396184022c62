#include "core/screenshot.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

#include "archive/png_io.h"
#include "base/log.h"
#include "base/sjis.h"
#include "core/engine.h"
#include "modes/notice.h"
#include "text/glyph_draw.h"

namespace torvan {

namespace {

constexpr int kNoticeMs = 1500;
constexpr int kNoticeTextPx = 48;
constexpr int kNoticeMargin = 16;

// The notice names the file by as much of its path as fits across the scene: from the
// home folder ("~/Pictures/torvan/game/…"), then from the screenshot folder's parent,
// then the file's name alone.
std::string noticeText(Engine& e, const std::filesystem::path& file) {
  std::vector<std::string> candidates;
  const std::string full = file.string();
  if (const char* home = std::getenv("HOME"); home && *home) {
    const std::string h = std::string(home) + "/";
    if (full.compare(0, h.size(), h) == 0) candidates.push_back("~/" + full.substr(h.size()));
  }
  candidates.push_back(full);
  const auto folder = file.parent_path();
  candidates.push_back(
      (folder.parent_path().filename() / folder.filename() / file.filename()).string());
  candidates.push_back(file.filename().string());
  for (const std::string& text : candidates) {
    const auto sjis = utf8ToSjis(text);
    if (!sjis) continue;
    if (measurePlainText(e.glyphs, *sjis, kNoticeTextPx) <= Surfaces::kWidth - 2 * kNoticeMargin)
      return text;
  }
  return file.filename().string();
}

// A notice takes the screen for a moment and blocks the story meanwhile: it waits for a
// moment when nothing else is drawing (no transition, movie, roll, question or menu).
bool noticeFits(const Engine& e) {
  return !e.run.busy && !e.run.cutAllowed && !e.run.promptCode && !e.run.popupOpen &&
         !e.run.backlogOpen && e.run.gameMode == kStory;
}

}  // namespace

std::string screenshotName(const std::tm& t, int serial) {
  char name[48];
  std::snprintf(name, sizeof name, "%04d-%02d-%02d_%02d-%02d-%02d", t.tm_year + 1900, t.tm_mon + 1,
                t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
  std::string out = name;
  if (serial > 1) out += "-" + std::to_string(serial);
  return out + ".png";
}

std::string takeScreenshot(Engine& e) {
  const std::string& dir = e.options.screenshotDir;
  if (dir.empty()) {
    warn("no screenshot folder for this run (--screenshot-dir); the screenshot is not taken");
    return {};
  }
  // Copied first: the notice draws on the screen the picture comes from.
  const Surface picture = e.surfaces.window;
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    warn(dir + ": cannot create the screenshot folder: " + ec.message());
    return {};
  }
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::filesystem::path file;
  for (int serial = 1;; ++serial) {
    file = std::filesystem::path(dir) / screenshotName(local, serial);
    if (!std::filesystem::exists(file, ec)) break;
  }
  if (Status s = writePng(file.string(), picture); !s) {
    warn(s.error());
    return {};
  }
  std::fprintf(stderr, "torvan: screenshot saved to %s\n", file.c_str());
  if (noticeFits(e)) ShowNotice(e, noticeText(e, file), kNoticeMs);
  return file.string();
}

}  // namespace torvan
