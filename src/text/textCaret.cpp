// The editor's geometry: the line walk over the character list (horizontal lines going down,
// vertical columns going left), and the caret, pointer, selection and text rectangle built on
// it. Nothing is cached; every question walks from the first entry.
#include <algorithm>

#include "layers/textLayout.h"
#include "text/fontGlyph.h"
#include "text/fontTextEditor.h"
#include "text/textWalk.h"

namespace vg {

// ---- The walk ----

TextWalk::TextWalk(const TFontTextEditor& editor, bool aligned)
    : ed(editor), list(*editor.FTextList), vertical(list.FVert), alignedLines(aligned) {
  // The widest line is needed only to shift lines that are not left-aligned, so a left-aligned
  // walk skips that measurement.
  if (alignedLines && list.FAlign != taLeft) maxWidth = list.getMaxLineWidth();
  const TPoint d = ed.FDstPos;
  if (vertical) {
    right = d.x;
    // In vertical text the origin is the right edge of the first column, and the left edge lies
    // one line ascent from it. With right 100 and ascent 16, left is 84. Empty text gives a column
    // of no width.
    Integer A = 0, D = 0, s = 0;
    if (!ed.getLineMetrics(A, D, s, 0)) A = 0;
    left = right - A;
    y = d.y - offset(0);
  } else {
    x = d.x - offset(0);
    y = d.y;
  }
}

Integer TextWalk::offset(Integer lineStart) const {
  return alignedLines ? lineOffsetWith(list, maxWidth, Word(lineStart)) : 0;
}

Integer TextWalk::advance(Integer i) const {
  const GLYPHMETRICS& g = list.get(i)->FFontData->FGlyphInfo;
  return vertical ? g.gmCellIncY : g.gmCellIncX;
}

// Collects the largest descent and internal leading of the current line. lineBreak spaces the next
// line with them, so a caller must see the line's entries, the line feed included, before
// breaking.
void TextWalk::see(Integer i) {
  const TEXTMETRICW& tm = list.get(i)->FFontData->FTextInfo;
  lineD = std::max(lineD, Integer(tm.tmDescent));
  lineIL = std::max(lineIL, Integer(tm.tmInternalLeading));
}

// Kerning is added after the cell's advance, so it moves the next character and not this one.
void TextWalk::pass(Integer i) {
  const Integer step = advance(i) + list.get(i)->FStyleData.kerning;
  if (vertical)
    y += step;
  else
    x += step;
}

// Moves the pen to the start of the line after the line feed at lf. When no next ascent can be
// found it returns false and leaves the pen where it was, so callers stop walking.
bool TextWalk::lineBreak(Integer lf) {
  Integer next = 0;
  if (!ed.getNextLineAscent(next, lf)) return false;
  const Integer leading = list.get(lf)->FStyleData.leading;
  const TPoint d = ed.FDstPos;
  if (vertical) {
    // The gap between two columns is internal leading plus leading. From left 100 with next 16,
    // internal leading 3 and leading 2, the new left is 79 and the new right 95.
    const Integer newLeft = left - (next + lineIL + leading);
    left = newLeft;
    right = newLeft + next;
    y = d.y - offset(lf + 1);
  } else {
    // y is a baseline, so the step is this line's descent, the leading and the next line's ascent:
    // 100 + 4 + 2 + 16 = 122.
    y = y + lineD + leading + next;
    x = d.x - offset(lf + 1);
  }
  // The maxima belong to one line; kept, they would push later lines too far apart.
  lineD = 0;
  lineIL = 0;
  return true;
}

// ---- Metrics ----

sSize TFontTextEditor::getCharAscent(Integer i) const { return FTextList->getFontSize(i); }

sSize TFontTextEditor::getFontAscent(const TFont& font) const {
  TEXTMETRICW tm{};
  if (FWND == nullptr || !FWND->outlineTextMetrics(font, u' ', tm)) return {0, 0};
  return {tm.tmMaxCharWidth,
          vert() ? tm.tmAscent + tm.tmDescent - tm.tmInternalLeading : tm.tmAscent};
}

// Gives the ascent, descent and first index of the line holding entry i. The index i may equal the
// count, as for a caret after the last character, and then means the last entry. On false the
// outputs are untouched, so callers set them beforehand.
bool TFontTextEditor::getLineMetrics(Integer& A, Integer& D, Integer& start, Integer i) const {
  const Integer n = count();
  if (i < 0 || i > n || n == 0) return false;
  if (i == n) i = n - 1;
  start = 0;
  // The search includes i itself, so a line feed counts as part of the line it opens.
  for (Integer j = i; j >= 0; --j)
    if (charAt(j) == kLF) {
      start = j + 1;
      break;
    }
  auto metricsOf = [&](Integer j) {
    A = getCharAscent(j).y;
    D = at(j).FFontData->FTextInfo.tmDescent;
  };
  if (start == n) {
    // The text ends in a line feed and the last line has no entries, so the entry before that line
    // feed lends its metrics. For A, CR, LF the start is 3 and entry 1, the CR, is measured.
    metricsOf(std::max(0, start - 2));
  } else if (charAt(start) == kCR) {
    // An empty line in the middle has no characters to measure; the line feed that opened it is
    // used instead.
    metricsOf(start > 0 ? start - 1 : start);
  } else {
    A = 0;
    D = 0;
    for (Integer j = start; j < n && charAt(j) != kCR; ++j) {
      if (charAt(j) == kLF) continue;
      A = std::max(A, getCharAscent(j).y);
      D = std::max(D, Integer(at(j).FFontData->FTextInfo.tmDescent));
    }
  }
  return true;
}

// Finds the ascent of the line after the one holding i. On the last line, where no line feed
// follows, it measures that line itself. It returns false when the text has no line feed at all.
bool TFontTextEditor::getNextLineAscent(Integer& A, Integer i) const {
  const Integer n = count();
  if (i < 0 || i > n) return false;
  bool anyLF = false;
  for (Integer j = 0; j < n && !anyLF; ++j) anyLF = charAt(j) == kLF;
  if (!anyLF) return false;
  // The line feed found above proves n is at least 1, so this range is valid. It brings a caret at
  // the end back to the last entry.
  i = std::clamp(i, 0, n - 1);
  // The CR of an empty line: the line feed before it.
  if (charAt(i) == kCR && i > 0 && charAt(i - 1) == kLF && !canShowSelRange()) {
    A = getCharAscent(i - 1).y;
    return true;
  }
  Integer lf = -1;
  for (Integer j = i; j < n; ++j)
    if (charAt(j) == kLF) {
      lf = j;
      break;
    }
  Integer start;
  if (lf >= 0) {
    start = lf + 1;
  } else {
    start = 0;
    for (Integer j = i; j >= 0; --j)
      if (charAt(j) == kLF) {
        start = j + 1;
        break;
      }
  }
  Integer best = 0;
  bool visible = false;
  for (Integer j = start; j < n && charAt(j) != kCR; ++j) {
    if (charAt(j) == kLF) continue;
    best = std::max(best, getCharAscent(j).y);
    visible = true;
  }
  // An empty next line takes its height from the line feed before it, at start - 1, which exists
  // only when start is above 0.
  if (!visible) {
    if (start == 0) return false;
    best = getCharAscent(start - 1).y;
  }
  A = best;
  return true;
}

// The nearest CR at or before i ends the line measured; its largest internal leading is taken back
// to the CR before it. Without such a CR the first entry's value is returned.
Integer TFontTextEditor::getPrevLineInternalLeading(Integer i) const {
  const Integer n = count();
  if (n == 0) return 0;
  auto il = [&](Integer j) { return Integer(at(j).FFontData->FTextInfo.tmInternalLeading); };
  for (Integer c = std::min(i, n - 1); c >= 1; --c) {
    if (charAt(c) != kCR) continue;
    if (c == 1) return il(0);
    Integer best = 0;
    for (Integer j = c - 1; j >= 0 && charAt(j) != kCR; --j) best = std::max(best, il(j));
    return best;
  }
  return il(0);
}

// ---- Caret ----

void TFontTextEditor::updateCaretPos(Integer i) {
  // An index outside the text leaves the caret position unchanged.
  const Integer n = count();
  if (i < 0 || i > n) return;
  if (vert() && n == 0) {
    FCaretPos = {FDstPos.x - getFontAscent(currentFont()).y, FDstPos.y};
    return;
  }
  TextWalk w(*this, true);
  // Entry i itself is not passed, so the caret stands in front of it.
  for (Integer j = 0; j < i; ++j) {
    w.see(j);
    const char16_t c = charAt(j);
    if (c == kLF) {
      if (!w.lineBreak(j)) break;
    } else if (c != kCR) {
      w.pass(j);
    }
  }
  // Horizontally the stored point lies on the baseline, vertically on the column's left edge.
  // getCaretPos and the line moves below measure from these.
  FCaretPos = vert() ? TPoint{w.left, w.y} : TPoint{w.x, w.y};
}

bool TFontTextEditor::setCaretByPoint(TPoint p) {
  const Integer n = count();
  auto place = [&](Integer i) {
    FCurIdx = i;
    updateCaretPos(FCurIdx);
    return true;
  };
  if (!vert()) {
    TextWalk w(*this, true);
    Integer A = 0, D = 0, s = 0;
    if (n > 0) getLineMetrics(A, D, s, 0);
    for (Integer i = 0; i < n; ++i) {
      w.see(i);
      const char16_t c = charAt(i);
      const TEditTextData& e = at(i);
      if (c == kCR) {
        if (p.y >= w.y - getCharAscent(i).y && p.y <= w.y + e.FFontData->FTextInfo.tmDescent)
          return place(i);
      } else if (c == kLF) {
        if (!w.lineBreak(i)) return place(n);
        getLineMetrics(A, D, s, std::min(i + 1, n));
      } else {
        const Integer adv = w.advance(i);
        // Only the lower limit of the line is tested, so a point above the text falls to the first
        // line. The line's descent D is used, not the character's own.
        if (p.y <= w.y + D + e.FStyleData.leading / 2) {
          // The nearer side wins: for a cell at 50 with advance 10 and no kerning, 55 puts the
          // caret before the character and 56 to 59 after it. A point further right goes on to the
          // CR, which puts the caret at the line's end.
          if (p.x <= w.x + adv / 2) return place(i);
          if (p.x < w.x + adv + e.FStyleData.kerning) return place(i + 1);
        }
        w.pass(i);
      }
    }
    return place(n);
  }
  if (n == 0) return false;
  TextWalk w(*this, true);
  Integer lmax = 0, ilmax = 0, wmax = 0;
  for (Integer i = 0; i < n; ++i) {
    const char16_t c = charAt(i);
    const TEditTextData& e = at(i);
    lmax = std::max(lmax, e.FStyleData.leading);
    ilmax = std::max(ilmax, Integer(e.FFontData->FTextInfo.tmInternalLeading));
    if (c == kCR) {
      if (p.x >= w.left && p.x <= w.left + wmax) return place(i);
    } else if (c == kLF) {
      Integer next = 0;
      if (!getNextLineAscent(next, i)) return place(n);
      // The next column by the largest leading and internal leading of this one.
      w.left = w.left - (next + ilmax + lmax);
      w.right = w.left + next;
      w.y = FDstPos.y - w.offset(i + 1);
      lmax = 0;
      ilmax = 0;
    } else {
      const Integer adv = w.advance(i);
      // Columns run leftwards, so only the left limit is tested and a point right of the text
      // falls to the first column.
      if (p.x >= w.left - e.FStyleData.leading / 2) {
        if (p.y <= w.y + adv / 2) return place(i);
        if (p.y < w.y + adv + e.FStyleData.kerning) return place(i + 1);
        wmax = std::max(wmax, getCharAscent(i).x);
      }
      w.pass(i);
    }
  }
  return place(n);
}

void TFontTextEditor::moveCaretPrev() {
  if (!(FCurIdx > 0 && FCurIdx <= count())) return;
  --FCurIdx;
  // A CR and its line feed are crossed in one step. In A, CR, LF, B the caret goes from 3 to 1,
  // the CR, and moveCaretNext goes back from 1 to 3.
  if (FCurIdx > 0 && charAt(FCurIdx) == kLF) --FCurIdx;
  updateCaretPos(FCurIdx);
}

void TFontTextEditor::moveCaretNext() {
  if (!(FCurIdx >= 0 && FCurIdx <= count())) return;
  if (FCurIdx < count()) ++FCurIdx;
  if (FCurIdx < count() && charAt(FCurIdx) == kLF) ++FCurIdx;
  updateCaretPos(FCurIdx);
}

void TFontTextEditor::moveCaretLineStart() {
  if (!(FCurIdx >= 0 && FCurIdx <= count())) return;
  Integer to = 0;
  // On empty text this starts at -1, the loop does not run and the caret goes to 0.
  for (Integer j = std::min(FCurIdx, count() - 1); j >= 0; --j)
    if (charAt(j) == kLF) {
      to = j + 1;
      break;
    }
  FCurIdx = to;
  updateCaretPos(FCurIdx);
}

void TFontTextEditor::moveCaretLineEnd() {
  if (!(FCurIdx >= 0 && FCurIdx <= count())) return;
  Integer to = count();
  for (Integer j = std::max(0, std::min(FCurIdx, count() - 1)); j < count(); ++j)
    if (charAt(j) == kCR) {
      to = j;
      break;
    }
  FCurIdx = to;
  updateCaretPos(FCurIdx);
}

void TFontTextEditor::moveCaretTextStart() {
  FCurIdx = 0;
  updateCaretPos(FCurIdx);
}

void TFontTextEditor::moveCaretTextEnd() {
  FCurIdx = count();
  updateCaretPos(FCurIdx);
}

void TFontTextEditor::moveCaretPrevLine(bool v) {
  if (!(FCurIdx > 0 && FCurIdx <= count())) return;
  Integer A = 0, D = 0, start = 0;
  if (!getLineMetrics(A, D, start, FCurIdx)) return;
  if (start == 0) {
    moveCaretTextStart();
    return;
  }
  // The line feed ending the previous line holds the leading that lineBreak put between the two
  // lines, so the same amount is taken back here. With baseline 122, ascent 16 and leading 2 the
  // point is at 103, inside a previous line with baseline 100 and descent 4.
  const Integer L = at(start - 1).FStyleData.leading;
  if (v)
    setCaretByPoint({FCaretPos.x + A + getPrevLineInternalLeading(FCurIdx) + L, FCaretPos.y});
  else
    setCaretByPoint({FCaretPos.x, FCaretPos.y - A - L - 1});
}

void TFontTextEditor::moveCaretNextLine(bool v) {
  if (!(FCurIdx >= 0 && FCurIdx < count())) return;
  Integer A = 0;
  if (!getNextLineAscent(A, FCurIdx)) {
    moveCaretLineEnd();
    return;
  }
  // The point need not reach the next baseline. From 100 with ascent 16 and leading 2 it is at
  // 118, below the current line's limit and above the next baseline at 122, so setCaretByPoint
  // picks the next line.
  const Integer L = at(FCurIdx).FStyleData.leading;
  if (v)
    setCaretByPoint({FCaretPos.x - A - L, FCaretPos.y});
  else
    setCaretByPoint({FCaretPos.x, FCaretPos.y + A + L});
}

void TFontTextEditor::getCaretPos(TPoint& start, TPoint& end) const {
  const Integer n = count();
  Integer asc = 0, desc = 0, lineA = 0;
  if (n > 0) {
    // The caret takes its size from the character before it, or from the first entry at index 0.
    const Integer ref = FCurIdx == 0 ? 0 : std::clamp(FCurIdx - 1, 0, n - 1);
    asc = getCharAscent(ref).y;
    desc = at(ref).FFontData->FTextInfo.tmDescent;
    Integer D = 0, s = 0;
    if (!getLineMetrics(lineA, D, s, ref)) lineA = asc;
  } else {
    const TFont f = currentFont();
    asc = getFontAscent(f).y;
    desc = FWND != nullptr ? getCharTextMetric(*FWND, f, u' ', vert()).tmDescent : 0;
    lineA = asc;
  }
  const TPoint c = FCaretPos;
  if (vert()) {
    // In vertical text the caret is a level bar that reaches from the descent left of the column's
    // edge across the line's ascent.
    start = {c.x - desc, c.y};
    end = {c.x + lineA, c.y};
  } else {
    start = {c.x, c.y - asc};
    end = {c.x, c.y + desc};
  }
}

// ---- Selection and the text's rectangle ----

void TFontTextEditor::getSelectRect(std::vector<sRect>& rects) const {
  rects.clear();
  if (!canShowSelRange() || FTextList == nullptr) return;
  if (vert())
    getSelectRectVertical(rects);
  else
    getSelectRectHorizon(rects);
}

void TFontTextEditor::getSelectRectHorizon(std::vector<sRect>& rects) const {
  rects.clear();
  TextWalk w(*this, true);
  // True once the current line has its rectangle. Further selected characters of that line widen
  // it, and the line feed clears it so the next line starts its own.
  bool open = false;
  Integer lineX = w.x;
  for (Integer i = 0; i < count(); ++i) {
    w.see(i);
    const char16_t c = charAt(i);
    const TEditTextData& e = at(i);
    if (c == kLF) {
      open = false;
      if (!w.lineBreak(i)) break;
      lineX = w.x;
    } else if (c != kCR) {
      if (e.FIsSelect) {
        const sRect box{w.x, w.y - getCharAscent(i).y, w.x + w.advance(i) + e.FStyleData.kerning,
                        w.y + e.FFontData->FTextInfo.tmDescent};
        if (!open) {
          rects.push_back(box);
          open = true;
        } else {
          sRect& r = rects.back();
          // Negative kerning can carry the pen back past the line's start; the left edge is held
          // there.
          r.x0 = std::max(std::min(r.x0, box.x0), lineX);
          r.y0 = std::min(r.y0, box.y0);
          r.x1 = std::max(r.x1, box.x1);
          r.y1 = std::max(r.y1, box.y1);
        }
      }
      w.pass(i);
    }
  }
}

void TFontTextEditor::getSelectRectVertical(std::vector<sRect>& rects) const {
  rects.clear();
  TextWalk w(*this, true);
  bool open = false;
  Integer lineY = w.y;
  for (Integer i = 0; i < count(); ++i) {
    w.see(i);
    const char16_t c = charAt(i);
    const TEditTextData& e = at(i);
    if (c == kLF) {
      open = false;
      if (!w.lineBreak(i)) break;
      lineY = w.y;
    } else if (c != kCR) {
      if (e.FIsSelect) {
        const Integer A = w.right - w.left;
        // The box covers the column and reaches a tenth of the character's ascent further left:
        // with left 84 and ascent 16 it starts at 83.
        const sRect box{w.right - A - getCharAscent(i).y / 10, w.y, w.right,
                        w.y + w.advance(i) + e.FStyleData.kerning};
        if (!open) {
          rects.push_back(box);
          open = true;
        } else {
          sRect& r = rects.back();
          r.x0 = std::min(r.x0, box.x0);
          r.y0 = std::max(std::min(r.y0, box.y0), lineY);
          r.x1 = std::max(r.x1, box.x1);
          r.y1 = std::max(r.y1, box.y1);
        }
      }
      w.pass(i);
    }
  }
}

void TFontTextEditor::updateDisplayRect() {
  if (FTextList == nullptr) return;
  // The rectangle starts as the single point FDstPos and only grows, so that point is always part
  // of it, and is all of it for empty text.
  FDisplayRect = {FDstPos.x, FDstPos.y, FDstPos.x, FDstPos.y};
  const Integer n = count();
  if (n == 0) return;
  auto unite = [this](const sRect& b) {
    FDisplayRect.x0 = std::min(FDisplayRect.x0, b.x0);
    FDisplayRect.y0 = std::min(FDisplayRect.y0, b.y0);
    FDisplayRect.x1 = std::max(FDisplayRect.x1, b.x1);
    FDisplayRect.y1 = std::max(FDisplayRect.y1, b.y1);
  };
  TextWalk w(*this, true);
  // A line without visible characters still shows its line feed's one-pixel box.
  auto emptyLine = [&](Integer lf) {
    const TEditTextData& e = at(lf);
    const Integer A = getCharAscent(lf).y, d = e.FFontData->FTextInfo.tmDescent;
    if (vert())
      unite({w.right - (A + d), w.y, w.right, w.y + e.FStyleData.kerning + 1});
    else
      unite({w.x, w.y - A, w.x + 1, w.y + d});
  };
  bool visible = false;
  for (Integer i = 0; i < n; ++i) {
    w.see(i);
    const char16_t c = charAt(i);
    const TEditTextData& e = at(i);
    if (c == kLF) {
      // This must come before the line break, while the pen is still on the empty line.
      if (!visible) emptyLine(i);
      visible = false;
      if (!w.lineBreak(i)) return;
      // A line feed at the very end opens a line with no entries of its own, so its box is added
      // again at the new pen position.
      if (i == n - 1) emptyLine(i);
    } else if (c != kCR) {
      visible = true;
      const Integer A = getCharAscent(i).y, d = e.FFontData->FTextInfo.tmDescent;
      // Negative kerning moves the pen back but does not narrow the glyph's cell: advance 10 with
      // kerning -3 still covers 10, while the pen moves 7.
      const Integer ext = w.advance(i) + std::max(e.FStyleData.kerning, 0);
      if (vert())
        unite({w.right - (A + d), w.y, w.right, w.y + ext});
      else
        unite({w.x, w.y - A, w.x + ext, w.y + d});
      w.pass(i);
    }
  }
}

}  // namespace vg
