/*
 * Grows a region of similar colours from a seed and records it as graded coverage. The main loop
 * takes a point off the queue, widens it to a horizontal span, covers the span and searches the
 * rows above and below for new points. The coverage channel doubles as the record of visited
 * pixels, which is what ends the search. The classes for transparency and selections change the
 * key, the distance or the done test, not the search itself.
 */
#include "document/seedFill.h"

#include <algorithm>

#include "core/TrueCnvs.h"
#include "core/colorConv.h"
#include "core/pixelPut.h"
#include "core/vch.h"

namespace vg {

// ---------------------------------------------------------------------------------------
// The span search

CSeedFillCore::CSeedFillCore(Integer capacity) {
  if (capacity > 0) ring_.resize(std::size_t(capacity));
}

bool CSeedFillCore::push(TPoint p) {
  if (ring_.empty() || count_ == ring_.size()) {
    overflow = true;
    return false;
  }
  // One subtraction wraps it, as head_ and count_ are both below the size: with 8192 slots, 8190 +
  // 5 = 8195 becomes slot 3.
  std::size_t tail = head_ + count_;
  if (tail >= ring_.size()) tail -= ring_.size();
  ring_[tail] = p;
  ++count_;
  return true;
}

bool CSeedFillCore::start(TPoint seed, Integer limit) {
  if (limit > 0) limitVal = limit;
  head_ = count_ = 0;
  overflow = false;
  if (ring_.empty()) return false;
  if (!inside(seed.x, seed.y) || !prepare(seed)) return false;
  push(seed);
  while (!overflow && count_ > 0) {
    TPoint p = ring_[head_];
    if (++head_ == ring_.size()) head_ = 0;
    --count_;
    SSpan span;
    const Integer n = expandSpan(p, span);
    if (n > 0) {
      fillSpan(span.x0, p.y, n);
      scanLine(p.y - 1, span);
      scanLine(p.y + 1, span);
    }
  }
  return overflow ? true : finishFill();
}

Integer CSeedFillCore::expandSpan(TPoint& seed, SSpan& span) {
  const Integer y = seed.y;
  if (isDone(seed.x, y) || !isInLimit(seed.x, y)) return 0;
  span.x0 = span.x1 = seed.x;
  while (span.x1 < clipRect.x1 - 1 && !isDone(span.x1 + 1, y) && isInLimit(span.x1 + 1, y))
    ++span.x1;
  while (span.x0 > clipRect.x0 && !isDone(span.x0 - 1, y) && isInLimit(span.x0 - 1, y)) --span.x0;
  seed.x = span.x0;
  return span.x1 - span.x0 + 1;
}

// Queues only the first point of each run of fillable pixels, as expandSpan later finds the rest.
// For a span 3 to 9 with 3, 4, 7, 8 and 9 fillable, it queues 3 and 7. Checking one end suffices,
// since the span already lies within the clip's columns.
void CSeedFillCore::scanLine(Integer y, const SSpan& span) {
  if (!inside(span.x0, y)) return;
  bool open = false;
  TPoint first;
  for (Integer x = span.x0; x <= span.x1; ++x) {
    if (!isDone(x, y) && isInLimit(x, y)) {
      if (!open) {
        open = true;
        first = {x, y};
      }
    } else if (open) {
      push(first);
      open = false;
    }
  }
  if (open) push(first);
}

// ---------------------------------------------------------------------------------------
// 32-bit images

CSeedFillTC::CSeedFillTC(Integer capacity, const TMTC* image, TChannel* coverage, const sRect& clip)
    : CSeedFillCore(capacity), imageTC(image), maskTC(coverage) {
  // Every pixel the search may touch lies in both rasters.
  clipRect = clip;
  // An unusable image or channel counts as 0 by 0, which empties the clip, so start refuses the
  // seed before a pixel is read.
  const bool ok = image != nullptr && image->isEnable() && validChannel(coverage);
  const Integer w = ok ? std::min(image->Width(), coverage->Width()) : 0;
  const Integer h = ok ? std::min(image->Height(), coverage->Height()) : 0;
  clipRect.x0 = std::max(clipRect.x0, 0);
  clipRect.y0 = std::max(clipRect.y0, 0);
  clipRect.x1 = std::min(clipRect.x1, w);
  clipRect.y1 = std::min(clipRect.y1, h);
}

const sBGRA& CSeedFillTC::pixel(Integer x, Integer y) const { return *imageTC->seekPixel(x, y); }

bool CSeedFillTC::prepare(TPoint seed) {
  keyColor = pixel(seed.x, seed.y);
  return true;
}

Integer CSeedFillTC::colorDistance(Integer x, Integer y) {
  return colorDistanceSq(&keyColor, &pixel(x, y));
}

bool CSeedFillTC::isDone(Integer x, Integer y) { return *maskTC->at(x, y) != 0; }

void CSeedFillTC::fillSpan(Integer x, Integer y, Integer count) {
  Byte* p = maskTC->at(x, y);
  const Cardinal limit = Cardinal(limitVal);
  for (Integer i = 0; i < count; ++i) {
    const Cardinal d = Cardinal(colorDistance(x + i, y));
    // limitVal must not be 0 here. With limit 200, a distance of 50 gives 150 * 255 / 200 = 191. A
    // distance of 200 gives 0, raised to 1 because a 0 byte would read as not done and the pixel
    // would be queued again.
    Cardinal v = ((limit - d) * 255u) / limit;
    if (v <= 1) v = 1;
    p[i] = Byte(v);
  }
}

bool CSeedFillTC::finishFill() {
  if (useAntiAlias)
    maskTC->makeInflateAA(255);
  else
    maskTC->makeInflateNA(255);
  sRect r;
  return maskTC->findRect(&r);
}

// ---------------------------------------------------------------------------------------
// Partly transparent pixels over a background

CSeedFillTCWithAlpha::CSeedFillTCWithAlpha(Integer capacity, const TMTC* image, TChannel* coverage,
                                           const sRect& clip)
    : CSeedFillTC(capacity, image, coverage, clip) {}

// A light key is laid over black, another over the initial white; colorDistance lays partly
// transparent pixels over the same bgColor, so both sides compare alike.
bool CSeedFillTCWithAlpha::prepare(TPoint seed) {
  CSeedFillTC::prepare(seed);
  bAlpha = keyColor.a == 0;
  if (!bAlpha) {
    if (calcLuma(&keyColor) > 128) bgColor = sBGRA::fromWord(0);
    sBGRA k = bgColor;
    putPixelStd(&k, keyColor.word(), keyColor.a);
    keyColor = k;
  }
  return true;
}

Integer CSeedFillTCWithAlpha::colorDistance(Integer x, Integer y) {
  const sBGRA& c = pixel(x, y);
  // Against a limit of 2 * tolerance², a tolerance of 16 gives 512: alpha 16 just passes, alpha 17
  // (578) does not.
  if (bAlpha) return 2 * Integer(c.a) * Integer(c.a);
  // This is 196608, above the largest squared RGB distance, 3 * 255² = 195075.
  if (c.a == 0) return 0x30000;
  if (c.a == 255) return colorDistanceSq(&keyColor, &c);
  sBGRA over = bgColor;
  putPixelStd(&over, c.word(), c.a);
  return colorDistanceSq(&keyColor, &over);
}

// ---------------------------------------------------------------------------------------
// Limited to a selection

CSeedFillTCWithMask::CSeedFillTCWithMask(Integer capacity, const TMTC* image, TChannel* coverage,
                                         const sRect& clip, TPoint selectOffset,
                                         const CBlockVCH* selection)
    : CSeedFillTCWithAlpha(capacity, image, coverage, clip),
      selectOfs(selectOffset),
      selectTC(selection) {}

// Unselected pixels count as done, so the search neither covers nor crosses them.
bool CSeedFillTCWithMask::isDone(Integer x, Integer y) {
  return *maskTC->at(x, y) != 0 ||
         (selectTC != nullptr && selectTC->pixelGet2(x + selectOfs.x, y + selectOfs.y, 0) == 0);
}

}  // namespace vg
