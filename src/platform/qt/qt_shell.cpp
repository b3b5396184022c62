#include "platform/qt/qt_shell.h"

#include <QApplication>
#include <QDir>
#include <QSocketNotifier>
#include <cstdio>
#include <memory>

#include "base/stop_signal.h"
#include "platform/qt/game_session.h"
#include "platform/qt/instance_lock.h"
#include "platform/qt/qt_translations.h"
#include "platform/qt/startup_report.h"
#include "sound/openal_output.h"

namespace torvan {

std::string instanceLockPath() {
  return QDir(QString::fromStdString(instanceLockFolder()))
      .filePath(QStringLiteral("TORVANENGINE.lock"))
      .toStdString();
}

namespace {

// The window comes to the front when another copy asked; where the window manager
// refuses to hand it the focus, it asks for attention instead. Full screen stays so.
void bringToFront(MainWindow& window) {
  window.setWindowState((window.windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
  window.show();
  window.raise();
  window.activateWindow();
  QApplication::alert(&window);
}

}  // namespace

int runQtShell(int argc, char** argv, const EngineOptions& options, const ShellOptions& shell,
               const std::string& startupReport) {
  // Taken before the application connects to the display, so that a second copy ends
  // without showing anything.
  InstanceLock lock(instanceLockPath());
  switch (lock.acquire()) {
    case InstanceLock::State::Owned:
      break;
    case InstanceLock::State::OtherCopy: {
      // Asking needs an event dispatcher, not the display.
      std::unique_ptr<QCoreApplication> core;
      if (!QCoreApplication::instance()) core = std::make_unique<QCoreApplication>(argc, argv);
      if (lock.askOwnerToRaise())
        std::fputs("torvan: the player is already running; its window is brought to the front\n",
                   stderr);
      else
        std::fprintf(stderr, "torvan: the player is already running (it holds %s)\n",
                     lock.path().c_str());
      return 1;
    }
    case InstanceLock::State::Failed:
      std::fprintf(stderr, "torvan: %s\n", lock.problem().c_str());
      return 1;
  }

  QApplication app(argc, argv);
  QApplication::setApplicationName(QString::fromUtf8(kGameTitle));
  installQtTranslations(app);
  // The window's own close decides when the run ends; message boxes shown before it
  // (or after it) must not end the event loop by closing.
  QApplication::setQuitOnLastWindowClosed(false);

  // Only the desktop game opens a sound device; tests and the headless host never do.
  EngineOptions withSound = options;
  withSound.audio = std::make_shared<OpenAlDevice>();
  GameSession session(withSound, shell);
  QObject::connect(&session.window(), &MainWindow::finished, &app, &QCoreApplication::quit,
                   Qt::QueuedConnection);
  // SIGTERM and SIGINT (the desktop logging out, Ctrl+C in a terminal) take the close
  // path without its question, so the global data is written before the run ends.
  std::unique_ptr<QSocketNotifier> stopNotifier;
  if (stopSignalFd() >= 0) {
    stopNotifier = std::make_unique<QSocketNotifier>(stopSignalFd(), QSocketNotifier::Read);
    QObject::connect(stopNotifier.get(), &QSocketNotifier::activated, &app, [&] {
      stopNotifier->setEnabled(false);
      session.window().endSession();
    });
  }
  std::unique_ptr<StartupReport> report;
  if (!startupReport.empty()) report = std::make_unique<StartupReport>(session, startupReport);
  session.start();
  lock.serveRaiseRequests([&session] { bringToFront(session.window()); });
  if (stopRequested()) session.window().endSession();
  if (!session.failed() && !session.engine().closed() && session.window().looping()) app.exec();
  session.finish();
  return session.failed() || session.engine().startFailed() ? 1 : 0;
}

}  // namespace torvan
