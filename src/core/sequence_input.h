// Input that comes while a sequence runs that takes none: the ending roll, the screen
// effects of "effect", a save with its notice. The reader who clicks or presses a key then
// wants skip or auto to stop; the wish is kept and carried out once the sequence is over,
// instead of being lost and the story running on.
#pragma once

namespace torvan {

class Engine;

// True while such a sequence holds the story.
bool sequenceTakesNoInput(const Engine& e);
// Keeps the reader's wish to stop skip and auto, when either runs.
void keepStopForAfterSequence(Engine& e);
// Carries the kept wish out; the idle pass calls it once the story is free again.
void stopKeptForAfterSequence(Engine& e);

}  // namespace torvan
