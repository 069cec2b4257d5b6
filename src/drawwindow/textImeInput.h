// Input methods composing inside a text edited in the canvas, and the overlays drawn over the
// view while it is edited. The composition (preedit) string goes into the text as it changes,
// in place, the commit string ends it as one undo step; the input method asks for the candidate
// point and the composition font. The caret, the selected characters' highlight and the text's
// frame are drawn in grey 200 by exclusive or, so that drawing one twice removes it; the clause
// underlines in the colours of their attributes.
#pragma once

#include <QFont>
#include <QRect>

#include <string>
#include <vector>

#include "core/types.h"

namespace vg {

class TDrawInput;
class TMTC;

// One formatted span of a composition: characters [start, start + length) and whether the
// input method marks them as the clause being converted.
struct SImeSpan {
  Integer start = 0, length = 0;
  bool target = false;
};

// The overlays' grey.
inline constexpr Byte kTextOverlayGrey = 200;

// A composition event of the canvas: the preedit string with its spans and the commit string.
// False (nothing done) without an open edit.
bool textInputMethod(TDrawInput& w, const std::u16string& APreedit,
                     const std::vector<SImeSpan>& ASpans, const std::u16string& ACommit);
// The input method's questions: the candidate point (client coordinates, the caret's when no
// clause is converted) and the composition font (16 points).
QRect textImeCursorRectangle(const TDrawInput& w);
QFont textImeFont();
// Commits a running composition as typed so far and has the input method drop it (before
// undo, cut, paste and the end of the edit).
void closeImeWindow(TDrawInput& w);
// The composition follows the writing direction of the text (the font window's vertical
// button): the direction is kept for the edit and the input method asks for its font again.
void changeImmCompositionFont(TDrawInput& w, bool AVert);
// The canvas takes input methods while an edit is open.
void setTextInputMethodEnabled(TDrawInput& w, bool AOn);

// The caret toggled (drawn, or taken away when it is shown) and repainted.
void drawCaret(TDrawInput& w);
// The overlays of the open edit into the composition image (view pixels, rows top-down): the
// selection, the clause underlines, the frame 8 paper pixels around the text, the caret.
void drawTextOverlays(TDrawInput& w, TMTC& AImage);

}  // namespace vg
