// The option frames of the tools that do not paint: figure fills, seed fill and magic wand,
// selection shapes, layer move, the numeric free transform, the hand and the colour picker.
// They follow the frame protocol: every edit is reported once with the changed control as the
// sender; the palette stores the option in the profile or acts on the drawing window.
#pragma once

#include <QComboBox>
#include <QPushButton>

#include "core/mode.h"
#include "toolpalette/options/optionFrame.h"

namespace vg {

// Opacity and the shape check boxes of the figure fills.
class TFrameOptFillFigure : public TOptionFrame {
 public:
  explicit TFrameOptFillFigure(QWidget* parent);
  // The check boxes of the sub kind, loaded from the profile.
  void initView(TToolSubKind sk);
  void setToolDens(Single v) { Dens().num->SetValue(v); }
  SOptionRow& Dens() const { return *FRows[0]; }
  QCheckBox* chkFixRaito;
  QCheckBox* chkCenter;
  QCheckBox* chkAntiAlias;
};

// Tolerance, opacity, the reference image and anti-aliasing of seed fill, seed erase and wand.
class TFrameOptSeedFill : public TOptionFrame {
 public:
  explicit TFrameOptSeedFill(QWidget* parent);
  void initView(TToolSubKind sk);
  void setToolDens(Single v) { Dens().num->SetValue(v); }
  SOptionRow& ColorDiff() const { return *FRows[0]; }
  SOptionRow& Dens() const { return *FRows[1]; }
  QCheckBox* chkDispImage;
  QCheckBox* chkAntiAlias;
};

// The selection shapes' check boxes and the button that fixes a moved selection.
class TFrameOptSelect : public TOptionFrame {
 public:
  explicit TFrameOptSelect(QWidget* parent);
  void initView(TToolSubKind sk);
  QPushButton* btnExecute;
  QCheckBox* chkFixRaito;
  QCheckBox* chkCenter;
  QCheckBox* chkAntiAlias;
};

// The layer move: the button that fixes a moved layer and its two check boxes.
class TFrameOptLayerMove : public TOptionFrame {
 public:
  explicit TFrameOptLayerMove(QWidget* parent);
  void initView();
  QPushButton* btnExecute;
  QCheckBox* CheckLayerMoveClickSelect;
  QCheckBox* CheckLayerMoveWithKey;
};

// The numbers of a free transform: reference point, scales, rotation dial, perspective, flips,
// apply and cancel.
class TFrameOptFreeTransform : public TOptionFrame {
 public:
  explicit TFrameOptFreeTransform(QWidget* parent);
  // The start values of a transform of an object w x h with its reference point at (x, y).
  void initView(Integer w, Integer h, Single x, Single y);
  void moveParentFocus() override;
  // A field entered or left (reported through OnEditEnter / OnEditExit); entering a scale field
  // while the ratio is fixed takes the ratio that keeps the other side in proportion.
  void edtEnter(const void* sender);
  void edtExit(const void* sender);
  Single FixedRatio() const { return FFixedRatio; }
  // The dial's output filter: with Shift held the angle moves in steps of 15 degrees.
  static Single RotationFilter(Single position, bool shift);

  SOptionRow& X() const { return *FRows[0]; }
  SOptionRow& Y() const { return *FRows[1]; }
  SOptionRow& Width() const { return *FRows[2]; }
  SOptionRow& Height() const { return *FRows[3]; }
  SOptionRow& Rot() const { return *FRows[4]; }
  SOptionRow& Pers() const { return *FRows[5]; }
  QCheckBox* chkFix;
  QPushButton* ButtonFlipLR;
  QPushButton* ButtonFlipTB;
  QPushButton* btnOk;
  QPushButton* btnCancel;
  ChangeEvent FOnEditEnter, FOnEditExit;

 protected:
  bool syncSender(const void* sender) override;

 private:
  bool FValueInit = false;
  Single FFixedRatio = 0;
};

// The hand: the size of the on-canvas grabber and the double click that resets the zoom.
class TFrameOptGrabber : public TOptionFrame {
 public:
  explicit TFrameOptGrabber(QWidget* parent);
  void initView(Integer idx, bool ADoubleClick);
  QComboBox* cmbSize;
  QCheckBox* chkDoubleClick;
};

// The colour picker: pick while dragging.
class TFrameOptEyedropper : public TOptionFrame {
 public:
  explicit TFrameOptEyedropper(QWidget* parent);
  void initView(bool APickupWhileDrag) { chkPickupWhileDragging->setChecked(APickupWhileDrag); }
  QCheckBox* chkPickupWhileDragging;
};

}  // namespace vg
