// Character formatting: each setting of the font window becomes the current attribute for
// characters typed from then on and, when asked to, changes the selected characters (or the
// character before the caret, the caret's lines, the whole text), recorded for undo, measured
// and rendered again. The other way, the values the font window shows.
#include <algorithm>

#include "text/fontGlyph.h"
#include "text/fontTextEditor.h"

namespace vg {

namespace {

// Creates the font data and the font on first use, so the reference is valid for every entry. Even
// a read through it, such as a comparison in selectedRange, leaves the entry with a font of its
// own.
TFont& fontOf(TEditTextData& e) {
  if (e.FFontData == nullptr) e.FFontData = std::make_unique<TFontData>();
  if (e.FFontData->FFont == nullptr) e.FFontData->FFont = std::make_unique<TFont>();
  return *e.FFontData->FFont;
}

// Touches the one bit and keeps the others. The cast is needed because the bit operations yield an
// int.
void setStyle(TFont& f, Byte bit, bool on) {
  f.style = on ? Byte(f.style | bit) : Byte(f.style & ~bit);
}

}  // namespace

void TFontTextEditor::applyCurFont(TFont& font) const {
  font.name = FFaceName;
  font.charset = FCharSet;
  font.size = FFontSize;
  applyCurFontStyle(font);
}

// Each flag is written whether on or off, so a style bit left in the font from before is cleared
// when the current attribute is off.
void TFontTextEditor::applyCurFontStyle(TFont& font) const {
  setStyle(font, fsItalic, FIsItalic);
  setStyle(font, fsBold, FIsBold);
  setStyle(font, fsUnderline, FIsUnderLine);
  setStyle(font, fsStrikeOut, FIsStrikeLine);
}

// The selected entries from the first one whose value differs (or, with differs nil, from the
// first selected), to the last selected, with the line break after it when one follows.
template <class Differs>
bool TFontTextEditor::selectedRange(Integer& s, Integer& e, Differs differs) const {
  // With entries 2 to 5 selected and 2 already holding the value, the range is 3 to 5; a CR at 6
  // with its LF at 7 makes it 3 to 7. Entries between the two ends belong to the range even when
  // they aren't selected themselves.
  Integer first = -1, last = -1, firstDiffering = -1;
  for (Integer i = 0; i < count(); ++i) {
    if (!at(i).FIsSelect) continue;
    if (first < 0) first = i;
    last = i;
    if (firstDiffering < 0 && differs(at(i))) firstDiffering = i;
  }
  // On false, s and e are left unset, so a caller must return or assign them itself.
  if (first < 0 || firstDiffering < 0) return false;
  s = firstDiffering;
  e = last;
  // The break counts as two entries, CR and LF; the minimum keeps e inside the list when the CR is
  // the last entry.
  if (e + 1 < count() && charAt(e + 1) == kCR) e = std::min(e + 2, count() - 1);
  return true;
}

// The common end of a change, once the entries hold their new values. Measuring comes before
// rendering and the display rectangle. Kerning, leading, alignment and colour pass remeasure as
// false because they leave the glyphs' own measures alone.
void TFontTextEditor::applyRange(Integer s, Integer e, bool remeasure, bool caret) {
  if (remeasure)
    for (Integer i = s; i <= e; ++i) measure(at(i));
  render(s, e);
  updateDisplayRect();
  if (caret) updateCaretPos(FCurIdx);
}

void TFontTextEditor::changeFaceName(const std::string& face, Integer charset, bool update) {
  // The current attributes are set before the update test, so with update false the call still
  // decides how later characters are typed.
  FFaceName = face;
  FCharSet = charset;
  if (!update) return;
  Integer s, e;
  if (!selectedRange(s, e, [&](TEditTextData& d) { return fontOf(d).name != face; })) return;
  // The undo record is taken while the range still has its old values, so this must stay ahead of
  // the loop.
  FUndoMngr->pushUndo(*FTextList, s, e, etChangeFont);
  for (Integer i = s; i <= e; ++i) {
    fontOf(at(i)).name = face;
    fontOf(at(i)).charset = charset;
  }
  applyRange(s, e, true, false);
}

void TFontTextEditor::changeCharset(Integer charset, bool update) {
  FCharSet = charset;
  if (!update) return;
  Integer s, e;
  if (!selectedRange(s, e, [&](TEditTextData& d) { return fontOf(d).charset != charset; })) return;
  for (Integer i = s; i <= e; ++i) fontOf(at(i)).charset = charset;
  applyRange(s, e, true, false);
}

void TFontTextEditor::changeFontSize(Integer size, bool update) {
  FFontSize = size;
  if (!update) return;
  Integer s, e;
  if (!selectedRange(s, e, [&](TEditTextData& d) { return fontOf(d).size != size; })) return;
  FUndoMngr->pushUndo(*FTextList, s, e, etChangeSize);
  for (Integer i = s; i <= e; ++i) fontOf(at(i)).size = size;
  applyRange(s, e, true, false);
}

void TFontTextEditor::changeKerning(Integer kerning, bool update) {
  FKerning = kerning;
  // An empty list has to leave here: the clamp below would get an upper bound of -1, under its
  // lower bound of 0, which std::clamp doesn't allow.
  if (!update || count() == 0) return;
  Integer s, e;
  if (!selectedRange(s, e, [&](TEditTextData& d) { return d.FStyleData.kerning != kerning; })) {
    // Without a range from the selection, the entry before the caret takes the kerning: caret 5
    // changes entry 4, and caret 0 is clamped to entry 0.
    s = e = std::clamp(FCurIdx - 1, 0, count() - 1);
  }
  FUndoMngr->pushUndo(*FTextList, s, e, etChangeKerning);
  for (Integer i = s; i <= e; ++i) at(i).FStyleData.kerning = kerning;
  applyRange(s, e, false, true);
}

void TFontTextEditor::changeLeading(Integer leading, bool update) {
  FLeading = leading;
  if (!update || count() == 0) return;
  // Leading belongs to whole lines, so a and b mark only the entries whose lines are wanted. A
  // caret after the last entry is clamped onto that entry.
  Integer a = std::clamp(FCurIdx, 0, count() - 1), b = a;
  if (canShowSelRange()) {
    Integer firstDiffering = -1, lastSelected = -1;
    for (Integer i = 0; i < count(); ++i) {
      if (!at(i).FIsSelect) continue;
      lastSelected = i;
      if (firstDiffering < 0 && at(i).FStyleData.leading != leading) firstDiffering = i;
    }
    if (lastSelected >= 0) {
      // When all the selected entries already have this leading, the range shrinks to the line of
      // the last one.
      a = firstDiffering >= 0 ? firstDiffering : lastSelected;
      b = lastSelected;
    }
  }
  // Whole lines: from after the line feed before a to the line feed after b's line.
  Integer s = 0;
  // In "ab", CR, LF, "cd", CR, LF, "ef" the caret at 5 finds the LF at 3, so s is 4; the CR at 6
  // then gives e as 7, the LF that closes the line. With no break found, the ends of the text
  // stand.
  for (Integer i = a; i >= 0; --i)
    if (charAt(i) == kLF) {
      s = i + 1;
      break;
    }
  Integer e = count() - 1;
  for (Integer i = b; i < count(); ++i)
    if (charAt(i) == kCR) {
      e = std::min(i + 1, count() - 1);
      break;
    }
  // If the text ends in a line feed and the caret is behind it, a is that LF and s becomes
  // count(), past e: there is no line to change.
  if (s > e) return;
  FUndoMngr->pushUndo(*FTextList, s, e, etChangeLeading);
  for (Integer i = s; i <= e; ++i) at(i).FStyleData.leading = leading;
  applyRange(s, e, false, false);
}

void TFontTextEditor::changeItalic(bool flag, bool update) {
  FIsItalic = flag;
  if (!update) return;
  Integer s, e;
  // The test accepts every entry, so the range starts at the first selected one and a mixed
  // selection ends up uniform.
  if (!selectedRange(s, e, [](TEditTextData&) { return true; })) return;
  FUndoMngr->pushUndo(*FTextList, s, e, etChangeItalic);
  for (Integer i = s; i <= e; ++i) setStyle(fontOf(at(i)), fsItalic, flag);
  applyRange(s, e, true, false);
}

void TFontTextEditor::changeBold(bool flag, bool update) {
  FIsBold = flag;
  if (!update) return;
  Integer s, e;
  if (!selectedRange(s, e, [](TEditTextData&) { return true; })) return;
  FUndoMngr->pushUndo(*FTextList, s, e, etChangeBold);
  for (Integer i = s; i <= e; ++i) setStyle(fontOf(at(i)), fsBold, flag);
  applyRange(s, e, true, false);
}

void TFontTextEditor::changeUnderline(bool flag, bool update) {
  FIsUnderLine = flag;
  if (!update) return;
  Integer s, e;
  if (!selectedRange(s, e, [](TEditTextData&) { return true; })) return;
  for (Integer i = s; i <= e; ++i) setStyle(fontOf(at(i)), fsUnderline, flag);
  applyRange(s, e, true, false);
}

void TFontTextEditor::changeStrikeLine(bool flag, bool update) {
  FIsStrikeLine = flag;
  if (!update) return;
  Integer s, e;
  if (!selectedRange(s, e, [](TEditTextData&) { return true; })) return;
  for (Integer i = s; i <= e; ++i) setStyle(fontOf(at(i)), fsStrikeOut, flag);
  applyRange(s, e, true, false);
}

void TFontTextEditor::changeVert(bool flag, bool update) {
  // The direction belongs to the list and not to single characters, so there is no current
  // attribute to set when update is false.
  if (!update || FTextList == nullptr || flag == FTextList->FVert) return;
  const Integer e = count() - 1;
  FUndoMngr->pushUndo(*FTextList, 0, e, etChangeVert);
  FTextList->FVert = flag;
  // In an empty text e is -1 and there is nothing to measure or render, but the display rectangle
  // and the caret still depend on the direction.
  if (e >= 0)
    applyRange(0, e, true, true);
  else {
    updateDisplayRect();
    updateCaretPos(FCurIdx);
  }
}

void TFontTextEditor::changeAlign(TTextAlignType align, bool update) {
  if (!update || FTextList == nullptr || align == FTextList->FAlign) return;
  const Integer e = count() - 1;
  FUndoMngr->pushUndo(*FTextList, 0, e, etChangeAlign);
  FTextList->FAlign = align;
  if (e >= 0)
    applyRange(0, e, false, true);
  else {
    updateDisplayRect();
    updateCaretPos(FCurIdx);
  }
}

void TFontTextEditor::changeColor(Integer red, Integer green, Integer blue, bool update) {
  // Out-of-range parts are clamped before the cast to Byte: 300 becomes 255 instead of wrapping to
  // 44. Alpha isn't touched, here or in the entries.
  FFontColor.r = Byte(std::clamp(red, 0, 255));
  FFontColor.g = Byte(std::clamp(green, 0, 255));
  FFontColor.b = Byte(std::clamp(blue, 0, 255));
  if (!update) return;
  Integer s, e;
  if (!selectedRange(s, e, [](TEditTextData&) { return true; })) return;
  FUndoMngr->pushUndo(*FTextList, s, e, etChangeColor);
  for (Integer i = s; i <= e; ++i) {
    sBGRA& c = at(i).FStyleData.color;
    c.r = FFontColor.r;
    c.g = FFontColor.g;
    c.b = FFontColor.b;
  }
  applyRange(s, e, false, false);
}

bool TFontTextEditor::getFontWinInfo(SFontWinInfo& info) {
  if (FTextList == nullptr || count() == 0) return false;
  // Without a selection the window shows the character before the caret, or the first one when the
  // caret is at 0.
  const Integer ref = std::clamp(FCurIdx - 1, 0, count() - 1);
  auto take = [&](TEditTextData& e) {
    const TFont& f = fontOf(e);
    info.faceName = f.name;
    info.charSet = Byte(f.charset);
    info.pointNum = f.size;
    info.kerning = e.FStyleData.kerning;
    info.leading = e.FStyleData.leading;
    info.color = e.FStyleData.color;
    info.italic = (f.style & fsItalic) != 0;
    info.bold = (f.style & fsBold) != 0;
  };
  bool found = false;
  if (canShowSelRange()) {
    for (Integer i = 0; i < count(); ++i) {
      if (!at(i).FIsSelect) continue;
      if (!found) {
        take(at(i));
        found = true;
        continue;
      }
      const TFont& f = fontOf(at(i));
      // Italic and bold show as on only if all selected entries have them. Italic, plain, italic
      // turns the flag off at the second entry, and the third can't turn it on again. The other
      // values stay those of the first selected entry.
      if (((f.style & fsItalic) != 0) != info.italic) info.italic = false;
      if (((f.style & fsBold) != 0) != info.bold) info.bold = false;
    }
  }
  if (!found) take(at(ref));
  info.align = FTextList->FAlign;
  info.vert = FTextList->FVert;
  // Asking for the values also has an effect: the italic and bold shown become current for the
  // next typed characters.
  FIsItalic = info.italic;
  FIsBold = info.bold;
  return true;
}

// Loads the current attributes from the entry at the caret itself, unlike getFontWinInfo, which
// looks at the one before it. At the end of the text this is the last entry.
void TFontTextEditor::setCurIdxParam() {
  if (FTextList == nullptr || count() == 0) return;
  TEditTextData& e = at(std::clamp(FCurIdx, 0, count() - 1));
  const TFont& f = fontOf(e);
  FFaceName = f.name;
  FCharSet = f.charset;
  FFontSize = f.size;
  FIsItalic = (f.style & fsItalic) != 0;
  FIsBold = (f.style & fsBold) != 0;
  FIsUnderLine = (f.style & fsUnderline) != 0;
  FIsStrikeLine = (f.style & fsStrikeOut) != 0;
  FKerning = e.FStyleData.kerning;
  FLeading = e.FStyleData.leading;
  FFontColor = e.FStyleData.color;
}

}  // namespace vg
