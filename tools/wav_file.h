// WAV files (and anything else libsndfile reads) as the tool's input sound: 16-bit
// samples, mono or stereo.
#pragma once

#include <string>

#include "base/bytes.h"
#include "base/result.h"
#include "sound/pcm.h"

namespace torvan::tool {

// Samples of any format libsndfile reads come out as 16 bits; more than two channels, no
// rate, or more samples than the player's formats can count are errors naming the file.
Result<Pcm> readWav(const std::string& path);
// The same from a file already in memory; `file` names it in errors.
Result<Pcm> decodeWav(ByteSpan data, const std::string& file);

}  // namespace torvan::tool
