// Code page 932 by tables of our own, for a C library whose iconv has no CP932 (the
// WebAssembly build's has only JIS Shift_JIS, which maps a dozen common characters
// differently). The tables are the build machine's glibc CP932, so both builds read and
// write the same characters. The calls take and leave `in` as iconv does: converted as
// far as possible, false with `in` at the first byte that does not convert.
#pragma once

#include <string>
#include <string_view>

namespace torvan {

bool cp932ToUtf8ByTable(std::string_view& in, std::string& out);
bool utf8ToCp932ByTable(std::string_view& in, std::string& out);

}  // namespace torvan
