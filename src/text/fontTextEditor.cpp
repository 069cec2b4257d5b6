/*
 * Turns keys, typed characters, mouse drags, pastes and undo steps into changes of a working
 * character list, its caret index and its selection. A typed character takes two calls: keyDown
 * puts an edit type into FEditType, and keyPress has applyEdit carry it out, then renders the
 * glyph and lays out caret and text rectangle again. Edits replace a shown selection first and
 * push the entries they touch to the undo history. A selection lives in two places that must
 * agree: FIsSelect on the entries and the ctSelectRange bit in FCaretType.
 */
#include "text/fontTextEditor.h"

#include <algorithm>

#include "core/vch.h"
#include "text/fontGlyph.h"
#include "text/glyphEngine.h"

namespace vg {

namespace {

constexpr char16_t kTab = 9;

// Virtual keys the editor knows.
constexpr Word kVkBack = 8, kVkReturn = 13, kVkSpace = 32, kVkEnd = 35, kVkHome = 36, kVkLeft = 37,
               kVkUp = 38, kVkRight = 39, kVkDown = 40, kVkDelete = 46, kVkProcessKey = 229;

// The keys that type a character (with neither Ctrl nor Alt held).
bool isInputKey(Word key) {
  // Letters and digits are compared as character codes because their virtual keys have the values
  // of '0'..'9' and 'A'..'Z', whatever the Shift state.
  return key == kVkReturn || key == kVkSpace || (key >= '0' && key <= '9') ||
         (key >= 'A' && key <= 'Z') || (key >= 96 && key <= 107) || key == 109 || key == 111 ||
         (key >= 186 && key <= 226) || key == kVkProcessKey;
}

}  // namespace

// A false result does not have to mean a failed rendering: without etAdd nothing is attempted.
bool renderInputGlyph(TFontList* list, Integer index, TEditTypeSet editTypes,
                      platform::IFontEngine& wnd) {
  return editTypes.has(etAdd) && renderTextGlyphs(list, index, index, wnd);
}

// ---- Creation and end ----

TFontTextEditor::TFontTextEditor(platform::IFontEngine* wnd, TPoint dstPos, const sBox& box,
                                 const TFontList* list, bool targetMask, bool makeTextLayer)
    : FWND(wnd),
      FDstPos(dstPos),
      FIsMakeTextLayer(makeTextLayer),
      FUndoMngr(std::make_unique<TTextUndoMngr>()),
      FCaretPos(dstPos) {
  // A box with both sides zero counts as no box and leaves FRenderBox at its default; one non-zero
  // side is enough to take it over.
  if (box.w != 0 || box.h != 0) FRenderBox = box;
  if (list != nullptr) {
    FTextList = std::make_unique<TFontList>();
    FTextList->copyAll(list);
    FTextListOrg = std::make_unique<TFontList>();
    FTextListOrg->copyAll(list);
    // Works on the working copy only, so FTextListOrg keeps the fonts as they were given. It comes
    // before updateDisplayRect because the layout depends on the metrics measured here.
    if (FWND != nullptr) refreshTextGlyphs(FTextList.get(), *FWND);
    updateDisplayRect();
  } else {
    FTextList = std::make_unique<TFontList>();
    FTextList->FMask = targetMask;
  }
}

// The lists, the history and the mask go with their unique_ptr members. FWND is a raw pointer that
// is not deleted here, so it must stay valid for as long as the editor measures or renders.
TFontTextEditor::~TFontTextEditor() = default;

void TFontTextEditor::cancel() {
  if (FTextListOrg != nullptr) FTextList->copyAll(FTextListOrg.get());
}

// A null or empty mask, or a failed resize, returns before FUndoMask is touched, so an earlier
// copy survives.
void TFontTextEditor::setUndoMask(const CBlockVCH* mask) {
  if (mask == nullptr || mask->imageSize.x <= 0 || mask->imageSize.y <= 0) return;
  auto copy = std::make_unique<TChannel>();
  if (!copy->Resize(mask->imageSize.x, mask->imageSize.y)) return;
  // Zeroed first, so a pixel that copyTo might not write reads 0 instead of leftover memory.
  copy->PixelFill(0);
  mask->copyTo(copy.get(), 0, 0, false);
  FUndoMask = std::move(copy);
}

// ---- Queries and selection ----

std::u16string TFontTextEditor::getText() const {
  std::u16string s;
  for (Integer i = 0; i < count(); ++i) s.push_back(charAt(i));
  return s;
}

std::u16string TFontTextEditor::getSelectText() const {
  std::u16string s;
  for (Integer i = 0; i < count(); ++i)
    if (at(i).FIsSelect) s.push_back(charAt(i));
  return s;
}

// Counts entries, so a selected line break adds two, its CR and its LF.
Integer TFontTextEditor::getSelectCount() const {
  Integer n = 0;
  for (Integer i = 0; i < count(); ++i) n += at(i).FIsSelect ? 1 : 0;
  return n;
}

// An empty text leaves the ctSelectRange bit alone; otherwise the caret would be hidden with
// nothing selected.
void TFontTextEditor::selectAll() {
  for (Integer i = 0; i < count(); ++i) at(i).FIsSelect = true;
  if (count() > 0) FCaretType |= ctSelectRange;
}

void TFontTextEditor::selectClear() {
  for (Integer i = 0; i < count(); ++i) at(i).FIsSelect = false;
  FCaretType &= Byte(~ctSelectRange);
}

// Both ends are inclusive, and selectClear also drops ctSelectRange, so a caller that wants the
// selection shown sets the bit afterwards. With 5 entries, setSelect(3, 9) selects 3 and 4.
void TFontTextEditor::setSelect(Integer a, Integer b) {
  selectClear();
  if (count() == 0) return;
  a = std::clamp(a, 0, count() - 1);
  b = std::clamp(b, 0, count() - 1);
  for (Integer i = a; i <= b; ++i) at(i).FIsSelect = true;
}

// ---- Keys ----

bool TFontTextEditor::keyboardAccelarator(Word key, bool shift, bool ctrl, bool alt) {
  Word state = 0;
  if (shift) state |= kShiftDown;
  if (ctrl) state |= kCtrlDown;
  if (alt) state |= kAltDown;
  return keyDown(key, state);
}

// Backspace and typing keys only record the edit type and leave the work to keyPress, while Delete
// edits the list at once. etAdd is withdrawn at the start, so a character arriving after a caret
// key is not inserted.
bool TFontTextEditor::keyDown(Word key, Word shift) {
  FEditType.exclude(etAdd);
  FCaretType |= ctKeyDown;
  if (key == kVkBack) {
    FEditType.include(etBackSpace);
    return true;
  }
  if (isInputKey(key)) {
    // With Ctrl or Alt held the key is a command for the caller, not text, and false reports it as
    // unhandled.
    if ((shift & (kCtrlDown | kAltDown)) != 0) return false;
    FEditType.include(etAdd);
    return true;
  }
  if (key >= kVkEnd && key <= kVkDown) {
    moveCaretByKey(key, shift);
    return true;
  }
  if (key == kVkDelete) {
    FEditType.include(etDelete);
    SSelectRange range;
    applyEdit(range);
    updateCaretPos(FCurIdx);
    updateDisplayRect();
    return true;
  }
  return false;
}

void TFontTextEditor::moveCaretByKey(Word key, Word shift) {
  if (FCurIdx < 0) return;
  const bool withShift = (shift & kShiftDown) != 0;
  // The anchor is set only when a selection starts, so further Shift moves grow or shrink it from
  // the same place. From caret 3, two steps right over plain characters give anchor 3 and caret 5,
  // which selects entries 3 and 4.
  if (withShift && !canShowSelRange()) FSelectStartIdx = FCurIdx;
  const bool ctrl = (shift & kCtrlDown) != 0;
  // In vertical writing the lines are columns running from right to left, so Left goes to the next
  // line, Right to the previous one, and Up and Down step through characters.
  const bool v = vert();
  switch (key) {
    case kVkEnd:
      ctrl ? moveCaretTextEnd() : moveCaretLineEnd();
      break;
    case kVkHome:
      ctrl ? moveCaretTextStart() : moveCaretLineStart();
      break;
    case kVkLeft:
      v ? moveCaretNextLine(true) : moveCaretPrev();
      break;
    case kVkUp:
      v ? moveCaretPrev() : moveCaretPrevLine(false);
      break;
    case kVkRight:
      v ? moveCaretPrevLine(true) : moveCaretNext();
      break;
    case kVkDown:
      v ? moveCaretNext() : moveCaretNextLine(false);
      break;
    default:
      break;
  }
  if (withShift) {
    selectClear();
    FCaretType |= ctSelectRange;
    const Integer a = std::max(0, std::min(FSelectStartIdx, FCurIdx));
    const Integer b = std::max(0, std::max(FSelectStartIdx, FCurIdx));
    // b is exclusive here and may equal count(), the caret position after the last entry.
    if (a >= 0 && a < count() && b >= 0 && b <= count() && b > a)
      for (Integer i = a; i < b; ++i) at(i).FIsSelect = true;
    // Back at the anchor nothing is selected, and dropping the bit lets the caret be drawn again.
    if (a == b) FCaretType &= Byte(~ctSelectRange);
  } else if (canShowSelRange()) {
    selectClear();
  }
}

bool TFontTextEditor::keyPress(char16_t ch) {
  Integer idx = FCurIdx;
  // Index and edit types are saved before applyEdit, which moves FCurIdx past the new character
  // and clears finished edit types. The rendering below needs the place where the character went
  // in.
  const TEditTypeSet types = FEditType;
  FInputChar = ch;
  SSelectRange range;
  applyEdit(range);
  // Typing over a selection inserts at the selection's start, which can differ from the caret's
  // old index.
  if (range.length > 0) idx = range.startIdx;
  if (FWND != nullptr) renderInputGlyph(FTextList.get(), idx, types, *FWND);
  updateCaretPos(FCurIdx);
  updateDisplayRect();
  return true;
}

void TFontTextEditor::keyUp() {
  FCaretType &= Byte(~ctKeyDown);
  FEditType.clear();
}

// ---- Edits ----

bool TFontTextEditor::applyEdit(SSelectRange& range) {
  range = SSelectRange{};
  if (FEditType.has(etAdd) && FInputChar == 0) return false;
  if (!FEditType.has(etAdd) && !FEditType.has(etBackSpace) && !FEditType.has(etDelete))
    return false;
  if (FTextList == nullptr) return false;
  // Has to be decided before deleteSelection, which stores this type with each removed entry and
  // then clears the selection bit tested here.
  FUndoType = canShowSelRange() && FEditType.has(etAdd) ? utAddWithSelect : utNormal;
  range = deleteSelection();
  if (FEditType.has(etBackSpace)) {
    // A removed selection is the whole effect of the key; a neighbouring character goes only when
    // nothing was selected.
    if (range.length == 0) deleteBackward(FCurIdx);
    FEditType.exclude(etBackSpace);
    return true;
  }
  if (FEditType.has(etDelete)) {
    if (range.length == 0) deleteForward(FCurIdx);
    FEditType.exclude(etDelete);
    return true;
  }
  if (range.length > 0) FCurIdx = range.startIdx;
  if (FCurIdx >= 0 && FCurIdx <= count()) insertChar(FCurIdx, FInputChar);
  return true;
}

void TFontTextEditor::pushEntry(Integer index, TEditType t) {
  FUndoMngr->pushUndo(at(index), index, t, FUndoType);
}

// Expects the selected entries to be adjacent: it counts them and then removes that many from the
// first one on. With entries 2..4 selected it removes index 2 three times, since the rest move
// down after each removal.
SSelectRange TFontTextEditor::deleteSelection() {
  SSelectRange r;
  if (!canShowSelRange() || FTextList == nullptr) return r;
  Integer first = -1, n = 0;
  for (Integer i = 0; i < count(); ++i)
    if (at(i).FIsSelect) {
      if (first < 0) first = i;
      ++n;
    }
  if (first >= 0) {
    r.startIdx = first;
    r.length = n;
    r.endIdx = first + n - 1;
    for (Integer k = 0; k < n && first < count(); ++k) {
      // The history is given the entry while it is still in the list; after remove the index would
      // name its successor.
      pushEntry(first, etDelete);
      FTextList->remove(first);
    }
    FCurIdx = first;
    updateCaretPos(FCurIdx);
  }
  selectClear();
  return r;
}

void TFontTextEditor::deleteBackward(Integer& i) {
  if (!FEditType.has(etBackSpace)) return;
  if (i > 0 && i <= count()) {
    pushEntry(i - 1, etBackSpace);
    FTextList->remove(i - 1);
    // Removing an LF takes its CR along, so half a line break never remains. In "ab", CR, LF, "c"
    // with i = 4, entry 3 goes, then entry 2, and i ends at 2.
    if (i - 2 >= 0 && i - 2 < count() && charAt(i - 2) == kCR) {
      pushEntry(i - 2, etBackSpace);
      FTextList->remove(i - 2);
      --i;
    }
    --i;
  }
  FEditType.exclude(etBackSpace);
}

void TFontTextEditor::deleteForward(Integer& i) {
  if (!FEditType.has(etDelete)) return;
  if (i >= 0 && i < count()) {
    // Changes made during input-method composition stay out of the undo history.
    const bool record = !FEditType.has(etAddFromIme);
    if (record) pushEntry(i, etDelete);
    FTextList->remove(i);
    // The mirror case of a line break: once the CR at i is removed, its LF has moved to i and goes
    // too. The index itself does not change.
    if (i < count() && charAt(i) == kLF) {
      if (record) pushEntry(i, etDelete);
      FTextList->remove(i);
    }
  }
  FEditType.exclude(etDelete);
}

TFont TFontTextEditor::currentFont() const {
  TFont f;
  applyCurFont(f);
  return f;
}

// Without a window or a font the entry keeps the metrics it has. The mask is not made here; that
// is left to the rendering calls.
void TFontTextEditor::measure(TEditTextData& e) const {
  if (FWND == nullptr || e.FFontData == nullptr || e.FFontData->FFont == nullptr) return;
  e.FFontData->FTextInfo = getCharTextMetric(*FWND, *e.FFontData->FFont, e.FCharacter, vert());
  e.FFontData->FGlyphInfo = getCharGlyphMetrics(*FWND, *e.FFontData->FFont, e.FCharacter, vert());
}

bool TFontTextEditor::render(Integer first, Integer last) {
  return FWND != nullptr && renderTextGlyphs(FTextList.get(), first, last, *FWND);
}

bool TFontTextEditor::insertChar(Integer& i, char16_t ch) {
  TFont font = currentFont();
  if (FWND != nullptr) {
    // A visible character the current face cannot draw gets the engine's default face for this
    // entry only; the editor's current font stays as it is. Blank characters are exempt because
    // having no visible glyph is normal for them.
    TTextGlyphEngine glyphs(FWND);
    if (!glyphs.isBlankGlyph(ch) && !glyphs.hasVisibleGlyph(font, ch))
      font.name = FWND->defaultFace();
  }
  auto entry = std::make_unique<TEditTextData>();
  entry->FFontData = std::make_unique<TFontData>(font);
  entry->FCharacter = ch;
  entry->FStyleData.kerning = FKerning;
  entry->FStyleData.leading = FLeading;
  // Blue, green and red of the current colour, drawn opaque.
  entry->FStyleData.color = sBGRA{FFontColor.b, FFontColor.g, FFontColor.r, 255};
  entry->FStyleData.antialias = true;
  measure(*entry);
  const bool record = !FEditType.has(etAddFromIme);
  // Return is stored as two entries that share font and style. The LF is copied before the CR
  // entry is moved into the list. Inserting at i = 4 puts CR at 4 and LF at 5, and i leaves as 6,
  // behind the pair.
  if (ch == kCR) {
    auto lf = std::make_unique<TEditTextData>();
    lf->copy(*entry);
    lf->FCharacter = kLF;
    FTextList->insert(i, std::move(entry));
    if (record) pushEntry(i, etAdd);
    FTextList->insert(i + 1, std::move(lf));
    ++i;
    if (record) pushEntry(i, etAdd);
  } else {
    FTextList->insert(i, std::move(entry));
    if (record) pushEntry(i, etAdd);
    // The line break after the character takes its font and style.
    if (i + 1 < count() && charAt(i + 1) == kCR) {
      const TEditTextData& c = at(i);
      auto follow = [&](TEditTextData& e) {
        TFont& f = *e.FFontData->FFont;
        f.name = c.FFontData->FFont->name;
        f.charset = c.FFontData->FFont->charset;
        f.size = c.FFontData->FFont->size;
        f.style = c.FFontData->FFont->style;
        e.FStyleData = c.FStyleData;
        measure(e);
      };
      TEditTextData& cr = at(i + 1);
      if (cr.FFontData == nullptr) cr.FFontData = std::make_unique<TFontData>(font);
      if (cr.FFontData->FFont == nullptr) cr.FFontData->FFont = std::make_unique<TFont>(font);
      follow(cr);
      if (i + 2 < count() && charAt(i + 2) == kLF) {
        TEditTextData& lf = at(i + 2);
        if (lf.FFontData == nullptr) lf.FFontData = std::make_unique<TFontData>(font);
        if (lf.FFontData->FFont == nullptr) lf.FFontData->FFont = std::make_unique<TFont>(font);
        follow(lf);
      } else {
        // A CR without its LF gets one here, which restores the pair the caret and delete code
        // rely on. The mask and outline copied from the character are dropped, since they show its
        // shape and not a line break.
        auto lf = std::make_unique<TEditTextData>();
        lf->copy(c);
        lf->FCharacter = kLF;
        lf->FMask.reset();
        lf->outline.clear();
        measure(*lf);
        FTextList->insert(i + 2, std::move(lf));
        if (record) pushEntry(i + 2, etAdd);
      }
    }
  }
  ++i;
  return true;
}

// ---- Mouse ----

void TFontTextEditor::mouseDown(Word, TPoint p) {
  // The right and bottom edges are outside. A press beyond the text's rectangle changes neither
  // caret nor selection.
  if (!(p.x >= FDisplayRect.x0 && p.x < FDisplayRect.x1 && p.y >= FDisplayRect.y0 &&
        p.y < FDisplayRect.y1))
    return;
  if (canShowSelRange()) selectClear();
  setCaretByPoint(p);
  FDownCurIdx = FCurIdx;
}

bool TFontTextEditor::mouseHold(Word, TPoint p) {
  if (count() == 0) return false;
  if (!canShowSelRange()) FSelectStartIdx = FCurIdx;
  // A drag past the text box is held at its edge and still finds a caret position. std::clamp
  // needs the box's width and height to be non-negative.
  p.x = std::clamp(p.x, FRenderBox.x, FRenderBox.x + FRenderBox.w);
  p.y = std::clamp(p.y, FRenderBox.y, FRenderBox.y + FRenderBox.h);
  setCaretByPoint(p);
  Integer a, b;
  // Caret positions become an inclusive entry range. Pressed at 5, a drag to 8 gives 5..7 and a
  // drag to 2 gives 2..4; at 5 itself the range is 5..4, which is empty.
  if (FDownCurIdx < FCurIdx) {
    a = FDownCurIdx;
    b = FCurIdx - 1;
  } else {
    a = FCurIdx;
    b = FDownCurIdx - 1;
  }
  if (a == FSelRange.startIdx && b == FSelRange.endIdx) return false;
  FSelRange.startIdx = a;
  FSelRange.endIdx = b;
  FSelRange.length = b - a + 1;
  selectClear();
  // An empty range must not reach setSelect, whose clamping could turn it into a selected entry:
  // 0..-1 would become 0..0.
  if (b >= a) {
    setSelect(a, b);
    FCaretType |= ctSelectRange;
  }
  return true;
}

// Caret and text rectangle shift by the same distance as the text's position, so the list need not
// be laid out again.
void TFontTextEditor::textMove(Word, TPoint d) {
  FDstPos.x += d.x;
  FDstPos.y += d.y;
  FCaretPos.x += d.x;
  FCaretPos.y += d.y;
  FDisplayRect.x0 += d.x;
  FDisplayRect.x1 += d.x;
  FDisplayRect.y0 += d.y;
  FDisplayRect.y1 += d.y;
}

// ---- Clipboard ----

std::u16string TFontTextEditor::copyText() {
  FCopyText = std::make_unique<TFontList>();
  for (Integer i = 0; i < count(); ++i)
    if (at(i).FIsSelect) {
      auto c = std::make_unique<TEditTextData>();
      c->copy(at(i));
      c->FIsSelect = false;  // pasted copies are not selected
      FCopyText->add(std::move(c));
    }
  return getSelectText();
}

// Only deletes, so copyText has to be called first, while the entries are still selected.
void TFontTextEditor::cutText() {
  if (FTextList != nullptr) deleteSelection();
}

void TFontTextEditor::pasteText(const std::u16string& s) {
  if (s.empty() || FTextList == nullptr) return;
  FEditType.include(etAdd);
  // The formatted copies are used only if the pasted text matches them character for character;
  // otherwise the text is typed in with the current font.
  bool internal = FCopyText != nullptr && FCopyText->count() == Integer(s.size());
  for (Integer k = 0; internal && k < Integer(s.size()); ++k)
    internal = FCopyText->get(k)->FCharacter == s[std::size_t(k)];
  if (internal) {
    Integer at = FCurIdx;
    TTextUndoType undoType = FUndoType;
    if (canShowSelRange()) {
      FUndoType = utAddWithSelect;
      const SSelectRange r = deleteSelection();
      FCaretType &= Byte(~ctSelectRange);
      undoType = utAddWithSelect;
      at = r.startIdx;
    }
    at = std::clamp(at, 0, count());
    for (Integer k = 0; k < FCopyText->count(); ++k) {
      FUndoMngr->pushUndo(*FCopyText->get(k), at, etAdd, undoType);
      // A fresh copy is inserted each time and FCopyText keeps its own, so the same text can be
      // pasted again.
      auto c = std::make_unique<TEditTextData>();
      c->copy(*FCopyText->get(k));
      FTextList->insert(at, std::move(c));
      ++at;
    }
    FCurIdx = at;
    updateCaretPos(FCurIdx);
    updateDisplayRect();
    return;
  }
  for (std::size_t k = 0; k < s.size(); ++k) {
    char16_t ch = s[k];
    // keyPress makes a CR LF pair from one CR, so the LF of a pair is skipped and a lone LF
    // becomes a CR. "a", CR, LF, "b", LF therefore yields two line breaks, not three.
    if (ch == kLF) {
      if (k > 0 && s[k - 1] == kCR) continue;
      ch = kCR;
    } else if (ch == kTab) {
      ch = u' ';
    }
    keyPress(ch);
  }
}

// ---- Undo ----

void TFontTextEditor::undo() {
  if (FTextList == nullptr || FUndoMngr->getUndoCount() == 0) return;
  Integer caret = 0, s = -1, e = -1;
  if (!FUndoMngr->Undo(*FTextList, caret, s, e)) return;
  FCurIdx = std::clamp(caret, 0, count());
  updateCaretPos(FCurIdx);
  updateDisplayRect();
  // A range comes back only when the step restored entries to show; the initial -1 values
  // otherwise lead to clearing the selection. setSelect runs first because it resets the bit set
  // after it.
  if (s >= 0 && e >= 0 && e >= s) {
    setSelect(s, e);
    FCaretType |= ctSelectRange;
  } else {
    selectClear();
  }
}

void TFontTextEditor::redo() {
  if (FTextList == nullptr || FUndoMngr->getRedoCount() == 0) return;
  Integer caret = 0, s = -1, e = -1;
  if (!FUndoMngr->Redo(*FTextList, caret, s, e)) return;
  // Entries put back by the history get their masks made anew before the caret and rectangle are
  // updated.
  if (s >= 0 && e >= s) render(s, e);
  FCurIdx = std::clamp(caret, 0, count());
  updateCaretPos(FCurIdx);
  updateDisplayRect();
  if (s >= 0 && e >= 0 && e >= s) {
    setSelect(s, e);
    FCaretType |= ctSelectRange;
  } else {
    selectClear();
  }
}

// An empty box is not ignored: its corner still counts. {0, 0, 0, 0} with {50, 50, 10, 10} gives
// {0, 0, 60, 60}.
sBox TFontTextEditor::unionBox(const sBox& a, const sBox& b) {
  sBox r;
  r.x = std::min(a.x, b.x);
  r.y = std::min(a.y, b.y);
  r.w = std::max(a.x + a.w, b.x + b.w) - r.x;
  r.h = std::max(a.y + a.h, b.y + b.h) - r.y;
  return r;
}

}  // namespace vg
