// torvan: plays a game from its resource archives, in a window or headless.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <string_view>

#include "app/game_folder.h"
#include "base/large_blocks.h"
#include "base/log.h"
#include "base/settings_store.h"
#include "base/stop_signal.h"
#include "core/engine.h"
#include "platform/headless/headless_host.h"
#ifdef TORVAN_HAVE_QT
#include <QStandardPaths>

#include "platform/qt/qt_shell.h"
#endif

namespace {

// Printed to standard output by --help and, after a one-line reason, to standard error by
// usageError.
constexpr const char* kUsage =
    "usage: torvan [OPTIONS]\n"
    "Plays a visual novel from the resource archives in its game folder.\n"
    "\n"
    "  --game DIR            the game folder with the archives (default: the current\n"
    "                        folder, or the demo game when it holds no game)\n"
    "  --save-dir DIR        where saves and global data live\n"
    "                        (default: $XDG_DATA_HOME/torvan/<game folder name>)\n"
    "  --settings FILE       the settings file (default: $XDG_CONFIG_HOME/HOLVA.ini)\n"
    "  --headless            run without a window on a virtual clock\n"
    "  --events FILE         headless: input, answers, screenshots and dumps to play\n"
    "  --seed N              seed the random generator\n"
    "  --final-state FILE    headless: write a state dump when the run ends\n"
    "  --autoplay            headless: auto mode, first choices, a screenshot per page\n"
    "  --screenshot-dir DIR  where F12 writes screenshots (default:\n"
    "                        $XDG_PICTURES_DIR/torvan/<game folder name>; headless:\n"
    "                        none) and autoplay its page screenshots\n"
    "  --startup-report FILE window: write the start-up timings and peak memory to FILE\n"
    "                        when the first page waits, then end (used by make bench)\n"
    "  --fullscreen          start in full screen (this run only, instead of the setting)\n"
    "  --windowed            start in a window (this run only, instead of the setting)\n"
    "  --scale N             start with a window showing the scene N times its size\n"
    "  --filter smooth|sharp how the scene is scaled (default: sharp)\n"
    "  --font FACE           the message text's face for this run (instead of the\n"
    "                        setting), e.g. \"Noto Serif CJK JP\"\n"
    "  --text-out            write the story's text to standard output as it is\n"
    "                        typed out (UTF-8, a line per text line)\n"
    "  --text-out-clipboard  window: put each finished page on the clipboard\n"
    "  --language CODE       read the game in the translation pack tl/CODE/ (beside the\n"
    "                        game or in the save folder); 'ja' for the original\n"
    "  --help                show this text\n"
    "  --version             show the version\n";

// Falls back in order: $XDG_DATA_HOME when set and not empty, then $HOME/.local/share, then the
// current folder "." when neither variable is usable.
std::string dataHome() {
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return x;
  if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share";
  return ".";
}

// The game's folder name, which keeps the saves and screenshots of different games apart.
std::string gameId(const std::string& gameDir) {
  // The error is ignored. On failure the non-throwing absolute() returns an empty path, so both
  // name lookups below come back empty and the id becomes "game".
  std::error_code ec;
  auto game = std::filesystem::absolute(gameDir, ec).lexically_normal();
  std::string id = game.filename().string();
  // A folder given with a trailing slash, such as "/games/foo/", keeps that slash after
  // normalizing and has an empty filename, so the parent's last part "foo" is taken. The root "/"
  // has no name either way and falls through to "game".
  if (id.empty()) id = game.parent_path().filename().string();
  if (id.empty()) id = "game";
  return id;
}

// For example, with XDG_DATA_HOME unset, HOME=/home/u and --game ./foo, the saves go to
// /home/u/.local/share/torvan/foo.
std::string defaultSaveDir(const std::string& gameDir) {
  return dataHome() + "/torvan/" + gameId(gameDir);
}

// The user's pictures folder: $XDG_PICTURES_DIR when set, else what the desktop's
// user-dirs.dirs names (QStandardPaths reads it, in a build with the desktop shell), else
// ~/Pictures.
std::string defaultScreenshotDir(const std::string& gameDir) {
  // In a build with the desktop shell, the else below attaches to this if. The desktop lookup runs
  // only when the variable is unset or empty.
  std::string pictures;
  if (const char* x = std::getenv("XDG_PICTURES_DIR"); x && *x) pictures = x;
#ifdef TORVAN_HAVE_QT
  else
    pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation).toStdString();
#endif
  // Empty when neither the variable nor the desktop named a folder. A missing HOME then gives
  // "./Pictures".
  if (pictures.empty()) {
    const char* h = std::getenv("HOME");
    pictures = std::string(h && *h ? h : ".") + "/Pictures";
  }
  return pictures + "/torvan/" + gameId(gameDir);
}

// Exit code 2 is shared with an unreadable events file; code 1 is kept for running out of memory.
int usageError(const std::string& why) {
  std::fprintf(stderr, "torvan: %s\n\n%s", why.c_str(), kUsage);
  return 2;
}

}  // namespace

// Parses the options in one pass, with a later repeat overwriting an earlier one. It then fills in
// the defaults that depend on the game folder and hands over to either the headless host or the
// window shell.
static int runPlayer(int argc, char** argv) {
  torvan::EngineOptions engine;
  torvan::HeadlessOptions headless;
  bool runHeadless = false;
  bool gameNamed = false;
  std::string eventsFile;
  std::string startupReport;
  std::string filter = "sharp";
  double scale = 0;
  [[maybe_unused]] bool textOutClipboard = false;  // read by the window only

  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    // Takes the next argument as this option's value and moves i past it. It returns false when
    // the option is the last argument, so "torvan --game" ends with a usage error.
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    std::string v;
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (a == "--version") {
      std::puts("torvan " TORVAN_VERSION);
      return 0;
    } else if (a == "--headless") {
      runHeadless = true;
    } else if (a == "--autoplay") {
      headless.autoplay = true;
    } else if (a == "--game") {
      // Once a folder is named, the demo fallback below is skipped, even if that folder holds no
      // game.
      if (!value(engine.gameDir)) return usageError("--game takes a folder");
      gameNamed = true;
    } else if (a == "--save-dir") {
      if (!value(engine.saveDir)) return usageError("--save-dir takes a folder");
    } else if (a == "--settings") {
      if (!value(engine.settingsFile)) return usageError("--settings takes a file");
    } else if (a == "--events") {
      if (!value(eventsFile)) return usageError("--events takes a file");
    } else if (a == "--final-state") {
      if (!value(headless.finalStateFile)) return usageError("--final-state takes a file");
    } else if (a == "--startup-report") {
      if (!value(startupReport)) return usageError("--startup-report takes a file");
    } else if (a == "--screenshot-dir") {
      if (!value(headless.screenshotDir)) return usageError("--screenshot-dir takes a folder");
    } else if (a == "--language") {
      // An explicitly empty value, as in --language "", is refused like a missing one.
      if (!value(engine.language) || engine.language.empty())
        return usageError("--language takes a language code");
    } else if (a == "--text-out-clipboard") {
      textOutClipboard = true;
    } else if (a == "--text-out") {
      engine.textOut = true;
    } else if (a == "--font") {
      if (!value(engine.fontFace) || engine.fontFace.empty())
        return usageError("--font takes a face name");
    } else if (a == "--fullscreen") {
      // --fullscreen and --windowed overwrite each other, so whichever comes last decides.
      engine.displayMode = 1;
    } else if (a == "--windowed") {
      engine.displayMode = 0;
    } else if (a == "--filter") {
      // Only these two words get past this check. Together with the default "sharp", they are the
      // only values parseScaleFilter is ever given.
      if (!value(filter) || (filter != "smooth" && filter != "sharp"))
        return usageError("--filter takes smooth or sharp");
    } else if (a == "--scale") {
      if (!value(v)) return usageError("--scale takes a number");
      char* end = nullptr;
      // A non-zero *end means trailing text, so "2x" is refused. The negated range test also
      // refuses "nan", because every comparison with NaN is false.
      scale = std::strtod(v.c_str(), &end);
      // Below half size the text cannot be read; far beyond any screen is a typo.
      if (v.empty() || *end || !(scale >= 0.5 && scale <= 16))
        return usageError("--scale takes a number from 0.5 to 16");
    } else if (a == "--seed") {
      if (!value(v)) return usageError("--seed takes a number");
      char* end = nullptr;
      // The number must be decimal with nothing after it. Anything above 4294967295 is refused
      // before it is narrowed to 32 bits.
      unsigned long long n = std::strtoull(v.c_str(), &end, 10);
      if (v.empty() || *end || n > 0xFFFFFFFFull) return usageError("--seed takes a number");
      engine.seed = static_cast<std::uint32_t>(n);
    } else {
      // Any other argument ends the run here, including a bare word without dashes.
      return usageError("unknown option '" + std::string(a) + "'");
    }
  }

  // Without --game, a default folder that holds no archive is swapped for the demo. If no demo is
  // found either, the folder is left as it was.
  if (!gameNamed && !torvan::holdsGame(engine.gameDir)) {
    if (auto demo = torvan::bundledDemo()) {
      std::fprintf(stderr, "torvan: no game in the current folder; playing the demo in %s\n",
                   demo->c_str());
      engine.gameDir = *demo;
    }
  }
  torvan::installStopSignals();
  // This runs after the demo swap, so the demo's saves are kept under its own folder name rather
  // than the empty current folder's.
  if (engine.saveDir.empty()) engine.saveDir = defaultSaveDir(engine.gameDir);
  if (engine.settingsFile.empty()) engine.settingsFile = torvan::SettingsStore::defaultFile();
  // Headless runs write only where they are told to.
  engine.screenshotDir = headless.screenshotDir;
  // Only window runs fall back to the pictures folder. A headless run writes no screenshots unless
  // --screenshot-dir is given.
  if (engine.screenshotDir.empty() && !runHeadless)
    engine.screenshotDir = defaultScreenshotDir(engine.gameDir);

  if (runHeadless) {
    // The events file is read before any host or engine exists, so a bad file stops the run with
    // code 2 and has no side effects.
    if (!eventsFile.empty()) {
      auto events = torvan::readEventScript(eventsFile);
      if (!events) {
        std::fprintf(stderr, "torvan: %s\n", events.error().text().c_str());
        return 2;
      }
      headless.events = std::move(*events);
    }
    if (!headless.screenshotDir.empty()) {
      std::error_code ec;
      // Failure is ignored here. It only shows up later, when a screenshot cannot be written.
      std::filesystem::create_directories(headless.screenshotDir, ec);
    }
    // headless is moved into the host and is not read again after this line.
    torvan::HeadlessHost host(std::move(headless));
    torvan::Engine game(host, engine);
    return host.run(game);
  }

#ifdef TORVAN_HAVE_QT
  torvan::ShellOptions shell;
  shell.filter = *torvan::parseScaleFilter(filter);
  shell.scale = scale;
  shell.textOutClipboard = textOutClipboard;
  return torvan::runQtShell(argc, argv, engine, shell, startupReport);
#else
  // A build without the window ends every non-headless run here, after the defaults above have
  // already been worked out.
  return usageError("this build has no window; use --headless");
#endif
}

int main(int argc, char** argv) {
  torvan::keepLargeBlocksMapped();
  try {
    return runPlayer(argc, argv);
  } catch (const std::bad_alloc&) {
    // Nothing is left to show a window with; the line needs no memory of its own.
    std::fputs(
        "torvan: out of memory: the game cannot go on (is a memory limit such as "
        "ulimit -v set too low?)\n",
        stderr);
    // Exit code 1 keeps running out of memory apart from the usage errors, which exit with 2.
    return 1;
  }
}
