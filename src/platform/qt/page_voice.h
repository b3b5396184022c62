// The page text on the desktop: finished pages to the clipboard (--text-out-clipboard)
// and read aloud through Qt TextToSpeech (speech-dispatcher on Linux), in Japanese when
// a Japanese voice is installed.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>

#include "text/text_out.h"

class QTextToSpeech;

namespace torvan {

class Engine;

class ClipboardPages : public TextListener {
 public:
  void pageFinished(const std::vector<std::string>& lines) override;
};

class SpeechReader : public QObject, public PageReader {
 public:
  explicit SpeechReader(Engine& engine);
  ~SpeechReader() override;

  bool available() override;
  void setReading(bool on) override;
  void pageFinished(const std::vector<std::string>& lines) override;
  void pageCleared() override;

  // The page waiting for the game's voice to end, or empty.
  const QString& waiting() const { return pending_; }

 private:
  // The speech engine is started on first use: connecting to it may take a moment.
  bool start();
  // Sets the voice to the language the page is shown in, when the engine has one.
  void followLanguage();
  void speakWhenFree();

  Engine& engine_;
  bool tried_ = false;
  std::unique_ptr<QTextToSpeech> tts_;
  bool reading_ = false;
  QString pending_;
  QTimer voiceWait_;
};

}  // namespace torvan
