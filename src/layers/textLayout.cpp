// Text layout: line queries, the horizontal and vertical walks, drawing into an image or a
// channel and measuring. Pen positions and bounds are kept in 64 bits, so a text placed near
// the ends of the coordinate range cannot overflow; they are narrowed to the 32-bit records
// only at the end.
#include "layers/textLayout.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "core/TrueCnvs.h"
#include "core/dabCoverage.h"
#include "core/pixelPut.h"

namespace vg {

namespace {

using i64 = std::int64_t;

constexpr char16_t kCR = 13;
constexpr char16_t kLF = 10;

const TEXTMETRICW kNoTextInfo{};
const GLYPHMETRICS kNoGlyphInfo{};

const TEXTMETRICW& textMetricsOf(const TEditTextData& e) {
  return e.FFontData != nullptr ? e.FFontData->FTextInfo : kNoTextInfo;
}
const GLYPHMETRICS& glyphMetricsOf(const TEditTextData& e) {
  return e.FFontData != nullptr ? e.FFontData->FGlyphInfo : kNoGlyphInfo;
}

// The advance along the line: gmCellIncX across, gmCellIncY down.
i64 advanceOf(const TEditTextData& e, bool vert) {
  const GLYPHMETRICS& g = glyphMetricsOf(e);
  return vert ? g.gmCellIncY : g.gmCellIncX;
}

// The 64-bit value as its low 32 bits (the two's-complement narrowing).
Integer low32(i64 v) { return static_cast<Integer>(static_cast<std::uint32_t>(v)); }

Integer saturate32(i64 v) {
  return static_cast<Integer>(
      std::clamp<i64>(v, std::numeric_limits<Integer>::min(), std::numeric_limits<Integer>::max()));
}

// The glyph's black box padded to the coverage mask's even size: ((side + 3) and not 1) - side.
i64 maskPad(Cardinal side) {
  const i64 s = side;
  return ((s + 3) & ~i64{1}) - s;
}

struct Bounds64 {
  i64 x0, y0, x1, y1;
  void include(i64 x, i64 y) {
    x0 = std::min(x0, x);
    y0 = std::min(y0, y);
    x1 = std::max(x1, x);
    y1 = std::max(y1, y);
  }
};

// The layout walk. put(entry, x, y) is called for every character that has a mask, with the
// place of the mask's top-left pixel. Answers false (bounds untouched) when a vertical text has
// no first column.
template <class Put>
bool walkLayout(const TFontList& list, TPoint pos, const TRect& rect, Bounds64& b, Put&& put) {
  const Integer n = list.count();
  const Word m = list.getMaxLineWidth();
  if (!list.FVert) {
    i64 penX = rect.x0, penY = rect.y0;
    b = {penX, penY, penX, penY};
    penX -= lineOffsetWith(list, m, 0);
    i64 d = 0;
    Integer h = 0;
    for (Integer i = 0; i < n; ++i) {
      const TEditTextData& e = *list.get(i);
      d = std::max<i64>(d, textMetricsOf(e).tmDescent);
      if (e.FCharacter == kCR) continue;
      if (e.FCharacter == kLF) {
        getNextLineHeight(h, &list, i);
        penX = i64{pos.x} - lineOffsetWith(list, m, static_cast<Word>(i + 1));
        penY += d + h + e.FStyleData.leading;
        d = 0;
        continue;
      }
      if (e.FMask == nullptr) continue;
      const GLYPHMETRICS& g = glyphMetricsOf(e);
      const i64 x = penX + g.gmptGlyphOrigin.x - 1 + maskPad(g.gmBlackBoxX) / 2;
      const i64 y = penY - g.gmptGlyphOrigin.y + 1 - maskPad(g.gmBlackBoxY);
      put(e, x, y);
      const i64 kern = e.FStyleData.kerning;
      const i64 ext = std::max<i64>(g.gmCellIncX, e.FMask->Width()) + std::max<i64>(kern, 0);
      b.include(x, y);
      b.include(x + ext, y + e.FMask->Height());
      penX += g.gmCellIncX + kern;
    }
    return true;
  }
  Integer w = 0;
  if (!getLineHeight(w, &list, 0)) return false;
  i64 penX = rect.x0, penY = rect.y0;
  b = {penX, penY, penX, penY};
  penY -= lineOffsetWith(list, m, 0);
  i64 d = 0;
  for (Integer i = 0; i < n; ++i) {
    const TEditTextData& e = *list.get(i);
    d = std::max<i64>(d, textMetricsOf(e).tmInternalLeading);
    if (e.FCharacter == kCR) continue;
    if (e.FCharacter == kLF) {
      penX -= w + d + e.FStyleData.leading;
      getNextLineHeight(w, &list, i);
      penY = i64{pos.y} - lineOffsetWith(list, m, static_cast<Word>(i + 1));
      d = 0;
      continue;
    }
    if (e.FMask == nullptr) continue;
    const GLYPHMETRICS& g = glyphMetricsOf(e);
    const i64 em = list.getFontSize(i).y;
    const i64 x = penX - w + (w - em) / 2 + g.gmptGlyphOrigin.x + maskPad(g.gmBlackBoxX) / 2;
    const i64 y = penY - g.gmptGlyphOrigin.y - maskPad(g.gmBlackBoxY);
    put(e, x, y);
    const i64 kern = e.FStyleData.kerning;
    const i64 ext = std::max<i64>(g.gmCellIncY, e.FMask->Height()) + std::max<i64>(kern, 0);
    b.include(x, y);
    b.include(x + e.FMask->Width(), y + ext);
    penY += g.gmCellIncY + kern;
  }
  return true;
}

void storeBounds(const Bounds64& b, TRect& rect) {
  rect = {saturate32(b.x0), saturate32(b.y0), saturate32(b.x1), saturate32(b.y1)};
}

// The mask's place narrowed to 32 bits when some of it can fall inside a size-w-by-h target;
// false when it lies wholly outside.
bool placeInside(i64 x, i64 y, const TChannel& mask, Integer w, Integer h, TPoint& at) {
  if (x >= w || y >= h || x + mask.Width() <= 0 || y + mask.Height() <= 0) return false;
  at = {static_cast<Integer>(x), static_cast<Integer>(y)};
  return true;
}

}  // namespace

// The walk's alignment offset of the line holding index, with the widest line's width m
// measured once for the whole walk (it cannot change during one).
Integer lineOffsetWith(const TFontList& list, Word m, Word index) {
  if (list.FAlign == taLeft) return 0;
  Integer start = 0, last = 0;
  const Word w = getLineExtent(list, index, start, last);
  if (list.FAlign == taRight) return last;
  const Integer mm = m, ww = w;
  return mm / 2 - (mm - ww) / 2;
}

// ---------------------------------------------------------------------------------------
// Line queries

Integer TFontList::getLineStart(Word index) const {
  const Integer n = count();
  if (n == 0) return 0;
  for (Integer j = std::min<Integer>(index, n - 1); j >= 0; --j)
    if (m_items[static_cast<std::size_t>(j)]->FCharacter == kLF) return j + 1;
  return 0;
}

Integer TFontList::getLineEnd(Word index) const {
  const Integer n = count();
  if (n == 0) return 0;
  if (index > n - 1) return n - 1;
  for (Integer j = index; j < n; ++j)
    if (m_items[static_cast<std::size_t>(j)]->FCharacter == kCR) return j - 1;
  return n - 1;
}

Word TFontList::getMaxLineWidth() const {
  const Integer n = count();
  if (n == 0) return 0;
  Word w = 0;
  Word a = 0;
  for (;;) {
    Integer start = 0, last = 0;
    w = std::max(w, getLineExtent(*this, a, start, last));
    // The line end as a 16-bit value: an empty first line (-1) ends the scan after it.
    const Integer next = Integer{static_cast<Word>(getLineEnd(a))} + 2;
    if (next >= n) return w;
    // In texts longer than 16-bit indices reach, the next index wraps round; the scan stops
    // there instead of reading the same lines again for ever.
    if (static_cast<Word>(next) <= a) return w;
    a = static_cast<Word>(next);
  }
}

Integer TFontList::getLineOffset(Word index) const {
  return lineOffsetWith(*this, getMaxLineWidth(), index);
}

Word getLineExtent(const TFontList& list, Word index, Integer& start, Integer& endAdvance) {
  start = 0;
  endAdvance = 0;
  const Integer n = list.count();
  const Integer s = list.getLineStart(index);
  if (n == 0 || s >= n) return 0;
  i64 pos = 0, lo = 0, hi = 0, last = 0;
  for (Integer j = s; j < n; ++j) {
    const TEditTextData& e = *list.get(j);
    if (e.FCharacter == kCR) break;
    pos += advanceOf(e, list.FVert);
    lo = std::min(lo, pos);
    hi = std::max(hi, pos);
    last = pos;
    pos += e.FStyleData.kerning;
    lo = std::min(lo, pos);
    hi = std::max(hi, pos);
  }
  endAdvance = low32(last);
  return static_cast<Word>(hi - lo);
}

bool getNextLineHeight(Integer& h, const TFontList* list, Integer index) {
  if (list == nullptr) return false;
  const Integer n = list->count();
  Integer start = index;
  for (Integer a = std::max(index, 0); a < n; ++a) {
    if (list->get(a)->FCharacter != kLF) continue;
    start = a + 1;
    // An empty next line is measured by the line feed itself.
    if (a + 1 < n - 1 && list->get(a + 1)->FCharacter == kCR) start = a;
    break;
  }
  if (start < 0 || start >= n) return false;
  h = 0;
  bool raised = false;
  for (Integer j = start; j < n && list->get(j)->FCharacter != kCR; ++j) {
    const Integer v = list->getFontSize(j).y;
    if (v > h) {
      h = v;
      raised = true;
    }
  }
  return raised;
}

bool getLineHeight(Integer& h, const TFontList* list, Integer index) {
  if (list == nullptr) return false;
  const Integer n = list->count();
  if (index < 0 || index > n) return false;
  if (index == n) index = n - 1;
  Integer s = 0;
  for (Integer j = index; j > 0; --j)
    if (list->get(j)->FCharacter == kLF) {
      s = j + 1;
      break;
    }
  if (s == n) {
    if (s == 0) {
      h = 0;
      return false;
    }
    h = list->getFontSize(s - 1).y;
    return true;
  }
  if (list->get(s)->FCharacter == kCR) {
    h = list->getFontSize(s).y;
    return true;
  }
  h = list->getFontSize(s).y;
  for (Integer j = s + 1; j < n && list->get(j)->FCharacter != kCR; ++j)
    h = std::max(h, list->getFontSize(j).y);
  return true;
}

// ---------------------------------------------------------------------------------------
// Drawing and measuring

void TFontList::drawToImage(TPoint pos, TRect& rect, TMTC* image) const {
  Bounds64 b{};
  const bool laid = walkLayout(*this, pos, rect, b, [&](const TEditTextData& e, i64 x, i64 y) {
    TPoint at;
    if (image == nullptr || !placeInside(x, y, *e.FMask, image->Width(), image->Height(), at))
      return;
    sBox box{0, 0, e.FMask->Width(), e.FMask->Height()};
    fillCoverageBox(image, e.FMask.get(), &at, &box, e.FStyleData.color.word(), 255, false, true);
  });
  if (laid) storeBounds(b, rect);
}

void TFontList::drawToMask(TPoint pos, TRect& rect, TChannel* channel) const {
  Bounds64 b{};
  const bool laid = walkLayout(*this, pos, rect, b, [&](const TEditTextData& e, i64 x, i64 y) {
    TPoint at;
    if (channel == nullptr || !placeInside(x, y, *e.FMask, channel->Width(), channel->Height(), at))
      return;
    sBox box{0, 0, e.FMask->Width(), e.FMask->Height()};
    channel->bltEx(e.FMask.get(), &at, &box, putByteMax);
  });
  if (laid) storeBounds(b, rect);
}

TRect calcTextRect(const TFontList& list, TPoint pos) {
  TRect r{pos.x, pos.y, pos.x, pos.y};
  list.drawToImage(pos, r, nullptr);
  return r;
}

bool calcTextBox(const TFontList& list, TPoint pos, sBox& box) {
  const TRect r{pos.x, pos.y, pos.x, pos.y};
  Bounds64 b{pos.x, pos.y, pos.x, pos.y};
  walkLayout(list, pos, r, b, [](const TEditTextData&, i64, i64) {});
  constexpr i64 lo = std::numeric_limits<Integer>::min(), hi = std::numeric_limits<Integer>::max();
  if (b.x0 < lo || b.y0 < lo || b.x1 > hi || b.y1 > hi || b.x1 - b.x0 > hi || b.y1 - b.y0 > hi)
    return false;
  box = {static_cast<Integer>(b.x0), static_cast<Integer>(b.y0), static_cast<Integer>(b.x1 - b.x0),
         static_cast<Integer>(b.y1 - b.y0)};
  return true;
}

}  // namespace vg
