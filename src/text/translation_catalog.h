// A translation catalogue: the entries of one gettext PO file. Reading and writing go
// through gettext's own library, so every construct translators' editors write (multi-line
// strings, escapes, comments, obsolete entries) means what it means to gettext.
#pragma once

#include <string>
#include <vector>

#include "base/bytes.h"
#include "base/result.h"

namespace torvan {

struct CatalogEntry {
  std::string context;      // msgctxt; empty when the entry has none
  std::string original;     // msgid, UTF-8
  std::string translation;  // msgstr, UTF-8; empty while untranslated
  std::string comment;      // the extracted comment ("#."), for the translator
  bool fuzzy = false;
};

struct Catalog {
  std::string language;               // the header's Language field
  std::vector<CatalogEntry> entries;  // in file order, the header and obsolete entries left out
};

// The largest PO file read: a whole game's scenario comes to a few megabytes.
inline constexpr std::size_t kCatalogMaxBytes = 64u << 20;

// `name` is the file the bytes came from, for the error. The file must be UTF-8 (the
// header's charset, when there is one); a syntax error anywhere makes the whole file an
// error naming its first fault, since a half-read catalogue would silently mix languages.
Result<Catalog> readCatalog(ByteSpan bytes, const std::string& name);
Result<Catalog> readCatalogFile(const std::string& path);

// The PO text of a catalogue, UTF-8 with a header naming the language.
Result<std::string> writeCatalog(const Catalog& catalog);

}  // namespace torvan
