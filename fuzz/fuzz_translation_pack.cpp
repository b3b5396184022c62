// Arbitrary bytes as a translation pack's files: a first byte "{" makes them the manifest,
// anything else a PO file. Either reader gives a value or an error, never a crash; what it
// reads comes back the same through its writer, and a catalogue's entries can be looked
// up at once.
#include <cstdint>

#include "base/log.h"
#include "base/sjis.h"
#include "fuzz_check.h"
#include "text/translation_catalog.h"
#include "text/translation_pack.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  torvan::ByteSpan in(data, size);
  if (size > 0 && data[0] == '{') {
    auto manifest = torvan::parseManifest(in, "pack.json");
    if (!manifest) {
      torvan::warn(manifest.error());
      return 0;
    }
    const std::string json = torvan::manifestJson(*manifest);
    auto again = torvan::parseManifest(
        torvan::ByteSpan(reinterpret_cast<const std::uint8_t*>(json.data()), json.size()), "again");
    check(again && again->language == manifest->language && again->archives == manifest->archives &&
          again->fontSize == manifest->fontSize);
    return 0;
  }
  auto catalog = torvan::readCatalog(in, "fuzz.po");
  if (!catalog) {
    torvan::warn(catalog.error());
    return 0;
  }
  torvan::TranslationPack pack;
  torvan::addCatalog(pack, *catalog);
  torvan::OnceWarnings once;
  for (const auto& entry : catalog->entries) {
    auto key = torvan::splitLineContext(entry.context);
    if (!key) continue;
    // The engine asks with the line as the scenario holds it, in Shift-JIS.
    auto original = torvan::utf8ToSjis(entry.original);
    if (original) (void)torvan::translatedLine(pack, once, key->first, key->second, *original);
  }
  auto text = torvan::writeCatalog(*catalog);
  check(text.ok());
  auto again = torvan::readCatalog(
      torvan::ByteSpan(reinterpret_cast<const std::uint8_t*>(text->data()), text->size()), "again");
  check(again && again->entries.size() == catalog->entries.size());
  return 0;
}
