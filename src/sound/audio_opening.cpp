#include "sound/audio_opening.h"

#include <chrono>
#include <utility>

namespace torvan {

void AudioOpening::start(std::shared_ptr<AudioDevice> device) {
  if (started_ || !device) return;
  started_ = true;
  // The device is touched by the worker alone until take(): the future's hand-over
  // orders everything it did before the engine thread's first use.
  // A build without threads (WebAssembly) opens it at the first take() instead.
#ifdef __EMSCRIPTEN__
  constexpr auto how = std::launch::deferred;
#else
  constexpr auto how = std::launch::async;
#endif
  future_ = std::async(how, [device = std::move(device)] { return device->probeAndOpen(); });
}

bool AudioOpening::ready() const {
  if (!future_.valid()) return false;
  const auto status = future_.wait_for(std::chrono::seconds(0));
  return status == std::future_status::ready || status == std::future_status::deferred;
}

OpenedAudio AudioOpening::take() {
  if (!future_.valid()) return {};
  return future_.get();
}

}  // namespace torvan
