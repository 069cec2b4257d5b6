/*
 * Finds the viewport pixels on the selection's edge and draws them as moving stripes. resize sizes
 * the flag array and has to come first. UpdateAnts maps view pixels to level pixels in 15-bit
 * fixed point, samples the selection there and writes the flags of one box. ShiftAnts moves
 * existing flags with a scroll and has UpdateAnts fill the uncovered strips, while DrawAnts only
 * reads them. antsReference computes the same flags the slow way, and TCaretBlink keeps its own
 * separate state.
 */
#include "view/marchingAnts.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace vg {

namespace {

using i64 = std::int64_t;

sBox clipToViewport(const sBox& b, sSize vp) {
  const Integer x0 = std::max(b.x, 0), y0 = std::max(b.y, 0);
  const Integer x1 = std::min(b.x + b.w, vp.x), y1 = std::min(b.y + b.h, vp.y);
  // A box wholly outside the viewport gets size 0 instead of a negative one, so loops over it do
  // nothing.
  return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

// The level position of a view pixel, straight from the formula.
void levelPos(const SBlitView& v, i64 x, i64 y, i64& X, i64& Y) {
  i64 dx = x - v.viewport.x / 2;
  // The mirror is applied before the rotation; stepX and stepY in UpdateAnts depend on the same
  // order.
  if (v.flip) dx = -dx;
  const i64 dy = y - v.viewport.y / 2;
  X = v.center.x + dx * v.dcx - dy * v.dsx;
  Y = v.center.y + dx * v.dsx + dy * v.dcx;
}

bool selectedAt(const IAntsSelection& s, i64 X, i64 Y, Integer level) {
  // Values from 128 up count as selected. The shift by 15 rounds down, so a position just left of
  // the level gives pixel -1 and not 0.
  return (s.value(static_cast<Integer>(X >> 15), static_cast<Integer>(Y >> 15), level) >> 7) != 0;
}

}  // namespace

void TMarchingAnts::resize(sSize AViewport) {
  if (AViewport == FSize) return;
  FSize = {std::max(AViewport.x, 0), std::max(AViewport.y, 0)};
  // Any change of size clears all flags, so the outline is gone until UpdateAnts runs again.
  FAnts.assign(static_cast<std::size_t>(FSize.x) * static_cast<std::size_t>(FSize.y), 0);
}

void TMarchingAnts::UpdateAnts(const sBox* AViewBox, const SBlitView& AView, Integer ALevel,
                               const IAntsSelection& ASel) {
  // A hidden selection clears the whole viewport, whatever box was passed.
  if (!ASel.shown()) {
    std::fill(FAnts.begin(), FAnts.end(), Byte{0});
    return;
  }
  const sBox box = clipToViewport(AViewBox ? *AViewBox : sBox{0, 0, FSize.x, FSize.y}, FSize);
  if (box.w <= 0 || box.h <= 0) return;
  // The level pixels under the box and its one-pixel border, copied once.
  i64 minX = 0, minY = 0, maxX = 0, maxY = 0;
  bool first = true;
  // The mapping is linear, so the four corners of the widened box bound every level pixel it can
  // touch.
  for (i64 cy : {box.y - 1, box.y + box.h})
    for (i64 cx : {box.x - 1, box.x + box.w}) {
      i64 X, Y;
      levelPos(AView, cx, cy, X, Y);
      X >>= 15;
      Y >>= 15;
      if (first) {
        minX = maxX = X;
        minY = maxY = Y;
        first = false;
      }
      minX = std::min(minX, X), maxX = std::max(maxX, X);
      minY = std::min(minY, Y), maxY = std::max(maxY, Y);
    }
  minX -= 1, minY -= 1, maxX += 1, maxY += 1;
  const i64 tw = maxX - minX + 1, th = maxY - minY + 1;
  // Zoomed far out, a small box can cover a huge level area. Above 67,108,864 entries the copy is
  // skipped and each sample asks the selection directly.
  const bool cached = tw > 0 && th > 0 && tw * th <= (i64{1} << 26);
  if (cached) {
    FTmp.resize(static_cast<std::size_t>(tw * th));
    for (i64 y = 0; y < th; ++y)
      for (i64 x = 0; x < tw; ++x)
        FTmp[static_cast<std::size_t>(y * tw + x)] =
            ASel.value(static_cast<Integer>(minX + x), static_cast<Integer>(minY + y), ALevel) >> 7;
  }
  auto sel = [&](i64 X, i64 Y) -> Byte {
    X >>= 15;
    Y >>= 15;
    if (!cached) return ASel.value(static_cast<Integer>(X), static_cast<Integer>(Y), ALevel) >> 7;
    if (X < minX || Y < minY || X > maxX || Y > maxY) return 0;
    return FTmp[static_cast<std::size_t>((Y - minY) * tw + (X - minX))];
  };
  // Three rows of samples, w + 2 wide; position k holds column box.x - 1 + k.
  const auto w2 = static_cast<std::size_t>(box.w) + 2;
  std::vector<Byte> rows(3 * w2);
  // One view pixel to the right adds a fixed amount to X and Y, negated when mirrored. The sums
  // are integers, so walking a row gives exactly what levelPos would.
  const i64 stepX = AView.flip ? -AView.dcx : AView.dcx;
  const i64 stepY = AView.flip ? -AView.dsx : AView.dsx;
  auto sampleRow = [&](i64 y, Byte* out) {
    i64 X, Y;
    levelPos(AView, box.x - 1, y, X, Y);
    for (std::size_t k = 0; k < w2; ++k) {
      out[k] = sel(X, Y);
      X += stepX;
      Y += stepY;
    }
  };
  Byte* up = rows.data();
  Byte* mid = up + w2;
  Byte* down = mid + w2;
  // The rows above and at the top of the box are prepared here; each pass then samples only the
  // row below, so no row is sampled twice.
  sampleRow(box.y - 1, up);
  sampleRow(box.y, mid);
  for (Integer y = box.y; y < box.y + box.h; ++y) {
    sampleRow(y + 1, down);
    Byte* dst = FAnts.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(FSize.x) +
                static_cast<std::size_t>(box.x);
    // Samples are 0 or 1, so the masks act as logic: a selected pixel with all four neighbours
    // selected gives 0, with one missing 1. The outer positions serve only as neighbours, which is
    // why k = 1 writes the box's first column.
    for (std::size_t k = 1; k + 1 < w2; ++k)
      dst[k - 1] = mid[k] & static_cast<Byte>(!(up[k] & down[k] & mid[k - 1] & mid[k + 1]));
    // The pointers rotate instead of the rows being copied; the oldest buffer becomes down and is
    // overwritten in the next pass.
    Byte* t = up;
    up = mid;
    mid = down;
    down = t;
  }
  // The copy is kept in FTmp's capacity; its contents are not needed any more.
}

// AFlags must already hold the whole viewport, as only the entries inside the box are written.
void antsReference(std::vector<Byte>& AFlags, sSize AViewport, const sBox& ABox,
                   const SBlitView& AView, Integer ALevel, const IAntsSelection& ASel) {
  const sBox box = clipToViewport(ABox, AViewport);
  auto at = [&](i64 x, i64 y) {
    i64 X, Y;
    levelPos(AView, x, y, X, Y);
    return selectedAt(ASel, X, Y, ALevel);
  };
  for (Integer y = box.y; y < box.y + box.h; ++y)
    for (Integer x = box.x; x < box.x + box.w; ++x) {
      const bool c = at(x, y);
      const bool inner = at(x, y - 1) && at(x, y + 1) && at(x - 1, y) && at(x + 1, y);
      AFlags[static_cast<std::size_t>(y) * static_cast<std::size_t>(AViewport.x) +
             static_cast<std::size_t>(x)] = c && !inner ? 1 : 0;
    }
}

void TMarchingAnts::DrawAnts(TMTC& ADst, const sBox& ABox, const IAntsSelection& ASel) const {
  if (!ASel.shown()) return;
  sBox box = clipToViewport(ABox, FSize);
  // The image may be smaller than the viewport, and seekPixel must stay inside it.
  box.w = std::min(box.w, ADst.Width() - box.x);
  box.h = std::min(box.h, ADst.Height() - box.y);
  // The colour depends on x + y, which gives diagonal stripes four pixels wide. With offset 0,
  // sums 0 to 3 are white and 4 to 7 black; each advance moves the pattern by one pixel.
  for (Integer y = box.y; y < box.y + box.h; ++y)
    for (Integer x = box.x; x < box.x + box.w; ++x)
      if (flag(x, y)) ADst.seekPixel(x, y)->setWord(kAntsColors[((x + y + FAntsOffset) & 4) >> 2]);
}

void TMarchingAnts::ShiftAnts(Integer AShiftX, Integer AShiftY, const SBlitView& AView,
                              Integer ALevel, const IAntsSelection& ASel) {
  const Integer W = FSize.x, H = FSize.y;
  // Nothing of the old flags would remain in view, and the lengths to move below would be zero or
  // negative.
  if (std::abs(AShiftX) >= W || std::abs(AShiftY) >= H) {
    UpdateAnts(nullptr, AView, ALevel, ASel);
    return;
  }
  if (AShiftX == 0 && AShiftY == 0) return;
  const auto uw = static_cast<std::size_t>(W);
  if (AShiftX != 0) {
    const auto n = static_cast<std::size_t>(W - std::abs(AShiftX));
    for (Integer y = 0; y < H; ++y) {
      Byte* row = FAnts.data() + static_cast<std::size_t>(y) * uw;
      // A negative shift moves the flags right: with width 100 and shift -10, 90 flags go to
      // columns 10 to 99 and columns 0 to 9 are rebuilt. Source and target overlap, hence memmove.
      if (AShiftX < 0)
        std::memmove(row - AShiftX, row, n);
      else
        std::memmove(row, row + AShiftX, n);
    }
  }
  if (AShiftY != 0) {
    const auto n = static_cast<std::size_t>(H - std::abs(AShiftY)) * uw;
    Byte* base = FAnts.data();
    if (AShiftY < 0)
      std::memmove(base + static_cast<std::size_t>(-AShiftY) * uw, base, n);
    else
      std::memmove(base, base + static_cast<std::size_t>(AShiftY) * uw, n);
  }
  // Columns the vertical strip does not cover, so that the horizontal strip skips the shared
  // corner: for width 100 and shift -10, cx0 is 10 and cw 90. AView must be the view after the
  // scroll, or the strips would not match the moved flags.
  Integer cx0 = 0, cw = W;
  if (AShiftX < 0) {
    const sBox s{0, 0, -AShiftX, H};
    UpdateAnts(&s, AView, ALevel, ASel);
    cx0 = -AShiftX;
    cw = W + AShiftX;
  } else if (AShiftX > 0) {
    const sBox s{W - AShiftX, 0, AShiftX, H};
    UpdateAnts(&s, AView, ALevel, ASel);
    cw = W - AShiftX;
  }
  if (AShiftY < 0) {
    const sBox s{cx0, 0, cw, -AShiftY};
    UpdateAnts(&s, AView, ALevel, ASel);
  } else if (AShiftY > 0) {
    const sBox s{cx0, H - AShiftY, cw, AShiftY};
    UpdateAnts(&s, AView, ALevel, ASel);
  }
}

// Without a key, ticks from the initial state answer true, false, false, false and repeat: every
// second tick flips bHasCaret, and the caret is drawn only while that is false. A held key resets
// it, so the caret is drawn on each tick.
bool TCaretBlink::tick(bool AKeyPressing) {
  if (AKeyPressing) {
    bHasCaret = false;
  } else if (FCaretInterval != 0) {
    bHasCaret = !bHasCaret;
    FCaretInterval = 0;
    return false;
  }
  const bool draw = !bHasCaret;
  ++FCaretInterval;
  return draw;
}

}  // namespace vg
