#include "core/json_text.h"

#include <charconv>
#include <cmath>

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
      char buf[32];
      auto [end, ec] = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::general);
      out += std::isfinite(d) && ec == std::errc() ? std::string(buf, end) : "null";
      break;
    }
    default:  // null, booleans and whole numbers
      out += v.dump();
  }
}

}  // namespace

std::string jsonText(const Json& document) {
  std::string out;
  appendValue(document, out, 0);
  out += '\n';
  return out;
}

}  // namespace torvan
