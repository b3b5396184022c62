// torvan-tool archive: lists, extracts and packs resource archives.
#include <cstdio>
#include <string>
#include <vector>

#include "archive/archive_index.h"
#include "archive/archive_writer.h"
#include "base/file_io.h"
#include "base/sjis.h"
#include "commands.h"
#include "tool_support.h"

namespace torvan::tool {

namespace {

// The command's word, passed as the prefix for printed errors and as the command name to the
// shared helpers below.
constexpr std::string_view kCommand = "archive";

constexpr const char* kUsage =
    "usage: torvan-tool archive SUBCOMMAND [ARGS...]\n"
    "Lists, extracts and packs the game's resource archives.\n\n"
    "subcommands:\n"
    "  list FILE                      one line per entry: name, offset, size (tab-separated)\n"
    "  extract FILE [NAME...] -o DIR  write entries (all when no NAME is given) into DIR\n"
    "  pack -o OUT [--layout script|general] [--name-length L] FILE...\n"
    "                                 build an archive from files\n\n"
    "Archives whose file name starts with \"qz_data\" use the script layout (entries stored\n"
    "negated); all others use the general layout. Entry names are Shift-JIS in the archive\n"
    "and UTF-8 on the command line and in file names.\n"
    "'torvan-tool archive SUBCOMMAND --help' explains each subcommand.\n"
    "Exit status: 0 done, 1 failure, 2 usage error.\n";

constexpr const char* kListUsage =
    "usage: torvan-tool archive list [--layout script|general] FILE\n"
    "Prints one line per entry in index order: the name as stored (shown in UTF-8), a tab,\n"
    "the data offset, a tab, the data size in bytes.\n"
    "The layout is taken from the file name unless --layout is given.\n";

constexpr const char* kExtractUsage =
    "usage: torvan-tool archive extract [--layout script|general] FILE [NAME...] -o DIR\n"
    "Writes each named entry (every entry when no NAME is given) to DIR/NAME, with the\n"
    "name as stored in the archive. NAMEs ignore ASCII case. Script-layout entries are\n"
    "written as plain bytes. When two entries share a name, only the first is written,\n"
    "as it is the one the player reads.\n";

constexpr const char* kPackUsage =
    "usage: torvan-tool archive pack -o OUT [--layout script|general] [--name-length L] FILE...\n"
    "Builds OUT from the FILEs in the order given; each entry is named after its file\n"
    "without folders (the extension is kept). The layout defaults to script for OUT names\n"
    "starting with \"qz_data\" and to general otherwise; L, the general layout's name\n"
    "field, defaults to 32. Names must fit: 15 bytes (script) or L - 1 bytes (general)\n"
    "in Shift-JIS.\n";

// With no --layout, the archive's file name decides; otherwise only the exact words "script" and
// "general" are accepted, so "Script" is an Error whose fault the callers report as a usage error.
Result<ArchiveLayout> chooseLayout(const ParsedArgs& args, std::string_view file) {
  const std::string* given = args.option("--layout");
  if (!given) return isScriptArchiveName(file) ? ArchiveLayout::Script : ArchiveLayout::General;
  if (*given == "script") return ArchiveLayout::Script;
  if (*given == "general") return ArchiveLayout::General;
  return Error{"", "", "--layout must be 'script' or 'general', not '" + *given + "'"};
}

int list(Args rest) {
  auto args = parseArgs(rest, {"--layout"});
  if (!args) return usageError("archive list", args.error().fault);
  // Help is checked before the positional count, so "archive list --help" with no FILE still
  // prints the usage.
  if (args->help) {
    std::fputs(kListUsage, stdout);
    return kExitOk;
  }
  if (args->positional.size() != 1) return usageError("archive list", "expected one FILE");
  std::string file(args->positional[0]);
  auto layout = chooseLayout(*args, file);
  if (!layout) return usageError("archive list", layout.error().fault);

  auto index = loadArchiveIndex(file, *layout, true);
  if (!index) {
    printError(kCommand, index.error());
    return kExitFailure;
  }
  // The whole listing is built in one string and written once; a failed flush of stdout turns an
  // otherwise finished listing into a failure exit.
  std::string out;
  // storedNames, offsets and sizes are parallel by index; names are stored in Shift-JIS and
  // converted to UTF-8 only for display.
  for (std::size_t i = 0; i < index->storedNames.size(); ++i) {
    out += sjisToUtf8(index->storedNames[i]);
    out += '\t';
    out += std::to_string(index->offsets[i]);
    out += '\t';
    out += std::to_string(index->sizes[i]);
    out += '\n';
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  return std::fflush(stdout) == 0 ? kExitOk : kExitFailure;
}

int extract(Args rest) {
  auto args = parseArgs(rest, {"-o", "--output", "--layout"});
  if (!args) return usageError("archive extract", args.error().fault);
  if (args->help) {
    std::fputs(kExtractUsage, stdout);
    return kExitOk;
  }
  // When both -o and --output are given, -o wins.
  const std::string* outDir = args->option("-o");
  if (!outDir) outDir = args->option("--output");
  if (!outDir) return usageError("archive extract", "missing -o DIR");
  // positional[0] is the archive and the rest are entry names; an empty name list asks for every
  // entry, as the usage text says.
  if (args->positional.empty()) return usageError("archive extract", "missing FILE");
  std::string file(args->positional[0]);
  auto layout = chooseLayout(*args, file);
  if (!layout) return usageError("archive extract", layout.error().fault);

  auto index = loadArchiveIndex(file, *layout, true);
  if (!index) {
    printError(kCommand, index.error());
    return kExitFailure;
  }

  // The layout is captured as a flag so the callback can undo the negation of script-layout
  // entries before they are written; general-layout data passes through unchanged and the entry
  // name is ignored.
  const bool script = *layout == ArchiveLayout::Script;
  return extractEntries(*index, file, std::span(args->positional).subspan(1), kCommand, *outDir, "",
                        [script](Bytes data, const std::string&) {
                          if (script) negateBytes(data);
                          return data;
                        });
}

int pack(Args rest) {
  auto args = parseArgs(rest, {"-o", "--output", "--layout", "--name-length"});
  if (!args) return usageError("archive pack", args.error().fault);
  if (args->help) {
    std::fputs(kPackUsage, stdout);
    return kExitOk;
  }
  const std::string* out = args->option("-o");
  if (!out) out = args->option("--output");
  if (!out) return usageError("archive pack", "missing -o OUT");
  if (args->positional.empty()) return usageError("archive pack", "no input FILE given");
  // The layout is chosen from the output name, so packing into "qz_data..." defaults to the script
  // layout whatever the inputs are called.
  auto layout = chooseLayout(*args, *out);
  if (!layout) return usageError("archive pack", layout.error().fault);

  // The usage text gives this default as 32; it is only replaced when --name-length passes every
  // check below.
  std::int32_t nameField = kDefaultNameField;
  if (const std::string* l = args->option("--name-length")) {
    // Refused for the script layout even when the number itself is valid.
    if (*layout == ArchiveLayout::Script)
      return usageError("archive pack", "--name-length applies to the general layout only");
    std::size_t used = 0;
    long value = 0;
    // stol throws on text that is not a number or does not fit a long; resetting used to 0 makes
    // the check below reject it.
    try {
      value = std::stol(*l, &used);
    } catch (const std::exception&) {
      used = 0;
    }
    // Requiring every character to be used rejects trailing text: "0x20" parses as 0 with used =
    // 1, not 4, so it fails, while "40" gives used = 2 and value 40 and passes if 40 is within
    // kMaxNameField.
    if (used != l->size() || value < 2 || value > kMaxNameField)
      return usageError("archive pack", "--name-length must be a number from 2 to " +
                                            std::to_string(kMaxNameField));
    nameField = static_cast<std::int32_t>(value);
  }

  std::vector<ArchiveSource> sources;
  sources.reserve(args->positional.size());
  // Each entry is named after its input's file name without folders. The first input that cannot
  // be read ends the command before writeArchive is called, and no message is printed here.
  for (std::string_view input : args->positional) {
    auto source = readSource(kCommand, input, baseName(input));
    if (!source) return kExitFailure;
    sources.push_back(std::move(*source));
  }
  Status written = writeArchive(*out, sources, *layout, nameField);
  if (!written) {
    // The failing entry's name arrives in Shift-JIS and is converted to UTF-8 before printing,
    // matching the names given on the command line.
    Error e = written.error();
    e.entry = sjisToUtf8(e.entry);
    printError(kCommand, e);
    return kExitFailure;
  }
  return kExitOk;
}

}  // namespace

// The first argument picks list, extract or pack from the table, and that handler gets the
// arguments that follow it.
int archiveCommand(Args args) {
  return runSubcommand(args, kCommand, kUsage,
                       {{"list", list}, {"extract", extract}, {"pack", pack}});
}

}  // namespace torvan::tool
