// The small 11 x 11 arrow button that drops its popup menu down below itself.
#pragma once

#include <QPointer>
#include <QWidget>

#include "ui/appearanceManager.h"

class QMenu;

namespace vg::ui {

class TDropDownMenu : public QWidget {
 public:
  explicit TDropDownMenu(QWidget* parent = nullptr);

  TGlyphState GlyphState() const { return FGlyphState; }
  // True while the menu is dropped down.
  bool Down() const { return FDown; }
  QMenu* PopupMenu() const;
  void SetPopupMenu(QMenu* menu);
  // Drops the menu down below the button and waits until it closes; nothing without a menu.
  void Popup();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  TGlyphState FGlyphState = gsNone;
  bool FDown = false;
  QPointer<QMenu> FPopupMenu;
};

}  // namespace vg::ui
