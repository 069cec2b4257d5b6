// The system font engine as the text tool asks it: fonts by face name and character set,
// glyph indices, glyph outlines after a 2 × 2 transformation, the text and glyph metric
// records, character widths and grey glyph bitmaps. The calls and records keep the shapes the
// text tool and the stored documents know (a font engine answering like the Windows graphics
// interface); the text library fills it over FreeType, HarfBuzz and fontconfig, and tests give
// their own.
//
// A font is named by a TFont. A face name beginning with "@" asks for the vertical form of the
// face: glyphs that stand upright in vertical writing are turned a quarter counter-clockwise,
// so that the vertical transformation stands them up again and lays the others on their side.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/types.h"

namespace vg {

// ---- Fonts and metric records ----

enum TFontStyleBits : Byte { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

// A font as the platform's class library describes it; the size is in points.
struct TFont {
  std::string name;  // face name (UTF-8)
  Integer charset = 1;
  Cardinal color = 0;
  Integer height = 0;
  Integer size = 0;
  Byte style = 0;  // TFontStyleBits
  Integer pitch = 0;
  Integer orientation = 0;
  Integer quality = 0;
  Integer pixelsPerInch = 96;
  friend bool operator==(const TFont&, const TFont&) = default;
};

// The TEXTMETRICW record (60 bytes, natural alignment as the system lays it out).
struct TEXTMETRICW {
  std::int32_t tmHeight, tmAscent, tmDescent, tmInternalLeading, tmExternalLeading;
  std::int32_t tmAveCharWidth, tmMaxCharWidth, tmWeight, tmOverhang;
  std::int32_t tmDigitizedAspectX, tmDigitizedAspectY;
  char16_t tmFirstChar, tmLastChar, tmDefaultChar, tmBreakChar;
  Byte tmItalic, tmUnderlined, tmStruckOut, tmPitchAndFamily, tmCharSet;
  Byte pad[3];
  friend bool operator==(const TEXTMETRICW&, const TEXTMETRICW&) = default;
};
static_assert(sizeof(TEXTMETRICW) == 60);

// The GLYPHMETRICS record (20 bytes): black box, its upper-left corner against the pen (y up)
// and the pen's advance.
struct GLYPHMETRICS {
  Cardinal gmBlackBoxX, gmBlackBoxY;
  TPoint gmptGlyphOrigin;
  std::int16_t gmCellIncX, gmCellIncY;
  friend bool operator==(const GLYPHMETRICS&, const GLYPHMETRICS&) = default;
};
static_assert(sizeof(GLYPHMETRICS) == 20);

// A 16.16 value and point of the outline records.
struct FIXED {
  std::uint16_t fract;
  std::int16_t value;
};
struct POINTFX {
  FIXED x, y;
};
// The transformation of an outline query: x' = eM11·x + eM21·y, y' = eM12·x + eM22·y.
struct MAT2 {
  FIXED eM11, eM12, eM21, eM22;
};
// The widths of one character: lead-in, black box, lead-out.
struct ABC {
  Integer abcA;
  Cardinal abcB;
  Integer abcC;
};

// ---- The outline buffer ----
// glyphOutline with kGgoBezier fills a run of polygon records: a 16-byte header {cb: the
// polygon's bytes with the header, dwType: kTtPolygonType, pfxStart: first point}, followed
// by curve records {wType: kTtPrimLine or kTtPrimCspline (16 bits), cpfx (16 bits), cpfx
// points}. A line record holds one end point per straight piece, a cubic record three points
// (two control points and the end) per curve; each piece starts where the one before ended.
// Points are device pixels, y up, in 16.16.
inline constexpr Cardinal kTtPolygonType = 24;
inline constexpr Word kTtPrimLine = 1;
inline constexpr Word kTtPrimCspline = 3;
inline constexpr Cardinal kTtPolygonHeaderBytes = 16;

enum GlyphFormat : Integer { kGgoNative = 2, kGgoBezier = 3, kGgoGray8 = 6 };
inline constexpr Cardinal kGdiError = 0xFFFFFFFFu;
inline constexpr Word kMissingGlyph = 0xFFFF;

// Character-set bytes that have names of their own in the program.
inline constexpr Integer kAnsiCharset = 0;
inline constexpr Integer kDefaultCharset = 1;
inline constexpr Integer kShiftJisCharset = 128;

namespace platform {

class IFontEngine {
 public:
  virtual ~IFontEngine() = default;
  // True when a family of that face name (case ignored; "@" names the vertical form) is
  // installed with the character set (kDefaultCharset: any).
  virtual bool familyExists(const std::string& face, Integer charset) = 0;
  // The glyph index of ch in the font's face; kMissingGlyph when the face lacks it.
  virtual Word glyphIndex(const TFont& font, char16_t ch) = 0;
  // One outline query: with bufferSize 0 the size the answer needs; otherwise fills buffer
  // (kGgoBezier: the polygon records above; kGgoGray8: rows of (black-box width rounded up to
  // 4) bytes of 0..64, top row first) and answers the bytes written. Fills gm in both cases.
  // kGdiError when the face lacks the character or the buffer is too small. A blank glyph
  // answers 0.
  virtual Cardinal glyphOutline(const TFont& font, Cardinal ch, GlyphFormat format,
                                GLYPHMETRICS& gm, Cardinal bufferSize, void* buffer,
                                const MAT2& mat) = 0;
  // The text metrics of the face that draws ch in the font (a face name that stands for the
  // best face holding each character measures that face); false when the face has no outline
  // metrics (not a scalable face).
  virtual bool outlineTextMetrics(const TFont& font, char16_t ch, TEXTMETRICW& tm) = 0;
  // The widths of the characters first..last into abc (last − first + 1 records).
  virtual bool charABCWidths(const TFont& font, Cardinal first, Cardinal last, ABC* abc) = 0;
  // The face a font takes when its own is gone.
  virtual std::string defaultFace() = 0;
};

// The engine the program installed at start-up (nil until then, and in tests that install
// none).
IFontEngine* fontEngine();
// Installs the engine (nil removes it) and answers the one it replaces.
IFontEngine* setFontEngine(IFontEngine* engine);

}  // namespace platform

// The 16.16 form of a value and back. A value outside the 16.16 range saturates, and NaN
// reads as the lowest value, so every input has a defined result.
constexpr FIXED toFixed(double v) {
  const double scaled = v * 65536.0 + (v < 0 ? -0.5 : 0.5);
  const std::int32_t raw = !(scaled > -2147483648.0) ? INT32_MIN
                           : scaled >= 2147483647.0  ? INT32_MAX
                                                     : static_cast<std::int32_t>(scaled);
  return FIXED{static_cast<std::uint16_t>(raw & 0xFFFF), static_cast<std::int16_t>(raw >> 16)};
}
constexpr double fixedValue(FIXED f) { return f.value + f.fract / 65536.0; }

}  // namespace vg
