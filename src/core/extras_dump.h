// The extra screens in the state dump: the recollection screen, the gallery viewer, the
// selection tree and the origin of a replayed scene.
#pragma once

#include "core/json_text.h"

namespace torvan {

class Engine;

Json extrasObject(const Engine& engine);

}  // namespace torvan
