// The sound device opened on a worker thread. Probing the back-ends and opening the
// device takes longer than showing the window and the first frame together, so the
// engine starts it at window creation and takes the result later: at the first timer
// tick that finds it done, and at the latest before the first sound.
#pragma once

#include <future>
#include <memory>

#include "sound/sound_output.h"

namespace torvan {

class AudioOpening {
 public:
  AudioOpening() = default;
  AudioOpening(const AudioOpening&) = delete;
  AudioOpening& operator=(const AudioOpening&) = delete;

  // Starts opening `device` on a worker thread; only the first call does anything.
  void start(std::shared_ptr<AudioDevice> device);
  bool started() const { return started_; }
  // A result waits to be taken and the worker has finished.
  bool ready() const;
  // A result waits to be taken (finished or not).
  bool pending() const { return future_.valid(); }
  // Waits for the worker and hands its result over; empty when nothing is pending.
  OpenedAudio take();

 private:
  bool started_ = false;
  std::future<OpenedAudio> future_;
};

}  // namespace torvan
