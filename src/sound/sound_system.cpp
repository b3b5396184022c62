#include "sound/sound_system.h"

#include <array>
#include <cstdio>
#include <new>
#include <string>
#include <utility>

#include "archive/archive_index.h"
#include "base/log.h"
#include "core/engine.h"
#include "sound/ogg.h"
#include "sound/wady.h"

namespace torvan {

namespace {

void record(Engine& e, int slot, std::string name) {
  e.sound.started.push_back({slot, std::move(name)});
}

// Reading and decoding a sound, with the memory running short taken as a fault of that
// one sound: the story goes on without it.
template <class F>
auto guarded(const ArchiveIndex& index, std::string_view name, F read) -> decltype(read()) {
  try {
    return read();
  } catch (const std::bad_alloc&) {
    return Error{index.path, std::string(name), "no memory to decode the sound"};
  }
}

}  // namespace

MixerVolumes mixerVolumes(const Settings& s, int master) {
  MixerVolumes v;
  v.master = master;
  v.vol1 = s.vol1;
  v.vol2 = s.vol2;
  v.vol3 = s.vol3;
  v.vol4 = s.vol4;
  return v;
}

namespace {

void takeDevice(Engine& e) {
  OpenedAudio opened = e.audioOpening.take();
  e.sound.waveOutput = opened.outputExists;
  // The master volume starts at the device's own level, full, unless it was set first.
  e.mixer.init(std::move(opened.output), mixerVolumes(e.settings, e.mixer.volumes().master));
}

}  // namespace

void StartOpeningSound(Engine& e) {
  if (e.options.audio) e.audioOpening.start(e.options.audio);
}

void InitSound(Engine& e) {
  if (e.mixer.ready()) return;
  if (!e.audioOpening.started()) StartOpeningSound(e);
  if (e.audioOpening.pending()) takeDevice(e);
}

void PollSound(Engine& e) {
  if (e.audioOpening.ready()) takeDevice(e);
}

bool WaveOutputExists(Engine& e) {
  InitSound(e);
  return e.sound.waveOutput;
}

int PlaySound(Engine& e, std::string_view requested) {
  InitSound(e);
  const std::string name = upperAscii(requested);
  Archives& a = e.archives;
  if (e.settings.cv1) {
    for (int k = 2; k >= 0; --k) {
      const ArchiveIndex& index = a.ogg[static_cast<std::size_t>(k)];
      const std::int32_t pos = findEntry(index, name);
      if (pos < 0) continue;
      record(e, kSlotVoice, name);
      if (!e.mixer.ready()) return 0;
      Result<Bytes> bytes = guarded(index, name, [&] { return readEntry(index, pos); });
      if (!bytes) {
        a.warnEntry(index, name, bytes.error());
        return 1;
      }
      // A new voice cuts the old one even when it cannot be decoded itself.
      Result<Pcm> pcm =
          guarded(index, name, [&] { return decodeOggEntry(*bytes, index.path, name); });
      if (!pcm) {
        a.warnEntry(index, name, pcm.error());
        e.mixer.release(kSlotVoice);
        return 0;
      }
      e.mixer.play(kSlotVoice, *pcm);
      return 0;
    }
  }
  if (e.settings.seEnabled) {
    for (int k = 0; k < 3; ++k) {
      const ArchiveIndex& index = a.se[static_cast<std::size_t>(k)];
      const std::int32_t pos = findEntry(index, name);
      if (pos < 0) continue;
      const bool loop = k == 2;
      const int slot = loop ? kSlotSeLoop : kSlotSe;
      if (loop) e.sound.loopSe = name;
      record(e, slot, name);
      if (!e.mixer.ready()) return 0;
      Result<Pcm> pcm = guarded(index, name, [&] {
        Result<Bytes> bytes = readEntry(index, pos);
        return bytes ? decodeWadyEffect(*bytes, index.path, name) : Result<Pcm>(bytes.error());
      });
      if (!pcm) {
        a.warnEntry(index, name, pcm.error());
        e.mixer.release(slot);
        return 0;
      }
      e.mixer.play(slot, *pcm, loop);
      return 0;
    }
  }
  return 1;
}

void PlaySoundCue(Engine& e, std::string_view name) {
  if (e.run.skipState) return;
  PlaySound(e, name);
}

void WarnIfNoSound(Engine& e, std::string_view kind, std::string_view name) {
  Archives& a = e.archives;
  const std::string upper = upperAscii(name);
  for (const auto* group : {&a.ogg, &a.se})
    for (const ArchiveIndex& index : *group)
      if (findEntry(index, upper) >= 0) return;
  a.warnMissing(kind, upper, "the sound archives (qz_ogg*.tvn, qz_se*.tvn)");
}

void StopVoice(Engine& e) {
  e.mixer.release(kSlotVoice);
}

bool IsVoicePlaying(Engine& e) {
  return e.mixer.playing(kSlotVoice);
}

void StopLoopSe(Engine& e) {
  e.mixer.release(kSlotSeLoop);
  e.sound.loopSe.clear();
}

void StopAllSounds(Engine& e) {
  e.mixer.releaseAll();
}

int PlayBgm(Engine& e, int n) {
  // The old music stops even when the new one cannot start: the playing number changes
  // either way, and it must not name music that is not heard.
  InitSound(e);
  e.mixer.stopStream();
  char name[16];
  std::snprintf(name, sizeof name, "M%02d", n);
  const ArchiveIndex& index = e.archives.bgm;
  const std::int32_t pos = findEntry(index, name);
  if (pos < 0) {
    e.archives.warnMissing("music", name, "qz_bgm.tvn");
    return 1;
  }
  if (Status usable = checkEntry(index, pos); !usable) {
    e.archives.warnEntry(index, name, usable.error());
    return 1;
  }
  record(e, kSlotBgm, name);
  if (!e.mixer.ready()) return 0;
  auto source = FileStreamSource::open(index.path);
  if (!source) return 1;
  const std::int64_t offset = index.offsets[static_cast<std::size_t>(pos)];
  const std::int64_t end = offset + index.sizes[static_cast<std::size_t>(pos)];
  if (e.mixer.startStream(std::move(source), offset, end) != 0) {
    e.archives.warnEntry(index, name, Error{index.path, name, "not a playable WADY stream"});
    return 1;
  }
  return 0;
}

void StopBgm(Engine& e) {
  e.mixer.stopStream();
}

void FadeOutBgm(Engine& e, std::int64_t step) {
  e.mixer.fadeOut(step);
}

void RefillBgmStream(Engine& e) {
  PollSound(e);
  e.mixer.tick();
}

void ApplyVolumes(Engine& e) {
  e.mixer.applyVolumes(mixerVolumes(e.settings, e.mixer.volumes().master));
}

void SetMasterVolume(Engine& e, int hundredthsDb) {
  e.mixer.applyVolumes(mixerVolumes(e.settings, hundredthsDb));
}

void SetMusic(Engine& e, std::int64_t n) {
  auto& sys = e.vars.sys;
  const std::int32_t track = n < 0 ? 0 : static_cast<std::int32_t>(n);
  const std::int64_t fadeStep = n < 0 ? -n : 0;
  sys[3] = track;
  e.sound.musicRequested = track;
  if (track != sys[sys::kMusicPlaying]) {
    if (e.settings.bgmEnabled) {
      if (track > 0)
        PlayBgm(e, track);
      else if (fadeStep > 0)
        FadeOutBgm(e, fadeStep);
      else
        StopBgm(e);
      sys[sys::kMusicPlaying] = track;
    } else {
      if (sys[sys::kMusicPlaying] != 0) StopBgm(e);
      sys[sys::kMusicPlaying] = 0;
    }
  }
  e.sound.musicPlaying = sys[sys::kMusicPlaying];
}

void PlayAnimSound(Engine& e, ByteSpan entry, std::string_view name) {
  record(e, kSlotAnimSe, std::string(name));
  InitSound(e);
  if (!e.mixer.ready()) return;
  Result<Pcm> pcm = Error{};
  try {
    pcm = decodeWadyOneShot(entry, "animation", name);
  } catch (const std::bad_alloc&) {
    pcm = Error{"animation", std::string(name), "no memory to decode the sound"};
  }
  if (!pcm) {
    warn(pcm.error());
    e.mixer.release(kSlotAnimSe);
    return;
  }
  e.mixer.play(kSlotAnimSe, *pcm);
}

void StopAnimSound(Engine& e) {
  e.mixer.release(kSlotAnimSe);
}

int StartAnimStream(Engine& e, const std::string& path, std::int64_t offset, std::int64_t limit,
                    std::string_view name) {
  e.mixer.stopStream();
  e.vars.sys[sys::kMusicPlaying] = 0;
  e.sound.musicPlaying = 0;
  record(e, kSlotBgm, std::string(name));
  if (!e.mixer.ready()) return 0;
  auto source = FileStreamSource::open(path);
  if (!source || e.mixer.startStream(std::move(source), offset, limit) != 0) {
    warn(Error{path, std::string(name), "movie sound: not a playable WADY stream"});
    return 1;
  }
  return 0;
}

void StopStream(Engine& e) {
  e.mixer.stopStream();
}

}  // namespace torvan
