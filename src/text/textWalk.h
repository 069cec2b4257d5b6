// The line walk of the text editor: the pen of each entry in turn, lines going down in
// horizontal writing (pen x, baseline y) and columns going left in vertical writing (the
// column's left and right edges, pen y), with or without each line's alignment offset.
#pragma once

#include "layers/fontList.h"

namespace vg {

class TFontTextEditor;

struct TextWalk {
  TextWalk(const TFontTextEditor& editor, bool aligned);
  // The line's shift against the text's origin (0 without alignment offsets).
  Integer offset(Integer lineStart) const;
  // gmCellIncX, or gmCellIncY in vertical writing.
  Integer advance(Integer i) const;
  // Every entry of a line, its CR and LF included, counts for the line's largest descent and
  // internal leading.
  void see(Integer i);
  // The pen moves past a visible entry: its advance and kerning.
  void pass(Integer i);
  // The line or column after the line feed at lf; false when its ascent cannot be found.
  bool lineBreak(Integer lf);

  const TFontTextEditor& ed;
  const TFontList& list;
  bool vertical;
  bool alignedLines;
  Integer x = 0, y = 0;         // horizontal pen and baseline; vertical pen y
  Integer left = 0, right = 0;  // vertical: the column's edges
  Integer lineD = 0, lineIL = 0;
  Word maxWidth = 0;  // the widest line, measured once for an aligned walk
};

}  // namespace vg
