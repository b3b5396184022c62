// torvan-tool: builds and inspects the game's resource files.
#include <cstdio>
#include <string_view>
#include <vector>

#include "commands.h"

namespace {

// One subcommand: `word` must match the first argument exactly, `run` receives only the arguments
// after it, and `summary` is the text `usage` prints beside the word.
struct Command {
  std::string_view word;
  int (*run)(torvan::tool::Args);
  std::string_view summary;
};

// The single table of subcommands.
constexpr Command kCommands[] = {
    {"archive", torvan::tool::archiveCommand, "list, extract and pack resource archives"},
    {"sound", torvan::tool::soundCommand, "convert sounds between WAV and WADY or Ogg Vorbis"},
    {"script", torvan::tool::scriptCommand, "compile scenarios into script archives and back"},
    {"picture", torvan::tool::pictureCommand, "convert pictures between PNG and packed or JPEG"},
    {"movie", torvan::tool::movieCommand, "make movies from pictures and take them apart"},
    {"save", torvan::tool::saveCommand, "show what a save slot or the global data holds"},
    {"game", torvan::tool::gameCommand, "write synthetic games to measure the player with"},
    {"tl", torvan::tool::tlCommand, "extract, check and count translation packs"},
};

// Prints a fixed header, one line per table entry and a closing hint, so a new table entry shows
// up here by itself. The word is padded to 10 columns, and `%.*s` with explicit sizes is used
// because a string_view need not end in a NUL.
void usage(std::FILE* out) {
  std::fprintf(out,
               "usage: torvan-tool COMMAND [ARGS...]\n"
               "Builds and inspects the resource files of a game for the torvan player.\n\n"
               "commands:\n");
  for (const Command& c : kCommands)
    std::fprintf(out, "  %-10.*s %.*s\n", int(c.word.size()), c.word.data(), int(c.summary.size()),
                 c.summary.data());
  std::fprintf(out,
               "\n'torvan-tool COMMAND --help' explains each command; --version shows the "
               "version.\n");
}

}  // namespace

// Returns 0 for help and version, 2 when no command is given or the command is unknown, and
// otherwise whatever the chosen subcommand returns.
int main(int argc, char** argv) {
  // Starts at argv + 1, so the program name is never matched against the commands.
  std::vector<std::string_view> args(argv + 1, argv + argc);
  if (args.empty()) {
    usage(stderr);
    return 2;
  }
  if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
    usage(stdout);
    return 0;
  }
  if (args[0] == "--version") {
    std::puts("torvan-tool " TORVAN_VERSION);
    return 0;
  }
  // The table is searched in order and the first entry whose word matches runs. subspan(1) drops
  // the command word itself.
  for (const Command& c : kCommands)
    if (c.word == args[0]) return c.run(torvan::tool::Args(args).subspan(1));
  std::fprintf(stderr, "torvan-tool: unknown command '%.*s'\n\n", int(args[0].size()),
               args[0].data());
  usage(stderr);
  return 2;
}
