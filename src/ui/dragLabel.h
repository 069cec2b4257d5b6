// What the picture labels that double as drag handles share: a picture centred in the control
// and a horizontal drag with the left button that moves the owner's value by 0.01 a pixel (to
// the right upward), reported at the press, on every move and at the release. Self is the
// label class, which the events name as their sender and which gives the picture shown.
#pragma once

#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

#include <functional>

#include "ui/baseForms.h"
#include "ui/memoryGraphic.h"

namespace vg::ui {

template <class Self>
class TDragLabel : public QWidget {
 public:
  // The owner puts the value at the press into position.
  using BeginDragEvent = std::function<void(Self* sender, Single& position)>;
  using DragEvent = std::function<void(Self* sender, Single position)>;

  using QWidget::QWidget;

  bool ReadOnly() const { return FReadOnly; }
  // A read-only label takes no mouse input; made writable again it does only while enabled.
  void SetReadOnly(bool value) {
    if (value == FReadOnly) return;
    FReadOnly = value;
    ApplyReadOnlyToMouse(this, value);
  }
  bool Dragging() const { return FDragging; }
  Single Position() const { return FPosition; }

  void SetOnBeginDrag(BeginDragEvent e) { FOnBeginDrag = std::move(e); }
  void SetOnDrag(DragEvent e) { FOnDrag = std::move(e); }
  void SetOnEndDrag(DragEvent e) { FOnEndDrag = std::move(e); }
  void SetOnDblClick(std::function<void(Self*)> e) { FOnDblClick = std::move(e); }

 protected:
  // The picture shown now; none draws nothing.
  virtual const TMemoryGraphic* ShownPicture() const = 0;

  void paintEvent(QPaintEvent*) override {
    const TMemoryGraphic* g = ShownPicture();
    if (!isVisible() || g == nullptr) return;
    QPainter p(this);
    g->Draw(p, (width() - g->Width()) / 2, (height() - g->Height()) / 2, g->Width(), g->Height(), 0,
            0, BlendByte, BlendKeep);
  }

  void mousePressEvent(QMouseEvent* event) override {
    if (!takesMouse()) {
      event->ignore();
      return;
    }
    if (event->button() != Qt::LeftButton) return;
    FLastX = Integer(event->position().x());
    FDragging = true;
    FStartPosition = 0;
    if (FOnBeginDrag) FOnBeginDrag(self(), FStartPosition);
    FPosition = FStartPosition;
  }

  void mouseMoveEvent(QMouseEvent* event) override {
    if (!FDragging) return;
    FPosition = dragPosition(Integer(event->position().x()));
    if (FOnDrag) FOnDrag(self(), FPosition);
  }

  void mouseReleaseEvent(QMouseEvent* event) override {
    if (!FDragging || event->button() != Qt::LeftButton) return;
    FDragging = false;
    FPosition = dragPosition(Integer(event->position().x()));
    if (FOnEndDrag) FOnEndDrag(self(), FPosition);
  }

  void mouseDoubleClickEvent(QMouseEvent* event) override {
    // The second press of a double click starts no drag.
    if (!takesMouse()) {
      event->ignore();
      return;
    }
    if (FOnDblClick) FOnDblClick(self());
  }

 private:
  Self* self() { return static_cast<Self*>(this); }
  bool takesMouse() const { return isEnabled() && !HasNoStdEvents(this); }
  Single dragPosition(Integer x) const { return FStartPosition + Single(x - FLastX) / 100.0f; }

  bool FDragging = false;
  Integer FLastX = 0;
  Single FStartPosition = 0;
  Single FPosition = 0;
  bool FReadOnly = false;
  BeginDragEvent FOnBeginDrag;
  DragEvent FOnDrag;
  DragEvent FOnEndDrag;
  std::function<void(Self*)> FOnDblClick;
};

}  // namespace vg::ui
