// The sound operations the rest of the engine calls: voices and effects by name, music
// by number, volumes from the settings. They record what was started in the engine's
// SoundState (state dumps show it) and play it through the engine's Mixer when a device
// is open; without one they only record.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/bytes.h"
#include "sound/mixer.h"

namespace torvan {

class Engine;
struct Settings;

// The four volume settings with the run's master volume.
MixerVolumes mixerVolumes(const Settings& settings, int master);

// Starts opening the host's audio device on a worker thread (at window creation).
void StartOpeningSound(Engine& e);
// Hands the device to the mixer, waiting for the worker when it is still busy (and
// starting it when nothing did). Runs once; any failure leaves the game silent, without a
// message. Every operation that plays a sound calls it first.
void InitSound(Engine& e);
// Hands the device over only when the worker has finished; never waits.
void PollSound(Engine& e);
// Whether a wave output device exists, once the device has been handed over.
bool WaveOutputExists(Engine& e);

// Voices ("CV1" on: voice archives 3, 2, 1) before effects ("SE_ENA" on: effect archives
// 0, 1 once and 2 looping). 0 when started or when sound is unavailable, 1 when the name
// is in no searched archive or the voice archive cannot be read.
int PlaySound(Engine& e, std::string_view name);
// PlaySound, except while message skip is on.
void PlaySoundCue(Engine& e, std::string_view name);
// Warns, once per run, when no archive PlaySound searches holds `name` (whatever the
// settings): `kind` ("voice", "effect") is the command's word for it.
void WarnIfNoSound(Engine& e, std::string_view kind, std::string_view name);

void StopVoice(Engine& e);
bool IsVoicePlaying(Engine& e);
void StopLoopSe(Engine& e);
// Every slot and the stream; used when a save is loaded.
void StopAllSounds(Engine& e);

// "M%02d" of the music archive; 1 when there is no such entry or it is not WADY (both
// warned about once per run).
int PlayBgm(Engine& e, int n);
void StopBgm(Engine& e);
void FadeOutBgm(Engine& e, std::int64_t step);
// The timer tick's sound work: master volume, fade step, stream refill.
void RefillBgmStream(Engine& e);
void ApplyVolumes(Engine& e);
// The overall volume of the configuration dialog; it lasts for the run and is never
// stored.
void SetMasterVolume(Engine& e, int hundredthsDb);
// A music request: n > 0 plays music n, 0 stops, n < 0 fades out by -n per tick. Keeps
// SYS 3 (requested) and SYS 5 (playing).
void SetMusic(Engine& e, std::int64_t n);

// A movie's sound track, a byte-delta WADY one-shot, once in slot 5 at the effect volume.
// `name` (the movie's) is what the state dump's sounds show.
void PlayAnimSound(Engine& e, ByteSpan entry, std::string_view name);
void StopAnimSound(Engine& e);
// A movie's streamed sound track: the WADY stream at `offset` of the archive at `path`,
// read through a handle of its own and never past `limit`. It takes the music's place,
// so the music stops and SYS 5 no longer names it: a later "music " of the same number
// starts it again. 0 when it plays (or sound is unavailable), 1 when the data is not a
// playable WADY stream.
int StartAnimStream(Engine& e, const std::string& path, std::int64_t offset, std::int64_t limit,
                    std::string_view name);
// Ends any stream, music or movie sound.
void StopStream(Engine& e);

}  // namespace torvan
