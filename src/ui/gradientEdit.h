// The gradient editor strip: the gradient over a checkerboard with one diamond marker per
// colour stop. A click on a marker selects its stop, a click elsewhere adds a stop blended from
// its neighbours, a drag moves the selected stop between its neighbours and a drag released
// outside the control deletes it. The first and the last stop always exist and never move. Two
// adjacent inner stops may be united into a hard edge at one position (the left one carries
// the mark). The editor dialog drives the other edits through the operations below and
// exchanges whole gradients as colour slot groups.
#pragma once

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

#include "gradient/colorSlot.h"
#include "ui/colorValue.h"
#include "ui/memoryGraphic.h"

namespace vg::ui {

enum TGradientEditPosType { gepCustom, gepForeground, gepBackground };
enum TGradientEditCommand { gecSelect, gecAdd };
enum TGradientEditUnion { geuNone, geuLeft, geuRight };

class TGradientEditPos {
 public:
  // Custom, opaque black, opacity 1.
  explicit TGradientEditPos(Single position);
  TGradientEditPos(Single position, TGradientEditPosType type, const TColorPickerValue& color,
                   Single opaque);
  explicit TGradientEditPos(const sCRSlot& slot);

  // Nothing unless the slot is used and enabled; then position left / 65536, type from the
  // colour's source byte, colour, opacity and the union mark.
  void SetColorSlot(const sCRSlot& slot);
  // The stop as slot id with its width up to the position next.
  sCRSlot GetColorSlot(Integer id, Single next) const;

  Single FPosition = 0;
  TGradientEditPosType FType = gepCustom;
  TColorPickerValue FColor;
  Single FOpaque = 1;
  bool FUnionRight = false;
};

// The travel of the markers in a control of width w (at least 32): w - 15.
Integer GradientEditTravel(Integer w);
// The left edge of the marker of a stop at position p for travel e.
Integer GradientMarkerLeft(Single p, Integer e);

class TGradientEdit : public QWidget {
 public:
  using Notify = std::function<void(TGradientEdit* sender)>;

  explicit TGradientEdit(QWidget* parent = nullptr);
  ~TGradientEdit() override;

  Integer Capacity() const { return FCapacity; }
  void SetCapacity(Integer value) { FCapacity = value; }
  Integer Count() const { return Integer(FList.size()) + 2; }
  Integer SelectIndex() const { return FSelectIndex; }
  void SetSelectIndex(Integer value);
  const TColorPickerValue& Foreground() const { return FForeground; }
  void SetForeground(const TColorPickerValue& value) { FForeground = value; }
  const TColorPickerValue& Background() const { return FBackground; }
  void SetBackground(const TColorPickerValue& value) { FBackground = value; }
  void SetOnChange(Notify e) { FOnChange = std::move(e); }
  bool Dragging() const { return FDragging; }
  bool Invalid() const { return FInvalid; }
  const TMemoryGraphic& Image() const { return FImage; }
  const TMemoryGraphic& Work() const { return FWork; }

  // The stop, nil for an invalid index; SetItem copies position, type, colour and opacity.
  const TGradientEditPos* GetItem(Integer index) const;
  void SetItem(Integer index, const TGradientEditPos& item);

  bool IsValidIndex(Integer index) const { return index >= 0 && index < Count(); }
  bool CanMove(Integer index) const { return index > 0 && index < Count() - 1; }
  TGradientEditCommand GetCommandType(Integer x) const;
  Integer GetNearestIndex(Integer x) const;

  // Index -1 (or any invalid one) stands for the selected stop.
  Single GetPosition(Integer index = -1) const;
  TGradientEditPosType GetType(Integer index = -1) const;
  TColorPickerValue GetColor(Integer index = -1) const;
  Single GetOpaque(Integer index = -1) const;
  bool SetPosition(Single value, Integer index = -1);
  bool SetType(TGradientEditPosType value, Integer index = -1);
  bool SetColor(const TColorPickerValue& value, Integer index = -1);
  bool SetOpaque(Single value, Integer index = -1);
  // The neighbours past the united partner (-1 where none) and the partner.
  void GetSibling(Integer& left, Integer& right, Integer& partner, Integer index = -1) const;
  void GetRange(Single& min, Single& max, Integer index = -1) const;
  bool MoveCenter(Integer index = -1);
  void FlipPosition();
  bool CanUnionRight(Integer index = -1) const;
  bool CanUnionLeft(Integer index = -1) const;
  bool UnionRight(Integer index = -1);
  bool UnionLeft(Integer index = -1);
  TGradientEditUnion GetUnion(Integer index = -1) const;
  bool DisUnion(Integer index = -1);
  bool CanSplit(Integer index, Integer count) const;
  bool Split(Integer index, Integer count);
  bool CopyColor(Integer index, Integer source);
  bool ExchangeColor(Integer index, Integer other);

  // Writes the gradient into group (keeping its name); false when it cannot hold it.
  bool GetColorSlotGroup(CColorSlotGroup& group) const;
  // Loads a refreshed group; one with fewer than two enabled stops leaves the control as it is.
  bool SetColorSlotGroup(const CColorSlotGroup& group);

  // A stop at position (0..1) blended from its neighbours; its index, -1 outside 0..1.
  Integer AddPosition(Single position, bool select);
  bool DeletePosition(Integer index = -1);

  void DrawGradient();
  void DrawImage();

 protected:
  virtual void DoChange();
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  TGradientEditPos& Stop(Integer index);
  const TGradientEditPos& Stop(Integer index) const;
  Integer Resolve(Integer index) const { return IsValidIndex(index) ? index : FSelectIndex; }
  TColorPickerValue ShownColor(const TGradientEditPos& stop) const;
  bool UnitedWithNext(Integer index) const;
  void Redraw();
  Integer Travel() const { return GradientEditTravel(FImage.Width()); }

  TMemoryGraphic FImage;
  TMemoryGraphic FWork;
  TRect FInnerRect{};
  std::vector<std::unique_ptr<TGradientEditPos>> FList;
  std::unique_ptr<TGradientEditPos> FFirstPos;
  std::unique_ptr<TGradientEditPos> FLastPos;
  Integer FCapacity = 256;
  Integer FSelectIndex = 0;
  TColorPickerValue FForeground;
  TColorPickerValue FBackground;
  TColor32 FCheckColor1;
  TColor32 FCheckColor2;
  sSize FCheckSize{4, 4};
  Integer FLastX = 0;
  bool FDragging = false;
  bool FInvalid = false;
  Notify FOnChange;
};

}  // namespace vg::ui
