// The player's start-up figures for the benchmark that compares it with a bare window:
// when the first frame and the first pixel of the scene were on the screen, when the
// story first waited for the player (the first page) and the peak memory then. The
// report goes to a file as "key value" lines, and the player ends. A game that asks a
// question before its first page (the demo asks the hero's name) gets the offered answer
// as soon as the dialog is on the screen; the report says when it showed and went.
#pragma once

#include <QObject>
#include <QTimer>
#include <cstdint>
#include <string>

namespace torvan {

class GameSession;

class StartupReport : public QObject {
 public:
  StartupReport(GameSession& session, std::string file);
  ~StartupReport();
  StartupReport(const StartupReport&) = delete;
  StartupReport& operator=(const StartupReport&) = delete;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void checkFirstPage();

  GameSession& session_;
  std::string file_;
  std::int64_t firstFrameNs_ = 0;
  std::int64_t sceneNs_ = 0;
  std::int64_t dialogShownNs_ = 0;
  std::int64_t dialogGoneNs_ = 0;
  QTimer poll_;
  bool written_ = false;
};

}  // namespace torvan
