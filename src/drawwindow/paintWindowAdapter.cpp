#include "drawwindow/paintWindowAdapter.h"

#include "document/paper.h"

namespace vg {

ePaintLevel TPaperPaintWindow::paintLevel() const {
  return FPaper != nullptr ? FPaper->getActPaintLevel() : PAINT_LEVEL_kX6;
}

TEditMode TPaperPaintWindow::editMode() const {
  return FPaper != nullptr ? FPaper->EditMode() : emOther;
}

Cardinal TPaperPaintWindow::calcGradColor(Integer x, Integer y) const {
  return FPaper != nullptr ? FPaper->calcGradColor({x, y}) : 0;
}

}  // namespace vg
