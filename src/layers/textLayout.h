// Layout of a text layer's characters: line queries and the rectangle a text covers.
//
// Every character carries its own metrics, so each line gets its own height (its largest
// ascent; in vertical writing its largest em height as the column's width) and each line is
// aligned on its own against the text position. Horizontal lines run left to right and go
// down; vertical columns run top to bottom and go right to left. A line break is the pair
// carriage return, line feed. The layout reads the stored metric records only, never a font.
//
// The list's own members (fontList.h) do the drawing: TFontList::drawToImage, drawToMask and
// the line queries getLineStart, getLineEnd, getMaxLineWidth and getLineOffset.
#pragma once

#include "core/types.h"
#include "layers/fontList.h"

namespace vg {

// The width (16 bits) of the line holding index: the span of its pen positions, every
// character's advance (gmCellIncX, or gmCellIncY in vertical writing) followed by its kerning.
// start is set to 0 (the line's own origin) and endAdvance to the line's length without the
// last kerning. 0 for an empty list.
Word getLineExtent(const TFontList& list, Word index, Integer& start, Integer& endAdvance);

// The largest height (getFontSize y) of the line after the first line feed at or after index;
// an empty next line is measured by that line feed; without a line feed, the line from index.
// False for a nil list and a start outside it (h unchanged), else whether some character
// raised h above 0.
bool getNextLineHeight(Integer& h, const TFontList* list, Integer index);

// The largest height of the line holding index (count counts as the last character); an
// empty line takes its carriage return's height, the empty line after a final line feed that
// line feed's. False for a nil list, an index outside 0..count and an empty list.
bool getLineHeight(Integer& h, const TFontList* list, Integer index);

// The alignment offset of the line holding index (getLineOffset) with the widest line's width m
// measured once by the caller, for walks over every line.
Integer lineOffsetWith(const TFontList& list, Word m, Word index);

// TFontList::drawToImage with pos as the starting corner, each glyph laid over the image with
// its coverage as an "over" union of the alphas (as text images are drawn), whatever pen the
// caller last prepared; a nil image only measures. rect receives the glyphs' bounds.
void drawTextOver(const TFontList& list, TPoint pos, TRect& rect, TMTC* image);

// The rectangle the text covers laid out at pos (starting from the empty rectangle there).
TRect calcTextRect(const TFontList& list, TPoint pos);

// calcTextRect as a box, computed without overflow; false (box unchanged) when the bounds do
// not fit 32-bit coordinates and sizes.
bool calcTextBox(const TFontList& list, TPoint pos, sBox& box);

}  // namespace vg
