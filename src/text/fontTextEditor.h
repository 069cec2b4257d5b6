// The in-place editor of a text layer's characters (or of a text typed into the selection
// mask): a working copy of the character list, a caret and a selection, keys, mouse, an
// internal formatted clipboard, input-method composition, character formatting and an undo
// history of its own. Every geometric question (caret, character under the pointer, selection
// rectangles, the text's rectangle) is answered by walking the list from its first entry.
//
// Caret index i (0..count) stands before entry i and never between a CR and its LF. The
// drawing window routes its input here in a fixed order and redraws the working list after
// every call that changes it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/channel.h"
#include "layers/fontList.h"
#include "layers/textUndo.h"
#include "platform/fontEngine.h"

namespace vg {

class CBlockVCH;

// The modifier bits of a key or mouse event (those of the window's TShiftState).
inline constexpr Word kShiftDown = 0x01;
inline constexpr Word kAltDown = 0x02;
inline constexpr Word kCtrlDown = 0x04;

// A set of TEditType values, bit n for the n-th.
class TEditTypeSet {
 public:
  bool has(TEditType t) const { return (m_bits & bit(t)) != 0; }
  void include(TEditType t) { m_bits |= bit(t); }
  void exclude(TEditType t) { m_bits &= ~bit(t); }
  void clear() { m_bits = 0; }
  bool empty() const { return m_bits == 0; }
  Cardinal bits() const { return m_bits; }

 private:
  static Cardinal bit(TEditType t) { return Cardinal(1) << Cardinal(t); }
  Cardinal m_bits = 0;
};

// Renders entry index of the list afresh when etAdd is among the edit types.
bool renderInputGlyph(TFontList* list, Integer index, TEditTypeSet editTypes,
                      platform::IFontEngine& wnd);

enum TCaretType : Byte { ctKeyDown = 1, ctSelectRange = 2 };

struct SSelectRange {
  Integer startIdx = 0, endIdx = 0, length = 0;
};

// One clause underline of a composition.
struct SImeClause {
  sRect rect;
  sBGRA col;
};
using TArrayImeClause = std::vector<SImeClause>;

// The values the font window shows.
struct SFontWinInfo {
  std::string faceName;
  Byte charSet = 0;
  Integer pointNum = 0, kerning = 0, leading = 0;
  sBGRA color{};
  bool italic = false, bold = false;
  TTextAlignType align = taLeft;
  bool vert = false;
};

class TFontTextEditor {
 public:
  // Edits list (nil: a new text, for the selection mask with targetMask) at dstPos with the
  // layer's text box; wnd measures and renders. A given list is copied twice (the working copy
  // and the one cancel restores), its missing fonts replaced and every glyph rendered again.
  TFontTextEditor(platform::IFontEngine* wnd, TPoint dstPos, const sBox& box, const TFontList* list,
                  bool targetMask, bool makeTextLayer);
  ~TFontTextEditor();
  TFontTextEditor(const TFontTextEditor&) = delete;
  TFontTextEditor& operator=(const TFontTextEditor&) = delete;

  // The text as it was when editing began (a new text keeps what was typed).
  void cancel();
  // Keeps a copy of the selection mask a text is typed into.
  void setUndoMask(const CBlockVCH* mask);

  // ---- Queries ----
  std::u16string getText() const;
  std::u16string getSelectText() const;
  Integer getSelectCount() const;
  bool isInputableState() const { return FEditType.has(etAdd) || FEditType.has(etBackSpace); }
  bool isImeInputState() const { return FEditType.has(etAddFromIme); }
  bool isKeyPressing() const { return (FCaretType & ctKeyDown) != 0; }
  bool canDrawCaret() const { return (FCaretType & ctSelectRange) == 0; }
  bool canShowSelRange() const { return (FCaretType & ctSelectRange) != 0; }
  Integer getUndoCount() const { return FUndoMngr->getUndoCount(); }
  Integer getRedoCount() const { return FUndoMngr->getRedoCount(); }

  // ---- Selection ----
  void selectAll();
  void selectClear();
  // Clears the selection and selects a..b clamped into the text (the caller shows it).
  void setSelect(Integer a, Integer b);

  // ---- Keys ----
  bool keyboardAccelarator(Word key, bool shift, bool ctrl, bool alt);
  bool keyDown(Word key, Word shift);
  bool keyPress(char16_t ch);
  void keyUp();
  void addInputAble() { FEditType.include(etAdd); }

  // ---- Mouse (paper coordinates) ----
  void mouseDown(Word shift, TPoint p);
  bool mouseHold(Word shift, TPoint p);
  void mouseUp(Word, TPoint) {}
  void mouseDblClick(Word, TPoint) { selectAll(); }
  void textMove(Word shift, TPoint d);

  // ---- Clipboard ----
  std::u16string copyText();
  void cutText();
  void pasteText(const std::u16string& s);

  // ---- Undo ----
  void undo();
  void redo();

  // ---- Layout, caret and selection geometry ----
  void updateCaretPos(Integer i);
  bool setCaretByPoint(TPoint p);
  void moveCaretPrev();
  void moveCaretNext();
  void moveCaretPrevLine(bool vert);
  void moveCaretNextLine(bool vert);
  void moveCaretLineStart();
  void moveCaretLineEnd();
  void moveCaretTextStart();
  void moveCaretTextEnd();
  void getCaretPos(TPoint& start, TPoint& end) const;
  // One rectangle per line (column) holding selected characters; nothing unless a selection
  // is shown.
  void getSelectRect(std::vector<sRect>& rects) const;
  void getSelectRectHorizon(std::vector<sRect>& rects) const;
  void getSelectRectVertical(std::vector<sRect>& rects) const;
  void updateDisplayRect();
  bool getLineMetrics(Integer& A, Integer& D, Integer& start, Integer i) const;
  bool getNextLineAscent(Integer& A, Integer i) const;
  Integer getPrevLineInternalLeading(Integer i) const;
  sSize getCharAscent(Integer i) const;
  sSize getFontAscent(const TFont& font) const;

  // ---- Input-method composition ----
  void startIME();
  void inputIME(const std::u16string& s);
  void endIME();
  void endIME(Integer length, const std::u16string& s);
  void forceEndIME();
  bool checkImePrepared() const { return FImeStartIdx != -1 && FImeEndIdx != -1; }
  void setImeInputIdx(Integer i) { FOldCurIdx = i; }
  void setImeCharAttr(const std::vector<Byte>& attrs) { FImeCharAttr = attrs; }
  void setImeClause(const std::vector<Byte>& bytes);
  void editImeProperty(const std::vector<Byte>& attrs, const std::vector<Byte>& clauses,
                       const std::u16string& result);
  bool canInputChar(Word key);
  TArrayImeClause getImeClauseLine() const;
  bool getImeCandidatePos(TPoint& p) const;
  static sBGRA getImeCharAttrCol(Byte attr);

  // ---- Formatting and the font window ----
  void changeFaceName(const std::string& face, Integer charset, bool update);
  void changeCharset(Integer charset, bool update);
  void changeFontSize(Integer size, bool update);
  void changeKerning(Integer kerning, bool update);
  void changeLeading(Integer leading, bool update);
  void changeItalic(bool flag, bool update);
  void changeBold(bool flag, bool update);
  void changeUnderline(bool flag, bool update);
  void changeStrikeLine(bool flag, bool update);
  void changeVert(bool flag, bool update);
  void changeAlign(TTextAlignType align, bool update);
  void changeColor(Integer red, Integer green, Integer blue, bool update);
  bool getFontWinInfo(SFontWinInfo& info);
  void setCurIdxParam();
  void applyCurFont(TFont& font) const;
  void applyCurFontStyle(TFont& font) const;

  // The smallest box holding both.
  static sBox unionBox(const sBox& a, const sBox& b);

  // ---- State (read by the drawing window and the document) ----
  platform::IFontEngine* FWND;
  TPoint FDstPos;
  sBox FRenderBox{};
  sRect FDisplayRect{};
  std::unique_ptr<TChannel> FUndoMask;
  bool FIsMakeTextLayer = false;
  Integer FSelectStartIdx = -1;
  std::unique_ptr<TTextUndoMngr> FUndoMngr;
  TTextUndoType FUndoType = utNormal;
  std::unique_ptr<TFontList> FTextList;
  std::unique_ptr<TFontList> FTextListOrg;
  Integer FCurIdx = 0;
  Integer FOldCurIdx = 0;
  SSelectRange FSelRange;
  char16_t FInputChar = 0;
  TEditTypeSet FEditType;
  std::unique_ptr<TFontList> FCopyText;
  Integer FImeStartIdx = -1, FImeEndIdx = -1;
  std::vector<Byte> FImeCharAttr;
  std::vector<std::int32_t> FImeClause;
  Word FImeInputLength = 0;
  TPoint FCaretPos;
  Integer FDownCurIdx = 0;
  Byte FCaretType = 0;  // TCaretType bits
  std::string FFaceName;
  Integer FCharSet = kDefaultCharset;
  Integer FFontSize = 50;
  Integer FKerning = 0, FLeading = 0;
  bool FIsItalic = false, FIsBold = false, FIsUnderLine = false, FIsStrikeLine = false;
  sBGRA FFontColor{0, 0, 0, 255};

 private:
  bool applyEdit(SSelectRange& range);
  void moveCaretByKey(Word key, Word shift);
  SSelectRange deleteSelection();
  void deleteBackward(Integer& i);
  void deleteForward(Integer& i);
  bool insertChar(Integer& i, char16_t ch);
  void pushEntry(Integer index, TEditType t);
  void measure(TEditTextData& e) const;
  TFont currentFont() const;
  bool render(Integer first, Integer last);
  // Formatting: the selected range by a value, the CR LF after it included.
  template <class Differs>
  bool selectedRange(Integer& s, Integer& e, Differs differs) const;
  // Measured again (font changes), rendered, the text's rectangle and perhaps the caret.
  void applyRange(Integer s, Integer e, bool remeasure, bool caret);

  Integer count() const { return FTextList != nullptr ? FTextList->count() : 0; }
  TEditTextData& at(Integer i) const { return *FTextList->get(i); }
  char16_t charAt(Integer i) const { return FTextList->get(i)->FCharacter; }
  bool vert() const { return FTextList != nullptr && FTextList->FVert; }
};

}  // namespace vg
