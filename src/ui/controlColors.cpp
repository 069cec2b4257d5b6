/*
 * Maps theme colours to the parts of custom controls; the progress fill alone is computed, halfway
 * between button face and highlight.
 */
#include "ui/controlColors.h"

#include "ui/theme.h"

namespace vg::ui {

TControlColors ControlColors() {
  TControlColors c;
  c.background = clBtnFaceHalf32;
  c.normal = {clBtnShadow32, clBtnShadow32, clBtnFace32};
  c.hot = {clHighlight32, clHighlight32, clHighlightText32};
  c.outerFrame = clBtnShadow32;
  c.innerFrame = clWindow32;
  c.progress = LerpColor32(clBtnFace32, clHighlight32, 0.5f);
  c.text = clWindowText32;
  return c;
}

}  // namespace vg::ui
