// Temporary files of interrupted saves. A save is written to "<file>.tmp-XXXXXX" and
// renamed over the file; a run killed in between leaves the temporary file behind, a
// whole slot's worth of bytes each time.
#pragma once

#include <string>

namespace torvan {

// Removes the temporary files of our own naming next to the files the player owns in
// the save folder ("save0.dat", "kaiso.dat" and the slots in "save/"); anything else,
// however alike its name, and anything that is not a regular file stays. Returns how
// many were removed.
int removeTemporaryLeftovers(const std::string& saveDir);

}  // namespace torvan
