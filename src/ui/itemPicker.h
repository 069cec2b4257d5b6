// The panels' own button: a flat, themed control that shows an item picture (a glyph, an image,
// an air-map curve, a blend-mode name...) and optionally a small arrow that opens a drop-down.
// It serves as a push button, as a toggle or radio button (through a group index shared by
// the pickers of one parent) and as a drop-down picker. Descendants fill in the picture and the
// drop-down; TItemButton leaves the picture to its owner-draw handler.
#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

#include "ui/memoryGraphic.h"

class QMenu;

namespace vg::ui {

enum TItemPickerType { ipIcon, ipDrop, ipIconDrop };
enum TItemPickerPart { ippOuter, ippInner, ippIcon, ippDrop };

// A set of TItemPickerPart: bit n stands for part n.
using TItemPickerParts = Byte;
constexpr TItemPickerParts itemPickerBit(TItemPickerPart p) { return TItemPickerParts(1u << p); }

// Where the parts of a W x H picker lie: the icon area, the arrow area (empty for ipIcon) and
// the size of the item picture. With margin the parts keep one more pixel from the frame.
struct TItemPickerLayout {
  TRect icon;
  TRect drop;
  sSize work;
};
TItemPickerLayout ItemPickerLayout(TItemPickerType type, bool margin, Integer w, Integer h);

class TItemPicker : public QWidget {
 public:
  using Notify = std::function<void(TItemPicker* sender)>;
  using OwnerDrawEvent = std::function<void(TItemPicker* sender, TMemoryGraphic& image)>;

  explicit TItemPicker(QWidget* parent = nullptr);
  ~TItemPicker() override;

  TItemPickerType PickerType() const { return FType; }
  // Stores the type and lays the parts out again.
  void SetPickerType(TItemPickerType value);
  bool Margin() const { return FMargin; }
  void SetMargin(bool value);
  bool ToolIcon() const { return FToolIcon; }
  void SetToolIcon(bool value);

  bool AllowAllUp() const { return FAllowAllUp; }
  // Copies the value to every picker of the parent with the same group index.
  virtual void SetAllowAllUp(bool value);
  Integer GroupIndex() const { return FGroupIndex; }
  // Decides FGrouped (another picker of the parent has the same index) and releases the picker.
  virtual void SetGroupIndex(Integer value);
  bool Grouped() const { return FGrouped; }
  virtual bool GetDown() const;
  bool Down() const { return GetDown(); }
  // Fires OnDown on every call outside its own re-entry; going down releases the other pickers
  // of the group without their OnDown.
  virtual void SetDown(bool value);
  bool ReadOnly() const { return FReadOnly; }
  // A read-only picker takes no mouse input.
  virtual void SetReadOnly(bool value);
  TItemPickerParts Hover() const { return FHover; }
  bool Popup() const { return FPopup; }
  // True while the left button is held on the picker.
  bool Pressed() const { return FPressed; }

  QMenu* PopupMenu() const;
  void SetPopupMenu(QMenu* menu);

  TItemPickerPart GetAreaType(Integer x, Integer y) const;
  const TRect& IconRect() const { return FIconRect; }
  const TRect& DropRect() const { return FDropRect; }
  const TMemoryGraphic& Image() const { return FImage; }
  const TMemoryGraphic& Work() const { return FWork; }
  TColor32 EdgeColor() const { return FEdgeColor; }
  TColor32 IconGlyphColor() const { return FIconGlyph; }
  TColor32 IconBackColor() const { return FIconBack; }
  TColor32 DropGlyphColor() const { return FDropGlyph; }
  TColor32 DropBackColor() const { return FDropBack; }

  void SetOnDown(Notify e) { FOnDown = std::move(e); }
  void SetOnChange(Notify e) { FOnChange = std::move(e); }
  void SetOnClick(Notify e) { FOnClick = std::move(e); }
  void SetOnDblClick(Notify e) { FOnDblClick = std::move(e); }
  void SetOnOwnerDraw(OwnerDrawEvent e) { FOwnerDraw = std::move(e); }

  // Picks the colours of the current state, draws the item picture and the whole picture.
  void Redraw();
  virtual void UpdateColors();
  virtual void DrawImages();
  virtual void DrawItemImage();

 protected:
  // Opens the drop-down of item index; answers whether it stays open (the base: whether the
  // picker has an arrow).
  virtual bool ShowDropDown(Integer index);
  virtual void DropDownClosed();
  virtual Integer GetItemIndex() const { return -1; }
  // The drop-down of the picture buttons: for a picker with an arrow and a popup menu, marks
  // the drop-down open, fires OnClick, runs the menu at the bottom-left corner and closes the
  // drop-down again. Always false (nothing stays open).
  bool DropPopupMenu();
  // The offset by which a picture button's picture sinks: alone in its group, 2 while the left
  // button is held, else 1 while down.
  Integer SinkOffset() const;
  // The darker icon background of a pressed picture button alone in its group.
  void ApplyPressedBack();
  void DoChange();
  void DoDown();
  void DoOwnerDraw();
  void DoClick();
  // The hover of the part under a point, as the mouse entering or moving there sets it.
  void HoverAt(QPointF pos);
  void HoverNone();
  // The pickers of the same parent with the same nonzero group index, this one left out.
  template <class F>
  void ForEachInGroup(F&& f);

  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

  TMemoryGraphic FImage;
  TMemoryGraphic FWork;
  TItemPickerType FType = ipIcon;
  bool FToolIcon = false;
  bool FAllowAllUp = false;
  Integer FGroupIndex = 0;
  bool FGrouped = false;
  bool FDown = false;
  bool FUpdateDown = false;
  TRect FIconRect;
  TRect FDropRect;
  bool FMargin = false;
  bool FPopup = false;
  TItemPickerParts FHover = 0;
  bool FPressed = false;
  TColor32 FEdgeColor, FIconGlyph, FIconBack, FDropGlyph, FDropBack;
  bool FReadOnly = false;

 private:
  void layoutParts();
  bool takesMouse() const;

  QPointer<QMenu> FPopupMenu;
  OwnerDrawEvent FOwnerDraw;
  Notify FOnDown;
  Notify FOnChange;
  Notify FOnClick;
  Notify FOnDblClick;
};

// The picker with an owner-drawn item picture.
class TItemButton : public TItemPicker {
 public:
  using TItemPicker::TItemPicker;
};

}  // namespace vg::ui
