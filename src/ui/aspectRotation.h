// The nib panel of the tool palette: a square preview of the current nib, drawn by the owner,
// with handles over it for the size, the minimum size and the aspect and rotation (on the
// outline of the nib's ellipse), and two value labels below it that turn into an edit when
// clicked. A double click on the preview resets aspect and rotation; the drop arrow asks the
// owner for the nib list; the toggle at the bottom left switches the owner's picture between
// the size rings and the density mapping. The control clamps and stores the values and reports
// every change; what they mean is the owner's.
#pragma once

#include <QWidget>

#include <array>
#include <functional>

#include "ui/appearanceManager.h"
#include "ui/memoryGraphic.h"
#include "ui/numMngr.h"

namespace vg {
class TPaintParam;
}

namespace vg::ui {

enum TAspectRotationPart {
  arNone,
  arPreview,
  arRadius,
  arShapeScale,
  arMinRadius,
  arAspectRotation,
  arGradient,
  arDrop,
  arAspectLabel,
  arRotationLabel
};

// --- the values and the handle geometry, as plain functions

// The stored radius: at most 0.1 becomes 0.1, then at least maxRadius becomes maxRadius (so
// every radius is 0 while the maximum is 0). A value that is not finite is the default 1.
Single ClampNibRadius(Single radius, Single maxRadius);
// The maximum radius: at most 500, then at least 0.1.
Single ClampNibMaxRadius(Single value);
// v inside [lo, hi], the default when it is not finite.
Single ClampNibValue(Single v, Single lo, Single hi, Single byDefault);
// A rotation in degrees wrapped into [-180, 180): one remainder step, then the single steps of
// 360; 0 for a value that is not finite.
Single WrapNibRotation(Single degrees);

// The centre of the handles and the handle radius of a w x h picture.
TPointSingle AspectRotationCenter(Integer w, Integer h);
Single AspectRotationHandleRadius(Integer w, Integer h);
// n points of the ellipse of radii rx, ry about c turned by angle degrees, the last repeating
// the first; a positive angle turns clockwise on the screen.
void MakeEllipsePoints(TPointSingle* points, TPointSingle c, Single rx, Single ry, Single angle,
                       Integer n);
// Whether p lies in the 12 x 12 square that reaches 4 pixels left of and above the handle's
// rounded position and 7 right of and below it.
bool IsHandleHit(TPointSingle handle, TPoint p);

// The values a drag of dx pixels (or to point p) gives.
Single DragNibRadius(Single r, Integer dx);
Single DragNibShapeScale(Single s, Integer dx);
Single DragNibMinRadius(Single m, Integer dx, bool shift);
Single DragNibAspect(TPoint p, TPointSingle c, Single handleRadius, bool shift);
Single DragNibRotation(TPoint p, TPointSingle c, bool shift);

class TAspectRotation : public QWidget {
 public:
  using Notify = std::function<void(TAspectRotation* sender)>;
  using PopupFormShowEvent = std::function<void(TAspectRotation* sender, Integer x, Integer y)>;

  explicit TAspectRotation(QWidget* parent = nullptr);
  ~TAspectRotation() override;

  // The owner draws the nib here in OnDrawPreview.
  TMemoryGraphic& Preview() { return FWork; }
  const TMemoryGraphic& Image() const { return FImage; }

  Single ShapeScale() const { return FShapeScale; }
  void SetShapeScale(Single value);
  Single Radius() const { return FRadius; }
  void SetRadius(Single value);
  Single MinRadius() const { return FMinRadius; }
  void SetMinRadius(Single value);
  Single Aspect() const { return FAspect.Value(); }
  void SetAspect(Single value);
  Single Rotation() const { return FRotation.Value(); }
  void SetRotation(Single value);
  void SetAspectRotation(Single aspect, Single rotation);
  Single Flat() const { return FFlat; }
  void SetFlat(Single value);
  Single Add() const { return FAdd; }
  void SetAdd(Single value);
  bool AntiAlias() const { return FAntiAlias; }
  void SetAntiAlias(bool value);
  Single MaxRadius() const { return FMaxRadius; }
  void SetMaxRadius(Single value);
  bool Gradient() const { return FGradient; }
  void SetGradient(bool value);
  Single DisplayScale() const { return FDisplayScale; }
  void SetDisplayScale(Single value);
  TColor32 BodyHeavy() const { return FBodyHeavy; }
  void SetBodyHeavy(TColor32 value);
  TColor32 BodyLight() const { return FBodyLight; }
  void SetBodyLight(TColor32 value);
  TColor32 BorderColor() const { return FBorderColor; }
  void SetBorderColor(TColor32 value);
  bool SupportDrop() const { return FSupportDrop; }
  void SetSupportDrop(bool value);
  bool SupportAspect() const { return FSupportAspect; }
  void SetSupportAspect(bool value);
  QString AspectUnit() const { return FAspectUnit; }
  void SetAspectUnit(const QString& value);
  QString RotationUnit() const { return FRotationUnit; }
  void SetRotationUnit(const QString& value);
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool value);
  bool UseShapeImage() const { return FUseShapeImage; }
  sSize ShapeSize() const { return FShapeSize; }

  void SetOnChange(Notify e) { FOnChange = std::move(e); }
  void SetOnDrawPreview(Notify e) { FOnDrawPreview = std::move(e); }
  void SetOnShowPopupForm(PopupFormShowEvent e) { FOnShowPopupForm = std::move(e); }

  // Clamps the values, stores what changed and notifies (always with an image nib).
  void SetParams(Single radius, Single minRadius, Single aspect, Single rotation, Single flat,
                 Single add, bool antiAlias);
  // The brush's nib: sizes, aspect (the brush keeps short axis / long axis), rotation, flat, add
  // and anti-aliasing; the preview is redrawn when asked.
  void SetParams(const TPaintParam& params, bool updatePreview);
  void SetShapeImage(bool useShapeImage, sSize shapeSize, Single shapeScale);

  TAspectRotationPart GetAreaType(TPoint p) const;
  TAspectRotationPart DragPart() const { return FDragPart; }
  bool Hover() const { return FHover; }
  TGlyphState DropArrowState() const { return FDropArrowState; }
  TGlyphState GradientState() const { return FGradientState; }
  TRect PreviewRect() const { return FPreviewRect; }
  TRect DropArrowRect() const { return FDropArrowRect; }
  TRect GradientRect() const { return FGradientRect; }
  TRect AspectRect() const { return FAspectRect; }
  TRect RotationRect() const { return FRotationRect; }
  // The size handle, the minimum-size handle and the aspect/rotation handle.
  TPointSingle SizeHandle() const { return FPoints[0]; }
  TPointSingle MinSizeHandle() const { return FMinPoints[0]; }
  TPointSingle AspectHandle() const { return FPoints[8]; }
  const std::array<TPointSingle, 33>& Points() const { return FPoints; }
  const std::array<TPointSingle, 25>& MinPoints() const { return FMinPoints; }

  void DrawShape();
  void DrawImages();

 protected:
  virtual void DoChange();
  void DoShowPopupForm();
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void NumMngrChange();
  // Stores the clamped values that differ (aspect and rotation through their models); whether
  // any but aspect and rotation changed, and in turned whether either of those did.
  bool StoreValues(Single radius, Single minRadius, Single aspect, Single rotation, Single flat,
                   Single add, bool antiAlias, bool& turned);
  void UpdatePoints();
  void UpdateHint(TPoint p);
  void UpdateCursor(TPoint p);
  void UpdateGlyphStates(TPoint p);
  void StartEdit(TAspectRotationPart part);
  void EditExit();
  TRect MeasureText(const QString& text, Integer boxHeight);
  Integer MeasureWidth(const QString& text, Integer boxHeight);
  void HoverChange(bool hover);
  // The part the cursor, hint and glyph states follow: the dragged one, else the one at p.
  TAspectRotationPart PartFor(TPoint p) const;

  TMemoryGraphic FImage;
  TMemoryGraphic FWork;
  TRect FPreviewRect{};
  std::array<TPointSingle, 33> FPoints{};
  std::array<TPointSingle, 25> FMinPoints{};
  TRect FDropArrowRect{};
  TRect FGradientRect{};
  TGlyphState FDropArrowState = gsNone;
  TGlyphState FGradientState = gsNone;
  bool FHover = false;
  TAspectRotationPart FDragPart = arNone;
  TAspectRotationPart FHintArea = arNone;
  TPoint FLastPos{0, 0};
  TColor32 FBodyHeavy;
  TColor32 FBodyLight;
  TColor32 FBorderColor;
  TColor32 FBorderEdge;
  bool FUseShapeImage = false;
  sSize FShapeSize{0, 0};
  Single FShapeScale = 100;
  Single FRadius = 1;
  Single FMinRadius = 50;
  Single FFlat = 0;
  Single FAdd = 0;
  TNumMngr FAspect;
  TNumMngr FRotation;
  bool FAntiAlias = true;
  Single FMaxRadius = 0;
  bool FSupportDrop = false;
  bool FSupportAspect = true;
  bool FGradient = false;
  Single FDisplayScale = 1;
  QString FAspectUnit;
  QString FRotationUnit;
  TRect FAspectRect{};
  TRect FRotationRect{};
  Integer FAspectUnitWidth = 0;
  Integer FRotationUnitWidth = 0;
  Single FOldValue = 0;
  TNumMngr* FEditModel = nullptr;
  bool FEditReady = false;
  bool FLaidOut = false;
  bool FReadOnly = false;
  Notify FOnChange;
  PopupFormShowEvent FOnShowPopupForm;
  Notify FOnDrawPreview;
};

}  // namespace vg::ui
