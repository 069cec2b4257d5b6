/*
 * Shows the current map in a picker and edits it through a popup built on demand. ShowDropDown
 * creates the form and its controls, PopupOpen saves the values, ParameterChange brings controls,
 * picture and listener up to date, and PopupClose keeps or restores the values and lets the form
 * go. The amounts live in FNumFlat and FNumAdd as percent, while the pad and the profile take
 * 0..1. A non-null FPopupForm marks the popup as open and decides which path SetFlat and SetAdd
 * take.
 */
#include "ui/airMapDropDown.h"

#include <QMouseEvent>

#include "ui/airMapProfile.h"
#include "ui/theme.h"

namespace vg::ui {

TAirMapPopupLayout AirMapPopupLayout(TPaintAirMapType kind) {
  if (kind == pamt2) {
    // The width follows from the button positions in ShowDropDown: 2 + 30 * 4 + 28 + 2 = 152 for
    // five. The sixth entry only fills the array, since buttonCount ends the loop before it.
    return {{152, 32}, 5, {pamPinTop, pamRoundTop, pamLinear, pamCircle, pamFlat, pamNo}, false};
  }
  // Six buttons need 2 + 30 * 5 + 28 + 2 = 182, and the pad, 96 high from y = 32, leaves 2 pixels
  // below it.
  return {{182, 130}, 6, {pamPinTop, pamGamma, pamRoundTop, pamLinear, pamSquare, pamCircle}, true};
}

TAirMapDropDown::TAirMapDropDown(QWidget* parent) : TItemPicker(parent) {
  FType = ipDrop;
  FMargin = true;
  for (TNumMngr* m : {&FNumFlat, &FNumAdd}) {
    m->SetValueMin(0);
    m->SetValueMax(100);
    m->SetValueDefault(0);
    m->SetValue(0);
    m->SetAmount(1);
  }
}

TAirMapDropDown::~TAirMapDropDown() {
  FNumFlat.SetOnChange(nullptr);
  FNumAdd.SetOnChange(nullptr);
  // The form goes while the number managers its fields are associated with still exist; left to
  // the base destructor, it would outlive these members. The QPointer yields null if the form is
  // already gone.
  delete FPopupForm.data();
}

void TAirMapDropDown::SetAirMapType(TPaintAirMapType value) {
  if (value == FAirMapType) return;
  FAirMapType = value;
  FAirMap = pamNo;
  FNumFlat.SetValue(0);
  FNumAdd.SetValue(0);
  SetPickerType(value == pamtNo ? ipIcon : ipDrop);
}

void TAirMapDropDown::SetAirMap(TPaintAirMap value) {
  if (value == FAirMap) return;
  FAirMap = value;
  DrawItemImage();
  DrawImages();
  DoChange();
}

void TAirMapDropDown::SetFlat(Single value) {
  if (value == FNumFlat.Value()) return;
  FNumFlat.SetValue(value);
  // With the popup open the parameter handler has redrawn and notified.
  if (FPopupForm != nullptr) return;
  DrawItemImage();
  DrawImages();
  DoChange();
}

void TAirMapDropDown::SetAdd(Single value) {
  if (value == FNumAdd.Value()) return;
  FNumAdd.SetValue(value);
  if (FPopupForm != nullptr) return;
  DrawItemImage();
  DrawImages();
  DoChange();
}

TItemButton* TAirMapDropDown::ShapeButton(TPaintAirMap shape) const {
  return shape < FButtons.size() ? FButtons[shape] : nullptr;
}

void TAirMapDropDown::DrawItemImage() {
  TItemPicker::DrawItemImage();
  FWork.Clear();
  const TRect r{2, 2, FWork.Width() - 2, FWork.Height() - 2};
  if (r.x1 > r.x0 && r.y1 > r.y0) {
    drawAirMapProfile(FWork, r, FAirMap, FNumFlat.Value() / 100.0f, FNumAdd.Value() / 100.0f,
                      FIconGlyph);
  }
}

void TAirMapDropDown::mousePressEvent(QMouseEvent* event) {
  // Asked before the base handler runs, so nothing that handler changes can affect the answer.
  const bool takes = CanGraphicHover(this);
  TItemPicker::mousePressEvent(event);
  if (!takes || event->button() != Qt::LeftButton || FAirMapType != pamtNo) return;
  SetAirMap(FAirMap == pamFlat ? pamCircle : pamFlat);
}

bool TAirMapDropDown::ShowDropDown(Integer) {
  if (FPopupForm != nullptr) return false;
  auto* form = new TPopupBaseForm(this);
  FPopupForm = form;
  const TAirMapPopupLayout layout = AirMapPopupLayout(FAirMapType);
  form->resize(layout.client.x, layout.client.y);
  for (Integer i = 0; i < layout.buttonCount; ++i) {
    const TPaintAirMap shape = layout.shapes[i];
    auto* b = new TItemButton(form);
    b->setGeometry(2 + 30 * i, 2, 28, 28);
    b->SetGroupIndex(1);
    // The shape is captured by value because the handler runs after the loop variable is gone.
    b->SetOnOwnerDraw([shape](TItemPicker* sender, TMemoryGraphic& work) {
      TColor32 c = clWindowText32;
      if (!sender->isEnabled()) {
        c = clGrayText32;
      } else if ((sender->Hover() & itemPickerBit(ippIcon)) != 0) {
        c = clHighlight32;
      }
      work.Clear();
      drawAirMapProfile(work, TRect{2, 2, work.Width() - 2, work.Height() - 2}, shape, 0, 0, c);
    });
    b->SetOnDown([this](TItemPicker* sender) { ParameterChange(sender); });
    b->Redraw();
    FButtons[shape] = b;
  }
  if (layout.pad) {
    FAirMapControl = new TAirMapControl(form);
    FAirMapControl->setGeometry(2, 32, 98, 96);
    FAirMapControl->SetOnChange([this](TAirMapControl* sender) { ParameterChange(sender); });
    FLblFlat = new TkXGlyphLabel(form);
    FLblFlat->SetGlyphType(zgFlat);
    FLblFlat->setGeometry(131, 36, 16, 16);
    FEdtFlat = new TNumLabelEdit(form);
    FEdtFlat->setGeometry(151, 36, 28, 16);
    FEdtFlat->SetAssociate(&FNumFlat);
    FLblAdd = new TkXGlyphLabel(form);
    FLblAdd->SetGlyphType(zgAdd);
    FLblAdd->setGeometry(131, 54, 16, 16);
    FEdtAdd = new TNumLabelEdit(form);
    FEdtAdd->setGeometry(151, 54, 28, 16);
    FEdtAdd->SetAssociate(&FNumAdd);
    FNumFlat.SetOnChange([this](TNumMngr* sender) { ParameterChange(sender); });
    FNumAdd.SetOnChange([this](TNumMngr* sender) { ParameterChange(sender); });
  }
  form->SetOnPopupOpen([this](TPopupBaseForm*) { PopupOpen(); });
  form->SetOnPopupClose([this](TPopupBaseForm*) { PopupClose(); });
  const QPoint at = mapToGlobal(QPoint(0, height()));
  const QPoint topLeft = mapToGlobal(QPoint(0, 0));
  const TRect exclude{topLeft.x(), topLeft.y(), topLeft.x() + width(), topLeft.y() + height()};
  form->ShowPopUp(at.x(), at.y(), &exclude);
  return true;
}

void TAirMapDropDown::PopupOpen() {
  FOldAirMap = FAirMap;
  FOldFlat = FNumFlat.Value();
  FOldAdd = FNumAdd.Value();
  if (TItemButton* b = ShapeButton(FAirMap)) b->SetDown(true);
  if (FAirMapControl != nullptr) {
    const Single range = FNumFlat.ValueMax() - FNumFlat.ValueMin();
    // LoadParams stores without notifying, so filling the pad does not report a change. An amount
    // of 25 becomes 0.25.
    FAirMapControl->LoadParams(FAirMap, (FNumFlat.Value() - FNumFlat.ValueMin()) / range,
                               (FNumAdd.Value() - FNumAdd.ValueMin()) / range);
  }
}

void TAirMapDropDown::ParameterChange(const void* sender) {
  // The flag breaks the circle between pad and numbers. If the flat number becomes 40,
  // SetFlat(0.4) makes the pad notify, and that nested call returns here, so the listener hears of
  // the change once. The flag stays set until DoChange has returned.
  if (FParameterUpdate || FPopupForm == nullptr) return;
  FParameterUpdate = true;
  if (sender == &FNumFlat) {
    if (FAirMapControl != nullptr) FAirMapControl->SetFlat(FNumFlat.Value() / 100.0f);
  } else if (sender == &FNumAdd) {
    if (FAirMapControl != nullptr) FAirMapControl->SetAdd(FNumAdd.Value() / 100.0f);
  } else if (FAirMapControl != nullptr && sender == FAirMapControl) {
    // A pad value of 0.37 becomes 37. Both numbers report back while being set, and the flag
    // swallows those calls.
    FNumFlat.SetValue(FAirMapControl->Flat() * (FNumFlat.ValueMax() - FNumFlat.ValueMin()) +
                      FNumFlat.ValueMin());
    FNumAdd.SetValue(FAirMapControl->Add() * (FNumAdd.ValueMax() - FNumAdd.ValueMin()) +
                     FNumAdd.ValueMin());
  } else {
    for (std::size_t shape = 0; shape < FButtons.size(); ++shape) {
      if (FButtons[shape] != nullptr && sender == FButtons[shape]) {
        FAirMap = TPaintAirMap(shape);
        if (FAirMapControl != nullptr) FAirMapControl->SetAirMap(FAirMap);
      }
    }
  }
  for (TItemButton* b : FButtons) {
    if (b != nullptr) {
      b->DrawItemImage();
      b->DrawImages();
    }
  }
  DrawItemImage();
  DrawImages();
  DoChange();
  FParameterUpdate = false;
}

void TAirMapDropDown::PopupClose() {
  // The popup's parts stop reporting before the values go back.
  FNumFlat.SetOnChange(nullptr);
  FNumAdd.SetOnChange(nullptr);
  TPopupBaseForm* form = FPopupForm;
  // Cleared before the restore, so that SetFlat and SetAdd redraw and notify themselves instead of
  // leaving it to ParameterChange.
  FPopupForm = nullptr;
  if (form != nullptr && form->PopupResult() != 1) {
    const bool shapeBack = FAirMap != FOldAirMap;
    const bool amountsBack = FNumFlat.Value() != FOldFlat || FNumAdd.Value() != FOldAdd;
    // The shape goes back first, so the notifications from SetFlat and SetAdd already carry it.
    FAirMap = FOldAirMap;
    SetFlat(FOldFlat);
    SetAdd(FOldAdd);
    // The listener learns of a shape put back also when the amounts stayed.
    if (shapeBack && !amountsBack) {
      DrawItemImage();
      DrawImages();
      DoChange();
    }
  }
  freePopup();
  if (form != nullptr) {
    form->SetOnPopupClose(nullptr);
    // This runs from the form's own close callback, so deletion waits for the event loop instead
    // of destroying an object still in use.
    form->deleteLater();
  }
  // Comes last, when the popup pointers are null and the values are settled.
  DropDownClosed();
}

// Detaches the controls and forgets them but deletes nothing: they are children of the form and go
// with it. Without this they could still call back or use the number managers until then.
void TAirMapDropDown::freePopup() {
  for (TItemButton*& b : FButtons) {
    if (b != nullptr) b->SetOnDown(nullptr);
    b = nullptr;
  }
  if (FAirMapControl != nullptr) FAirMapControl->SetOnChange(nullptr);
  if (FEdtFlat != nullptr) FEdtFlat->SetAssociate(nullptr);
  if (FEdtAdd != nullptr) FEdtAdd->SetAssociate(nullptr);
  FAirMapControl = nullptr;
  FLblFlat = FLblAdd = nullptr;
  FEdtFlat = FEdtAdd = nullptr;
}

}  // namespace vg::ui
