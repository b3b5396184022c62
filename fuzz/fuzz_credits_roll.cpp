// Arbitrary bytes read as the "endroll" data scenario: the reader, the strip drawn from
// its lines and the panels of the first, a middle and the last frame must stay inside
// their buffers whatever the frame time, the stars and the line bytes are.
#include <cstddef>
#include <cstdint>
#include <span>

#include "modes/credits_roll.h"
#include "process_font.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace torvan;
  const EndrollScript script = parseEndroll(std::span(data, size));
  (void)creditsFrameMs(script.frameMs);
  const CreditsStrip strip = buildCreditsStrip(minchoFont(), script.lines);
  Surface panel;
  panel.resize(256, 600);
  const int end = creditsScrollEnd(script.lines.size());
  for (int p : {0, end / 2, end - 2}) drawCreditsPanel(strip, p, panel);
  return 0;
}
