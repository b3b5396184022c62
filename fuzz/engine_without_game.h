// An engine on the headless host with no game behind it, for the targets that feed one
// reader or drawer of the engine directly. Targets keep theirs for the whole process:
// an engine is too costly to make per input.
#pragma once

#include <memory>

#include "core/engine.h"
#include "platform/headless/headless_host.h"

namespace torvan {

struct EngineWithoutGame {
  HeadlessHost host{HeadlessOptions{}};
  std::unique_ptr<Engine> engine = std::make_unique<Engine>(host, EngineOptions{});
};

}  // namespace torvan
