#include "platform/qt/startup_report.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <sstream>

#include "base/file_io.h"
#include "base/log.h"
#include "platform/qt/first_paint.h"
#include "platform/qt/game_session.h"
#include "platform/qt/screen_widget.h"

namespace torvan {

StartupReport::StartupReport(GameSession& session, std::string file)
    : session_(session), file_(std::move(file)) {
  ScreenWidget* screen = session.window().gameScreen();
  new PaintWatch(
      screen, [] { return true; }, [this] { firstFrameNs_ = monotonicNs(); });
  // The scene is on the screen from the first paint after the script set a background:
  // the transition that brings it presents from its first step on. Timed as that paint
  // ends, when the window system takes the frame, not by a zero timer after it: a
  // transition lets events run only between its steps, so the timer would fire a whole
  // step (15 ms or more) after the frame was out.
  QObject::connect(screen, &ScreenWidget::painted, this, [this] {
    if (sceneNs_ == 0 && !session_.engine().surfaces.layers.backgroundName.empty())
      sceneNs_ = monotonicNs();
  });
  // Polled rather than hooked into the idle pass, so that the report needs nothing of
  // the loop; a few milliseconds late at worst, and only on this measuring run.
  poll_.setInterval(2);
  QObject::connect(&poll_, &QTimer::timeout, [this] { checkFirstPage(); });
  poll_.start();
  qApp->installEventFilter(this);
}

StartupReport::~StartupReport() {
  if (qApp) qApp->removeEventFilter(this);
}

bool StartupReport::eventFilter(QObject* watched, QEvent* event) {
  auto* dialog = qobject_cast<QDialog*>(watched);
  if (!dialog || written_) return false;
  if (event->type() == QEvent::Show && dialogShownNs_ == 0) {
    dialogShownNs_ = monotonicNs();
    // Enter takes what the dialog offers, as a player who only presses Enter would.
    QCoreApplication::postEvent(dialog,
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
  } else if (event->type() == QEvent::Hide && dialogShownNs_ != 0 && dialogGoneNs_ == 0) {
    dialogGoneNs_ = monotonicNs();
  }
  return false;
}

void StartupReport::checkFirstPage() {
  Engine& e = session_.engine();
  if (written_ || !e.waitingForPlayer() || firstFrameNs_ == 0) return;
  written_ = true;
  poll_.stop();
  std::ostringstream out;
  out << "first_frame_ns " << firstFrameNs_ << "\nscene_ns " << sceneNs_ << "\npage_ns "
      << monotonicNs() << "\npeak_kb " << peakResidentKb() << "\n";
  if (dialogShownNs_ != 0 && dialogGoneNs_ != 0)
    out << "dialog_shown_ns " << dialogShownNs_ << "\ndialog_gone_ns " << dialogGoneNs_ << "\n";
  const std::string text = out.str();
  if (Status s = writeFileAtomic(
          file_, ByteSpan(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
      !s)
    warn(s.error());
  e.run.quit = true;
  e.host.requestClose();
}

}  // namespace torvan
