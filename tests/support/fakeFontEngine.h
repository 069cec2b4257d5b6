// A font engine of the test's own making: glyphs are outlines the test writes (device pixels,
// y up), every other character a box glyph; faces, the characters a face lacks and the metric
// records are fields. It answers the outline queries in the polygon records of
// platform/fontEngine.h and logs the faces asked.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/fontEngine.h"

namespace vg::test {

struct FakePrim {
  Word type;                 // kTtPrimLine: end points; kTtPrimCspline: three points a curve
  std::vector<TPointF> pts;  // device pixels, y up
};
struct FakeContour {
  TPointF start;
  std::vector<FakePrim> prims;
  Cardinal type = kTtPolygonType;
};
struct FakeGlyph {
  std::vector<FakeContour> contours;
  Integer advance = 10;
  bool blank = false;
};

// The box of the glyph's points rounded outward; 1 × 1 at the origin without points.
inline GLYPHMETRICS fakeMetrics(const FakeGlyph& g) {
  double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
  bool any = false;
  auto see = [&](TPointF p) {
    any = true;
    x0 = std::min(x0, double(p.x));
    x1 = std::max(x1, double(p.x));
    y0 = std::min(y0, double(p.y));
    y1 = std::max(y1, double(p.y));
  };
  for (const FakeContour& c : g.contours) {
    see(c.start);
    for (const FakePrim& p : c.prims)
      for (TPointF q : p.pts) see(q);
  }
  GLYPHMETRICS gm{};
  gm.gmCellIncX = std::int16_t(g.advance);
  if (!any || g.blank) {
    gm.gmBlackBoxX = gm.gmBlackBoxY = 1;
    return gm;
  }
  // A damaged outline's box saturates to 32 bits (NaN reads as 0), as a device's would.
  const auto toInt = [](double v) {
    return v == v ? Integer(std::clamp(v, -2147483648.0, 2147483647.0)) : 0;
  };
  const Integer bx0 = toInt(std::floor(x0)), bx1 = toInt(std::ceil(x1));
  const Integer by0 = toInt(std::floor(y0)), by1 = toInt(std::ceil(y1));
  gm.gmBlackBoxX = Cardinal(std::max(1, bx1 - bx0));
  gm.gmBlackBoxY = Cardinal(std::max(1, by1 - by0));
  gm.gmptGlyphOrigin = {bx0, by1};
  return gm;
}

inline POINTFX fakeFx(TPointF p) { return POINTFX{toFixed(p.x), toFixed(p.y)}; }

// The polygon records of the contours.
inline std::vector<Byte> fakeOutlineBuffer(const std::vector<FakeContour>& contours) {
  std::vector<Byte> out;
  auto append = [&out](const void* p, std::size_t n) {
    const auto* b = static_cast<const Byte*>(p);
    out.insert(out.end(), b, b + n);
  };
  for (const FakeContour& c : contours) {
    const std::size_t head = out.size();
    const Cardinal zero = 0;
    append(&zero, 4);
    append(&c.type, 4);
    const POINTFX s = fakeFx(c.start);
    append(&s, sizeof s);
    for (const FakePrim& p : c.prims) {
      const Word n = Word(p.pts.size());
      append(&p.type, 2);
      append(&n, 2);
      for (TPointF q : p.pts) {
        const POINTFX f = fakeFx(q);
        append(&f, sizeof f);
      }
    }
    const Cardinal cb = Cardinal(out.size() - head);
    std::memcpy(out.data() + head, &cb, 4);
  }
  return out;
}

// A box of w × h standing on the baseline.
inline FakeGlyph fakeBox(Single w, Single h, Integer advance = 10) {
  FakeGlyph g;
  g.advance = advance;
  g.contours.push_back({{0, 0}, {{kTtPrimLine, {{0, h}, {w, h}, {w, 0}, {0, 0}}}}});
  return g;
}

class FakeFontEngine : public platform::IFontEngine {
 public:
  FakeFontEngine() {
    tm.tmAscent = 8;
    tm.tmDescent = 2;
    tm.tmHeight = 10;
    tm.tmMaxCharWidth = 10;
    tm.tmAveCharWidth = 10;
    blank = {u' '};
  }

  bool familyExists(const std::string& face, Integer charset) override {
    (void)charset;
    return families.count(face) != 0;
  }
  Word glyphIndex(const TFont& font, char16_t ch) override {
    if (lacks(font.name, ch)) return kMissingGlyph;
    return Word(ch == 0xFFFF ? 1 : ch);
  }
  Cardinal glyphOutline(const TFont& font, Cardinal ch, GlyphFormat format, GLYPHMETRICS& gm,
                        Cardinal bufferSize, void* buffer, const MAT2& m) override {
    asked.push_back(font.name);
    mat = m;
    if (fail || lacks(font.name, char16_t(ch))) return kGdiError;
    const FakeGlyph g = glyphOf(char16_t(ch));
    gm = fakeMetrics(g);
    if (m.eM12.value == -1) std::swap(gm.gmCellIncX, gm.gmCellIncY);  // vertical: advance down
    if (g.blank) return 0;
    std::vector<Byte> data;
    if (format == kGgoGray8) {
      const Cardinal pitch = (gm.gmBlackBoxX + 3) & ~Cardinal(3);
      data.assign(std::size_t(pitch) * gm.gmBlackBoxY, 64);
    } else {
      data = fakeOutlineBuffer(g.contours);
    }
    if (bufferSize == 0) return Cardinal(data.size());
    if (bufferSize < data.size()) return kGdiError;
    std::memcpy(buffer, data.data(), data.size());
    return Cardinal(data.size());
  }
  bool outlineTextMetrics(const TFont& font, char16_t, TEXTMETRICW& out) override {
    askedMetrics.push_back(font.name);
    out = tm;
    return !fail;
  }
  bool charABCWidths(const TFont&, Cardinal first, Cardinal last, ABC* abc) override {
    for (Cardinal c = first; c <= last; ++c) abc[c - first] = ABC{1, 8, 1};
    return !fail;
  }
  std::string defaultFace() override { return "Default Sans"; }

  FakeGlyph glyphOf(char16_t ch) const {
    if (auto it = glyphs.find(ch); it != glyphs.end()) return it->second;
    if (blank.count(ch) != 0) {
      FakeGlyph g;
      g.blank = true;
      return g;
    }
    return fakeBox(8, 8);
  }
  bool lacks(const std::string& face, char16_t ch) const {
    std::string plain = !face.empty() && face[0] == '@' ? face.substr(1) : face;
    auto it = missing.find(plain);
    return it != missing.end() && it->second.count(ch) != 0;
  }

  std::set<std::string> families;                     // faces that exist ("@" forms too)
  std::map<std::string, std::set<char16_t>> missing;  // characters a face lacks
  std::map<char16_t, FakeGlyph> glyphs;               // glyphs of every face
  std::set<char16_t> blank;                           // blank glyphs
  TEXTMETRICW tm{};
  bool fail = false;  // every query fails
  std::vector<std::string> asked, askedMetrics;
  MAT2 mat{};
};

}  // namespace vg::test
