#include "core/json_text.h"

#include <locale.h>
#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace torvan {

namespace {

void appendValue(const Json& v, std::string& out, int indent);

void appendIndent(std::string& out, int indent) {
  out.append(std::size_t(4 * indent), ' ');
}

void appendString(const std::string& s, std::string& out) {
  // Bytes that are not UTF-8 become U+FFFD rather than stopping the dump.
  out += Json(s).dump(-1, ' ', false, Json::error_handler_t::replace);
}

// The members or elements of a container, each on its own line; nothing when empty.
void appendContent(const Json& v, std::string& out, int indent) {
  bool first = true;
  for (auto it = v.begin(); it != v.end(); ++it) {
    if (!first) out += ",\n";
    first = false;
    appendIndent(out, indent);
    if (v.is_object()) {
      appendString(it.key(), out);
      out += ": ";
    }
    appendValue(*it, out, indent);
  }
  if (!first) out += '\n';
}

void appendValue(const Json& v, std::string& out, int indent) {
  switch (v.type()) {
    case Json::value_t::object:
    case Json::value_t::array: {
      const bool object = v.is_object();
      out += object ? "{\n" : "[\n";
      appendContent(v, out, indent + 1);
      appendIndent(out, indent);
      out += object ? '}' : ']';
      break;
    }
    case Json::value_t::string:
      appendString(v.get_ref<const std::string&>(), out);
      break;
    case Json::value_t::number_float: {
      // Shortest form that reads back the same; not a number has no JSON form.
      const double d = v.get<double>();
      out += std::isfinite(d) ? shortestNumber(d) : "null";
      break;
    }
    default:  // null, booleans and whole numbers
      out += v.dump();
  }
}

}  // namespace

std::string shortestNumber(double value) {
  // Not std::to_chars, which the WebAssembly build's C++ library lacks for doubles, but
  // the same text: the fewest significant digits that read back as the value (found by
  // reading back; printf and strtod round correctly on every C library), then fixed
  // notation for exponents from -4 to 5 and scientific beyond, as "%g" decides. Both go
  // through the "C" locale, whatever decimal mark the user's locale has.
  static const locale_t plain = newlocale(LC_ALL_MASK, "C", locale_t(0));
  const locale_t before = uselocale(plain);
  char buf[40];
  int digits = 1;
  for (; digits < 17; ++digits) {
    std::snprintf(buf, sizeof buf, "%.*e", digits - 1, value);
    if (std::strtod(buf, nullptr) == value) break;
  }
  std::snprintf(buf, sizeof buf, "%.*e", digits - 1, value);
  const int exponent = std::atoi(std::strchr(buf, 'e') + 1);
  if (exponent >= -4 && exponent < 6)
    std::snprintf(buf, sizeof buf, "%.*f", std::max(0, digits - 1 - exponent), value);
  uselocale(before);
  return buf;
}

std::string jsonText(const Json& document) {
  std::string out;
  appendValue(document, out, 0);
  out += '\n';
  return out;
}

}  // namespace torvan
