/*
 * Formats errors and routes warnings to an installed sink or to stderr; warnOnce drops repeats by
 * full text across the run, OnceWarnings by caller key per instance.
 */
#include "base/log.h"

#include <cstdio>
#include <mutex>
#include <set>
#include <string>

namespace torvan {

std::string Error::text() const {
  std::string out;
  for (const std::string* part : {&file, &entry, &fault}) {
    if (part->empty()) continue;
    if (!out.empty()) out += ": ";
    out += *part;
  }
  return out;
}

namespace {

// Read by every warn without a lock.
WarningSink sink = nullptr;

}  // namespace

void setWarningSink(WarningSink s) {
  sink = s;
}

void warn(std::string_view line) {
  if (sink) {
    sink(line);
    return;
  }
  std::string out = "torvan: warning: ";
  out += line;
  out += '\n';
  std::fwrite(out.data(), 1, out.size(), stderr);
  std::fflush(stderr);
}

void warn(const Error& error) {
  warn(error.text());
}

bool OnceWarnings::warn(std::string_view key, std::string_view line) {
  // A key already present makes emplace fail, so nothing is printed.
  if (!keys_.emplace(key).second) return false;
  torvan::warn(line);
  return true;
}

void warnOnce(const Error& error) {
  static std::mutex guard;
  static std::set<std::string> said;
  const std::string line = error.text();
  {
    std::lock_guard lock(guard);
    // Only the set is locked; the line is written after the lock is released.
    if (!said.insert(line).second) return;
  }
  warn(line);
}

}  // namespace torvan
