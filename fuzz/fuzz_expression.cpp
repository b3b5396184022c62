// Arbitrary bytes as an assignment list, a condition or an expression, on an engine
// whose banks start empty for every input so that a crash replays from its input alone.
// The first byte says which, as the script's own lines do: "!" an assignment list, "?"
// a condition, anything else an expression (the whole input, and what follows its first
// "="), so that a well-formed seed meets the one reader it is written for.
#include <cstdint>
#include <string_view>

#include "engine_without_game.h"
#include "script/expression.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static auto* fixture = new torvan::EngineWithoutGame;
  torvan::Engine& e = *fixture->engine;
  e.vars = torvan::Variables{};
  // A few values that point P-indirections both inside and outside the bank.
  e.vars.val[0] = 999;
  e.vars.val[1] = 1000;
  e.vars.val[2] = -1;
  e.rng.seed(1);

  std::string_view text(reinterpret_cast<const char*>(data), size);
  if (text.starts_with('!')) {
    torvan::Assign(e, text.substr(1));
  } else if (text.starts_with('?')) {
    torvan::TestCondition(e, text.substr(1));
  } else {
    torvan::Evaluate(e, text);
    if (std::size_t eq = text.find('='); eq != std::string_view::npos)
      torvan::Evaluate(e, text.substr(eq + 1));
  }
  return 0;
}
