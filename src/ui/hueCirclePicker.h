// The colour pickers that put hue around a circle: the hue ring with an area inside (a square of
// saturation and value for HSV, a triangle of saturation and lightness for HSL; kind 2) and the
// disc with hue by angle and a second component by radius beside a bar of the third (kind 3).
#pragma once

#include "ui/colorPicker.h"

namespace vg::ui {

enum TTriangleColorPickerPart { tcpNone, tcpCircle, tcpArea };
enum TCircleColorPickerPart { ccpNone, ccpCircle, ccpBar };

class TTriangleColorPicker : public TCustomColorPicker {
 public:
  explicit TTriangleColorPicker(QWidget* parent = nullptr);

  bool UpdateImage() override;
  TColorPickerSpaces GetSupportSpaces() const override { return {cpHSV, cpHSL}; }
  void SetColors(const TColorPickerValue& value) override;

  Integer PictureSize() const { return FAW; }
  Integer RingWidth() const { return FRing; }
  const TRect& AreaRect() const { return FAreaRect; }
  // In cpHSV and cpHSL only; a value equal to the current one does nothing (False).
  bool SetHue(Single h);
  bool SetSatValue(Single s, Single v);
  void RingPosToValue(Integer x, Integer y);  // client coordinates
  void AreaPosToValue(Integer x, Integer y);
  TPoint GetRingPos() const;
  TPoint GetAreaPos() const;

 protected:
  void DrawMarkers() override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  bool editable() const { return FType == cpHSV || FType == cpHSL; }
  Integer FAW = 0;
  Integer FRing = 0;
  TRect FAreaRect{0, 0, 1, 1};
  TTriangleColorPickerPart FDragPart = tcpNone;
};

class TCircleColorPicker : public TCustomColorPicker {
 public:
  explicit TCircleColorPicker(QWidget* parent = nullptr);

  bool UpdateImage() override;
  TColorPickerSpaces GetSupportSpaces() const override { return {cpSHV, cpVHS, cpSHL, cpLHS}; }
  void SetColors(const TColorPickerValue& value) override;

  const TRect& CircleRect() const { return FCircleRect; }
  const TRect& BarRect() const { return FBarRect; }
  // A value equal to the current one does nothing (False).
  bool SetCircleValue(Single h, Single r);
  bool SetBarValue(Single v);
  void CirclePosToValue(Integer x, Integer y);  // picture coordinates
  void BarPosToValue(Integer x, Integer y);
  TPoint GetCirclePos() const;
  TPoint GetBarPos() const;

 protected:
  void DrawMarkers() override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  bool editable() const { return Model() != cmRGB && kSpaceAxes[FType].x == 0; }
  Integer FAH = 0;
  TRect FCircleRect{0, 0, 1, 1};
  TRect FBarRect{0, 0, 1, 1};
  TCircleColorPickerPart FDragPart = ccpNone;
};

}  // namespace vg::ui
