/*
 * Fills a popup menu with blend modes and runs it for a picker that shows the current mode's name.
 * SetBlendMode changes the mode and its cached name together, then notifies and repaints.
 * ShowDropDown turns the chosen action back into a mode and hands it there, or notifies directly
 * when the mode stays the same.
 */
#include "ui/blendModeDropDown.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

#include <string>

#include "layers/blendModeName.h"
#include "platform/displaySurface.h"

namespace vg::ui {

QString BlendModeName(TBlendMode mode) {
  std::string name;
  getBlendModeName(name, mode);
  return QString::fromStdString(name);
}

void BuildBlendModeMenu(QMenu& menu, eLayerType layerType, TBlendMode current) {
  const bool set = layerType == ltSetBegin || layerType == ltSetEnd;
  // Relies on the modes being contiguous and in menu order from the chosen first one up to
  // bmLuminosity.
  for (Integer m = set ? bmPassThrough : bmStandard; m <= bmLuminosity; ++m) {
    switch (m) {
      case bmLighten:
      case bmDarken:
      case bmOverlay:
      case bmDifference:
      case bmHue:
        menu.addSeparator();
        break;
      default:
        break;
    }
    QAction* a = menu.addAction(BlendModeName(TBlendMode(m)));
    a->setData(kBlendModeCommand + m);
    a->setCheckable(true);
    a->setChecked(m == current);
  }
}

TBlendModeDropDown::TBlendModeDropDown(QWidget* parent) : TItemPicker(parent) {
  FType = ipDrop;
  FBlendModeName = BlendModeName(FBlendMode);
}

void TBlendModeDropDown::SetBlendMode(TBlendMode value) {
  if (value == FBlendMode) return;
  FBlendMode = value;
  FBlendModeName = BlendModeName(value);
  DoChange();
  DrawItemImage();
  DrawImages();
}

void TBlendModeDropDown::DrawItemImage() {
  TItemPicker::DrawItemImage();
  FWork.Clear();
  TRect r{4, 0, 4 + FWork.Width() - 8, FWork.Height()};
  FWork.DrawText(FBlendModeName, r, font(), FIconGlyph,
                 platform::kDtVCenter | platform::kDtSingleLine | platform::kDtEndEllipsis);
}

bool TBlendModeDropDown::ShowDropDown(Integer index) {
  if (parentWidget() == nullptr) return false;
  const auto current = TBlendMode(index);
  QMenu menu(parentWidget());
  BuildBlendModeMenu(menu, FLayerType, current);
  if (FOnMenu) FOnMenu(menu);
  // exec runs its own event loop, in which this widget may be deleted, so the guard is tested
  // before members are used again.
  QPointer<TBlendModeDropDown> self(this);
  const QAction* chosen = menu.exec(mapToGlobal(QPoint(0, height())));
  if (self == nullptr) return false;
  DropDownClosed();
  Integer mode = chosen != nullptr ? chosen->data().toInt() - kBlendModeCommand : index;
  // An action without data gives 0 - 1000 = -1000 and falls back to index, like a dismissed menu.
  if (mode < 0 || mode > bmLuminosity) mode = index;
  if (TBlendMode(mode) == FBlendMode) {
    DoChange();
  } else {
    SetBlendMode(TBlendMode(mode));
  }
  return false;
}

}  // namespace vg::ui
