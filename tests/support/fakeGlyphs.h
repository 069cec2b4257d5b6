// A glyph engine for tests of text layers, and characters measured by it.
//
// Metrics follow the font size s: advance s (both directions), ascent 0.8 s, descent 0.2 s,
// internal leading 0.1 s, widest character s; black box 0.6 s by 0.8 s with its origin at
// (0.1 s, 0.8 s). At the default size 10: advance 10, ascent 8, descent 2. A rendered mask has
// the coverage mask's size for the black box ((side + 3) with bit 0 cleared) and is filled
// with the engine's fill value. Carriage returns and line feeds get no mask.
#pragma once

#include <memory>
#include <string_view>

#include "layers/fontList.h"

namespace vg::test {

inline void fakeMetrics(Integer size, TEXTMETRICW& tm, GLYPHMETRICS& gm) {
  tm = {};
  tm.tmAscent = size * 8 / 10;
  tm.tmDescent = size * 2 / 10;
  tm.tmInternalLeading = size / 10;
  tm.tmMaxCharWidth = size;
  tm.tmHeight = tm.tmAscent + tm.tmDescent;
  gm = {};
  gm.gmBlackBoxX = static_cast<Cardinal>(size * 6 / 10);
  gm.gmBlackBoxY = static_cast<Cardinal>(size * 8 / 10);
  gm.gmptGlyphOrigin = {size / 10, size * 8 / 10};
  gm.gmCellIncX = static_cast<std::int16_t>(size);
  gm.gmCellIncY = static_cast<std::int16_t>(size);
}

inline bool isLineBreak(char16_t c) { return c == 13 || c == 10; }

// The coverage mask of a glyph: the black box padded to even sides, every byte fill.
inline void fakeMask(TChannel& mask, const GLYPHMETRICS& gm, Byte fill) {
  mask.Resize(static_cast<Integer>((gm.gmBlackBoxX + 3) & ~1u),
              static_cast<Integer>((gm.gmBlackBoxY + 3) & ~1u));
  mask.PixelFill(fill);
}

struct FakeGlyphEngine : IGlyphEngine {
  Byte fill = 255;
  int fresh = 0;    // renders from the font
  int reused = 0;   // renders from stored outlines
  int failAt = -1;  // the render with this number (from 0) fails

  bool renderCharGlyph(const SGlyphJob& job) override {
    if (isLineBreak(job.character)) return true;
    if (fresh + reused == failAt) {
      ++(job.reuse ? reused : fresh);
      return false;
    }
    ++(job.reuse ? reused : fresh);
    if (job.target != nullptr) fakeMask(*job.target, job.glyphInfo, fill);
    if (!job.reuse && job.outline != nullptr) *job.outline = {{{0, 0}, {1, 1}}};
    return true;
  }
  bool readMetrics(TEditTextData& e, bool) override {
    fakeMetrics(e.FFontData->FFont->size, e.FFontData->FTextInfo, e.FFontData->FGlyphInfo);
    return true;
  }
  bool isBlankGlyph(char16_t c) override { return c == u' '; }
  bool hasVisibleGlyph(const TFont&, char16_t c) override { return c != u' '; }
};

// Installs the engine for the life of the object.
class ScopedGlyphEngine {
 public:
  explicit ScopedGlyphEngine(IGlyphEngine* engine) : saved_(setGlyphEngine(engine)) {}
  ~ScopedGlyphEngine() { setGlyphEngine(saved_); }
  ScopedGlyphEngine(const ScopedGlyphEngine&) = delete;
  ScopedGlyphEngine& operator=(const ScopedGlyphEngine&) = delete;

 private:
  IGlyphEngine* saved_;
};

// One character at the font size, measured, coloured and (unless a line break) with its mask.
inline std::unique_ptr<TEditTextData> fakeChar(char16_t c, Integer size = 10,
                                               Cardinal color = 0xFF000000u, Byte fill = 255) {
  auto e = std::make_unique<TEditTextData>();
  TFont f;
  f.name = "Sans";
  f.size = size;
  e->FFontData = std::make_unique<TFontData>(f);
  fakeMetrics(size, e->FFontData->FTextInfo, e->FFontData->FGlyphInfo);
  e->FCharacter = c;
  e->FStyleData.color = sBGRA::fromWord(color);
  if (!isLineBreak(c)) {
    e->FMask = std::make_unique<TChannel>();
    fakeMask(*e->FMask, e->FFontData->FGlyphInfo, fill);
  }
  return e;
}

// The text (CR LF as "\r\n") at one size.
inline std::unique_ptr<TFontList> fakeText(std::u16string_view text, Integer size = 10) {
  auto list = std::make_unique<TFontList>();
  for (char16_t c : text) list->add(fakeChar(c, size));
  return list;
}

}  // namespace vg::test
