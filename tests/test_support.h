// Helpers shared by the tests: private temporary folders and small file utilities.
#pragma once

#include <string>

#include "base/bytes.h"
#include "base/surface.h"

namespace torvan::test {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// A w x h surface of one colour (blue, green, red: the order Surface keeps).
inline Surface solid(int w, int h, std::uint8_t b, std::uint8_t g, std::uint8_t r) {
  Surface s;
  s.resize(w, h);
  s.fill(b, g, r);
  return s;
}

void writeBytes(const std::string& path, const Bytes& data);
void writeText(const std::string& path, const std::string& text);
Bytes readBytes(const std::string& path);
std::string readText(const std::string& path);

// The Shift-JIS form of a UTF-8 test text; a text without one fails the test.
std::string sjis(const std::string& utf8);

// A program run in `dir` through the shell: its exit status, standard output and
// standard error.
struct ProgramRun {
  int status = -1;
  std::string out;
  std::string err;
};
ProgramRun runProgram(const TempDir& dir, const std::string& commandLine);

}  // namespace torvan::test
