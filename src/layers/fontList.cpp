/*
 * Deep-copies the per-character entries of a text, transforms glyph outlines, and passes
 * characters to a replaceable glyph engine. Copying runs down from list to entry to font data, so
 * two lists share no entry, font or mask afterwards. The render functions pack an entry into a job
 * whose pointers refer back into that entry, and the engine delivers its coverage through them.
 * The engine pointer is state shared by the whole program: setGlyphEngine has to run first, and
 * each later call loads the pointer once and keeps it until it returns.
 */
#include "layers/fontList.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <stdexcept>

namespace vg {

// An existing font object is overwritten in place, so pointers to it stay valid. A source without
// a font leaves the font here as it was, while the metrics are still taken over.
void TFontData::copy(const TFontData& src) {
  if (FFont == nullptr) FFont = std::make_unique<TFont>();
  if (src.FFont != nullptr) *FFont = *src.FFont;
  FTextInfo = src.FTextInfo;
  FGlyphInfo = src.FGlyphInfo;
}

void TFontData::initFontStyle() {
  if (FFont == nullptr) return;
  // The complement is computed as an int, hence the cast back to Byte; other style bits survive.
  FFont->style = static_cast<Byte>(FFont->style & ~fsItalic);
  FFont->style = static_cast<Byte>(FFont->style & ~fsBold);
  FFont->style = static_cast<Byte>(FFont->style & ~fsUnderline);
  FFont->style = static_cast<Byte>(FFont->style & ~fsStrikeOut);
}

void TEditTextData::copy(const TEditTextData& src) {
  if (FFontData == nullptr) FFontData = std::make_unique<TFontData>();
  if (src.FFontData != nullptr) FFontData->copy(*src.FFontData);
  FStyleData = src.FStyleData;
  FCharacter = src.FCharacter;
  FIsSelect = src.FIsSelect;
  if (src.FMask != nullptr && src.FMask->Width() > 0 && src.FMask->Height() > 0) {
    if (FMask == nullptr) FMask = std::make_unique<TChannel>();
    FMask->Resize(src.FMask->Width(), src.FMask->Height());
    src.FMask->Blt(FMask.get(), 0, 0);
  }
  outline = src.outline;
}

// A negative index turns into a huge unsigned one, so at() throws for it just as for an index past
// the end.
void TFontList::put(Integer index, std::unique_ptr<TEditTextData> entry) {
  m_items.at(static_cast<std::size_t>(index)) = std::move(entry);
}

void TFontList::insert(Integer index, std::unique_ptr<TEditTextData> entry) {
  if (index < 0 || index > count()) throw std::out_of_range("TFontList::insert");
  m_items.insert(m_items.begin() + index, std::move(entry));
}

void TFontList::remove(Integer index) {
  if (index < 0 || index >= count()) throw std::out_of_range("TFontList::remove");
  m_items.erase(m_items.begin() + index);
}

void TFontList::copyAll(const TFontList* src) {
  // Copying a list onto itself must stop here, because the clear below would destroy the source
  // entries.
  if (src == nullptr || src == this) return;
  m_items.clear();
  for (const auto& e : src->m_items) {
    auto c = std::make_unique<TEditTextData>();
    c->copy(*e);
    m_items.push_back(std::move(c));
  }
  FAlign = src->FAlign;
  FVert = src->FVert;
  FMask = src->FMask;
}

std::unique_ptr<TEditTextData> TFontList::replaceData(Integer index,
                                                      std::unique_ptr<TEditTextData> entry) {
  auto copy = std::make_unique<TEditTextData>();
  // The copy has to come before put, which frees the old entry. A bad index throws here, with the
  // list still unchanged.
  copy->copy(*get(index));
  put(index, std::move(entry));
  return copy;
}

// Positions in the result fall behind list indices after each skipped line break.
std::u16string TFontList::getText() const {
  std::u16string s;
  for (const auto& e : m_items)
    if (e->FCharacter != 13 && e->FCharacter != 10) s.push_back(e->FCharacter);
  return s;
}

sSize TFontList::getFontSize(Integer index) const {
  if (index < 0 || index >= count()) return {0, 0};
  const TFontData* f = m_items[static_cast<std::size_t>(index)]->FFontData.get();
  if (f == nullptr) return {0, 0};
  const TEXTMETRICW& tm = f->FTextInfo;
  // With ascent 20, descent 5 and internal leading 3 the vertical height is 22, the horizontal one
  // 20.
  return {tm.tmMaxCharWidth,
          FVert ? tm.tmAscent + tm.tmDescent - tm.tmInternalLeading : tm.tmAscent};
}

bool copyFontList(std::shared_ptr<TFontList>& dst, const TFontList& src) {
  try {
    // The list is built completely before dst is touched, so a failure leaves dst as it was, and
    // other holders of the old list keep it.
    auto list = std::make_shared<TFontList>();
    list->copyAll(&src);
    dst = std::move(list);
    return true;
  } catch (...) {
    return false;
  }
}

// ---------------------------------------------------------------------------------------
// Outlines

namespace {
template <class F>
void eachPoint(TOutLine& o, F f) {
  for (auto& h : o.contours)
    for (auto& c : h->curves) {
      f(c->startPoint);
      f(c->controlPointS);
      f(c->controlPointE);
      f(c->endPoint);
    }
}
}  // namespace

void TOutLine::extendPoints(Integer factor) {
  const Single k = static_cast<Single>(factor);
  eachPoint(*this, [k](TPointF& p) {
    p.x *= k;
    p.y *= k;
  });
}

void TOutLine::addOffset(Single dx, Single dy) {
  eachPoint(*this, [dx, dy](TPointF& p) {
    p.x -= dx;
    p.y += dy;
  });
}

TPointF* pointFXToPointF(const POINTFX& p, TPointF* dst) {
  if (dst == nullptr) dst = new TPointF;
  // The fraction is added for negative values too: value -1 with fract 32768 gives -0.5.
  dst->x = static_cast<Single>(p.x.value + p.x.fract / 65536.0);
  dst->y = static_cast<Single>(p.y.value + p.y.fract / 65536.0);
  return dst;
}

// Each pass carries the smallest (or largest) remaining x down to position i: 3, 1, 2 ascending
// becomes 1, 3, 2 and then 1, 2, 3. The strict comparison is what keeps equal keys in order.
void sortOutlineEdges(SOutlineEdge* edges, Integer count, bool ascending) {
  for (Integer i = 0; i < count; ++i)
    for (Integer j = count - 1; j > i; --j) {
      const bool swap =
          ascending ? edges[j].pos.x < edges[j - 1].pos.x : edges[j - 1].pos.x < edges[j].pos.x;
      if (swap) std::swap(edges[j - 1], edges[j]);
    }
}

// A NaN on either side fails both comparisons and gives 0, the same as equal.
void compareSingle(Integer& result, Single a, Single b) { result = a > b ? 1 : (a < b ? -1 : 0); }

// ---------------------------------------------------------------------------------------
// The glyph interface

namespace {
// Not owned. The atomic covers the pointer alone, so a replaced engine must outlive calls that
// have already loaded it.
std::atomic<IGlyphEngine*> g_engine{nullptr};
}

IGlyphEngine* setGlyphEngine(IGlyphEngine* engine) { return g_engine.exchange(engine); }

void renderStoredGlyphs(TFontList& list, bool maskFlag) {
  IGlyphEngine* engine = g_engine.load();
  if (engine == nullptr) return;
  for (Integer i = 0; i < list.count(); ++i) {
    TEditTextData* e = list.get(i);
    SGlyphJob job;
    job.font = e->FFontData != nullptr ? e->FFontData->FFont.get() : nullptr;
    job.glyphInfo = e->FFontData != nullptr ? e->FFontData->FGlyphInfo : GLYPHMETRICS{};
    job.vert = list.FVert;
    job.color = e->FStyleData.color;
    job.outline = &e->outline;
    // Line breaks have no glyph: they get no mask and never stop the rendering.
    job.character = e->FCharacter;
    if (e->FCharacter != 13 && e->FCharacter != 10) {
      // The previous mask is freed before the engine runs, so its coverage is lost even when
      // rendering this entry fails; entries after a failure keep theirs.
      e->FMask = std::make_unique<TChannel>();
      job.target = e->FMask.get();
    }
    job.mask = maskFlag;
    if (!engine->renderCharGlyph(job)) return;
  }
}

bool renderTextGlyphs(TFontList* list, Integer first, Integer last) {
  if (list == nullptr || first < 0 || last < 0) return false;
  IGlyphEngine* engine = g_engine.load();
  if (engine == nullptr) return false;
  // With five entries, first 2 and last 10 render entries 2 to 4.
  for (Integer i = first; i <= last && i < list->count(); ++i) {
    TEditTextData* e = list->get(i);
    SGlyphJob job;
    job.character = e->FCharacter;
    job.font = e->FFontData != nullptr ? e->FFontData->FFont.get() : nullptr;
    job.glyphInfo = e->FFontData != nullptr ? e->FFontData->FGlyphInfo : GLYPHMETRICS{};
    job.vert = list->FVert;
    job.color = e->FStyleData.color;
    job.outline = &e->outline;
    if (e->FCharacter != 13 && e->FCharacter != 10) {
      if (e->FMask == nullptr) e->FMask = std::make_unique<TChannel>();
      job.target = e->FMask.get();
    }
    job.mask = list->FMask;
    job.reuse = false;
    if (!engine->renderCharGlyph(job)) return false;
  }
  return true;
}

void scaleTextSize(TFontList& list, Single ratioX, Single ratioY, bool halve) {
  // Ratios 1.5 and 0.4 lie 0.5 and 0.6 from 1, so 0.4 is used for both directions; a tie takes
  // ratioY.
  const Single r = std::fabs(1.0f - ratioX) > std::fabs(1.0f - ratioY) ? ratioX : ratioY;
  if (list.count() == 0 || !(r > 0)) return;  // NaN changes nothing either
  IGlyphEngine* engine = g_engine.load();
  for (Integer i = 0; i < list.count(); ++i) {
    TEditTextData* e = list.get(i);
    if (e->FFontData != nullptr && e->FFontData->FFont != nullptr) {
      TFont& f = *e->FFontData->FFont;
      const Single product = static_cast<Single>(f.size) * r;
      // Capped before it is narrowed, so a huge ratio cannot overflow the conversion.
      const double v = std::floor(double(product) + 0.5);
      f.size = v >= 999.0 ? 999 : static_cast<Integer>(std::max(v, double(INT32_MIN)));
      // Must follow the size change, since the metrics belong to the new size; a failed read does
      // not stop the loop.
      if (engine != nullptr) engine->readMetrics(*e, list.FVert);
    }
    if (halve) {
      // Entries without a font are halved as well. Integer division drops the remainder towards
      // zero: 5 becomes 2, -5 becomes -2.
      e->FStyleData.kerning /= 2;
      e->FStyleData.leading /= 2;
    }
  }
}

bool isBlankGlyph(char16_t c) {
  IGlyphEngine* engine = g_engine.load();
  return engine != nullptr && engine->isBlankGlyph(c);
}

// Not the opposite of isBlankGlyph: without an engine both answer false.
bool hasVisibleGlyph(const TFont& font, char16_t c) {
  IGlyphEngine* engine = g_engine.load();
  return engine != nullptr && engine->hasVisibleGlyph(font, c);
}

}  // namespace vg
