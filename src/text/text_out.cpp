#include "text/text_out.h"

#include <algorithm>

#include "base/sjis.h"
#include "core/engine.h"

namespace torvan {

namespace {

void emit(Engine& e, std::string utf8) {
  TextOut& t = e.textOut;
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

void TextOutChar(Engine& e, std::string_view sjis) {
  e.textOut.line.append(sjis);
}

void TextOutEndLine(Engine& e) {
  TextOut& t = e.textOut;
  if (t.line.empty()) return;
  std::string utf8 = sjisToUtf8(t.line);
  t.line.clear();
  emit(e, std::move(utf8));
}

void TextOutSpeaker(Engine& e, std::string_view sjis) {
  TextOutEndLine(e);
  const std::string_view name = sjis.substr(0, std::min(sjis.find('\0'), sjis.size()));
  if (name.empty()) return;
  emit(e, "【" + sjisToUtf8(name) + "】");
}

void TextOutPageWait(Engine& e) {
  TextOutEndLine(e);
  TextOut& t = e.textOut;
  if (t.pageDone || t.page.empty()) return;
  t.pageDone = true;
  for (TextListener* l : t.listeners) l->pageFinished(t.page);
}

void TextOutNewPage(Engine& e) {
  TextOut& t = e.textOut;
  // A line cut short by the clear still counts as read.
  TextOutEndLine(e);
  const bool hadText = !t.page.empty();
  t.page.clear();
  t.pageDone = false;
  if (hadText)
    for (TextListener* l : t.listeners) l->pageCleared();
}

}  // namespace torvan
