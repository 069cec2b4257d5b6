// The gradient and screen-tone choices of the palette: the tool box's gradient list is the
// master that the gradient frame's drop-down follows (and the other way round), the frame
// shows and edits the chosen gradient's attributes, and a chosen tone reaches the brush.
#include "materials/gradMngr.h"
#include "materialui/gradientListView.h"
#include "materialui/toneListView.h"
#include "toolpalette/options/gradationFrame.h"
#include "toolpalette/toolForm.h"

namespace vg {

void TToolForm::wireGradientLists() {
  FChkGrad->SetListType(ui::lvCheckDrop);
  FChkGrad->SetSupportCommand({ui::lvcSelect, ui::lvcEditDialog});
  // The list and the drop-down each name themselves as the sender, which tells GradientChange
  // which way to copy.
  FChkGrad->SetOnChange([this](QObject*) { GradientChange(FChkGrad); });
  FChkGrad->SetOnChangeManager([this](QObject*) { GradientChange(FChkGrad); });
  FChkTone->SetListType(ui::lvCheckDrop);
  FChkTone->SetSupportCommand({ui::lvcSelect, ui::lvcEditDialog});
  FChkTone->SetOnChange([this](QObject*) { ToneChange(FChkTone); });
  FChkTone->SetOnChangeManager([this](QObject*) { ToneChange(FChkTone); });
  ui::TGradientListView* drop = FFrameOptGradation->FDrpGrad;
  drop->SetOnChange([this, drop](QObject*) { GradientChange(drop); });
  drop->SetOnChangeManager([this, drop](QObject*) { GradientChange(drop); });
}

void TToolForm::GradientChange(const void* Sender) {
  // Selecting a row in the other list can raise its change event; that nested call stops here.
  if (FPalStat.Has(psGradientUpdate)) return;
  {
    TPaletteGuard guard(FPalStat, psGradientUpdate);
    ui::TGradientListView* drop =
        FFrameOptGradation != nullptr ? FFrameOptGradation->FDrpGrad : nullptr;
    if (FChkGrad != nullptr && FChkGrad->GetItemCount() > 0) {
      if (drop != nullptr && Sender == drop) {
        FChkGrad->SelectItem(drop->GetSelectIndex(), false);
        FChkGrad->update();
      } else if (drop != nullptr) {
        drop->SelectItem(FChkGrad->GetSelectIndex(), true);
        drop->update();
      }
      ReadGradAttr();
    }
  }
  // Sent after the inner block has released the flag, and also when the list is empty.
  DispatchGradToneParam();
}

void TToolForm::ReadGradAttr() {
  // initView fills the frame's fields. With this flag held, FFrameOptGradationChange doesn't write
  // the values being shown back to the gradient.
  TPaletteGuard guard(FPalStat, psGradAttrUpdate);
  if (FUseOldOptionView || FFrameOptGradation == nullptr || FChkGrad == nullptr) return;
  FFrameOptGradation->initView(FChkGrad->AliasAttr(), !gradientSet()->isUsingSpecialGrad());
}

void TToolForm::ToneChange(const void* Sender) {
  if (FPalStat.Has(psToneUpdate)) return;
  TPaletteGuard guard(FPalStat, psToneUpdate);
  if (Sender == FChkTone && FChkTone->GetItemCount() > 0) DispatchPaintParam();
}

void TToolForm::FFrameOptGradationChange(const void* Sender) {
  if (FIsPlay || FPalStat.Has(psOptionUpdate)) return;
  TFrameOptGradation& f = *FFrameOptGradation;
  // Density is an opacity, not a gradient attribute, so it is handled before the attribute check:
  // 75 in the field is dispatched as 0.75.
  if (f.row(Sender) == &f.Dens()) {
    // If the dispatch changes the option fields in turn, the test at the top ends that nested
    // call.
    TPaletteGuard guard(FPalStat, psOptionUpdate);
    DispatchOpaque(f.Dens().num->Value() / 100);
    return;
  }
  if (FPalStat.Has(psGradAttrUpdate) || FChkGrad == nullptr) return;
  TPaletteGuard guard(FPalStat, psGradAttrUpdate);
  // Whichever other row changed, the frame's whole attribute set is written through the tool box's
  // list, not just that row's value.
  FChkGrad->SetAliasAttr(f.attr());
}

}  // namespace vg
