/*
 * Implements SoundOutput over OpenAL with eight sources, one per slot. Each source plays either a
 * one-shot buffer or a queue of four stream buffers, always as 16-bit stereo. At construction,
 * OpenAlDevice writes preferred back-ends into ALSOFT_DRIVERS, then opens the default device. A
 * device that is only the library's null output counts as no sound, which is warned about once per
 * device object. Impl owns the device, context, sources and buffers and frees them in reverse
 * order, and each method that calls into OpenAL makes the context current first. A loopback
 * variant renders the mix into a float buffer instead of the speakers.
 */
#include "sound/openal_output.h"

#include <AL/al.h>
#include <AL/alc.h>
#if __has_include(<AL/alext.h>)
#include <AL/alext.h>
#else
// Emscripten's OpenAL (over Web Audio) ships no extension header. The names of the
// extensions this file asks for, as OpenAL Soft defines them; each is used only when the
// library says it has the extension.
#define AL_DIRECT_CHANNELS_SOFT 0x1033
#define ALC_FORMAT_CHANNELS_SOFT 0x1990
#define ALC_FORMAT_TYPE_SOFT 0x1991
#define ALC_FLOAT_SOFT 0x1406
#define ALC_STEREO_SOFT 0x1501
#define ALC_HRTF_SOFT 0x1992
#define ALC_OUTPUT_LIMITER_SOFT 0x199A
typedef ALCdevice* (*LPALCLOOPBACKOPENDEVICESOFT)(const ALCchar*);
typedef void (*LPALCRENDERSAMPLESSOFT)(ALCdevice*, ALCvoid*, ALCsizei);
#endif
#if TORVAN_HAVE_ALSA
#include <alsa/asoundlib.h>
#endif

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "base/log.h"
#include "sound/openal_config.h"

namespace torvan {

namespace {

// OpenAL Soft's fallback when no real backend works; it plays into nothing, so it does
// not count as a wave output device.
constexpr std::string_view kNullDeviceName = "No Output";

#if TORVAN_HAVE_ALSA
// ALSA reports every failed probe (no card, no "default" device) through its own error
// hook, a dozen lines per probe whatever OpenAL's log level says.
void silentAlsa(const char*, int, const char*, int, const char*, ...) {}
#endif

// The libraries' own error lines stay off unless the user asked for OpenAL's; a missing
// device is told once, by the device object.
void quietLibrary() {
  // The last argument 0 keeps a level the user already set.
  setenv("ALSOFT_LOGLEVEL", "0", 0);
#if TORVAN_HAVE_ALSA
  // The handler is process-wide and discards every ALSA error line.
  snd_lib_error_set_handler(silentAlsa);
#endif
}

// Samples × 2 bytes as ALsizei: 2000 samples give 4000.
ALsizei byteCount(std::size_t samples) {
  return static_cast<ALsizei>(samples * sizeof(std::int16_t));
}

}  // namespace

// Holds all OpenAL state of one output. sources holds either eight names or all zeros, because
// setUp zeroes them on failure. streamSlot is -1 while no stream buffers exist, and the four
// streamBuffers belong to that slot.
struct OpenAlOutput::Impl {
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  LPALCRENDERSAMPLESSOFT renderSamples = nullptr;
  bool directChannels = false;
  std::array<ALuint, 8> sources{};
  std::array<ALuint, 8> buffers{};  // the one-shot buffer of each slot, 0 when none
  std::array<ALuint, 4> streamBuffers{};
  int streamSlot = -1;
  int streamChannels = 0;
  ALsizei streamRate = 0;
  // Mono is widened to stereo so that it reaches both speakers at full level.
  std::vector<std::int16_t> widened;

  // Each source is stopped and its buffer detached before any buffer is deleted. The context is
  // unset before it is destroyed, and the device is closed last, also when no context was ever
  // made.
  ~Impl() {
    if (context) {
      alcMakeContextCurrent(context);
      for (std::size_t i = 0; i < sources.size(); ++i) {
        if (!sources[i]) continue;
        alSourceStop(sources[i]);
        alSourcei(sources[i], AL_BUFFER, 0);
      }
      // Checking the first name is enough, since setUp leaves all names set or all zero.
      if (sources[0]) alDeleteSources(static_cast<ALsizei>(sources.size()), sources.data());
      for (ALuint b : buffers)
        if (b) alDeleteBuffers(1, &b);
      if (streamSlot >= 0) alDeleteBuffers(4, streamBuffers.data());
      alcMakeContextCurrent(nullptr);
      alcDestroyContext(context);
    }
    if (device) alcCloseDevice(device);
  }

  void current() const { alcMakeContextCurrent(context); }

  // The error state is cleared first, so only errors from this set-up count. Each source sits at
  // the listener with no rolloff, so its gain alone decides its level. Where the extension exists,
  // direct channels send each stereo channel straight to its speaker.
  bool setUp() {
    current();
    alGetError();
    alGenSources(static_cast<ALsizei>(sources.size()), sources.data());
    if (alGetError() != AL_NO_ERROR) {
      sources.fill(0);
      return false;
    }
    directChannels = alIsExtensionPresent("AL_SOFT_direct_channels") == AL_TRUE;
    for (ALuint s : sources) {
      // Nothing here is positional: every slot plays straight to the speakers.
      alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
      alSource3f(s, AL_POSITION, 0.f, 0.f, 0.f);
      alSourcef(s, AL_ROLLOFF_FACTOR, 0.f);
      if (directChannels) alSourcei(s, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
    }
    return alGetError() == AL_NO_ERROR;
  }

  // Fills an OpenAL buffer; false when the device refused.
  bool fill(ALuint buffer, const WaveFormat& format, std::span<const std::int16_t> samples) {
    const std::int16_t* data = samples.data();
    std::size_t count = samples.size();
    // Mono becomes stereo by copying each sample to both channels: 1000 mono samples become 2000,
    // 4000 bytes, so every buffer is AL_FORMAT_STEREO16.
    if (format.channels == 1) {
      widened.resize(count * 2);
      for (std::size_t i = 0; i < count; ++i) widened[2 * i] = widened[2 * i + 1] = samples[i];
      data = widened.data();
      count *= 2;
    }
    // Clears the error state so the check below sees only alBufferData.
    alGetError();
    alBufferData(buffer, AL_FORMAT_STEREO16, data, byteCount(count),
                 static_cast<ALsizei>(format.samplesPerSecond));
    return alGetError() == AL_NO_ERROR;
  }

  // Stops the slot and drops its one-shot buffer, and when the slot streams, its four queue
  // buffers too. The final alGetError leaves the error state clear for the caller's next check.
  void release(int slot) {
    const ALuint s = sources[static_cast<std::size_t>(slot)];
    alSourceStop(s);
    alSourcei(s, AL_BUFFER, 0);
    ALuint& b = buffers[static_cast<std::size_t>(slot)];
    if (b) {
      alDeleteBuffers(1, &b);
      b = 0;
    }
    if (streamSlot == slot) {
      alDeleteBuffers(4, streamBuffers.data());
      streamBuffers.fill(0);
      streamSlot = -1;
    }
    alGetError();
  }
};

OpenAlOutput::OpenAlOutput(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
OpenAlOutput::~OpenAlOutput() = default;

// A null name asks the library for its default device.
std::unique_ptr<OpenAlOutput> OpenAlOutput::openDefault() {
  ALCdevice* device = alcOpenDevice(nullptr);
  if (!device) return nullptr;
  return fromDevice(device);
}

// Impl owns the device from here, so a failed context or set-up closes it through the Impl
// destructor before null is returned.
std::unique_ptr<OpenAlOutput> OpenAlOutput::fromDevice(void* alcDevice) {
  auto impl = std::make_unique<Impl>();
  impl->device = static_cast<ALCdevice*>(alcDevice);
  impl->context = alcCreateContext(impl->device, nullptr);
  if (!impl->context || !impl->setUp()) return nullptr;
  return std::unique_ptr<OpenAlOutput>(new OpenAlOutput(std::move(impl)));
}

// Returns null when the loopback extension or either function is missing; the context asks for
// stereo float at rate.
std::unique_ptr<OpenAlOutput> OpenAlOutput::openLoopback(int rate) {
  if (alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") != ALC_TRUE) return nullptr;
  auto openLoop = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
      alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
  auto impl = std::make_unique<Impl>();
  impl->renderSamples =
      reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
  if (!openLoop || !impl->renderSamples) return nullptr;
  impl->device = openLoop(nullptr);
  if (!impl->device) return nullptr;
  // Float output without limiter or HRTF: the rendered mix is the sources times their
  // gains, nothing else.
  const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT,
                          ALC_STEREO_SOFT,
                          ALC_FORMAT_TYPE_SOFT,
                          ALC_FLOAT_SOFT,
                          ALC_FREQUENCY,
                          rate,
                          ALC_HRTF_SOFT,
                          ALC_FALSE,
                          ALC_OUTPUT_LIMITER_SOFT,
                          ALC_FALSE,
                          0};
  impl->context = alcCreateContext(impl->device, attrs);
  if (!impl->context || !impl->setUp()) return nullptr;
  return std::unique_ptr<OpenAlOutput>(new OpenAlOutput(std::move(impl)));
}

// Does nothing on an output not opened as loopback. out holds interleaved stereo floats, so half
// its size is the frame count: 1024 floats render 512 frames.
void OpenAlOutput::render(std::span<float> out) {
  if (!impl_->renderSamples) return;
  impl_->current();
  impl_->renderSamples(impl_->device, out.data(), static_cast<ALCsizei>(out.size() / 2));
}

// The listener gain scales every source at once, which is how the master volume reaches all slots.
void OpenAlOutput::setMasterGain(float gain) {
  impl_->current();
  alListenerf(AL_GAIN, gain);
}

// Releasing the slot first also clears the error state left by earlier calls, so the check after
// alGenBuffers sees only its own failure. The buffer is recorded only once play succeeds; on any
// failure it is detached and deleted, and the slot stays empty.
bool OpenAlOutput::playSlot(int slot, const WaveFormat& format,
                            std::span<const std::int16_t> samples, float gain, bool loop) {
  if (slot < 0 || slot >= 8) return false;
  impl_->current();
  impl_->release(slot);
  ALuint buffer = 0;
  alGenBuffers(1, &buffer);
  if (alGetError() != AL_NO_ERROR) return false;
  if (!impl_->fill(buffer, format, samples)) {
    alDeleteBuffers(1, &buffer);
    return false;
  }
  const ALuint s = impl_->sources[static_cast<std::size_t>(slot)];
  alSourcei(s, AL_BUFFER, static_cast<ALint>(buffer));
  alSourcei(s, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
  alSourcef(s, AL_GAIN, gain);
  alSourcePlay(s);
  if (alGetError() != AL_NO_ERROR) {
    alSourcei(s, AL_BUFFER, 0);
    alDeleteBuffers(1, &buffer);
    return false;
  }
  impl_->buffers[static_cast<std::size_t>(slot)] = buffer;
  return true;
}

void OpenAlOutput::releaseSlot(int slot) {
  if (slot < 0 || slot >= 8) return;
  impl_->current();
  impl_->release(slot);
}

// Sets the source gain directly; playSlot and startStream overwrite it with their own gain.
void OpenAlOutput::setSlotGain(int slot, float gain) {
  if (slot < 0 || slot >= 8) return;
  impl_->current();
  alSourcef(impl_->sources[static_cast<std::size_t>(slot)], AL_GAIN, gain);
}

// Answers from the recorded buffers alone, without calling OpenAL, so a one-shot that has finished
// still holds its slot until released.
bool OpenAlOutput::slotHolds(int slot) const {
  if (slot < 0 || slot >= 8) return false;
  return impl_->buffers[static_cast<std::size_t>(slot)] != 0 || impl_->streamSlot == slot;
}

// A finished one-shot still holds its slot but reports false here; a looping one stays playing.
bool OpenAlOutput::slotPlaying(int slot) {
  if (!slotHolds(slot)) return false;
  impl_->current();
  ALint state = 0;
  alGetSourcei(impl_->sources[static_cast<std::size_t>(slot)], AL_SOURCE_STATE, &state);
  return state == AL_PLAYING;
}

// The slot is marked as streaming before the buffers are filled, so a release on failure deletes
// all four. Looping stays off because the stream loops by being refilled, and the four buffers
// play in queue order.
bool OpenAlOutput::startStream(int slot, const WaveFormat& format,
                               std::span<const std::span<const std::int16_t>> quarters,
                               float gain) {
  if (slot < 0 || slot >= 8 || quarters.size() != 4) return false;
  impl_->current();
  impl_->release(slot);
  alGetError();
  alGenBuffers(4, impl_->streamBuffers.data());
  if (alGetError() != AL_NO_ERROR) {
    impl_->streamBuffers.fill(0);
    return false;
  }
  impl_->streamSlot = slot;
  for (std::size_t q = 0; q < 4; ++q) {
    if (!impl_->fill(impl_->streamBuffers[q], format, quarters[q])) {
      impl_->release(slot);
      return false;
    }
  }
  // Kept so each refill fills its buffer in the same format.
  impl_->streamChannels = format.channels;
  impl_->streamRate = static_cast<ALsizei>(format.samplesPerSecond);
  const ALuint s = impl_->sources[static_cast<std::size_t>(slot)];
  alSourcei(s, AL_LOOPING, AL_FALSE);
  alSourceQueueBuffers(s, 4, impl_->streamBuffers.data());
  alSourcef(s, AL_GAIN, gain);
  alSourcePlay(s);
  if (alGetError() != AL_NO_ERROR) {
    impl_->release(slot);
    return false;
  }
  return true;
}

// The number of queued buffers the source has finished; for the mixer each is one second of music.
int OpenAlOutput::streamQuartersPlayed() {
  if (impl_->streamSlot < 0) return 0;
  impl_->current();
  ALint processed = 0;
  alGetSourcei(impl_->sources[static_cast<std::size_t>(impl_->streamSlot)], AL_BUFFERS_PROCESSED,
               &processed);
  return processed;
}

// Takes the oldest finished buffer off the queue, fills it with the new samples and puts it at the
// back. If no buffer had finished, the unqueue fails and nothing changes.
void OpenAlOutput::refillStreamQuarter(std::span<const std::int16_t> samples) {
  if (impl_->streamSlot < 0) return;
  impl_->current();
  const ALuint s = impl_->sources[static_cast<std::size_t>(impl_->streamSlot)];
  ALuint buffer = 0;
  alGetError();
  alSourceUnqueueBuffers(s, 1, &buffer);
  if (alGetError() != AL_NO_ERROR) return;
  WaveFormat format = WaveFormat::pcm16(impl_->streamChannels, impl_->streamRate);
  impl_->fill(buffer, format, samples);
  alSourceQueueBuffers(s, 1, &buffer);
  // A stall longer than the queue lets the source run dry and stop; it picks up again
  // with the fresh second.
  ALint state = 0;
  alGetSourcei(s, AL_SOURCE_STATE, &state);
  if (state != AL_PLAYING) alSourcePlay(s);
  // Clears errors left by the fill or the queueing.
  alGetError();
}

// An empty result leaves the choice to the library: this happens when ALSOFT_DRIVERS is already
// set or a config file names drivers. Otherwise the list puts PipeWire first when its variable or
// socket is found, and Pulse when a Pulse or PipeWire server is present, then ALSA. A PipeWire
// socket gives pipewire,pulse,alsa, and finding neither server gives alsa,.
std::string preferredAudioDrivers() {
  if (const char* chosen = std::getenv("ALSOFT_DRIVERS"); chosen) return {};
  // The variable would override a list the user wrote into OpenAL's own settings.
  if (configNamesAudioDrivers(openAlConfigFiles())) return {};
  std::error_code ec;
  // Errors from exists land in ec and count as absent.
  auto exists = [&](const std::string& path) { return std::filesystem::exists(path, ec); };
  bool server = std::getenv("PULSE_SERVER") != nullptr || exists("/run/pulse/native");
  bool pipewire = std::getenv("PIPEWIRE_REMOTE") != nullptr;
  if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && *run) {
    server = server || exists(std::string(run) + "/pulse/native");
    pipewire = pipewire || exists(std::string(run) + "/pipewire-0");
  }
  // Names this version of the library does not know are skipped; the trailing comma
  // keeps every other back-end after the named ones, in the library's order.
  std::string list;
  if (pipewire) list += "pipewire,";
  if (server || pipewire) list += "pulse,";
  return list + "alsa,";
}

// Both settings go into the environment before any device here is opened; overwrite 0 keeps a
// value already present.
OpenAlDevice::OpenAlDevice() {
  quietLibrary();
  if (const std::string drivers = preferredAudioDrivers(); !drivers.empty())
    setenv("ALSOFT_DRIVERS", drivers.c_str(), 0);
}

namespace {

// A device counts as real unless its name is the null output's; a device without a name counts as
// real.
bool realDevice(ALCdevice* device) {
  const ALCchar* name = alcGetString(device, ALC_DEVICE_SPECIFIER);
  return !(name && std::string_view(name) == kNullDeviceName);
}

}  // namespace

// Opens the default device only to test it, then closes it again.
bool OpenAlDevice::outputExists() {
  ALCdevice* device = alcOpenDevice(nullptr);
  if (!device) {
    reportSilence();
    return false;
  }
  const bool real = realDevice(device);
  alcCloseDevice(device);
  if (!real) reportSilence();
  return real;
}

std::unique_ptr<SoundOutput> OpenAlDevice::open() {
  auto output = OpenAlOutput::openDefault();
  if (!output) reportSilence();
  return output;
}

// reported_ keeps the warning to one per device object, however many probes fail.
void OpenAlDevice::reportSilence() {
  if (reported_) return;
  reported_ = true;
  warn("no sound output device found; the game plays without sound");
}

// One open serves both answers: the name check and the output come from the same device, whose
// ownership passes to fromDevice. The null output still yields an output here, with outputExists
// false, and either failure warns once.
OpenedAudio OpenAlDevice::probeAndOpen() {
  OpenedAudio a;
  ALCdevice* device = alcOpenDevice(nullptr);
  if (device) {
    a.outputExists = realDevice(device);
    a.output = OpenAlOutput::fromDevice(device);
  }
  if (!a.outputExists || !a.output) reportSilence();
  return a;
}

}  // namespace torvan
