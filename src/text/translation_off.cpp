// A build configured without translation packs (where gettext's PO reader, libcrypto or
// libunibreak are missing). Asking for a pack says so once and the game shows its original text.
#include "text/translation_catalog.h"
#include "text/translation_pack.h"

namespace torvan {

namespace {

constexpr const char* kNotHere = "translation packs are not available in this build";

}  // namespace

Result<Catalog> readCatalog(ByteSpan, const std::string& name) {
  return Error{name, "", kNotHere};
}

Result<Catalog> readCatalogFile(const std::string& path) {
  return Error{path, "", kNotHere};
}

Result<std::string> writeCatalog(const Catalog&) {
  return Error{"", "", kNotHere};
}

Result<std::string> fileSha256(const std::string& path) {
  return Error{path, "", kNotHere};
}

}  // namespace torvan
