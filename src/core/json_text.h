// The JSON the state dumps and the headless player write: objects with their keys in
// order of name, four blanks of indent, an empty array or object still opened on one
// line and closed on the next, text as UTF-8 (only quotes, backslashes and control
// characters escaped), a line break at the end. Scripts and tests compare these files
// as text, so the layout is fixed here and nowhere else.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace torvan {

using Json = nlohmann::json;

std::string jsonText(const Json& document);

// A finite double as the dumps write it, as std::to_chars(general) does: the fewest
// significant digits that read back as the same value ("0.25", "100", "1e+20", "-0").
std::string shortestNumber(double value);

}  // namespace torvan
