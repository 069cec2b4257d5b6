// One character in one font becomes its outline, its metrics and its 8-bit coverage mask,
// horizontally or in vertical writing, through the system font engine (the "device context"
// every call is given). A font that lacks the character hands it to "Tahoma" (the engine's best
// face holding it); vertical writing takes the "@" form of a face when the engine has one.
// Also the rendering of ranges of a text list, and the repair of lists whose fonts are gone.
#pragma once

#include <memory>
#include <string>

#include "layers/fontList.h"
#include "platform/fontEngine.h"

namespace vg {

using platform::IFontEngine;

// The two outline transformations: upright and vertical writing (turned a quarter clockwise).
inline constexpr MAT2 kHorizontalMat{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
inline constexpr MAT2 kVerticalMat{{0, 0}, {0, -1}, {0, 1}, {0, 0}};

// The line break's two characters: a text list ends each line with CR then LF.
inline constexpr char16_t kCR = 13, kLF = 10;

class CFontGlyph {
 public:
  // The rendering path's glyph: the face gets "@" before it in vertical writing.
  CFontGlyph(const TFont& font, bool vert);
  // A glyph of the font as it is; vertical when the face name begins with "@".
  explicit CFontGlyph(const TFont& font);
  virtual ~CFontGlyph() = default;

  // The contours of ch (empty for a blank glyph); false when the engine fails a query.
  bool makeOutLine(IFontEngine& dc, char16_t ch, TOutLine& outline);

  bool isBold() const { return (font.style & fsBold) != 0; }
  bool getCharWidth(IFontEngine& dc, Cardinal first, Cardinal last, ABC* abc) const;
  // A + B + C of one character; 0 when the query fails.
  Integer getCharWidth(IFontEngine& dc, char16_t ch) const;
  // The grey bitmap of ch (rows of the black-box width rounded up to 4) in bytes 0..255;
  // true with no buffer for a blank glyph.
  bool getGlyph(IFontEngine& dc, char16_t ch, Cardinal& size, std::unique_ptr<Byte[]>& buffer);
  // width = black-box width rounded up to 4, height = len div width.
  void getSize(Cardinal len, sSize& size) const;
  void moveNext(Integer& x, Integer& y, Integer spacing, Integer leading) const;
  void addOffset(Integer& x, Integer& y) const;
  void addOffsetVert(Integer& x, Integer& y) const;

  TFont font;
  MAT2 mat{};
  Cardinal code = 0;
  bool bVert = false;
  GLYPHMETRICS metrics{};
};

// Charset, colour, pixels per inch, face name, size and style of src; with vert the face name
// gets "@" before it.
void copyFont(TFont& dst, const TFont& src);
void copyGlyphFont(TFont& dst, const TFont& src, bool vert);

bool hasCharGlyph(IFontEngine& dc, const TFont& font, char16_t ch);
// The face that draws ch in font: the font itself, its "@" form in vertical writing (the plain
// face when there is none), "Tahoma" in any charset ("@Tahoma") when the font lacks ch.
void chooseGlyphFace(IFontEngine& dc, TFont& font, char16_t ch, bool vert);
// The text metrics of the face that draws ch (CR and LF are measured as a space); zero when
// the face has no outline metrics.
TEXTMETRICW getCharTextMetric(IFontEngine& dc, const TFont& font, char16_t ch, bool vert);
// The glyph metrics of ch as drawn; zero when the engine fails.
GLYPHMETRICS getCharGlyphMetrics(IFontEngine& dc, const TFont& font, char16_t ch, bool vert);

// One character's mask. With the job's reuse the mask comes from its stored glyph metrics and
// flattened outline (dc is not asked and may be nil); without, from the outline dc gives,
// which then replaces the stored one. CR and LF answer true without a mask. False (target
// untouched) when the engine fails or the metrics or outline lie outside what a mask is built
// for.
bool renderCharGlyph(const SGlyphJob& job, IFontEngine* dc);
// Renders the entries first..last (up to the list's end) afresh; false at the first failure.
bool renderTextGlyphs(TFontList* list, Integer first, Integer last, IFontEngine& dc);
// Gives every entry whose font is no longer installed the default face in any charset, then
// measures and renders the list again.
void refreshTextGlyphs(TFontList* list, IFontEngine& dc);

// Display names of the character-set bytes.
extern const char* const CharsetNames[256];

}  // namespace vg
