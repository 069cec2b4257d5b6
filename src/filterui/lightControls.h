// The lighting dialog's two views. TLightPreview, the top view: a reduced copy of the working
// rectangle lit by the light and the ambient colour, with a handle for the light's place,
// heading, tilt and cone. TLightControl, the side view: the light's height, tilt and cone over
// its fall-off. Both draw with the lighting filter's light models and report every drag.
#pragma once

#include <QWidget>

#include <functional>

#include "base/types.h"
#include "core/TrueCnvs.h"
#include "document/filterRecords.h"
#include "ui/memoryGraphic.h"

namespace vg {
class CFlt4Core;
}

namespace vg::filterui {

enum TLightKind : Integer { lkPoint = 0, lkWarm = 1, lkSpot = 2 };
enum TLightPreviewPart : Byte { lppNull, lppPos, lppAngle, lppDiffuse };
enum TLightControlPart : Byte { lcpNull, lcpDistance, lcpPitch, lcpDiffuse };

// The defaults of each kind: light colour, Z, intensity, range, heading, tilt, diffuse.
struct SLightKindDefaults {
  Cardinal color;
  Integer z, intensity, range, heading, tilt, diffuse;
};
extern const SLightKindDefaults lightKindDefaults[3];
inline constexpr Cardinal kLightDefaultAmbient = 0xFFFFFEC7u;
// The side of the reduced image in the top view.
inline constexpr Integer kLightPreviewSide = 160;

class TLightPreview : public QWidget {
 public:
  explicit TLightPreview(QWidget* parent = nullptr);

  // The reduced copy of the runner's working rectangle; false when it is empty.
  bool Attach(CFlt4Core* AMngr);
  void SetParams(const SFltLight& AParam, ui::TColor32 AAmbient, Integer ALightness, bool AUpdate);

  TLightKind Kind() const { return FKind; }
  Single X() const { return FRelativePos.x; }
  Single Y() const { return FRelativePos.y; }
  Integer Z() const { return FZ; }
  Single Heading() const { return FHeading; }
  Single Pitch() const { return FPitch; }
  Single Diffuse() const { return FDiffuse; }
  void SetKind(TLightKind AValue);
  void SetX(Single AValue);
  void SetY(Single AValue);
  void SetZ(Integer AValue);
  void SetHeading(Single AValue) { SetAngle(AValue, FPitch); }
  void SetPitch(Single AValue) { SetAngle(FHeading, AValue); }
  void SetDiffuse(Single AValue);
  void SetSourceColor(ui::TColor32 AValue);
  void SetIntensity(Integer AValue);
  void SetRange(Integer AValue);
  void SetAmbientColor(ui::TColor32 AValue);
  void SetLightness(Integer AValue);
  void SetOnChange(std::function<void(TLightPreview*)> AChange) { FOnChange = std::move(AChange); }

  TLightPreviewPart HitTest(Integer x, Integer y) const;
  void SetAngle(Single AHeading, Single APitch);
  void DragPos(Integer x, Integer y);
  void DragAngle(Integer x, Integer y);
  void DragDiffuse(Integer x, Integer y);
  // The lit reduced image over its checkerboard.
  void DrawWork();
  void DrawHandle();
  void DrawImages();

  TPoint Pos() const { return FPos; }
  TPoint TargetPos() const { return FTargetPos; }
  sSize TargetSize() const { return FTargetSize; }
  TPointF AnglePos() const { return FAnglePos; }
  TPointF DiffusePos0() const { return FDiffusePos0; }
  const ui::TMemoryGraphic& Surface() const { return FImage; }
  const ui::TMemoryGraphic& Work() const { return FWork; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void DoChange();
  // The surface follows the control's size (at least 4 x 4), also before the first show.
  void ensureSurface();
  void UpdatePos();
  void UpdateAnglePos();
  void UpdateDiffusePos();
  void moveTo(Integer x, Integer y);

  TLightKind FKind = lkPoint;
  ui::TMemoryGraphic FImage;
  ui::TMemoryGraphic FPosImage;
  ui::TMemoryGraphic FWork;
  TMTC FSrcTC;
  TPoint FPos{0, 0};
  TPointF FRelativePos{0, 0};
  TPoint FTargetPos{0, 0};
  sSize FTargetSize{kLightPreviewSide, kLightPreviewSide};
  sSize FSrcSize{0, 0};
  Single FHeading = 0, FPitch = 0, FDiffuse = 0;
  TPointF FAnglePos{0, 0}, FDiffusePos0{0, 0}, FDiffusePos1{0, 0};
  Integer FZ = 50;
  ui::TColor32 FSourceColor;
  Integer FIntensity = 300, FRange = 100;
  ui::TColor32 FAmbientColor;
  Integer FLightness = 0;
  TLightPreviewPart FDragPart = lppNull;
  std::function<void(TLightPreview*)> FOnChange;
};

class TLightControl : public QWidget {
 public:
  explicit TLightControl(QWidget* parent = nullptr);

  Single Distance() const { return FDistance; }
  Single Intensity() const { return FIntensity; }
  Single Range() const { return FRange; }
  Single Pitch() const { return FPitch; }
  Single Diffuse() const { return FDiffuse; }
  TLightKind Kind() const { return FKind; }
  void SetParams(Single ADistance, Single AIntensity, Single ARange, Single APitch,
                 Single ADiffuse);
  void SetDistance(Single AValue);
  void SetIntensity(Single AValue);
  void SetRange(Single AValue);
  void SetPitch(Single AValue);
  void SetDiffuse(Single AValue);
  void SetKind(TLightKind AValue);
  void SetOnChange(std::function<void(TLightControl*)> AChange) { FOnChange = std::move(AChange); }

  TLightControlPart HitTest(Integer x, Integer y) const;
  void DrawPreview();
  void Redraw();
  TPointF DistancePos() const { return FDistancePos; }
  Integer InnerTop() const { return FInnerTop; }
  Integer InnerHeight() const { return height() - 76; }
  const ui::TMemoryGraphic& Surface() const { return FImage; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void DoChange();
  // The surfaces and the inner area follow the control's size; true when they changed.
  bool ensureSurface();
  void UpdateDistancePos();
  void UpdatePitchPos();
  void UpdateDiffusePos();
  void dragTo(Integer x, Integer y);

  ui::TMemoryGraphic FImage;
  ui::TMemoryGraphic FWork;
  Single FDistance = 0.5f, FIntensity = 1, FRange = 1, FPitch = 0, FDiffuse = 45;
  TPointF FDistancePos{0, 0}, FPitchPos{0, 0}, FDiffusePos0{0, 0}, FDiffusePos1{0, 0};
  Integer FInnerTop = 38, FInnerHeight = 0;
  TPoint FLastPos{0, 0};
  TLightControlPart FDragPart = lcpNull;
  TLightKind FKind = lkPoint;
  std::function<void(TLightControl*)> FOnChange;
};

}  // namespace vg::filterui
