#include "sound/audio_opening.h"

#include <chrono>
#include <utility>

namespace torvan {

void AudioOpening::start(std::shared_ptr<AudioDevice> device) {
  if (started_ || !device) return;
  started_ = true;
  // The device is touched by the worker alone until take(): the future's hand-over
  // orders everything it did before the engine thread's first use.
  future_ = std::async(std::launch::async,
                       [device = std::move(device)] { return device->probeAndOpen(); });
}

bool AudioOpening::ready() const {
  return future_.valid() && future_.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

OpenedAudio AudioOpening::take() {
  if (!future_.valid()) return {};
  return future_.get();
}

}  // namespace torvan
