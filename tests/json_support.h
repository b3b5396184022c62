// Reading the state dumps and the tool's JSON back in tests.
#pragma once

#include <algorithm>
#include <string>

#include "core/json_text.h"

namespace torvan::test {

// A dump that was never written (the run ended before its line) reads as an empty
// object; a malformed one fails the test with the parser's message.
inline Json parseJson(const std::string& text) {
  return text.empty() ? Json::object() : Json::parse(text);
}

// Whether a JSON array holds the value.
inline bool holds(const Json& array, const Json& value) {
  return std::find(array.begin(), array.end(), value) != array.end();
}

}  // namespace torvan::test
