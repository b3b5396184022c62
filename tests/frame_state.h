// The frame's state on its own, without an engine: the text floor's (text_state.h), the
// random generator the transitions draw from and the sequence flags, with a look of no
// sprites, no tone and the transitions' default values, so frame tests build only what
// they test. A test may hand the room another host (one that clicks, say).
#pragma once

#include <string>
#include <string_view>

#include "base/random.h"
#include "base/sjis.h"
#include "frame/compose.h"
#include "frame/frame_room.h"
#include "graphics/sequence_state.h"
#include "text/page_text.h"
#include "text_state.h"

namespace torvan::test {

struct FrameState {
  FrameRoom room() { return room(text.host); }
  FrameRoom room(Host& host) {
    TextState& t = text;
    return FrameRoom{TextRoom{host,
                              t.surfaces,
                              t.overlays,
                              t.page,
                              t.glyphs,
                              t.window,
                              t.log,
                              t.out,
                              t.backlog,
                              t.style,
                              t.translation,
                              {}},
                     rng, run, look};
  }

  // The page "かき" in the message window over a grey (100) scene, presented: where the
  // tests of what a frame draws over the page start.
  void showPage() {
    text.surfaces.background.fill(100, 100, 100);
    Redraw(room(), 0, 0);
    NewPage(text.room());
    const std::string sjis = *utf8ToSjis("かき");
    for (std::size_t i = 0; i < sjis.size(); i += 2)
      PutChar(text.room(), std::string_view(sjis).substr(i, 2));
  }

  TextState text;
  Random rng;
  SequenceState run;
  FrameLook look;
};

}  // namespace torvan::test
