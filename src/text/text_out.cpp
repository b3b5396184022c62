#include "text/text_out.h"

#include <algorithm>

#include "base/sjis.h"

namespace torvan {

namespace {

void emit(TextOut& t, std::string utf8) {
  if (t.lines) {
    std::fwrite(utf8.data(), 1, utf8.size(), t.lines);
    std::fputc('\n', t.lines);
    // A reading aid at the other end of a pipe wants the line now, not at exit.
    std::fflush(t.lines);
  }
  for (TextListener* l : t.listeners) l->textLine(utf8);
  t.page.push_back(std::move(utf8));
}

}  // namespace

void textOutChar(TextOut& t, std::string_view sjis) {
  t.line.append(sjis);
}

void textOutEndLine(TextOut& t) {
  if (t.line.empty()) return;
  std::string utf8 = sjisToUtf8(t.line);
  t.line.clear();
  // A translated line goes out whole at its first end; the rest of the original's
  // pieces (a line broken by its inline waits) are already in it.
  if (!t.shownLine.empty()) {
    if (!t.shownLinePending) return;
    t.shownLinePending = false;
    utf8 = t.shownLine;
  }
  emit(t, std::move(utf8));
}

void textOutShownLine(TextOut& t, std::string utf8) {
  textOutEndLine(t);
  t.shownLine = std::move(utf8);
  t.shownLinePending = !t.shownLine.empty();
}

void textOutSpeaker(TextOut& t, std::string_view sjis, std::string_view shownUtf8) {
  textOutEndLine(t);
  t.shownLine.clear();
  const std::string_view name = sjis.substr(0, std::min(sjis.find('\0'), sjis.size()));
  if (name.empty()) return;
  emit(t, "【" + (shownUtf8.empty() ? sjisToUtf8(name) : std::string(shownUtf8)) + "】");
}

void textOutPageWait(TextOut& t) {
  textOutEndLine(t);
  if (t.pageDone || t.page.empty()) return;
  t.pageDone = true;
  for (TextListener* l : t.listeners) l->pageFinished(t.page);
}

void textOutNewPage(TextOut& t) {
  // A line cut short by the clear still counts as read.
  textOutEndLine(t);
  const bool hadText = !t.page.empty();
  t.page.clear();
  t.pageDone = false;
  if (hadText)
    for (TextListener* l : t.listeners) l->pageCleared();
}

}  // namespace torvan
