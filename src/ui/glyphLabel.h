// A label that shows one glyph and doubles as a drag handle: pressing it and moving sideways
// changes the owner's value by 0.01 a pixel, to the right upward.
#pragma once

#include <QWidget>

#include <functional>

#include "ui/glyphManager.h"

namespace vg::ui {

class TkXGlyphLabel : public QWidget {
 public:
  // The owner supplies the value at the press.
  using BeginDragEvent = std::function<void(TkXGlyphLabel* sender, Single& position)>;
  using DragEvent = std::function<void(TkXGlyphLabel* sender, Single position)>;

  explicit TkXGlyphLabel(QWidget* parent = nullptr);

  TkXGlyphType GlyphType() const { return FType; }
  void SetGlyphType(TkXGlyphType value);
  bool ReadOnly() const { return FReadOnly; }
  // A read-only label takes no mouse input; made writable again it does only while enabled.
  void SetReadOnly(bool value);
  bool Dragging() const { return FDragging; }
  Single Position() const { return FPosition; }
  // The manager's surface shown now.
  const TMemoryGraphic* ImageRef() const { return FImageRef; }

  void SetOnBeginDrag(BeginDragEvent e) { FOnBeginDrag = std::move(e); }
  void SetOnDrag(DragEvent e) { FOnDrag = std::move(e); }
  void SetOnEndDrag(DragEvent e) { FOnEndDrag = std::move(e); }
  void SetOnDblClick(std::function<void(TkXGlyphLabel*)> e) { FOnDblClick = std::move(e); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  bool takesMouse() const;
  void takeSurface();
  Single dragPosition(Integer x) const { return FStartPosition + Single(x - FLastX) / 100.0f; }

  TkXGlyphType FType = zgPencil4;
  TMemoryGraphic* FImageRef = nullptr;
  bool FDragging = false;
  Integer FLastX = 0;
  Single FStartPosition = 0;
  Single FPosition = 0;
  bool FReadOnly = false;
  BeginDragEvent FOnBeginDrag;
  DragEvent FOnDrag;
  DragEvent FOnEndDrag;
  std::function<void(TkXGlyphLabel*)> FOnDblClick;
};

}  // namespace vg::ui
