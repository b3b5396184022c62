/*
 * Implements the shared test helpers: a Shift-JIS conversion that records a test failure instead
 * of stopping, a temporary folder made with mkdtemp and removed with its contents, whole-file byte
 * and text I/O, and a shell runner. runProgram uses its TempDir both as the working folder and as
 * the home of the ".stderr" file that captures standard error, while standard output comes back
 * through a pipe.
 */
#include "test_support.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "base/sjis.h"

namespace torvan::test {

namespace fs = std::filesystem;

std::string sjis(const std::string& utf8) {
  auto r = utf8ToSjis(utf8);
  EXPECT_TRUE(r.ok()) << "no Shift-JIS form: " << utf8;
  // An unconvertible text yields an empty string, so the test goes on with one recorded failure.
  return r.ok() ? *r : std::string();
}

TempDir::TempDir() {
  std::string pattern = (fs::temp_directory_path() / "torvan-test-XXXXXX").string();
  // mkdtemp rewrites the six X characters in place, which is why the writable pattern buffer is
  // stored only after it succeeds.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload keeps the destructor from throwing when removal fails.
  fs::remove_all(path_, ec);
}

void writeBytes(const std::string& path, const Bytes& data) {
  // Missing parent folders are made first, so a test can write "in/A01" without creating "in".
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

void writeText(const std::string& path, const std::string& text) {
  writeBytes(path, Bytes(text.begin(), text.end()));
}

Bytes readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string readText(const std::string& path) {
  Bytes b = readBytes(path);
  return std::string(b.begin(), b.end());
}

ProgramRun runProgram(const TempDir& dir, const std::string& commandLine) {
  const std::string errFile = dir.file(".stderr");
  // The command runs from inside the folder. Only the folder and the error file are quoted here,
  // so callers quote their own arguments.
  const std::string command = "cd '" + dir.path() + "' && " + commandLine + " 2>'" + errFile + "'";
  ProgramRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) run.out.append(buf, n);
  const int raw = pclose(pipe);
  // A command killed by a signal reports -1, the same as a failed popen.
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  // The error file is read only after pclose, once the command has finished writing it.
  run.err = readText(errFile);
  return run;
}

}  // namespace torvan::test
