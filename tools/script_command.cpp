// torvan-tool script: compiles UTF-8 scenario sources into a script archive and back.
//
// A scenario entry is Shift-JIS text whose lines each end in a 0 byte (no CR or LF),
// the last line included, stored with every byte negated.
#include <cstdio>
#include <string>
#include <vector>

#include "archive/archive_index.h"
#include "archive/archive_writer.h"
#include "base/file_io.h"
#include "base/sjis.h"
#include "commands.h"
#include "script_source.h"
#include "tool_support.h"

namespace torvan::tool {

namespace {

constexpr std::string_view kCommand = "script";

constexpr const char* kUsage =
    "usage: torvan-tool script SUBCOMMAND [ARGS...]\n"
    "Converts scenario sources (UTF-8 text) to and from script archives.\n\n"
    "subcommands:\n"
    "  compile IN.txt... -o OUT.tvn          build a script archive from sources\n"
    "  decompile ARCHIVE [NAME...] -o DIR    write scenarios back as DIR/NAME.txt\n\n"
    "'torvan-tool script SUBCOMMAND --help' explains each subcommand.\n"
    "Exit status: 0 done, 1 failure, 2 usage error.\n";

constexpr const char* kCompileUsage =
    "usage: torvan-tool script compile IN.txt... -o OUT.tvn\n"
    "Each source becomes one scenario named after its file without folders and extension\n"
    "(at most 15 bytes in Shift-JIS; the player looks names up without regard to case).\n"
    "Sources are UTF-8 with LF or CRLF line ends; every character must exist in Shift-JIS\n"
    "(code page 932). Lines are stored ending in a 0 byte, the last one too.\n";

constexpr const char* kDecompileUsage =
    "usage: torvan-tool script decompile ARCHIVE [NAME...] -o DIR\n"
    "Writes each named scenario (every one when no NAME is given) to DIR/NAME.txt as\n"
    "UTF-8 text with LF line ends, the name as stored in the archive.\n";

// Strips folders and the last extension; a dot at the start is kept. For example,
// "dir/intro.v2.txt" gives "intro.v2" and ".rc" stays ".rc".
std::string stemOf(std::string_view path) {
  std::string_view base = baseName(path);
  std::size_t dot = base.find_last_of('.');
  if (dot != std::string_view::npos && dot > 0) base = base.substr(0, dot);
  return std::string(base);
}

// -o wins over --output when both are given.
const std::string* outputOption(const ParsedArgs& args) {
  const std::string* out = args.option("-o");
  return out ? out : args.option("--output");
}

// Sources are read and compiled in argument order. The first one that fails to read or compile
// ends the command with status 1 before any archive is written. Warnings are printed, and
// compiling goes on.
int compile(Args rest) {
  auto args = parseArgs(rest, {"-o", "--output"});
  if (!args) return usageError("script compile", args.error().fault);
  if (args->help) {
    std::fputs(kCompileUsage, stdout);
    return kExitOk;
  }
  const std::string* out = outputOption(*args);
  if (!out) return usageError("script compile", "missing -o OUT.tvn");
  if (args->positional.empty()) return usageError("script compile", "no source given");

  std::vector<ArchiveSource> sources;
  for (std::string_view input : args->positional) {
    // The stem becomes the scenario name. On failure this returns kExitFailure without printing
    // anything itself.
    auto source = readSource(kCommand, input, stemOf(input));
    if (!source) return kExitFailure;
    const Bytes& text = source->data;
    std::vector<Error> warnings;
    auto entry = compileSource(
        std::string(input),
        std::string_view(reinterpret_cast<const char*>(text.data()), text.size()), warnings);
    for (const Error& w : warnings)
      std::fprintf(stderr, "torvan-tool script: warning: %s\n", w.text().c_str());
    if (!entry) {
      printError(kCommand, entry.error());
      return kExitFailure;
    }
    // The compiled entry replaces the UTF-8 text in data, keeping the rest of the record for
    // writeArchive.
    source->data = std::move(*entry);
    sources.push_back(std::move(*source));
  }
  Status written = writeArchive(*out, sources, ArchiveLayout::Script);
  if (!written) {
    Error e = written.error();
    // The entry name in an archive error is converted from Shift-JIS to UTF-8 before printing.
    e.entry = sjisToUtf8(e.entry);
    printError(kCommand, e);
    return kExitFailure;
  }
  return kExitOk;
}

int decompile(Args rest) {
  auto args = parseArgs(rest, {"-o", "--output"});
  if (!args) return usageError("script decompile", args.error().fault);
  if (args->help) {
    std::fputs(kDecompileUsage, stdout);
    return kExitOk;
  }
  const std::string* outDir = outputOption(*args);
  if (!outDir) return usageError("script decompile", "missing -o DIR");
  if (args->positional.empty()) return usageError("script decompile", "missing ARCHIVE");
  // The first positional is the archive; any further ones are passed on as the names to extract.
  std::string file(args->positional[0]);

  auto index = loadArchiveIndex(file, ArchiveLayout::Script, true);
  if (!index) {
    printError(kCommand, index.error());
    return kExitFailure;
  }
  return extractEntries(
      *index, file, std::span(args->positional).subspan(1), kCommand, *outDir, ".txt",
      [&file](Bytes data, const std::string& stored) {
        negateBytes(data);
        bool damaged = false;
        std::string text = decompileEntry(data, damaged);
        if (damaged)
          std::fprintf(stderr,
                       "torvan-tool script: warning: %s: %s: bytes that are not Shift-JIS were "
                       "written as U+FFFD\n",
                       file.c_str(), sjisToUtf8(stored).c_str());
        return Bytes(text.begin(), text.end());
      });
}

}  // namespace

int scriptCommand(Args args) {
  return runSubcommand(args, kCommand, kUsage, {{"compile", compile}, {"decompile", decompile}});
}

}  // namespace torvan::tool
