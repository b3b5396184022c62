// The SHA-256 a translation pack's manifest gives for each archive it was made for:
// Nettle's on the desktop, libcrypto's in the WebAssembly build (see CMakeLists.txt).
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <vector>

#include "base/file_io.h"
#include "text/translation_pack.h"

#if TORVAN_SHA256_NETTLE
#include <nettle/sha2.h>
#else
#include <openssl/evp.h>
#endif

namespace torvan {

namespace {

// One hash over blocks fed in turn; false from any step that failed.
class Sha256 {
 public:
#if TORVAN_SHA256_NETTLE
  bool start() {
    sha256_init(&ctx_);
    return true;
  }
  bool add(const unsigned char* data, std::size_t size) {
    sha256_update(&ctx_, size, data);
    return true;
  }
  bool finish(unsigned char (&digest)[32]) {
    sha256_digest(&ctx_, sizeof digest, digest);
    return true;
  }

 private:
  sha256_ctx ctx_{};
#else
  bool start() {
    return ctx_ && EVP_DigestInit_ex(ctx_.get(), EVP_sha256(), nullptr) == 1;
  }
  bool add(const unsigned char* data, std::size_t size) {
    return EVP_DigestUpdate(ctx_.get(), data, size) == 1;
  }
  bool finish(unsigned char (&digest)[32]) {
    unsigned int size = 0;
    return EVP_DigestFinal_ex(ctx_.get(), digest, &size) == 1 && size == sizeof digest;
  }

 private:
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx_{EVP_MD_CTX_new(), EVP_MD_CTX_free};
#endif
};

}  // namespace

Result<std::string> fileSha256(const std::string& path) {
  auto fd = openForReading(path);
  if (!fd) return fd.error();
  // The archives run to hundreds of megabytes: hashed in blocks, never read whole.
  Sha256 hash;
  bool good = hash.start();
  std::vector<unsigned char> block(1 << 16);
  while (good) {
    const ssize_t n = ::read(*fd, block.data(), block.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      good = n == 0;
      break;
    }
    good = hash.add(block.data(), std::size_t(n));
  }
  ::close(*fd);
  unsigned char digest[32];
  if (!good || !hash.finish(digest)) return Error{path, "", "cannot be read"};
  static const char kHex[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char byte : digest) {
    hex += kHex[byte >> 4];
    hex += kHex[byte & 15];
  }
  return hex;
}

}  // namespace torvan
