// The sound operations the rest of the engine calls: voices and effects by name, music
// by number, volumes from the settings. They record what was started in the SoundState
// (state dumps show it) and play it through the Mixer when a device is open; without
// one they only record.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "base/bytes.h"
#include "sound/audio_opening.h"
#include "sound/mixer.h"
#include "sound/sound_state.h"

namespace torvan {

struct Archives;

// The player's settings the sound operations go by.
struct SoundSettings {
  bool voices = true;   // voices play ("CV1")
  bool effects = true;  // effects play ("SE_ENA")
  bool music = true;    // music plays
  std::int32_t vol1 = 0, vol2 = 0, vol3 = 0, vol4 = 0;
};

// Everything the sound operations work on, with the settings of the moment.
struct SoundSystem {
  SoundState& state;
  Mixer& mixer;
  AudioOpening& opening;  // the device while a worker thread opens it
  Archives& archives;
  // The device to open; null runs without any (the headless host only records sounds).
  const std::shared_ptr<AudioDevice>& device;
  SoundSettings settings;
  bool skipping = false;  // message skip is on: cues are left out
};

// The four volume settings with the run's master volume.
MixerVolumes mixerVolumes(const SoundSettings& settings, int master);

// Starts opening the host's audio device on a worker thread (at window creation).
void startOpeningSound(const SoundSystem& s);
// Hands the device to the mixer, waiting for the worker when it is still busy (and
// starting it when nothing did). Runs once; any failure leaves the game silent, without a
// message. Every operation that plays a sound calls it first.
void InitSound(const SoundSystem& s);
// Hands the device over only when the worker has finished; never waits.
void pollSound(const SoundSystem& s);
// Whether a wave output device exists, once the device has been handed over.
bool waveOutputExists(const SoundSystem& s);

// Voices ("CV1" on: voice archives 3, 2, 1) before effects ("SE_ENA" on: effect archives
// 0, 1 once and 2 looping). 0 when started or when sound is unavailable, 1 when the name
// is in no searched archive or the voice archive cannot be read.
int PlaySound(const SoundSystem& s, std::string_view name);
// PlaySound, except while message skip is on.
void PlaySoundCue(const SoundSystem& s, std::string_view name);
// Warns, once per run, when no archive PlaySound searches holds `name` (whatever the
// settings): `kind` ("voice", "effect") is the command's word for it.
void warnIfNoSound(const SoundSystem& s, std::string_view kind, std::string_view name);

void StopVoice(const SoundSystem& s);
bool IsVoicePlaying(const SoundSystem& s);
void StopLoopSe(const SoundSystem& s);
// Every slot and the stream; used when a save is loaded.
void StopAllSounds(const SoundSystem& s);

// "M%02d" of the music archive; 1 when there is no such entry or it is not WADY (both
// warned about once per run).
int PlayBgm(const SoundSystem& s, int n);
void StopBgm(const SoundSystem& s);
void FadeOutBgm(const SoundSystem& s, std::int64_t step);
// The timer tick's sound work: master volume, fade step, stream refill.
void RefillBgmStream(const SoundSystem& s);
void ApplyVolumes(const SoundSystem& s);
// The overall volume of the configuration dialog; it lasts for the run and is never
// stored.
void setMasterVolume(const SoundSystem& s, int hundredthsDb);
// A music request: n > 0 plays music n, 0 stops, n < 0 fades out by -n per tick.
// `playing` is the music the story counts as playing: nothing starts or stops when the
// request names it. Returns the music playing afterwards (0 for none).
std::int32_t SetMusic(const SoundSystem& s, std::int32_t playing, std::int64_t n);

// A movie's sound track, a byte-delta WADY one-shot, once in slot 5 at the effect volume.
// `name` (the movie's) is what the state dump's sounds show.
void PlayAnimSound(const SoundSystem& s, ByteSpan entry, std::string_view name);
void StopAnimSound(const SoundSystem& s);
// A movie's streamed sound track: the WADY stream at `offset` of the archive at `path`,
// read through a handle of its own and never past `limit`. It takes the music's place,
// so the music stops and no music counts as playing: a later "music " of the same number
// starts it again. 0 when it plays (or sound is unavailable), 1 when the data is not a
// playable WADY stream.
int StartAnimStream(const SoundSystem& s, const std::string& path, std::int64_t offset,
                    std::int64_t limit, std::string_view name);
// Ends any stream, music or movie sound.
void StopStream(const SoundSystem& s);

}  // namespace torvan
