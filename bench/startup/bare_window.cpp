// The yardstick of the start-up benchmark: a bare Qt 6 Widgets window of the player's
// size (800 x 624) that paints one rectangle. It writes when its first frame was on the
// screen and its peak memory then to the file named by its argument, and ends.
#include <QApplication>
#include <QPainter>
#include <QWidget>
#include <fstream>

#include "platform/qt/first_paint.h"

namespace {

class Bare : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::string report = argv[1];
  QApplication app(argc, argv);
  Bare window;
  window.setAttribute(Qt::WA_OpaquePaintEvent);
  window.resize(800, 624);
  new torvan::PaintWatch(
      &window, [] { return true; },
      [&] {
        std::ofstream(report) << "first_frame_ns " << torvan::monotonicNs() << "\npeak_kb "
                              << torvan::peakResidentKb() << "\n";
        app.quit();
      });
  window.show();
  return app.exec();
}
