// The extra screens in the state dump: the recollection screen, the gallery viewer, the
// selection tree and the origin of a replayed scene.
#pragma once

#include <QJsonObject>

namespace torvan {

class Engine;

QJsonObject extrasObject(const Engine& engine);

}  // namespace torvan
