// The data of a text layer: one entry per character (TEditTextData) with its own font and
// metrics (TFontData), style, rendered coverage mask and flattened glyph outline, and the
// ordered list of those entries (TFontList) with the text's alignment and writing direction.
// Also the containers of glyph outlines the text tool builds, the rendering of stored outlines
// back into masks, and the glyph tests, all through a glyph interface the text tool installs
// (without one nothing is rendered and the tests answer false).
//
// Fonts are a portable descriptor; the Windows metric records are kept as their packed 60- and
// 20-byte forms because documents and recordings store them byte for byte.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/channel.h"
#include "core/types.h"
#include "platform/fontEngine.h"

namespace vg {

class TMTC;

// ---- Fonts and metrics (TFont and the metric records: platform/fontEngine.h) ----

class TFontData {
 public:
  TFontData() = default;
  // Its own font copied from f; metrics zero.
  explicit TFontData(const TFont& f) : FFont(std::make_unique<TFont>(f)) {}
  // Font (made when missing) and both metric records.
  void copy(const TFontData& src);
  // Drops italic, bold, underline and strike-out.
  void initFontStyle();

  std::unique_ptr<TFont> FFont;
  TEXTMETRICW FTextInfo{};
  GLYPHMETRICS FGlyphInfo{};
};

// ---- Characters ----

#pragma pack(push, 1)
struct SStyleData {
  Integer kerning = 0;  // extra advance after the character
  Integer leading = 0;  // extra line gap (read from the line-break character)
  sBGRA color{};
  bool border = false, outline = false, antialias = false;
};
#pragma pack(pop)
static_assert(sizeof(SStyleData) == 15);

struct SApproximateCurve {
  TPointF startPoint, endPoint;
};
static_assert(sizeof(SApproximateCurve) == 16);
using TApproximateOutLine = std::vector<SApproximateCurve>;

class TEditTextData {
 public:
  TEditTextData() = default;
  // A deep copy; a source without a mask of positive size leaves this mask as it is.
  void copy(const TEditTextData& src);

  std::unique_ptr<TFontData> FFontData;
  SStyleData FStyleData;
  char16_t FCharacter = 0;
  bool FIsSelect = false;
  std::unique_ptr<TChannel> FMask;
  TApproximateOutLine outline;
};

enum TTextAlignType : Byte { taLeft, taCenter, taRight };

class TFontList {
 public:
  TFontList() = default;
  TFontList(const TFontList&) = delete;
  TFontList& operator=(const TFontList&) = delete;

  Integer count() const { return static_cast<Integer>(m_items.size()); }
  TEditTextData* get(Integer index) const {
    return m_items.at(static_cast<std::size_t>(index)).get();
  }
  // Frees the entry it replaces.
  void put(Integer index, std::unique_ptr<TEditTextData> entry);
  void add(std::unique_ptr<TEditTextData> entry) { m_items.push_back(std::move(entry)); }
  void clear() { m_items.clear(); }
  // Nil does nothing; otherwise every entry becomes a deep copy of the source's, and the
  // alignment, direction and mask flag are copied.
  void copyAll(const TFontList* src);
  // A deep copy of the entry at index is handed back; entry takes its place.
  std::unique_ptr<TEditTextData> replaceData(Integer index, std::unique_ptr<TEditTextData> entry);
  Cardinal calcMemSize() const { return 8 * static_cast<Cardinal>(m_items.size()); }
  // Every character in order without carriage returns and line feeds.
  std::u16string getText() const;
  // (max char width, ascent) horizontally, (max char width, em height) vertically; (0, 0)
  // outside the list.
  sSize getFontSize(Integer index) const;
  // The entry goes in before index (0..count); remove frees the entry at index.
  void insert(Integer index, std::unique_ptr<TEditTextData> entry);
  void remove(Integer index);

  // ---- Lines and layout (textLayout.cpp) ----
  // A line runs from the character after a line feed (or from 0) to the character before the
  // next carriage return (or the last one). Indices and widths are 16-bit, as stored texts
  // and the editor's geometry have them.
  // The first character of the line holding index (clamped into the list); 0 when empty.
  Integer getLineStart(Word index) const;
  // The character before the first carriage return at or after index (-1 for an empty first
  // line); count - 1 when there is none or index lies past the end; 0 when empty.
  Integer getLineEnd(Word index) const;
  // The widest line's extent.
  Word getMaxLineWidth() const;
  // How far the line holding index starts before the text position: 0 left aligned, about
  // half its width centred, its end advance right aligned.
  Integer getLineOffset(Word index) const;
  // Lays the text out with its first baseline (horizontal) or first column's right edge
  // (vertical) at rect's top-left corner and every further line aligned against pos, paints
  // each glyph's coverage in its colour through the current pen surface's final 32-bit put
  // (measuring only with a nil image), and leaves in rect the bounds of the glyphs and the
  // starting corner.
  void drawToImage(TPoint pos, TRect& rect, TMTC* image) const;
  // The same layout; each glyph's coverage is kept in the channel where it is larger.
  void drawToMask(TPoint pos, TRect& rect, TChannel* channel) const;

  TTextAlignType FAlign = taLeft;
  bool FVert = false;
  bool FMask = false;

 private:
  std::vector<std::unique_ptr<TEditTextData>> m_items;
};

// The copier a layer uses for its character list: dst (made when missing) becomes a deep copy.
bool copyFontList(std::shared_ptr<TFontList>& dst, const TFontList& src);

// ---- Outlines ----

struct TCubicBezierCurve {
  TPointF startPoint, controlPointS, controlPointE, endPoint;
};
// One closed contour.
struct TBezierHeader {
  std::vector<std::unique_ptr<TCubicBezierCurve>> curves;
  TCubicBezierCurve* get(Integer i) const { return curves.at(std::size_t(i)).get(); }
  void put(Integer i, std::unique_ptr<TCubicBezierCurve> c) {
    curves.at(std::size_t(i)) = std::move(c);
  }
};
// The contours of one glyph.
struct TOutLine {
  std::vector<std::unique_ptr<TBezierHeader>> contours;
  TBezierHeader* get(Integer i) const { return contours.at(std::size_t(i)).get(); }
  void put(Integer i, std::unique_ptr<TBezierHeader> h) {
    contours.at(std::size_t(i)) = std::move(h);
  }
  // Both coordinates of every point times factor (as Single).
  void extendPoints(Integer factor);
  // x -= dx, y += dy for every point.
  void addOffset(Single dx, Single dy);
};
struct TApproximateCurve {
  TPointF startPoint, endPoint;
};
struct TApproximateCurveList {
  std::vector<std::unique_ptr<TApproximateCurve>> items;
  TApproximateCurve* get(Integer i) const { return items.at(std::size_t(i)).get(); }
  void put(Integer i, std::unique_ptr<TApproximateCurve> c) {
    items.at(std::size_t(i)) = std::move(c);
  }
};

struct SOutlineEdge {
  TPoint pos;
  Integer status = 0;
};
static_assert(sizeof(SOutlineEdge) == 12);

// dst (or, with nil, a new point the caller owns) := the value + fraction / 65536 per axis.
TPointF* pointFXToPointF(const POINTFX& p, TPointF* dst);
// Bubble sort of the first count edges by pos.x; equal keys keep their order.
void sortOutlineEdges(SOutlineEdge* edges, Integer count, bool ascending);
// 1 when a > b, -1 when a < b, else 0.
void compareSingle(Integer& result, Single a, Single b);

// ---- The glyph interface of the text tool ----

// One glyph to render. With reuse the stored outline and glyph metrics give the coverage and
// the font engine is not asked; without it the character's outline is read from the font and
// the stored outline is rebuilt from it.
struct SGlyphJob {
  char16_t character = 0;
  const TFont* font = nullptr;
  GLYPHMETRICS glyphInfo{};  // read with reuse
  bool vert = false;
  sBGRA color{};
  TApproximateOutLine* outline = nullptr;  // the character's stored outline
  TChannel* target = nullptr;              // receives the coverage; nil for CR and LF
  bool mask = false;
  bool reuse = true;
};

class IGlyphEngine {
 public:
  virtual ~IGlyphEngine() = default;
  virtual bool renderCharGlyph(const SGlyphJob& job) = 0;
  // Reads the character's metrics for the entry's font in the given direction.
  virtual bool readMetrics(TEditTextData& entry, bool vert) = 0;
  virtual bool isBlankGlyph(char16_t c) = 0;
  virtual bool hasVisibleGlyph(const TFont& font, char16_t c) = 0;
};
// Installs the engine (nil removes it) and answers the one it replaces.
IGlyphEngine* setGlyphEngine(IGlyphEngine* engine);

// Renders every entry but the line breaks (which get no mask) from its stored outline and
// metrics into a new mask; stops at the first failure. Nothing is rendered without an engine.
void renderStoredGlyphs(TFontList& list, bool maskFlag);
// Renders entries first..last (stopping at the list's end) afresh from their fonts, each into
// its own mask (made when missing; CR and LF get none). False for a nil list, a negative
// index, no engine, or at the first character that cannot be rendered (the rest are left as
// they were); true also when first > last.
bool renderTextGlyphs(TFontList* list, Integer first, Integer last);
// Rescales every font size by the ratio further from 1 (capped at 999), re-reads the metrics
// and, with halve, halves kerning and leading.
void scaleTextSize(TFontList& list, Single ratioX, Single ratioY, bool halve);
bool isBlankGlyph(char16_t c);
bool hasVisibleGlyph(const TFont& font, char16_t c);

}  // namespace vg
