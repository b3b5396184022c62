/*
 * Carries the engine's sound requests, voices and effects by name and music by number, through to
 * the Mixer. Each operation first makes sure the device opened by the AudioOpening worker has
 * reached the mixer, either by InitSound or by pollSound on the tick. It then records what it
 * starts in the SoundState and only reads, decodes and plays once the mixer is ready. Voices come
 * from the Ogg archives, effects and movie one-shots are WADY entries decoded here into whole Pcm,
 * and music and movie tracks are streams the mixer reads from the archive file itself. A failed
 * decode becomes a warning and an emptied slot, not an error for the caller.
 */
#include "sound/sound_system.h"

#include <array>
#include <cstdio>
#include <new>
#include <string>
#include <utility>

#include "archive/archive_index.h"
#include "archive/archives.h"
#include "base/log.h"
#include "sound/ogg.h"
#include "sound/wady.h"

namespace torvan {

namespace {

// Callers record before checking the mixer, so the state dump lists a sound even with no device
// open or when its decoding then fails.
void record(const SoundSystem& s, int slot, std::string name) {
  s.state.started.push_back({slot, std::move(name)});
}

// Reading and decoding a sound, with the memory running short taken as a fault of that
// one sound: the story goes on without it.
template <class F>
auto guarded(const ArchiveIndex& index, std::string_view name, F read) -> decltype(read()) {
  // Only std::bad_alloc becomes an Error naming the archive and the entry; any other exception
  // propagates.
  try {
    return read();
  } catch (const std::bad_alloc&) {
    return Error{index.path, std::string(name), "no memory to decode the sound"};
  }
}

}  // namespace

MixerVolumes mixerVolumes(const SoundSettings& settings, int master) {
  MixerVolumes v;
  v.master = master;
  v.vol1 = settings.vol1;
  v.vol2 = settings.vol2;
  v.vol3 = settings.vol3;
  v.vol4 = settings.vol4;
  return v;
}

namespace {

void takeDevice(const SoundSystem& s) {
  OpenedAudio opened = s.opening.take();
  s.state.waveOutput = opened.outputExists;
  // The master volume starts at the device's own level, full, unless it was set first.
  s.mixer.init(std::move(opened.output), mixerVolumes(s.settings, s.mixer.volumes().master));
}

}  // namespace

void startOpeningSound(const SoundSystem& s) {
  // A null device starts nothing here, which leaves the operations recording only.
  if (s.device) s.opening.start(s.device);
}

void InitSound(const SoundSystem& s) {
  // Once the mixer holds an output the remaining steps are skipped, which keeps this cheap enough
  // to run before every play call.
  if (s.mixer.ready()) return;
  if (!s.opening.started()) startOpeningSound(s);
  // Unlike pollSound, this path hands over whatever the worker produces even if that means waiting
  // for it.
  if (s.opening.pending()) takeDevice(s);
}

void pollSound(const SoundSystem& s) {
  // Only a finished worker is taken here, so the timer tick does not block on a slow device.
  if (s.opening.ready()) takeDevice(s);
}

bool waveOutputExists(const SoundSystem& s) {
  InitSound(s);
  return s.state.waveOutput;
}

int PlaySound(const SoundSystem& s, std::string_view requested) {
  InitSound(s);
  const std::string name = upperAscii(requested);
  Archives& a = s.archives;
  if (s.settings.voices) {
    // Voice archives are searched from index 2 down to 0, and the first one holding the name wins.
    for (int k = 2; k >= 0; --k) {
      const ArchiveIndex& index = a.ogg[static_cast<std::size_t>(k)];
      const std::int32_t pos = FindEntry(index, name);
      if (pos < 0) continue;
      record(s, kSlotVoice, name);
      if (!s.mixer.ready()) return 0;
      Result<Bytes> bytes = guarded(index, name, [&] { return ReadEntry(index, pos); });
      if (!bytes) {
        a.warnEntry(index, name, bytes.error());
        // A read failure returns 1 and leaves the current voice playing; only a decode failure
        // releases the slot.
        return 1;
      }
      // A new voice cuts the old one even when it cannot be decoded itself.
      Result<Pcm> pcm =
          guarded(index, name, [&] { return DecodeOggEntry(*bytes, index.path, name); });
      if (!pcm) {
        a.warnEntry(index, name, pcm.error());
        s.mixer.release(kSlotVoice);
        return 0;
      }
      s.mixer.play(kSlotVoice, *pcm);
      return 0;
    }
  }
  if (s.settings.effects) {
    // Archives 0 and 1 play once in kSlotSe; archive 2 loops in kSlotSeLoop, and its name stays in
    // state.loopSe until StopLoopSe.
    for (int k = 0; k < 3; ++k) {
      const ArchiveIndex& index = a.se[static_cast<std::size_t>(k)];
      const std::int32_t pos = FindEntry(index, name);
      if (pos < 0) continue;
      const bool loop = k == 2;
      const int slot = loop ? kSlotSeLoop : kSlotSe;
      if (loop) s.state.loopSe = name;
      record(s, slot, name);
      if (!s.mixer.ready()) return 0;
      // A read failure is folded into the decode result here, so unlike with a voice it releases
      // the slot and returns 0.
      Result<Pcm> pcm = guarded(index, name, [&] {
        Result<Bytes> bytes = ReadEntry(index, pos);
        return bytes ? DecodeWadyEffect(*bytes, index.path, name) : Result<Pcm>(bytes.error());
      });
      if (!pcm) {
        a.warnEntry(index, name, pcm.error());
        s.mixer.release(slot);
        return 0;
      }
      s.mixer.play(slot, *pcm, loop);
      return 0;
    }
  }
  // This is also the result when voices and effects are both switched off.
  return 1;
}

void PlaySoundCue(const SoundSystem& s, std::string_view name) {
  if (s.skipping) return;
  PlaySound(s, name);
}

void warnIfNoSound(const SoundSystem& s, std::string_view kind, std::string_view name) {
  Archives& a = s.archives;
  const std::string upper = upperAscii(name);
  // Every voice and effect archive is searched whatever the settings are.
  for (const auto* group : {&a.ogg, &a.se})
    for (const ArchiveIndex& index : *group)
      if (FindEntry(index, upper) >= 0) return;
  a.warnMissing(kind, upper, "the sound archives (qz_ogg*.tvn, qz_se*.tvn)");
}

void StopVoice(const SoundSystem& s) {
  s.mixer.release(kSlotVoice);
}

bool IsVoicePlaying(const SoundSystem& s) {
  return s.mixer.playing(kSlotVoice);
}

void StopLoopSe(const SoundSystem& s) {
  s.mixer.release(kSlotSeLoop);
  s.state.loopSe.clear();
}

void StopAllSounds(const SoundSystem& s) {
  s.mixer.releaseAll();
}

int PlayBgm(const SoundSystem& s, int n) {
  // The old music stops even when the new one cannot start: the playing number changes
  // either way, and it must not name music that is not heard.
  InitSound(s);
  s.mixer.stopStream();
  char name[16];
  // A value of n = 7 gives "M07"; larger numbers use more digits, and 16 bytes hold any int.
  std::snprintf(name, sizeof name, "M%02d", n);
  const ArchiveIndex& index = s.archives.bgm;
  const std::int32_t pos = FindEntry(index, name);
  if (pos < 0) {
    s.archives.warnMissing("music", name, "qz_bgm.tvn");
    return 1;
  }
  if (Status usable = checkEntry(index, pos); !usable) {
    s.archives.warnEntry(index, name, usable.error());
    return 1;
  }
  // Recording happens only after the entry is found and passes checkEntry.
  record(s, kSlotBgm, name);
  if (!s.mixer.ready()) return 0;
  auto source = FileStreamSource::open(index.path);
  // A failure to open the archive file returns 1 without a warning.
  if (!source) return 1;
  // The stream is bounded by the entry's own offset and size inside the archive.
  const std::int64_t offset = index.offsets[static_cast<std::size_t>(pos)];
  const std::int64_t end = offset + index.sizes[static_cast<std::size_t>(pos)];
  if (s.mixer.startStream(std::move(source), offset, end) != 0) {
    s.archives.warnEntry(index, name, Error{index.path, name, "not a playable WADY stream"});
    return 1;
  }
  return 0;
}

void StopBgm(const SoundSystem& s) {
  s.mixer.stopStream();
}

void FadeOutBgm(const SoundSystem& s, std::int64_t step) {
  s.mixer.fadeOut(step);
}

void RefillBgmStream(const SoundSystem& s) {
  // pollSound runs first so that a device whose worker has just finished plays from this tick on,
  // without waiting.
  pollSound(s);
  s.mixer.tick();
}

void ApplyVolumes(const SoundSystem& s) {
  // The run's master level is kept here; setMasterVolume replaces only that level.
  s.mixer.applyVolumes(mixerVolumes(s.settings, s.mixer.volumes().master));
}

void setMasterVolume(const SoundSystem& s, int hundredthsDb) {
  s.mixer.applyVolumes(mixerVolumes(s.settings, hundredthsDb));
}

std::int32_t SetMusic(const SoundSystem& s, std::int32_t playing, std::int64_t n) {
  // A negative request encodes a fade: n = -8 gives track 0 and a fade step of 8, while n = 12
  // gives track 12 and no fade.
  const std::int32_t track = n < 0 ? 0 : static_cast<std::int32_t>(n);
  const std::int64_t fadeStep = n < 0 ? -n : 0;
  s.state.musicRequested = track;
  if (track != playing) {
    if (s.settings.music) {
      if (track > 0)
        PlayBgm(s, track);
      else if (fadeStep > 0)
        FadeOutBgm(s, fadeStep);
      else
        StopBgm(s);
      // The playing number follows the request even when PlayBgm fails, because PlayBgm has
      // already stopped the old music.
      playing = track;
    } else {
      // With music off nothing new starts and any playing music stops, so this branch returns 0.
      if (playing != 0) StopBgm(s);
      playing = 0;
    }
  }
  s.state.musicPlaying = playing;
  return playing;
}

void PlayAnimSound(const SoundSystem& s, ByteSpan entry, std::string_view name) {
  // The name is recorded before InitSound, so it reaches the dump even when no device opens.
  record(s, kSlotAnimSe, std::string(name));
  InitSound(s);
  if (!s.mixer.ready()) return;
  Result<Pcm> pcm = Error{};
  try {
    pcm = DecodeWadyOneShot(entry, "animation", name);
  } catch (const std::bad_alloc&) {
    pcm = Error{"animation", std::string(name), "no memory to decode the sound"};
  }
  if (!pcm) {
    warn(pcm.error());
    s.mixer.release(kSlotAnimSe);
    return;
  }
  s.mixer.play(kSlotAnimSe, *pcm);
}

void StopAnimSound(const SoundSystem& s) {
  s.mixer.release(kSlotAnimSe);
}

int StartAnimStream(const SoundSystem& s, const std::string& path, std::int64_t offset,
                    std::int64_t limit, std::string_view name) {
  // InitSound is not called here, so the track plays only if the device was handed over earlier.
  s.mixer.stopStream();
  s.state.musicPlaying = 0;
  record(s, kSlotBgm, std::string(name));
  if (!s.mixer.ready()) return 0;
  auto source = FileStreamSource::open(path);
  if (!source || s.mixer.startStream(std::move(source), offset, limit) != 0) {
    warn(Error{path, std::string(name), "movie sound: not a playable WADY stream"});
    return 1;
  }
  return 0;
}

void StopStream(const SoundSystem& s) {
  s.mixer.stopStream();
}

}  // namespace torvan
