/*
 * Chooses a usable face for a character, measures it, and turns its outline into a coverage mask.
 * refreshTextGlyphs repairs fonts and stores metrics entry by entry, then calls renderTextGlyphs,
 * which packs each entry into a job for renderCharGlyph. There CFontGlyph fetches the outline and
 * readPolygons converts it to cubic curves; these are placed, scaled, flattened to segments and
 * filled into the mask. The segments stay with the entry, so a job with reuse set can fill a mask
 * again without the font engine.
 */
#include "text/fontGlyph.h"

#include <cstring>
#include <new>
#include <vector>

#include "text/glyphRaster.h"

namespace vg {

namespace {

const char* const kFallbackFace = "Tahoma";

bool startsWithAt(const std::string& s) { return !s.empty() && s[0] == '@'; }

}  // namespace

// ---- Fonts ----

void copyFont(TFont& dst, const TFont& src) {
  dst.charset = src.charset;
  dst.color = src.color;
  dst.pixelsPerInch = src.pixelsPerInch;
  dst.name = src.name;
  dst.size = src.size;
  dst.style = src.style;
}

// A leading "@" is the Windows notation for the face meant for vertical writing.
void copyGlyphFont(TFont& dst, const TFont& src, bool vert) {
  copyFont(dst, src);
  if (vert) dst.name = "@" + src.name;
}

bool hasCharGlyph(IFontEngine& dc, const TFont& font, char16_t ch) {
  return dc.glyphIndex(font, ch) != kMissingGlyph;
}

// Changes the font it is given, so callers that must keep theirs pass a copy. The glyph is looked
// up under the plain name before any "@" is added. If it is missing, the fallback face is taken
// without another lookup.
void chooseGlyphFace(IFontEngine& dc, TFont& font, char16_t ch, bool vert) {
  const bool has = hasCharGlyph(dc, font, ch);
  if (has && vert) {
    const std::string plain = font.name;
    font.name = "@" + plain;
    // Without a vertical face the plain face's glyph is turned by the vertical transformation.
    if (!dc.familyExists(font.name, font.charset)) font.name = plain;
  } else if (!has) {
    font.name = vert ? std::string("@") + kFallbackFace : kFallbackFace;
    font.charset = kDefaultCharset;
  }
}

TEXTMETRICW getCharTextMetric(IFontEngine& dc, const TFont& font, char16_t ch, bool vert) {
  // Line breaks are measured as a space, so they get real text metrics too.
  if (ch == kCR || ch == kLF) ch = u' ';
  TFont f = font;
  chooseGlyphFace(dc, f, ch, vert);
  TEXTMETRICW tm{};
  if (!dc.outlineTextMetrics(f, ch, tm)) tm = TEXTMETRICW{};
  return tm;
}

GLYPHMETRICS getCharGlyphMetrics(IFontEngine& dc, const TFont& font, char16_t ch, bool vert) {
  TFont f = font;
  chooseGlyphFace(dc, f, ch, vert);
  const MAT2& mat = vert ? kVerticalMat : kHorizontalMat;
  GLYPHMETRICS gm{};
  const Cardinal size = dc.glyphOutline(f, ch, kGgoNative, gm, 0, nullptr, mat);
  if (size == kGdiError) return GLYPHMETRICS{};
  // A size of 0 means a blank glyph, whose metrics from the first call are kept. Otherwise the
  // metrics are asked for again in the Bezier format, the one makeOutLine uses.
  if (size > 0 && dc.glyphOutline(f, ch, kGgoBezier, gm, 0, nullptr, mat) == kGdiError)
    return GLYPHMETRICS{};
  return gm;
}

// ---- CFontGlyph ----

CFontGlyph::CFontGlyph(const TFont& f, bool vert)
    : mat(vert ? kVerticalMat : kHorizontalMat), bVert(vert) {
  copyGlyphFont(font, f, vert);
}

CFontGlyph::CFontGlyph(const TFont& f) : mat(kHorizontalMat) {
  copyFont(font, f);
  // Orientation is read from the face name here, while the matrix stays horizontal either way.
  bVert = startsWithAt(font.name);
}

namespace {

// Copies the bytes because a position inside the buffer need not be aligned for T.
template <class T>
T readAt(const Byte* p) {
  T v;
  std::memcpy(&v, p, sizeof(T));
  return v;
}

TPointF readPoint(const Byte* p) {
  const POINTFX fx = readAt<POINTFX>(p);
  TPointF r;
  pointFXToPointF(fx, &r);
  return r;
}

// The polygon records of an outline buffer as contours (see platform/fontEngine.h). Records
// that do not fit the buffer end the reading.
void readPolygons(const Byte* buf, std::size_t size, TOutLine& outline) {
  std::size_t pos = 0;
  // pos never passes size, as each accepted record fits in what is left, so the unsigned
  // difference cannot wrap.
  while (size - pos >= kTtPolygonHeaderBytes) {
    const Cardinal cb = readAt<Cardinal>(buf + pos);
    // A length below the header size would also stall the loop: with 0, pos would not advance.
    if (cb < kTtPolygonHeaderBytes || cb > size - pos) break;
    const Cardinal type = readAt<Cardinal>(buf + pos + 4);
    auto contour = std::make_unique<TBezierHeader>();
    if (type == kTtPolygonType) {
      TPointF current = readPoint(buf + pos + 8);
      std::size_t p = pos + kTtPolygonHeaderBytes;
      const std::size_t end = pos + cb;
      while (end - p >= 4) {
        const Word prim = readAt<Word>(buf + p);
        const Word count = readAt<Word>(buf + p + 2);
        // The loop condition guarantees the 4 bytes subtracted here, so the comparison cannot
        // wrap.
        if (std::size_t(count) * sizeof(POINTFX) > end - p - 4) break;
        const Byte* pts = buf + p + 4;
        if (prim == kTtPrimLine) {
          for (Word i = 0; i < count; ++i) {
            const TPointF q = readPoint(pts + i * sizeof(POINTFX));
            // A straight line becomes a cubic whose control points lie on its ends, so later steps
            // handle one curve type only.
            contour->curves.push_back(
                std::make_unique<TCubicBezierCurve>(TCubicBezierCurve{current, current, q, q}));
            current = q;
          }
        } else if (prim == kTtPrimCspline) {
          // Takes points in threes and drops an incomplete rest: 7 points give two curves and the
          // last point is ignored.
          for (Word i = 0; i + 2 < count; i = Word(i + 3)) {
            const TPointF c1 = readPoint(pts + i * sizeof(POINTFX));
            const TPointF c2 = readPoint(pts + (i + 1) * sizeof(POINTFX));
            const TPointF q = readPoint(pts + (i + 2) * sizeof(POINTFX));
            contour->curves.push_back(
                std::make_unique<TCubicBezierCurve>(TCubicBezierCurve{current, c1, c2, q}));
            current = q;
          }
        } else {
          break;  // an unknown curve ends the polygon
        }
        p += 4 + std::size_t(count) * sizeof(POINTFX);
      }
      if (!contour->curves.empty()) {
        const TPointF first = contour->curves.front()->startPoint;
        const TPointF last = contour->curves.back()->endPoint;
        // Closes the contour with a straight curve unless the last point equals the first exactly.
        if (!(last.x == first.x && last.y == first.y))
          contour->curves.push_back(
              std::make_unique<TCubicBezierCurve>(TCubicBezierCurve{last, last, first, first}));
      }
    }
    outline.contours.push_back(std::move(contour));
    pos += cb;
  }
}

}  // namespace

bool CFontGlyph::makeOutLine(IFontEngine& dc, char16_t ch, TOutLine& outline) {
  code = ch;
  // chooseGlyphFace adds the "@" itself, so it is removed first; otherwise the name would get a
  // second one. The chosen face stays in the member font and applies to later calls on this
  // object.
  if (bVert && startsWithAt(font.name)) font.name.erase(0, 1);
  chooseGlyphFace(dc, font, ch, bVert);
  // The native format is queried first to tell a blank glyph (0) from a failure. The Bezier calls
  // then give the buffer size and the data.
  const Cardinal native = dc.glyphOutline(font, code, kGgoNative, metrics, 0, nullptr, mat);
  if (native == kGdiError) return false;
  if (native == 0) return true;  // a blank glyph
  const Cardinal size = dc.glyphOutline(font, code, kGgoBezier, metrics, 0, nullptr, mat);
  if (size == kGdiError) return false;
  std::vector<Byte> buf(size);
  const Cardinal got = dc.glyphOutline(font, code, kGgoBezier, metrics, size, buf.data(), mat);
  if (got == kGdiError) return false;
  readPolygons(buf.data(), std::min<std::size_t>(got, buf.size()), outline);
  return true;
}

bool CFontGlyph::getCharWidth(IFontEngine& dc, Cardinal first, Cardinal last, ABC* abc) const {
  return dc.charABCWidths(font, first, last, abc);
}

Integer CFontGlyph::getCharWidth(IFontEngine& dc, char16_t ch) const {
  ABC abc{};
  if (!getCharWidth(dc, ch, ch, &abc)) return 0;
  // The advance is the sum of the three widths, where the first and last may be negative: -1 + 10
  // + 1 = 10.
  return abc.abcA + static_cast<Integer>(abc.abcB) + abc.abcC;
}

bool CFontGlyph::getGlyph(IFontEngine& dc, char16_t ch, Cardinal& size,
                          std::unique_ptr<Byte[]>& buffer) {
  // Emptied first, so a failure leaves no old bitmap behind. A blank glyph returns true with size
  // 0 and no buffer.
  buffer.reset();
  size = dc.glyphOutline(font, ch, kGgoGray8, metrics, 0, nullptr, mat);
  if (size == kGdiError) return false;
  if (size == 0) return true;
  buffer.reset(new (std::nothrow) Byte[size]);
  if (buffer == nullptr) return false;
  if (dc.glyphOutline(font, ch, kGgoGray8, metrics, size, buffer.get(), mat) == kGdiError) {
    buffer.reset();
    return false;
  }
  // The gray format has 65 levels, 0 to 64; the limit keeps the index within them.
  for (Cardinal i = 0; i < size; ++i) buffer[i] = GrayLevelTable[std::min<Byte>(buffer[i], 64)];
  return true;
}

void CFontGlyph::getSize(Cardinal len, sSize& size) const {
  // Bitmap rows are padded to 4 bytes: a box 13 wide has rows of 16, so 160 bytes are 10 rows.
  size.x = static_cast<Integer>((metrics.gmBlackBoxX + 3) & ~Cardinal(3));
  size.y = size.x > 0 ? static_cast<Integer>(len / Cardinal(size.x)) : 0;
}

void CFontGlyph::moveNext(Integer& x, Integer& y, Integer spacing, Integer leading) const {
  // Spacing is added only along an axis with a positive advance: x = 100, spacing 2 and an advance
  // of 12 give 114.
  if (metrics.gmCellIncX > 0) x += spacing + metrics.gmCellIncX;
  if (metrics.gmCellIncY > 0) y += leading + metrics.gmCellIncY;
}

void CFontGlyph::addOffset(Integer& x, Integer& y) const {
  x += metrics.gmptGlyphOrigin.x;
  // The glyph origin is measured upwards while y grows downwards, hence the subtraction.
  y -= metrics.gmptGlyphOrigin.y;
}

void CFontGlyph::addOffsetVert(Integer& x, Integer& y) const {
  x += metrics.gmptGlyphOrigin.y - static_cast<Integer>(metrics.gmBlackBoxY);
  y += metrics.gmptGlyphOrigin.x;
}

// ---- Masks ----

bool renderCharGlyph(const SGlyphJob& job, IFontEngine* dc) {
  // Comes before the null checks because renderTextGlyphs gives line breaks no target.
  if (job.character == kCR || job.character == kLF) return true;
  if (job.font == nullptr || job.target == nullptr || job.outline == nullptr) return false;
  CFontGlyph glyph(*job.font, job.vert);
  const Integer q = glyphQuality(job.font->size);
  TChannel& target = *job.target;
  if (job.reuse) {
    const GLYPHMETRICS& gm = job.glyphInfo;
    if (!glyphBoxValid(gm)) return false;
    const sSize sz = getGlyphChannelSize(gm);
    // The stored segments are in coordinates enlarged by q, so the frame is enlarged alike. The
    // check precedes Resize, so a failure leaves the old mask alone.
    if (!segmentsInFrame(*job.outline, sz.x * q, sz.y * q)) return false;
    if (!target.Resize(sz.x, sz.y)) return false;
    target.PixelFill(0);
    fillApproximateOutline(*job.outline, q, target);
    return true;
  }
  if (dc == nullptr) return false;
  TOutLine outline;
  if (!glyph.makeOutLine(*dc, job.character, outline)) return false;
  if (!glyphBoxValid(glyph.metrics)) return false;
  placeOutline(outline, glyph.metrics);
  const sSize sz = getGlyphChannelSize(glyph.metrics);
  const Integer gw = sz.x * q, gh = sz.y * q;
  outline.extendPoints(q);
  if (!outlineInFrame(outline, gw, gh)) return false;
  // Built locally and moved into the job only after the mask is filled, so a failure keeps the
  // previous outline.
  TApproximateOutLine segments;
  approximateOutline(outline, gw, gh, segments);
  if (!target.Resize(sz.x, sz.y)) return false;
  target.PixelFill(0);
  fillApproximateOutline(segments, q, target);
  *job.outline = std::move(segments);
  return true;
}

bool renderTextGlyphs(TFontList* list, Integer first, Integer last, IFontEngine& dc) {
  if (list == nullptr || first < 0 || last < 0) return false;
  // The range includes last and is cut at the end of the list; the first entry that fails ends the
  // run.
  for (Integer i = first; i <= last && i < list->count(); ++i) {
    TEditTextData* e = list->get(i);
    if (e->FFontData == nullptr || e->FFontData->FFont == nullptr) return false;
    SGlyphJob job;
    job.reuse = false;
    job.character = e->FCharacter;
    job.font = e->FFontData->FFont.get();
    job.glyphInfo = e->FFontData->FGlyphInfo;
    job.vert = list->FVert;
    job.outline = &e->outline;
    if (e->FCharacter != kCR && e->FCharacter != kLF) {
      if (e->FMask == nullptr) e->FMask = std::make_unique<TChannel>();
      job.target = e->FMask.get();
    }
    if (!renderCharGlyph(job, &dc)) return false;
  }
  return true;
}

void refreshTextGlyphs(TFontList* list, IFontEngine& dc) {
  if (list == nullptr || list->count() == 0) return;
  for (Integer i = 0; i < list->count(); ++i) {
    TEditTextData* e = list->get(i);
    if (e->FFontData == nullptr) e->FFontData = std::make_unique<TFontData>();
    std::unique_ptr<TFont>& font = e->FFontData->FFont;
    // A missing font or an unavailable family is replaced by the default face. Size and style are
    // carried over when there was a font.
    if (font == nullptr || !dc.familyExists(font->name, font->charset)) {
      auto repl = std::make_unique<TFont>();
      repl->charset = kDefaultCharset;
      repl->name = dc.defaultFace();
      if (font != nullptr) {
        repl->size = font->size;
        repl->style = font->style;
      }
      font = std::move(repl);
    }
    // Placed after the font repair, so line breaks get a usable font as well but no metrics or
    // mask.
    if (e->FCharacter == kCR || e->FCharacter == kLF) continue;
    e->FFontData->FTextInfo = getCharTextMetric(dc, *font, e->FCharacter, list->FVert);
    e->FFontData->FGlyphInfo = getCharGlyphMetrics(dc, *font, e->FCharacter, list->FVert);
    // The result is not used, so one glyph that fails does not keep the remaining entries from
    // being refreshed.
    renderTextGlyphs(list, i, i, dc);
  }
}

}  // namespace vg
