// The ini dialect of the settings files: the one the player has always written, so the
// files users already have read the same and are rewritten byte for byte as before.
//
//   [KANOVELLA]            sections; keys before any section belong to [General]
//   PlayerName=蒼真        values are UTF-8
//   Memo="a, b ;c"         quotes keep commas, ';', '=' and blanks at either end
//   Pair=one, two          an unquoted comma makes a list
//   Esc=tab\there\x1\x31   C escapes: \t \n \r \" \\ ..., \xHEX, \OCTAL; "\" at the
//                          end of a line joins the next one
//   ; a comment            ';' outside quotes starts a comment, even after a value
//   key%20name=1           key bytes other than letters, digits, '_', '-' and '.' are
//                          %XX (%UXXXX above U+00FF), and '/' is '\'
//
// A value item beginning with '@' carries a type: "@@" is a literal '@', "@Invalid()"
// no value, "@String(...)" a string holding a NUL, "@ByteArray(...)" and the other tags
// data the player never writes but keeps as it found it.
//
// The file is always written whole: sections in order of name ([General] first), keys in
// order of name inside them, "key=value" lines, one blank line between sections.
// Comments and lines that are not "key=value" are not kept.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/bytes.h"

namespace torvan {

// One value: its items unescaped (UTF-8), one unless the file had an unquoted comma.
struct IniValue {
  std::vector<std::string> items;
  bool list = false;
};

using IniSection = std::map<std::string, IniValue>;

struct IniFile {
  // By section name, "" for [General]; key names unescaped.
  std::map<std::string, IniSection> sections;
  // Why rewriting the file would lose what it holds, "" when it would not. The only
  // such fault is a section header without its ']': the rest of its line is taken as
  // the name, and the keys after it are read under that name.
  std::string damage;
};

IniFile parseIni(ByteSpan data);
std::string formatIni(const IniFile& ini);

// A string value as the file stores it.
IniValue iniString(std::string_view utf8);
// The text of a value: a list's items joined by ","; none for "@Invalid()" and for
// typed data that is not text.
std::optional<std::string> iniText(const IniValue& value);

}  // namespace torvan
