// The SHA-256 a translation pack's manifest gives for each archive it was made for.
#include <openssl/evp.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <vector>

#include "base/file_io.h"
#include "text/translation_pack.h"

namespace torvan {

Result<std::string> fileSha256(const std::string& path) {
  auto fd = openForReading(path);
  if (!fd) return fd.error();
  // The archives run to hundreds of megabytes: hashed in blocks, never read whole.
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  bool good = ctx && EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) == 1;
  std::vector<unsigned char> block(1 << 16);
  while (good) {
    const ssize_t n = ::read(*fd, block.data(), block.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      good = n == 0;
      break;
    }
    good = EVP_DigestUpdate(ctx.get(), block.data(), std::size_t(n)) == 1;
  }
  ::close(*fd);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (!good || EVP_DigestFinal_ex(ctx.get(), digest, &size) != 1)
    return Error{path, "", "cannot be read"};
  static const char kHex[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < size; ++i) {
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 15];
  }
  return hex;
}

}  // namespace torvan
