// Start-up of the player against a bare Qt window, side by side in one run on the same
// display: each is started as a fresh process several times, alternately, and reports
// when its first frame was on the screen (timed from just before the process was
// created, on the monotonic clock both share) and its peak memory; the player also
// reports the first pixel of its scene and its peak memory at the first page. A question
// the game asks before its first page (the demo's name entry) is answered at once by the
// player's report; the time it was on the screen is shown apart. The medians and their
// ratios are printed; nothing passes or fails on them.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/qt/first_paint.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Report = std::map<std::string, long long>;

// Runs argv to its end and returns its report relative to the start; empty on failure.
Report run(const std::vector<std::string>& args, const fs::path& reportFile) {
  fs::remove(reportFile);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const long long start = torvan::monotonicNs();
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return {};
  int status = 0;
  waitpid(pid, &status, 0);
  std::ifstream in(reportFile);
  Report r;
  std::string key;
  long long value = 0;
  while (in >> key >> value) r[key] = key.ends_with("_ns") ? value - start : value;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) r.clear();
  return r;
}

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string player = TORVAN_PLAYER, bare = TORVAN_BARE_WINDOW, game = TORVAN_DEMO_GAME;
  int runs = 7;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i], v = argv[i + 1];
    if (a == "--player")
      player = v;
    else if (a == "--bare")
      bare = v;
    else if (a == "--game")
      game = v;
    else if (a == "--runs")
      runs = std::max(1, std::atoi(v.c_str()));
  }
  if (!std::getenv("DISPLAY")) {
    std::fprintf(stderr, "startup: no display (run it through scripts/with-xvfb.sh)\n");
    return 2;
  }
  const fs::path dir = fs::temp_directory_path() / ("torvan-startup-" + std::to_string(getpid()));
  fs::create_directories(dir);
  const fs::path reportFile = dir / "report";

  std::vector<double> bareFrame, bareKb, frame, scene, page, pageKb, dialog, afterDialog;
  for (int i = 0; i < runs; ++i) {
    // A fresh save folder each time: the first run of a game and every later one are
    // the same.
    fs::remove_all(dir / "save");
    const Report p =
        run({player, "--game", game, "--save-dir", (dir / "save").string(), "--settings",
             (dir / "HOLVA.ini").string(), "--startup-report", reportFile.string()},
            reportFile);
    const Report b = run({bare, reportFile.string()}, reportFile);
    if (p.empty() || b.empty()) {
      std::fprintf(stderr, "startup: the %s did not report (run %d)\n",
                   p.empty() ? "player" : "bare window", i + 1);
      fs::remove_all(dir);
      return 1;
    }
    frame.push_back(p.at("first_frame_ns") / 1e6);
    scene.push_back(p.at("scene_ns") / 1e6);
    page.push_back(p.at("page_ns") / 1e6);
    pageKb.push_back(double(p.at("peak_kb")));
    if (p.contains("dialog_shown_ns") && p.contains("dialog_gone_ns")) {
      dialog.push_back(p.at("dialog_shown_ns") / 1e6);
      // Only a question asked before the scene stands on the way to it.
      if (p.at("dialog_gone_ns") < p.at("scene_ns"))
        afterDialog.push_back((p.at("scene_ns") - p.at("dialog_gone_ns")) / 1e6);
    }
    bareFrame.push_back(b.at("first_frame_ns") / 1e6);
    bareKb.push_back(double(b.at("peak_kb")));
  }
  fs::remove_all(dir);

  const double f = median(frame), bf = median(bareFrame);
  std::printf(
      "Start-up under this display, median of %d runs each, player and bare window "
      "alternately:\n",
      runs);
  std::printf("  first frame on screen        %7.1f ms   bare window %6.1f ms   ratio %.2f\n", f,
              bf, f / bf);
  if (!dialog.empty())
    std::printf("  first dialog on screen       %7.1f ms   (answered at once)\n", median(dialog));
  std::printf("  first pixel of the scene     %7.1f ms", median(scene));
  if (!afterDialog.empty()) std::printf("   %.1f ms after the dialog went", median(afterDialog));
  std::printf("\n");
  std::printf("  first page waits             %7.1f ms\n", median(page));
  std::printf("  peak memory at first page    %7.1f MB   bare window %6.1f MB\n",
              median(pageKb) / 1024, median(bareKb) / 1024);
  return 0;
}
