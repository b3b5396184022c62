// When a widget's first frame reached the window system, and how much memory the
// process has needed so far: the player's start-up report and the bare window it is
// measured against use the same code, so their figures compare.
#pragma once

#include <time.h>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <fstream>
#include <functional>
#include <string>

namespace torvan {

// Nanoseconds on the monotonic clock, which every process on the machine shares: the
// measuring program takes its start time on the same clock before it starts the child.
inline std::int64_t monotonicNs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return std::int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// The peak resident memory of this process so far, in kB (VmHWM); 0 when unknown.
inline long peakResidentKb() {
  std::ifstream status("/proc/self/status");
  std::string key;
  long value = 0;
  while (status >> key) {
    if (key == "VmHWM:") {
      status >> value;
      return value;
    }
    status.ignore(4096, '\n');
  }
  return 0;
}

// Calls `done` once, after the first paint of `widget` whose `when` holds has been
// handed on: a zero timer runs once the event loop has finished that paint and flushed
// the window's back buffer to the display.
class PaintWatch : public QObject {
 public:
  PaintWatch(QWidget* widget, std::function<bool()> when, std::function<void()> done)
      : QObject(widget), when_(std::move(when)), done_(std::move(done)) {
    widget->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint && !seen_ && when_()) {
      seen_ = true;
      QTimer::singleShot(0, this, [this] { done_(); });
    }
    return false;
  }

 private:
  std::function<bool()> when_;
  std::function<void()> done_;
  bool seen_ = false;
};

}  // namespace torvan
