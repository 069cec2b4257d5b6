// The tool buttons' menus: when one opens, the item of the current tool is checked.
#include <QAction>
#include <QMenu>

#include "toolpalette/toolForm.h"

namespace vg {

namespace {

struct SToolMenuCheck {
  const char* menu;
  const char* item;
};

// The items a menu checks, each when the current tool is the item's detail; the menus not
// listed, and the eraser's compatibility items, keep their marks.
// clang-format off
constexpr SToolMenuCheck kToolMenuChecks[] = {
    {"PopEraser", "MenuEraser5"},           {"PopEraser", "MenuSeedEraser"},
    {"PopBlurFinger", "MenuBlur4"},         {"PopBlurFinger", "MenuFingerTip4"},
    {"PopBlurFinger", "MenuSpread4"},       {"PopBlurFinger", "MenuBlur1"},
    {"PopBlurFinger", "MenuFingerTip1"},
    {"PopBurnDodge", "MenuBurn4"},          {"PopBurnDodge", "MenuDodge4"},
    {"PopBurnDodge", "MenuBurn1"},          {"PopBurnDodge", "MenuDodge1"},
    {"PopFillFigure", "MenuFillRectangle"}, {"PopFillFigure", "MenuFillEllipse"},
    {"PopFillFigure", "MenuFillPolygon"},   {"PopFillFigure", "MenuFillLasso"},
    {"PopFillGradient", "MenuSeedFill"},    {"PopFillGradient", "MenuGradient"},
    {"PopSelect", "MenuSelectRectangle"},   {"PopSelect", "MenuSelectEllipse"},
    {"PopSelect", "MenuSelectPolygon"},     {"PopSelect", "MenuSelectLasso"},
    {"PopLayerMove", "MenuLayerMove"},      {"PopLayerMove", "MenuLayerMoveWithSelection"},
    {"PopText", "MenuFillText"},            {"PopText", "MenuSelectText"},
    {"PopGrabber", "MenuGrabberPosition"},  {"PopGrabber", "MenuGrabberRotation"},
};
// clang-format on

}  // namespace

void TToolForm::MenuPopup(QMenu* Sender) {
  if (Sender == nullptr) return;
  const QString menu = Sender->objectName();
  for (const SToolMenuCheck& row : kToolMenuChecks) {
    if (menu != QLatin1String(row.menu)) continue;
    QAction* item = MenuItem(QString::fromLatin1(row.item));
    TToolDetail d;
    if (item == nullptr || !MenuItemToToolDetail(item, d)) continue;
    item->setCheckable(true);
    item->setChecked(d == FToolMode);
  }
}

}  // namespace vg
