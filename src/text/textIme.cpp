// Input-method composition inside the text: the composition string replaces its span in the
// list each time it changes, in the current attributes and unrecorded; a commit records the
// span as one undo step that nothing typed later joins. Clause underlines and the candidate
// window's point come from the line walk.
#include <algorithm>
#include <cstring>

#include "text/fontTextEditor.h"
#include "text/textWalk.h"

namespace vg {

void TFontTextEditor::startIME() {
  FEditType.include(etAddFromIme);
  // Must be read before deleteSelection, which takes away the selection it asks about.
  FUndoType = canShowSelRange() ? utAddWithSelect : utNormal;
  deleteSelection();
  // Taken after the deletion, since that may move the caret. FOldCurIdx stays as the anchor of the
  // composition, and the clause and attribute offsets count from it.
  FOldCurIdx = FImeStartIdx = FImeEndIdx = FCurIdx;
}

void TFontTextEditor::inputIME(const std::u16string& s) {
  if (FTextList == nullptr) return;
  if (FImeStartIdx >= 0 && FImeEndIdx > FImeStartIdx) {
    FEditType.include(etDelete);
    FEditType.include(etAddFromIme);
    // Removes the old span by deleting at its start again and again, as later entries move down: a
    // span from 4 up to 7 takes three deletions at 4. The test against count() is made anew each
    // time because the list shrinks.
    for (Integer k = FImeEndIdx - FImeStartIdx; k > 0 && FImeStartIdx < count(); --k) {
      Integer i = FImeStartIdx;
      FEditType.include(etDelete);
      deleteForward(i);
    }
    FEditType.exclude(etDelete);
    FEditType.exclude(etAddFromIme);
  }
  FImeStartIdx = std::clamp(FOldCurIdx, 0, count());
  if (s.empty()) {
    // An empty composition (a cancel) leaves no characters and the caret where it began.
    FImeEndIdx = FImeStartIdx;
    FCurIdx = FImeStartIdx;
    updateCaretPos(FCurIdx);
    updateDisplayRect();
    return;
  }
  FImeEndIdx = FImeStartIdx + Integer(s.size());
  FEditType.include(etAddFromIme);
  Integer at = FImeStartIdx;
  for (char16_t ch : s) insertChar(at, ch);
  FEditType.exclude(etAddFromIme);
  // insertChar moves its index on, so the real end of the span comes from there and replaces the
  // estimate made from the string's length.
  FImeEndIdx = at;
  FCurIdx = FImeEndIdx;
  render(FImeStartIdx, FImeEndIdx - 1);
  updateCaretPos(FCurIdx);
  updateDisplayRect();
}

void TFontTextEditor::endIME() {
  FImeStartIdx = FImeEndIdx = -1;
  FImeCharAttr.clear();
  FImeClause.clear();
  FEditType.exclude(etAddFromIme);
}

void TFontTextEditor::endIME(Integer length, const std::u16string& s) {
  // The committed text becomes the span whatever its length against the shown composition,
  // and the span is recorded as one group.
  if (!s.empty()) inputIME(s);
  // The span must be recorded before endIME() resets its indices to -1. An empty s leaves the
  // shown composition as the committed text.
  if (FImeStartIdx >= 0)
    for (Integer i = FImeStartIdx; i < FImeEndIdx && i < count(); ++i) pushEntry(i, etAddFromIme);
  // Clearing the old edit type closes the undo group, so the next typed character starts another.
  FUndoMngr->setOldEditType(etNone);
  endIME();
  FEditType.include(etImeEndComposition);
  // The number of characters canInputChar will turn away after this commit, held within a Word.
  FImeInputLength = Word(std::clamp(length, 0, 0xFFFF));
}

// Commits the composition as it is shown, with no count of characters to turn away afterwards.
void TFontTextEditor::forceEndIME() {
  if (FImeStartIdx >= 0)
    for (Integer i = FImeStartIdx; i < FImeEndIdx && i < count(); ++i) pushEntry(i, etAddFromIme);
  FUndoMngr->setOldEditType(etNone);
  endIME();
}

void TFontTextEditor::setImeClause(const std::vector<Byte>& bytes) {
  // Four bytes make one value, in the machine's byte order; a remainder is dropped, so 10 bytes
  // give 2 values.
  FImeClause.assign(bytes.size() / 4, 0);
  if (!FImeClause.empty()) std::memcpy(FImeClause.data(), bytes.data(), FImeClause.size() * 4);
}

void TFontTextEditor::editImeProperty(const std::vector<Byte>& attrs,
                                      const std::vector<Byte>& clauses,
                                      const std::u16string& result) {
  if (!result.empty()) {
    // A result closes the running composition and opens a new one at the caret behind it. The
    // attributes and clauses are set afterwards because endIME clears both.
    endIME(Integer(result.size()), result);
    startIME();
  }
  setImeCharAttr(attrs);
  setImeClause(clauses);
}

bool TFontTextEditor::canInputChar(Word) {
  // After a commit of length 2 the next two calls return false, and the second also clears the
  // flag, so the third character is let in.
  if (FImeInputLength == 0 || !FEditType.has(etImeEndComposition)) return true;
  --FImeInputLength;
  if (FImeInputLength == 0) FEditType.exclude(etImeEndComposition);
  return false;
}

sBGRA TFontTextEditor::getImeCharAttrCol(Byte attr) {
  if (attr == 1 || attr == 3) return sBGRA{255, 255, 255, 255};
  return sBGRA{0x44, 0x44, 0x44, 255};
}

TArrayImeClause TFontTextEditor::getImeClauseLine() const {
  TArrayImeClause out;
  // The values are boundaries, one more than there are clauses. With FOldCurIdx 10, the values 0,
  // 3, 5 give the entries 10 to 12 and 13 to 14.
  if (FImeClause.size() <= 1 || FTextList == nullptr) return out;
  const Integer n = count();
  for (std::size_t c = 0; c + 1 < FImeClause.size(); ++c) {
    const Integer a = FOldCurIdx + FImeClause[c];
    const Integer b = FOldCurIdx + FImeClause[c + 1] - 1;
    if (a < 0 || b < a || b >= n) continue;
    // The clause's last character decides its colour; without an attribute for it, 0 is used.
    const std::size_t attr = std::size_t(b - FOldCurIdx);
    SImeClause clause;
    clause.col = getImeCharAttrCol(attr < FImeCharAttr.size() ? FImeCharAttr[attr] : 0);
    TextWalk w(*this, true);
    // The walk starts at entry 0 for each clause, since the pen position depends on all that comes
    // before it.
    for (Integer i = 0; i <= b; ++i) {
      w.see(i);
      const char16_t ch = charAt(i);
      const TEditTextData& e = at(i);
      if (ch == 10) {
        if (!w.lineBreak(i)) break;
        continue;
      }
      if (ch == 13) continue;
      const Integer step = w.advance(i) + e.FStyleData.kerning;
      if (vert()) {
        if (i == a) clause.rect = {w.right, w.y + 2, w.right + 2, w.y + step + 2};
        if (i == b) clause.rect.y1 = std::max(w.y + step, clause.rect.y1) - 2;
      } else {
        const Integer d = e.FFontData->FTextInfo.tmDescent;
        if (i == a) clause.rect = {w.x + 2, w.y + d, w.x + step + 2, w.y + d + 2};
        // The line is drawn in by 2 at both ends so that neighbouring clauses stay apart. Two
        // characters 20 wide from x 100 give 102 to 138. For a single character the maximum keeps
        // its own end: 122 less 2, so 102 to 120.
        if (i == b) clause.rect.x1 = std::max(w.x + step, clause.rect.x1) - 2;
      }
      w.pass(i);
    }
    out.push_back(clause);
  }
  return out;
}

bool TFontTextEditor::getImeCandidatePos(TPoint& p) const {
  if (FTextList == nullptr) return false;
  Integer target = -1;
  for (std::size_t k = 0; k < FImeCharAttr.size(); ++k)
    if (FImeCharAttr[k] == 1 || FImeCharAttr[k] == 3) {
      target = FOldCurIdx + Integer(k);
      break;
    }
  if (target < 0 || target >= count()) return false;
  // The first character with attribute 1 or 3 is the target. This walk leaves out the alignment
  // offsets, unlike the one for the clause lines.
  TextWalk w(*this, false);
  for (Integer i = 0; i < count(); ++i) {
    if (i == target) {
      // In vertical writing the x value works out to the column's left edge.
      p = vert() ? TPoint{w.right - (w.right - w.left), w.y} : TPoint{w.x, w.y};
      return true;
    }
    w.see(i);
    const char16_t ch = charAt(i);
    if (ch == 10) {
      if (!w.lineBreak(i)) return false;
    } else if (ch != 13) {
      w.pass(i);
    }
  }
  return false;
}

}  // namespace vg
