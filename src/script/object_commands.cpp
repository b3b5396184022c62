// "obj_" and its sub-words, matched in this order as case-insensitive prefixes of the
// text after "obj_": "load " slot,name; "del " slot; "set " slot,x,y[,wait];
// "era " slot,x,y[,wait]; "b_make"; "b_end"; "b_reset"; "b_set " slot,x,y; "b_show";
// "fix" slot,x,y[,wait] (its arguments start one byte after the word). Numbers are
// expressions. Any other text does nothing.
#include <array>
#include <string>

#include "core/engine.h"
#include "graphics/script_objects.h"
#include "script/commands.h"
#include "script/expression.h"
#include "script/interpreter.h"

namespace torvan {

namespace {

struct ObjectArgs {
  std::array<std::int32_t, 4> v{};  // slot, x, y, wait
  int given = 0;
};

ObjectArgs readArgs(Engine& e, std::string_view text) {
  ObjectArgs a;
  while (a.given < int(a.v.size()) && !text.empty()) {
    const std::size_t comma = text.find(',');
    a.v[std::size_t(a.given++)] = Evaluate(e, text.substr(0, comma));
    if (comma == std::string_view::npos) break;
    text = text.substr(comma + 1);
  }
  return a;
}

// Slots past the table would be written through; they are refused and reported.
bool slotOk(Engine& e, std::string_view word, std::int32_t slot) {
  if (validObjectSlot(slot)) return true;
  if (word.ends_with(' ')) word.remove_suffix(1);
  scriptWarning(e, "obj_" + std::string(word) + ": slot " + std::to_string(slot) +
                       " refused, objects are numbered 0 to 31");
  return false;
}

enum class Op { Load, Del, Set, Era, BMake, BEnd, BReset, BSet, BShow, Fix };

struct SubWord {
  std::string_view word;
  Op op;
  std::size_t skip;  // bytes between the word and its arguments
};

constexpr SubWord kSubWords[] = {
    {"load ", Op::Load, 0},     {"del ", Op::Del, 0},     {"set ", Op::Set, 0},
    {"era ", Op::Era, 0},       {"b_make", Op::BMake, 0}, {"b_end", Op::BEnd, 0},
    {"b_reset", Op::BReset, 0}, {"b_set ", Op::BSet, 0},  {"b_show", Op::BShow, 0},
    {"fix", Op::Fix, 1},
};

}  // namespace

void cmdObj(Engine& e, CommandCall& c) {
  const std::string_view text = c.afterWord;
  for (const SubWord& s : kSubWords) {
    if (!startsWithNoCase(text, s.word)) continue;
    std::string_view arg = text.substr(std::min(text.size(), s.word.size() + s.skip));
    switch (s.op) {
      case Op::Load: {
        const std::size_t comma = arg.find(',');
        const std::int32_t slot = Evaluate(e, arg.substr(0, comma));
        const std::string_view name =
            comma == std::string_view::npos ? std::string_view{} : arg.substr(comma + 1);
        if (slotOk(e, s.word, slot)) loadObject(e.objects, e.archives, slot, name);
        break;
      }
      case Op::Del: {
        const std::int32_t slot = Evaluate(e, arg);
        if (slotOk(e, s.word, slot)) deleteObject(e.objects, slot);
        break;
      }
      case Op::Set:
      case Op::Fix:
      case Op::Era: {
        const ObjectArgs a = readArgs(e, arg);
        if (!slotOk(e, s.word, a.v[0])) break;
        if (s.op == Op::Era)
          eraseObject(e.host, e.objects, e.surfaces, a.v[0], a.v[1], a.v[2], a.v[3]);
        else
          setObject(e.host, e.objects, e.surfaces, a.v[0], a.v[1], a.v[2], a.v[3], s.op == Op::Fix);
        break;
      }
      case Op::BSet: {
        const ObjectArgs a = readArgs(e, arg);
        if (slotOk(e, s.word, a.v[0]))
          setObjectOnBoard(e.host, e.objects, e.surfaces, a.v[0], a.v[1], a.v[2]);
        break;
      }
      case Op::BMake:
        makeObjectBoard(e.host, e.objects, e.surfaces);
        break;
      case Op::BEnd:
        endObjectBoard(e.objects);
        break;
      case Op::BReset:
        resetObjectBoard(e.host, e.objects, e.surfaces);
        break;
      case Op::BShow:
        showObjectBoard(e.host, e.objects, e.surfaces);
        break;
    }
    return;
  }
}

}  // namespace torvan
