#include "platform/qt/page_voice.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLocale>

#include "core/engine.h"
#include "sound/sound_system.h"

#ifdef TORVAN_HAVE_SPEECH
#include <QTextToSpeech>
#else
// Built without Qt TextToSpeech: there is never an engine to hold.
class QTextToSpeech {};
#endif

namespace torvan {

namespace {

// How often a page waiting for the game's voice checks whether it has ended.
constexpr int kVoicePollMs = 100;

QString joined(const std::vector<std::string>& lines, const QString& between) {
  QString out;
  for (const std::string& l : lines) {
    if (!out.isEmpty()) out += between;
    out += QString::fromStdString(l);
  }
  return out;
}

}  // namespace

void ClipboardPages::pageFinished(const std::vector<std::string>& lines) {
  if (QClipboard* c = QGuiApplication::clipboard()) c->setText(joined(lines, "\n"));
}

SpeechReader::SpeechReader(Engine& engine) : engine_(engine) {
  voiceWait_.setInterval(kVoicePollMs);
  connect(&voiceWait_, &QTimer::timeout, this, [this] { speakWhenFree(); });
}

SpeechReader::~SpeechReader() = default;

bool SpeechReader::start() {
#ifdef TORVAN_HAVE_SPEECH
  if (tried_) return tts_ != nullptr;
  tried_ = true;
  if (QTextToSpeech::availableEngines().isEmpty()) return false;
  auto tts = std::make_unique<QTextToSpeech>();
  if (tts->state() == QTextToSpeech::Error) return false;
  tts_ = std::move(tts);
  followLanguage();
  return true;
#else
  tried_ = true;
  return false;
#endif
}

void SpeechReader::followLanguage() {
#ifdef TORVAN_HAVE_SPEECH
  // The pages come in the language shown: a translation pack's, or Japanese.
  const std::string& pack = engine_.translation.language;
  const QLocale wanted =
      pack.empty() ? QLocale(QLocale::Japanese) : QLocale(QString::fromStdString(pack));
  if (!tts_ || tts_->locale().language() == wanted.language()) return;
  for (const QLocale& l : tts_->availableLocales()) {
    if (l.language() == wanted.language()) {
      tts_->setLocale(l);
      return;
    }
  }
#endif
}

bool SpeechReader::available() {
  return start();
}

void SpeechReader::setReading(bool on) {
  reading_ = on && start();
  if (!reading_) pageCleared();
}

void SpeechReader::pageFinished(const std::vector<std::string>& lines) {
  if (!reading_) return;
  // The speaker's name is read with the lines: a listener needs to hear who speaks.
  pending_ = joined(lines, "\n");
  speakWhenFree();
}

void SpeechReader::pageCleared() {
  pending_.clear();
  voiceWait_.stop();
#ifdef TORVAN_HAVE_SPEECH
  if (tts_) tts_->stop();
#endif
}

void SpeechReader::speakWhenFree() {
  if (pending_.isEmpty()) {
    voiceWait_.stop();
    return;
  }
  // The game's own voice comes first; the page is read once it has finished.
  if (IsVoicePlaying(engine_.soundSystem())) {
    if (!voiceWait_.isActive()) voiceWait_.start();
    return;
  }
  voiceWait_.stop();
#ifdef TORVAN_HAVE_SPEECH
  followLanguage();
  if (tts_) tts_->say(pending_);
#endif
  pending_.clear();
}

}  // namespace torvan
