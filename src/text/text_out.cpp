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
  emit(t, std::move(utf8));
}

void textOutSpeaker(TextOut& t, std::string_view sjis) {
  textOutEndLine(t);
  const std::string_view name = sjis.substr(0, std::min(sjis.find('\0'), sjis.size()));
  if (name.empty()) return;
  emit(t, "【" + sjisToUtf8(name) + "】");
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
