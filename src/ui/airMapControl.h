// The curve pad of an air-brush density map: shows the map's profile with its flat and add
// amounts and lets the user drag both (sideways the flat amount over the right half, up and
// down the add amount). Read-only it shows the profile alone and ignores the mouse.
#pragma once

#include <QWidget>

#include <functional>

#include "brush/paintMode.h"
#include "ui/memoryGraphic.h"

namespace vg::ui {

// The amounts a point of a w x h pad stands for: flat = clamp(2 (x - 4) / (w - 12) - 1, 0, 1),
// add = clamp(1 - (y - 4) / (h - 12), 0, 1). False, nothing set, for a pad narrower or lower
// than 13 pixels, which has no room for the values.
bool AirMapPadValues(Integer x, Integer y, Integer w, Integer h, Single& flat, Single& add);
// The marker column and row of the amounts in a w x h pad.
TPoint AirMapPadMarker(Single flat, Single add, Integer w, Integer h);

class TAirMapControl : public QWidget {
 public:
  using Notify = std::function<void(TAirMapControl* sender)>;

  explicit TAirMapControl(QWidget* parent = nullptr);

  TPaintAirMap AirMap() const { return FAirMap; }
  Single Flat() const { return FFlat; }
  Single Add() const { return FAdd; }
  TPaintAirMapType AirMapType() const { return FAirMapType; }
  // Nothing when all three are as they are; otherwise stores, redraws and notifies.
  void SetParams(TPaintAirMap map, Single flat, Single add);
  void SetAirMap(TPaintAirMap value);
  void SetFlat(Single value);
  void SetAdd(Single value);
  void SetAirMapType(TPaintAirMapType value) { FAirMapType = value; }
  // Stores the three values and redraws without notifying.
  void LoadParams(TPaintAirMap map, Single flat, Single add);
  bool ReadOnly() const { return FReadOnly; }
  // Takes effect at the next redraw.
  virtual void SetReadOnly(bool value);
  bool Dragging() const { return FDragging; }
  const TMemoryGraphic& Image() const { return FImage; }
  void SetOnChange(Notify e) { FOnChange = std::move(e); }

  void DrawImage();

 protected:
  virtual void DoChange();
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void takePoint(QPointF pos);

  TMemoryGraphic FImage;
  TPaintAirMap FAirMap = pamLinear;
  TPaintAirMapType FAirMapType = pamtNo;
  Single FFlat = 0;
  Single FAdd = 0;
  bool FDragging = false;
  bool FReadOnly = false;
  Notify FOnChange;
};

}  // namespace vg::ui
