#include "script/waits.h"

#include "core/engine.h"
#include "script/variables.h"
#include "text/page_text.h"
#include "text/text_out.h"

namespace torvan {

std::int32_t autoCountdownTicks(std::int32_t chars, std::int32_t autoSpeed) {
  // Scripts may store any value in the speed; 14 or more would divide by zero or
  // below, so the divisor never drops under 1.
  std::int32_t divisor = 14 - autoSpeed;
  if (divisor < 1) divisor = 1;
  return chars / divisor + 3 * autoSpeed + 3;
}

void StartWait(Engine& e, std::int32_t kind) {
  e.run.waitMode = kind;
  finishTranslatedLine(e.text());
  e.run.autoCountdown = autoCountdownTicks(e.page.charsOnPage, e.vars.sys[sys::kAutoSpeed]);
  e.run.textSkip = false;
  if (isPageWait(kind)) textOutPageWait(e.textOut);
}

void releaseWait(Engine& e) {
  if (isPageWait(e.run.waitMode)) NewPage(e.text());
  e.run.waitMode = kNoWait;
}

}  // namespace torvan
