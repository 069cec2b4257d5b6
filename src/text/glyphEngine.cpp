/*
 * Answers the text layers' glyph requests by querying a font engine, looked up on each call unless
 * one was given at construction. The blank and visible tests ask only for an outline's size, so no
 * outline data is fetched. At start-up installTextEngine creates the shared objects and registers
 * them.
 */
#include "text/glyphEngine.h"

#include <memory>

#include "text/fontGlyph.h"
#include "text/paperTextEditor.h"
#include "text/systemFontEngine.h"

namespace vg {

namespace {

// The size of the character's outline in the font: 0 for a blank, kGdiError without a glyph.
Cardinal outlineSize(platform::IFontEngine& dc, const TFont& font, char16_t c) {
  GLYPHMETRICS gm{};
  return dc.glyphOutline(font, c, kGgoNative, gm, 0, nullptr, kHorizontalMat);
}

}  // namespace

TFont defaultGlyphFont(platform::IFontEngine& dc) {
  TFont f;
  f.name = dc.defaultFace();
  f.charset = kDefaultCharset;
  f.size = 8;
  return f;
}

platform::IFontEngine* TTextGlyphEngine::engine() const {
  return m_dc != nullptr ? m_dc : platform::fontEngine();
}

bool TTextGlyphEngine::renderCharGlyph(const SGlyphJob& job) {
  // A reuse job is given no engine, and vg:: is needed because the bare name would find this
  // method.
  return vg::renderCharGlyph(job, job.reuse ? nullptr : engine());
}

bool TTextGlyphEngine::readMetrics(TEditTextData& entry, bool vert) {
  platform::IFontEngine* dc = engine();
  if (dc == nullptr || entry.FFontData == nullptr || entry.FFontData->FFont == nullptr)
    return false;
  const TFont& font = *entry.FFontData->FFont;
  entry.FFontData->FTextInfo = getCharTextMetric(*dc, font, entry.FCharacter, vert);
  entry.FFontData->FGlyphInfo = getCharGlyphMetrics(*dc, font, entry.FCharacter, vert);
  return true;
}

bool TTextGlyphEngine::isBlankGlyph(char16_t c) {
  platform::IFontEngine* dc = engine();
  // A character without a glyph reports kGdiError, not 0, and so is not blank.
  return dc != nullptr && outlineSize(*dc, defaultGlyphFont(*dc), c) == 0;
}

bool TTextGlyphEngine::hasVisibleGlyph(const TFont& font, char16_t c) {
  platform::IFontEngine* dc = engine();
  if (dc == nullptr) return false;
  const Cardinal size = outlineSize(*dc, font, c);
  return size != kGdiError && size != 0 && !isBlankGlyph(c);
}

void installTextEngine() {
  // Static, so the raw pointers registered below stay valid after this function returns.
  static std::unique_ptr<platform::IFontEngine> fonts = createSystemFontEngine();
  static TTextGlyphEngine glyphs;
  platform::setFontEngine(fonts.get());
  setGlyphEngine(&glyphs);
  installPaperTextEditor();
}

}  // namespace vg
