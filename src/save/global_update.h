// Keeping the player's global data on disk: the flag areas merged with "save0.dat", the
// G values in the settings store, the playlists in "kaiso.dat".
#pragma once

namespace torvan {

class Engine;

// Merges "save0.dat" into memory by OR and writes it back, then writes G0..G9 as
// "GV00".."GV09" and "kaiso.dat". A file that holds exactly what would be written is
// not written again. A missing "save0.dat" clears the read marks in memory
// (deleting the file is how a player starts over with unread text). A "save0.dat" that
// exists but cannot be read is left as it is rather than replaced by memory, which would
// drop its flags. Returns false when something could not be written; each fault is
// warned about on stderr (the same line once a run), and the next update tries again.
bool UpdateGlobalData(Engine& e);

}  // namespace torvan
