// The page's text as the player reads it, handed out beside the screen: lines to
// standard output for reading aids and dictionary tools (--text-out), and finished pages
// to whoever listens (the clipboard, the self-voicing reader).
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace torvan {

// Hears the page's text in UTF-8. Every call comes from the engine's thread.
class TextListener {
 public:
  virtual ~TextListener() = default;
  // One text line has been typed out whole (a speaker's name comes as "【name】").
  virtual void textLine(std::string_view) {}
  // The page waits for the player with all its lines out.
  virtual void pageFinished(const std::vector<std::string>&) {}
  // The page has been cleared for the next one.
  virtual void pageCleared() {}
};

// Reads finished pages aloud (the desktop's speech engine). The engine turns it on and
// off with the T key and the "ReadAloud" setting.
class PageReader : public TextListener {
 public:
  // False when no speech engine can be used on this machine.
  virtual bool available() = 0;
  virtual void setReading(bool on) = 0;
};

struct TextOut {
  std::FILE* lines = nullptr;            // --text-out: each line here as it is finished
  std::vector<TextListener*> listeners;  // the reader, when there is one, is among them
  PageReader* reader = nullptr;
  bool readAloud = false;
  std::string line;               // the line being typed out, Shift-JIS
  std::vector<std::string> page;  // the page's finished lines, UTF-8
  bool pageDone = false;          // pageFinished has gone out for this page
};

// A character typed onto the page (one or two Shift-JIS bytes).
void textOutChar(TextOut& t, std::string_view sjis);
// The end of a text line; nothing happens when no character came since the last.
void textOutEndLine(TextOut& t);
// A speaker line's name, a line of its own.
void textOutSpeaker(TextOut& t, std::string_view sjis);
// The page waits for the player.
void textOutPageWait(TextOut& t);
// The page is cleared.
void textOutNewPage(TextOut& t);

}  // namespace torvan
