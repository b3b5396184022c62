// Where the C library has no CP932 (WebAssembly), text converts through our own tables;
// they must convert every character exactly as glibc's iconv does here, or the two builds
// show and save different text.
#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

#include "base/cp932_tables.h"

namespace torvan {
namespace {

// What iconv makes of the whole input: the output and the bytes it could not take.
std::pair<std::string, std::size_t> viaIconv(const char* to, const char* from, std::string in) {
  iconv_t cd = iconv_open(to, from);
  char out[64];
  char* src = in.data();
  char* dst = out;
  std::size_t left = in.size(), room = sizeof out;
  iconv(cd, &src, &left, &dst, &room);
  iconv_close(cd);
  return {std::string(out, dst), left};
}

template <class F>
std::pair<std::string, std::size_t> viaTable(F convert, const std::string& in) {
  std::string_view rest = in;
  std::string out;
  convert(rest, out);
  return {out, rest.size()};
}

TEST(Cp932Tables, EveryCharacterAsTheCLibraryConvertsIt) {
  for (int lead = 0; lead < 256; ++lead) {
    const std::string one(1, char(lead));
    ASSERT_EQ(viaTable(cp932ToUtf8ByTable, one), viaIconv("UTF-8", "CP932", one)) << lead;
    for (int trail = 0x40; trail < 256; ++trail) {
      const std::string two{char(lead), char(trail)};
      ASSERT_EQ(viaTable(cp932ToUtf8ByTable, two), viaIconv("UTF-8", "CP932", two))
          << lead << " " << trail;
    }
  }
  for (char32_t c = 1; c < 0x110000; c += c < 0x10000 ? 1 : 0x101) {
    if (c >= 0xD800 && c < 0xE000) continue;
    std::string utf8 =
        viaIconv("UTF-8", "UTF-32LE", std::string(reinterpret_cast<const char*>(&c), 4)).first;
    ASSERT_EQ(viaTable(utf8ToCp932ByTable, utf8), viaIconv("CP932", "UTF-8", utf8))
        << std::hex << unsigned(c);
  }
}

TEST(Cp932Tables, StopsAtTheFirstByteThatDoesNotConvert) {
  struct Case {
    bool toUtf8;
    std::string in;
  };
  const Case cases[] = {
      {true, "\x82\xa0\x82"},        // a lead byte cut off at the end
      {true, "ab\x82\x20xy"},        // a lead byte before a byte no character ends with
      {true, "\x88\x9f\xff\x41"},    // a byte no character starts with
      {false, "a\xc3"},              // a cut sequence
      {false, "a\xc0\xafz"},         // an overlong form
      {false, "\xed\xa0\x80"},       // a surrogate
      {false, "x\xf0\x9f\x98\x80"},  // a character CP932 lacks
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    if (c.toUtf8)
      EXPECT_EQ(viaTable(cp932ToUtf8ByTable, c.in), viaIconv("UTF-8", "CP932", c.in));
    else
      EXPECT_EQ(viaTable(utf8ToCp932ByTable, c.in), viaIconv("CP932", "UTF-8", c.in));
  }
}

}  // namespace
}  // namespace torvan
