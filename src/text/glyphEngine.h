// The glyph interface of the text layers (layers/fontList.h), filled by the text tool: stored
// glyphs are rendered from their outlines, metrics are read and the glyph tests asked of a
// font engine.
#pragma once

#include "layers/fontList.h"
#include "platform/fontEngine.h"

namespace vg {

class TTextGlyphEngine final : public IGlyphEngine {
 public:
  // dc nil: the font engine installed when a call comes.
  explicit TTextGlyphEngine(platform::IFontEngine* dc = nullptr) : m_dc(dc) {}
  // The mask from the job's stored metrics and outline, or afresh from the font engine.
  bool renderCharGlyph(const SGlyphJob& job) override;
  bool readMetrics(TEditTextData& entry, bool vert) override;
  // An empty outline in the default font.
  bool isBlankGlyph(char16_t c) override;
  // A non-empty outline in the font, and not blank in the default font.
  bool hasVisibleGlyph(const TFont& font, char16_t c) override;

 private:
  platform::IFontEngine* engine() const;
  platform::IFontEngine* m_dc;
};

// The font a new font of the platform's class library is: the default face at 8 points.
TFont defaultGlyphFont(platform::IFontEngine& dc);

// Start-up: the system font engine and the glyph interface over it, both for the life of the
// program, and the documents' in-canvas text editor.
void installTextEngine();

}  // namespace vg
