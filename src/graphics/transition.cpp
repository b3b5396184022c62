// The transition types. Pieces are drawn into the window surface (what the screen shows)
// and presented once per step, so the picture between pieces is whatever the screen
// showed when the transition began.
#include "graphics/transition.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "base/host.h"
#include "base/random.h"
#include "graphics/blend.h"
#include "graphics/frame_clock.h"
#include "graphics/sequence_state.h"
#include "graphics/surfaces.h"

namespace torvan {

namespace {

// Runs one of the 25 numbered transitions from the previous surface (the old picture) to the
// screen surface (the new one), drawing pieces into the window surface and presenting it once per
// step. RunTransition sets the run flags, builds a Transition and dispatches through run(); when
// the type ends without a cut it calls showNew, so the window finishes on the whole new picture.
// Tick-paced types take each step's start from stepStart and end it with tickStep, which share
// deadline_; frame-paced types call FrameStart once, then advance by the frame count frameStep
// returns. Blending types compose in the work surface before copying it out, and colourFlow and
// diagonalStripes draw into the previous surface itself.
constexpr int kW = Surfaces::kWidth;
constexpr int kH = Surfaces::kHeight;
// The kernels count a row in groups of 8 bytes, so w pixels make 3w/8 groups; the 80-pixel tiles
// of tileDissolve pass 30.
constexpr std::size_t kRowGroups = kW * 3 / 8;
// The lateness in milliseconds that stepStart still folds into the previous deadline.
constexpr std::int64_t kLatencySlackMs = 5;

void copyWhole(Surface& dst, const Surface& src) {
  copyRect(dst, 0, 0, src, 0, 0, kW, kH);
}

class Transition {
 public:
  Transition(Host& host, Surfaces& s, Random& rng, const SequenceState& run,
             const TransitionValues& values)
      : s_(s),
        rng_(rng),
        run_(run),
        values_(values),
        old_(s.previous),
        new_(s.screen),
        work_(s.work),
        pb_(s.window),
        host_(host) {}

  // A click cut a type short that reports its cuts.
  bool cutShown() const { return cutShown_; }

  // Returns true when the type ended through a cut.
  bool run(int type) {
    // Kept so cutNow can leave cutShown_ unset for types 9, 13 and 24.
    type_ = type;
    switch (type) {
      // Type 0 draws nothing and returns false, so RunTransition's showNew makes it a plain cut.
      case 0:
        break;
      case 1:
        return blinds(true);
      case 2:
        return blinds(false);
      case 3:
        return sweepingColumns();
      case 4:
        return iris();
      case 5:
        return tileDissolve();
      case 6:
        return crossFade();
      case 7:
        return interlaced(true);
      case 8:
        return interlaced(false);
      case 9:
        return slowFade(12, 40);
      case 10:
        return growingSquares(64, 32, 10, 57, true);
      case 11:
        return growingSquares(32, 16, 19, 59, false);
      case 12:
        return softWipe();
      case 13:
        return slowFade(2, 50);
      case 14:
        return splitLines();
      case 15:
        return colourFlow();
      case 16:
        return diagonalStripes();
      case 17:
        return checkeredFade();
      case 18:
        return doors();
      case 19:
        return pushRight();
      case 20:
        return pixelate();
      case 21:
        return zoomFade();
      case 22:
      case 23:
        return slideFade(type == 23);
      case 24:
        return star();
      default:
        return false;
    }
    return false;
  }

  // Each type's end and each cut go through here, so the window finishes on the complete new
  // picture.
  void showNew() {
    copyWhole(pb_, new_);
    flush();
  }

 private:
  void flush() { host_.present(pb_, Rect{0, 0, kW, kH}); }

  // The cut check of a step: on a click the new picture goes up at once.
  bool cutNow() {
    // A nonzero cutRequest is a pending click; RunTransition clears it before each run.
    if (run_.cutRequest == 0) return false;
    showNew();
    if (type_ != 9 && type_ != 13 && type_ != 24) cutShown_ = true;
    return true;
  }

  // The start of a tick-paced step. A sleep that overslept by a few milliseconds
  // (scheduler latency) would push every later step back; counting the step from the
  // previous step's end keeps the whole sequence on time. Longer delays (a slow
  // machine) still stretch the step, as the pacing asks.
  std::int64_t stepStart() {
    // With the last deadline at 1000, a start measured at 1003 counts as 1000, while one at 1007
    // (past the 5 ms slack) stays 1007; before the first tick step deadline_ is -1 and the
    // measured time is used.
    const std::int64_t t = now();
    if (deadline_ >= 0 && t >= deadline_ && t - deadline_ <= kLatencySlackMs) return deadline_;
    return t;
  }

  // Ends a tick-paced step: flush, check for a cut, wait until start + t.
  bool tickStep(std::int64_t start, int t) {
    // Flushing first shows the step's pieces even when a click then ends the type; the stored
    // deadline is what the next stepStart measures lateness against.
    flush();
    if (cutNow()) return true;
    deadline_ = start + t;
    WaitUntil(host_, deadline_);
    return false;
  }

  // Ends a frame-paced step; `frames` receives the count FrameWait returns.
  bool frameStep(int period, int& frames) {
    flush();
    if (cutNow()) return true;
    // Callers advance by this count, so frames lost on a slow machine skip pieces instead of
    // stretching the type.
    frames = FrameWait(host_, clock(), period);
    return false;
  }

  FrameClock& clock() { return s_.frameClock; }
  std::int64_t now() { return host_.tickCount(); }

  // Full-surface blend at level a through the level kernel, kRowGroups groups per row; the fading
  // types pass the new picture as x and the old one as y.
  void blendRows(Surface& out, const Surface& x, const Surface& y, int a) {
    const BlendKernels& k = activeKernels();
    for (int r = 0; r < kH; ++r) k.level(x.row(r), y.row(r), out.row(r), a, kRowGroups);
  }

  // Step k copies line k of every 16-pixel band, so the 16 steps fill each band: columns every 15
  // ms when vertical, rows every 20 ms otherwise.
  bool blinds(bool vertical) {
    for (int k = 0; k < 16; ++k) {
      const std::int64_t start = stepStart();
      if (vertical)
        for (int x0 = 0; x0 < kW; x0 += 16) copyRect(pb_, x0 + k, 0, new_, x0 + k, 0, 1, kH);
      else
        for (int y0 = 0; y0 < kH; y0 += 16) copyRect(pb_, 0, y0 + k, new_, 0, y0 + k, kW, 1);
      if (tickStep(start, vertical ? 15 : 20)) return true;
    }
    return false;
  }

  bool sweepingColumns() {
    // Column c of the 16-pixel columns appears 1 pixel wide at step c and gains a pixel per step
    // from its left edge (width i - c + 1), reaching 16 at step c + 15; j runs over the 16 columns
    // that can be growing in one step.
    for (int i = 0; i < 70; ++i) {
      const std::int64_t start = stepStart();
      for (int j = 0; j < 16; ++j) {
        const int c = i + j - 15;
        if (c >= 0 && c < 80) copyRect(pb_, 16 * c, 0, new_, 16 * c, 0, 16 - j, kH);
      }
      if (tickStep(start, 20)) return true;
    }
    return false;
  }

  // One pixel-high span of the new picture, columns x1 .. x2 inclusive.
  void span(int y, int x1, int x2) {
    // Spans running past the surface are cut to it and rows outside it are dropped, so iris can
    // pass a full circle near the edges.
    if (y < 0 || y >= kH) return;
    x1 = std::max(x1, 0);
    x2 = std::min(x2, kW - 1);
    if (x2 >= x1) copyRect(pb_, x1, y, new_, x1, y, x2 - x1 + 1, 1);
  }

  bool iris() {
    // The disc grows around (400, 300) until its radius reaches rmax; irisX 400 and irisY 300 give
    // 500, so radii 5, 15, ... 495 make 50 steps, and moving either value away from those only
    // lengthens the run.
    const int rmax =
        std::max(std::abs(values_.irisX - 400) + 500, std::abs(values_.irisY - 300) + 500);
    for (int r = 5; r < rmax; r += 10) {
      const std::int64_t start = stepStart();
      // Midpoint circle walk over one octant: d is the error term, and when it drops below zero x
      // moves one step inward; each (x, y) fills four spans mirrored about the centre's row and
      // column, so the whole disc of radius r is drawn.
      int x = r, y = 0, d = r;
      while (y <= x) {
        // Rows more than 300 from the centre row are skipped and half-widths capped at 400 before
        // span clips anything.
        if (y <= 300) {
          const int half = std::min(x, 400);
          span(300 - y, 400 - half, 400 + half);
          span(300 + y, 400 - half, 400 + half);
        }
        if (x <= 300) {
          const int half = std::min(y, 400);
          span(300 - x, 400 - half, 400 + half);
          span(300 + x, 400 - half, 400 + half);
        }
        d -= 2 * y - 1;
        ++y;
        if (d < 0) {
          d += 2 * (x - 1);
          --x;
        }
      }
      if (tickStep(start, 20)) return true;
    }
    return false;
  }

  bool tileDissolve() {
    // The work surface starts as the old picture; each tile is blended there and copied out, and
    // order is the random sequence in which the 100 tiles of a 10 by 10 grid begin.
    copyWhole(work_, old_);
    std::array<int, 100> order;
    for (int i = 0; i < 100; ++i) order[i] = i;
    for (int i = 0; i < 100; ++i) std::swap(order[i], order[rng_.below(100)]);
    // Positions -16 .. 115; the 16 at each end are "none".
    auto entry = [&](int pos) { return pos >= 0 && pos < 100 ? order[pos] : -1; };
    auto drawTile = [&](int tile, int a) {
      if (tile < 0) return;
      // Tile t is the 80 by 60 block in grid column t % 10 and row t / 10; tile 23 starts at (240,
      // 120).
      const int tx = 80 * (tile % 10), ty = 60 * (tile / 10);
      const BlendKernels& k = activeKernels();
      for (int r = ty; r < ty + 60; ++r)
        k.level(old_.row(r) + tx * 3, new_.row(r) + tx * 3, work_.row(r) + tx * 3, a, 30);
      copyRect(pb_, tx, ty, work_, tx, ty, 80, 60);
    };
    FrameStart(host_, clock());
    // Each frame draws positions i - 16 to i - 1 at levels 0 to 240, so a tile is drawn at 240
    // down to 0, one level per frame; at i = 20, position 19 gets 240 and position 4 gets 0.
    // Running to 116 = 100 + 16 lets the last tile reach level 0.
    for (int i = 0; i < 116;) {
      // Positions 19 to 16 behind i are drawn again at level 0, the level a tile ends on, because
      // a jump of up to 4 frames would otherwise leave a tile at a middle level; at i = 20 that is
      // positions 1 to 4.
      if (i >= 4)
        for (int j = -3; j <= 0; ++j) drawTile(entry(i + j - 16), 0);
      for (int j = 0; j < 16; ++j) drawTile(entry(i + j - 16), 16 * j);
      int frames = 1;
      if (frameStep(20, frames)) return true;
      i += frames;
    }
    return false;
  }

  bool crossFade() {
    // From 48 the level rises 16 per elapsed frame, 13 levels up to 240 when no frame drops, and
    // this loop checks no click; a click during the fade is reported by the cutNow after showNew.
    FrameStart(host_, clock());
    for (int a = 48; a < 256;) {
      blendRows(work_, new_, old_, a);
      copyWhole(pb_, work_);
      flush();
      a += 16 * FrameWait(host_, clock(), 10);
    }
    showNew();
    return cutNow();
  }

  bool interlaced(bool rows) {
    // Every second line from both ends at once, 5 pairs a step: rows every 15 ms, columns every 10
    // ms.
    const int limit = rows ? kH : kW;
    for (int i = 0; i < limit;) {
      const std::int64_t start = stepStart();
      for (int n = 0; n < 5 && i < limit; ++n, i += 2) {
        if (rows) {
          copyRect(pb_, 0, i, new_, 0, i, kW, 1);
          copyRect(pb_, 0, kH - 1 - i, new_, 0, kH - 1 - i, kW, 1);
        } else {
          copyRect(pb_, i, 0, new_, i, 0, 1, kH);
          copyRect(pb_, kW - 1 - i, 0, new_, kW - 1 - i, 0, 1, kH);
        }
      }
      if (tickStep(start, rows ? 15 : 10)) return true;
    }
    return false;
  }

  bool slowFade(int increment, int period) {
    // The do-while draws level 0 first and stops once the level passes 256: type 9 (12 per frame)
    // draws 22 levels from 0 to 252, type 13 (2 per frame) 129 from 0 to 256. The events are
    // pumped before each cut check.
    FrameStart(host_, clock());
    int a = 0;
    do {
      blendRows(work_, new_, old_, a);
      copyWhole(pb_, work_);
      flush();
      host_.pumpEvents();
      if (cutNow()) return true;
      a += increment * FrameWait(host_, clock(), period);
    } while (a <= 256);
    showNew();
    return false;
  }

  bool growingSquares(int g, int m, int rows, int steps, bool large) {
    // The square in grid column r and row c has half-size h = s - r - c when large (s - r - c + m
    // - 15 otherwise), appearing at h = 1 and growing a pixel per step up to m, so squares open in
    // a diagonal front from the top-left; j walks those half-sizes.
    for (int s = 0; s < steps; ++s) {
      const std::int64_t start = stepStart();
      for (int j = 0; j < m; ++j) {
        const int h = m - j;
        const int d = large ? s + j - m : s + j - 15;
        for (int c = 0; c < rows; ++c) {
          const int r = d - c;
          if (r < 0 || r >= 25) continue;
          // Type 10, cell (2, 1), h = 2 gives the 4 by 4 square at (158, 94) around the cell
          // centre (160, 96).
          const int x = g * r + g / 2 - h, y = g * c + g / 2 - h;
          copyRect(pb_, x, y, new_, x, y, 2 * h, 2 * h);
        }
      }
      if (tickStep(start, 30)) return true;
    }
    return false;
  }

  bool softWipe() {
    // The work surface keeps the old picture ahead of the moving window and whatever the window
    // last wrote where it has passed.
    copyWhole(work_, old_);
    // 32 pixels of mask 0 lead a ramp of 0 to 255, each value repeated over the three bytes of a
    // pixel.
    std::array<std::uint8_t, 288 * 3> mask{};
    for (int i = 0; i < 256; ++i)
      for (int c = 0; c < 3; ++c) mask[(32 + i) * 3 + c] = static_cast<std::uint8_t>(i);
    const BlendKernels& k = activeKernels();
    FrameStart(host_, clock());
    // The 288-pixel window moves 8 pixels per frame from x = -280; at p = -280 only mask pixels
    // 280 to 287 land on the screen, at x 0 to 7.
    for (int p = -280; p < kW;) {
      int x = p, maskStart = 0, width = 288;
      if (p < 0) {
        x = 0;
        maskStart = -p;
        width = 288 + p;
      } else if (p > 512) {
        width = kW - p;
      }
      const std::size_t groups = std::size_t(width) * 3 / 8;
      for (int r = 0; r < kH; ++r)
        k.masked(new_.row(r) + x * 3, old_.row(r) + x * 3, mask.data() + maskStart * 3,
                 work_.row(r) + x * 3, groups);
      copyWhole(pb_, work_);
      int frames = 1;
      if (frameStep(20, frames)) return true;
      p += 8 * frames;
    }
    return false;
  }

  bool splitLines() {
    struct Piece {
      int y, x, w;
    };
    std::vector<Piece> pieces(1200);
    // Each row splits at a random column q from 20 to 619 into a left piece, filed at y, and a
    // right piece, filed at 600 + y.
    for (int y = 0; y < kH; ++y) {
      const int q = rng_.below(600) + 20;
      pieces[y] = {y, 0, q};
      pieces[600 + y] = {y, q, kW - q};
    }
    for (int i = 0; i < 1200; ++i) std::swap(pieces[i], pieces[2 * rng_.below(600)]);
    // The 1200 pieces go up 24 at a time, 50 steps.
    for (int i = 0; i < 1200; i += 24) {
      // A sleep of 20 ms after each step, counted from the step's start so that the
      // drawing does not add to it.
      const std::int64_t start = stepStart();
      for (int j = i; j < i + 24; ++j)
        copyRect(pb_, pieces[j].x, pieces[j].y, new_, pieces[j].x, pieces[j].y, pieces[j].w, 1);
      if (tickStep(start, 20)) return true;
    }
    return false;
  }

  bool colourFlow() {
    // A band of 128 rows moves down 8 rows per pass, and each pass moves every byte of the
    // previous surface itself up to 16 toward the new picture; row 0 is in the band for b = -124
    // to -4, 16 passes, enough for 16 * 16 = 256 levels. There is no wait: the pace is that of
    // drawing and presenting.
    for (int b = -124; b < 664; b += 8) {
      for (int y = std::max(b, 0); y < std::min(b + 128, kH); ++y) {
        std::uint8_t* o = old_.row(y);
        const std::uint8_t* n = new_.row(y);
        for (int i = 0; i < kW * 3; ++i) {
          // Up by at most 16 toward a higher target, down by at most 16 toward a lower.
          const int up = std::min(o[i] + 16, int(n[i]));
          o[i] = static_cast<std::uint8_t>(std::max(up, o[i] - 16));
        }
      }
      copyWhole(pb_, old_);
      flush();
      host_.pumpEvents();
      if (cutNow()) return true;
    }
    return false;
  }

  bool diagonalStripes() {
    std::int64_t start = now();
    for (int s = 0; s < 95; ++s) {
      if (s % 2 == 0) start = stepStart();
      for (int j = 0; j < 20; ++j) {
        // Stripe k is the diagonal x = 20k - y, drawn into the previous surface; at step s it is s
        // - k + 1 pixels wide, starting at 1 on step k and full at 20 on step k + 19.
        const int w = 20 - j, k = s + j - 19;
        for (int y = 0; y < kH; ++y) {
          const int x = 20 * k - y;
          if (x + w < 0 || x >= kW) continue;
          const int x1 = std::max(x, 0), x2 = std::min(x + w, kW);
          if (x2 > x1) copyRect(old_, x1, y, new_, x1, y, x2 - x1, 1);
        }
      }
      // Odd steps present the previous surface and wait for the pair begun on the even step
      // before, 30 ms per two steps.
      if (s % 2 == 1) {
        copyWhole(pb_, old_);
        if (tickStep(start, 30)) return true;
      }
    }
    return false;
  }

  bool checkeredFade() {
    copyWhole(work_, old_);
    int n = values_.fadeSteps;
    if (n < 1 || n > 128) n = 16;
    std::vector<std::uint8_t> table(65536);
    // For level k of n the table maps new byte nv and old byte ov to (ov * (n - k) + nv * k) / n:
    // with n = 16, k = 4, ov = 0, nv = 200 it gives 50, and at k = n the new byte itself.
    for (int k = 1; k <= n; ++k) {
      for (int nv = 0; nv < 256; ++nv)
        for (int ov = 0; ov < 256; ++ov)
          table[nv * 256 + ov] = static_cast<std::uint8_t>((ov * (n - k) + nv * k) / n);
      for (int q = 0; q < 4; ++q) {
        const std::int64_t start = stepStart();
        // Quarter 0 takes even rows' even pixels, 1 odd rows' odd pixels, 2 even rows' odd pixels
        // and 3 odd rows' even pixels, so each level covers the picture in four 50 ms steps and
        // the fade takes 4n steps.
        const int firstRow = (q == 1 || q == 3) ? 1 : 0;
        const int firstPixel = (q == 1 || q == 2) ? 1 : 0;
        for (int y = firstRow; y < kH; y += 2) {
          std::uint8_t* w = work_.row(y);
          const std::uint8_t *o = old_.row(y), *nw = new_.row(y);
          for (int x = firstPixel; x < kW; x += 2)
            for (int c = x * 3; c < x * 3 + 3; ++c) w[c] = table[nw[c] * 256 + o[c]];
        }
        copyWhole(pb_, work_);
        if (tickStep(start, 50)) return true;
      }
    }
    return false;
  }

  bool doors() {
    FrameStart(host_, clock());
    // The two halves of the new picture slide in from the window's edges: at width i the left one
    // shows new columns 400 - i to 399 and the right one columns 400 to 399 + i, 32 more per
    // elapsed frame.
    for (int i = 32; i < 401;) {
      copyRect(pb_, 0, 0, new_, 400 - i, 0, i, kH);
      copyRect(pb_, kW - i, 0, new_, 400, 0, i, kH);
      int frames = 1;
      if (frameStep(40, frames)) return true;
      i += 32 * frames;
    }
    showNew();
    return false;
  }

  bool pushRight() {
    // The new picture's right-hand columns enter at the left while the old picture is drawn
    // shifted right by i, 20 columns per frame.
    FrameStart(host_, clock());
    for (int i = 0; i < kW;) {
      copyRect(pb_, 0, 0, new_, kW - i, 0, i + 1, kH);
      copyRect(pb_, i, 0, old_, 0, 0, kW - i, kH);
      int frames = 1;
      if (frameStep(15, frames)) return true;
      i += 20 * frames;
    }
    showNew();
    return false;
  }

  void pixelated(const Surface& src, int b) {
    // Each b by b block, clipped at the edges, takes the colour of its top-left pixel in src; the
    // result goes through the work surface to the window.
    for (int y0 = 0; y0 < kH; y0 += b)
      for (int x0 = 0; x0 < kW; x0 += b) {
        const std::uint8_t* c = src.row(y0) + x0 * 3;
        for (int y = y0; y < std::min(y0 + b, kH); ++y) {
          std::uint8_t* p = work_.row(y) + x0 * 3;
          for (int x = x0; x < std::min(x0 + b, kW); ++x, p += 3) std::memcpy(p, c, 3);
        }
      }
    copyWhole(pb_, work_);
  }

  bool pixelate() {
    // The old picture coarsens through these block sizes and the new one refines back through
    // them, one size per 80 ms frame.
    static constexpr int kBlocks[10] = {2, 3, 4, 6, 8, 12, 16, 20, 28, 40};
    FrameStart(host_, clock());
    for (int i = 0; i < 10;) {
      pixelated(old_, kBlocks[i]);
      int frames = 1;
      if (frameStep(80, frames)) return true;
      i += frames;
    }
    for (int i = 9; i >= 0;) {
      pixelated(new_, kBlocks[i]);
      int frames = 1;
      if (frameStep(80, frames)) return true;
      i -= frames;
    }
    showNew();
    return false;
  }

  bool zoomFade() {
    std::array<int, kW> sx{};
    std::vector<std::uint8_t> row(kW * 3);
    const BlendKernels& k = activeKernels();
    FrameStart(host_, clock());
    for (int z = 8; z < 256;) {
      // The old picture is magnified by (z + 300) / 300 around (400, 300), as 76800 / 256 = 300;
      // at z = 8 screen column 0 reads old column 400 + (-400 * 76800 / 308) / 256 = 11, divisions
      // truncating. Each row is then blended with the new picture at level z.
      for (int x = 0; x < kW; ++x) sx[x] = 400 + ((x - 400) * 76800 / (z + 300)) / 256;
      for (int y = 0; y < kH; ++y) {
        const int sy = 300 + ((y - 300) * 76800 / (z + 300)) / 256;
        const std::uint8_t* o = old_.row(sy);
        for (int x = 0; x < kW; ++x) std::memcpy(&row[x * 3], o + sx[x] * 3, 3);
        k.level(new_.row(y), row.data(), work_.row(y), z, kRowGroups);
      }
      copyWhole(pb_, work_);
      int frames = 1;
      if (frameStep(15, frames)) return true;
      z += 8 * frames;
    }
    showNew();
    return false;
  }

  bool slideFade(bool right) {
    // Row buffers of 1056 pixels; type 23 reads the new row from 245 - z, which goes up
    // to 3 pixels before the buffer at the last levels, so both carry a black margin in
    // front instead of reading outside.
    constexpr int kMargin = 16, kPixels = 1056;
    // The vectors start zeroed, so the margin and every place past the copied rows read as black.
    std::vector<std::uint8_t> a((kMargin + kPixels) * 3), b((kMargin + kPixels) * 3);
    std::uint8_t* A = a.data() + kMargin * 3;
    std::uint8_t* B = b.data() + kMargin * 3;
    const BlendKernels& k = activeKernels();
    FrameStart(host_, clock());
    for (int z = 8; z < 256;) {
      for (int y = 0; y < kH; ++y) {
        std::memcpy(A + (right ? 256 : 0) * 3, old_.row(y), kW * 3);
        std::memcpy(B + (right ? 0 : 256) * 3, new_.row(y), kW * 3);
        // For screen column x at z = 64, type 22 blends new column x - 192 with old column x + 64,
        // and type 23 new column x + 181 with old column x - 64; columns off a picture read black.
        const int fromB = right ? 245 - z : z, fromA = right ? 256 - z : z;
        k.level(B + fromB * 3, A + fromA * 3, work_.row(y), z, kRowGroups);
      }
      copyWhole(pb_, work_);
      int frames = 1;
      if (frameStep(15, frames)) return true;
      z += 8 * frames;
    }
    showNew();
    return false;
  }

  // Fills the polygon into the mask with grey g, sampling pixel centres (even-odd rule).
  static void fillPolygon(Surface& mask, const std::array<std::array<double, 2>, 10>& pts,
                          std::uint8_t g) {
    std::vector<double> xs;
    for (int y = 0; y < mask.height; ++y) {
      const double cy = y + 0.5;
      xs.clear();
      for (std::size_t i = 0; i < pts.size(); ++i) {
        const auto& p = pts[i];
        const auto& q = pts[(i + 1) % pts.size()];
        // An edge counts only when its ends lie on opposite sides of the centre line, an end
        // exactly on it going with the lower-y side, so a vertex on the line is crossed once and a
        // horizontal edge never.
        if ((p[1] <= cy) == (q[1] <= cy)) continue;
        xs.push_back(p[0] + (cy - p[1]) * (q[0] - p[0]) / (q[1] - p[1]));
      }
      std::sort(xs.begin(), xs.end());
      // Crossings pair up in sorted order and each pair fills the pixels whose centres lie between
      // them: 10.2 and 15.7 fill pixels 10 to 15, as ceil(9.7) = 10 and ceil(15.2) = 16 is
      // exclusive.
      for (std::size_t i = 0; i + 1 < xs.size(); i += 2) {
        const int x1 = std::max(0, int(std::ceil(xs[i] - 0.5)));
        const int x2 = std::min(mask.width, int(std::ceil(xs[i + 1] - 0.5)));
        if (x2 > x1) std::memset(mask.row(y) + x1 * 3, g, std::size_t(x2 - x1) * 3);
      }
    }
  }

  bool star() {
    Surface mask;
    mask.resize(kW, kH);
    const BlendKernels& k = activeKernels();
    FrameStart(host_, clock());
    int r = 5, s = 0;
    while (r < 660) {
      std::memset(mask.pixels.data(), 0, mask.pixels.size());
      std::array<std::array<double, 2>, 10> pts{};
      // Polar point about (400, 300) with the angle measured from the left and turning downward on
      // screen, truncated to whole pixels.
      auto point = [](double deg, int rho) {
        const double t = deg * std::numbers::pi / 180.0;
        return std::array<double, 2>{std::trunc(400 - rho * std::cos(t)),
                                     std::trunc(300 + rho * std::sin(t))};
      };
      // Five outer points at radius r alternate with five inner ones at (r + s) / 2, and the whole
      // star turns by r degrees; at r = 5, s = 0 the points lie 5 and 2 pixels out.
      for (int j = 0; j < 5; ++j) {
        pts[2 * j] = point(72.0 * j + r, r);
        pts[2 * j + 1] = point(72.0 * j + 36 + r, (r + s) / 2);
      }
      // The grey rises with the radius, r / 2 up to 255; outside the star the mask is 0, as it is
      // cleared each frame.
      fillPolygon(mask, pts, static_cast<std::uint8_t>(std::min(255, r / 2)));
      for (int y = 0; y < kH; ++y)
        k.masked(old_.row(y), new_.row(y), mask.row(y), work_.row(y), kRowGroups);
      copyWhole(pb_, work_);
      int n = 1;
      if (frameStep(40, n)) return true;
      // With no dropped frames r gains 5 and s 3 per frame, so the inner radius grows 4 per frame
      // to the outer's 5.
      s += n + 2;
      r += 5 * n;
    }
    showNew();
    return false;
  }

  Surfaces& s_;
  Random& rng_;
  const SequenceState& run_;
  const TransitionValues& values_;
  bool cutShown_ = false;
  Surface& old_;
  Surface& new_;
  Surface& work_;
  Surface& pb_;
  Host& host_;
  int type_ = 0;
  std::int64_t deadline_ = -1;  // end of the last tick-paced step
};

// The types that blend their steps in the work surface before showing them.
bool drawsInWork(int type) {
  switch (type) {
    case 5:
    case 6:
    case 9:
    case 12:
    case 13:
    case 17:
    case 19:
    case 21:
    case 22:
    case 23:
    case 24:
      return true;
    default:
      return false;
  }
}

}  // namespace

bool RunTransition(Host& host, Surfaces& s, Random& rng, SequenceState& run,
                   const TransitionValues& values, int number) {
  // The run flags stay set while the transition runs, and any earlier cut request is dropped.
  run.busy = 1;
  run.cutAllowed = 1;
  run.cutRequest = 0;
  if (number < 0 || values.plainCut) number = 0;

  bool cutShown = false;
  // Numbers of 25 and above build no Transition and draw nothing, leaving the window as it was.
  if (number < kTransitionCount) {
    Transition t(host, s, rng, run, values);
    // Every type ends on the complete new picture, also when dropped frames skipped
    // its last pieces.
    if (!t.run(number)) t.showNew();
    cutShown = t.cutShown();
    // What a blending type left in the work surface is a spent frame of it: the memory
    // goes back until the next transition or effect draws there (a frame's worth the
    // player would otherwise carry from the first transition on). Other types leave the
    // surface as it was, which keeps a second parts picture there.
    if (drawsInWork(number)) s.work.releasePixels();
  }

  if (values.keepScreenAsPrevious) s.previous = s.screen;
  // The flags are cleared on every path, also when nothing was drawn.
  run.busy = 0;
  run.cutAllowed = 0;
  return cutShown;
}

}  // namespace torvan
