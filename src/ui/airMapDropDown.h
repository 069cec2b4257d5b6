// The picker of an air-brush density map: its picture is the current map's profile; for the
// two- and four-parameter kinds its drop-down is a popup panel with one button per map shape
// and, for the four-parameter kind, the curve pad and number fields of the flat and add
// amounts. For the kind without amounts a click toggles between the flat and the circle map.
// Every change inside the popup reaches the listener at once; closing it without acceptance
// restores the values of the moment it opened.
#pragma once

#include <QPointer>

#include <array>

#include "brush/paintMode.h"
#include "ui/airMapControl.h"
#include "ui/baseForms.h"
#include "ui/glyphLabel.h"
#include "ui/itemPicker.h"
#include "ui/labelEdit.h"
#include "ui/numMngr.h"

namespace vg::ui {

// The shape buttons of a popup, left to right.
struct TAirMapPopupLayout {
  sSize client;
  Integer buttonCount;
  std::array<TPaintAirMap, 6> shapes;
  bool pad;
};
TAirMapPopupLayout AirMapPopupLayout(TPaintAirMapType kind);

class TAirMapDropDown : public TItemPicker {
 public:
  explicit TAirMapDropDown(QWidget* parent = nullptr);
  ~TAirMapDropDown() override;

  TPaintAirMapType AirMapType() const { return FAirMapType; }
  // A new kind starts from pamNo with both amounts 0, without notifying.
  void SetAirMapType(TPaintAirMapType value);
  TPaintAirMap AirMap() const { return FAirMap; }
  void SetAirMap(TPaintAirMap value);
  // The amounts in percent, 0..100.
  Single Flat() const { return FNumFlat.Value(); }
  void SetFlat(Single value);
  Single Add() const { return FNumAdd.Value(); }
  void SetAdd(Single value);

  // The open popup and its parts (null while closed; a kind's missing buttons are null).
  TPopupBaseForm* PopupForm() const { return FPopupForm; }
  TItemButton* ShapeButton(TPaintAirMap shape) const;
  TAirMapControl* PadControl() const { return FAirMapControl; }
  TNumMngr& NumFlat() { return FNumFlat; }
  TNumMngr& NumAdd() { return FNumAdd; }

  void DrawItemImage() override;

 protected:
  bool ShowDropDown(Integer index) override;
  Integer GetItemIndex() const override { return FAirMap; }
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void PopupOpen();
  void PopupClose();
  void ParameterChange(const void* sender);
  void freePopup();

  TPaintAirMapType FAirMapType = pamt4;
  TPaintAirMap FAirMap = pamLinear;
  TPaintAirMap FOldAirMap = pamLinear;
  Single FOldFlat = 0, FOldAdd = 0;
  QPointer<TPopupBaseForm> FPopupForm;
  bool FParameterUpdate = false;
  std::array<TItemButton*, 7> FButtons{};  // by shape, pamLinear .. pamPinTop
  TNumMngr FNumFlat, FNumAdd;
  TkXGlyphLabel* FLblFlat = nullptr;
  TkXGlyphLabel* FLblAdd = nullptr;
  TNumLabelEdit* FEdtFlat = nullptr;
  TNumLabelEdit* FEdtAdd = nullptr;
  TAirMapControl* FAirMapControl = nullptr;
};

}  // namespace vg::ui
