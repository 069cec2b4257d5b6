// The preset panes worked as a user works them: a preset dragged from one list onto another,
// and a pane's menu opened from its button with an item picked.
#pragma once

#include <QApplication>
#include <QCoreApplication>
#include <QDrag>
#include <QDropEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <QtTest/QTest>

#include <functional>

#include "ui/dropDownMenu.h"
#include "ui/listView.h"

namespace vg::app::test {

// A press on the row, moves with the button held until the list starts its drag, whose enter,
// move and drop then reach the target list at the point (offscreen there is no pointer for the
// toolkit's drag loop). Answers whether the target took the drop.
inline bool dragPresetOnto(ui::TkXListView* source, Integer row, ui::TkXListView* target,
                           QPoint at) {
  const TRect rc = source->GetItemRect(row);
  const QPoint press(2 + rc.x0 + 8, 2 + (rc.y0 + rc.y1) / 2);
  bool dropped = false;
  const ui::TListDragRunner old = ui::SetListDragRunner([&](QDrag& drag) {
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(at, actions, drag.mimeData(), Qt::LeftButton, {});
    QCoreApplication::sendEvent(target, &enter);
    if (!enter.isAccepted()) return Qt::IgnoreAction;
    QDragMoveEvent move(at, actions, drag.mimeData(), Qt::LeftButton, {});
    QCoreApplication::sendEvent(target, &move);
    if (!move.isAccepted()) return Qt::IgnoreAction;
    QDropEvent drop(QPointF(at), actions, drag.mimeData(), Qt::LeftButton, {});
    QCoreApplication::sendEvent(target, &drop);
    dropped = drop.isAccepted();
    return dropped ? Qt::CopyAction : Qt::IgnoreAction;
  });
  QTest::mousePress(source, Qt::LeftButton, {}, press);
  const int h = int(source->GetItemHeight());
  for (int dy = h / 3; dy <= 2 * h && !dropped; dy += h / 3) {
    const QPoint p = press + QPoint(0, row > 0 ? -dy : dy);
    QMouseEvent e(QEvent::MouseMove, QPointF(p), QPointF(source->mapToGlobal(p)), Qt::NoButton,
                  Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(source, &e);
  }
  QTest::mouseRelease(source, Qt::LeftButton, {}, press);
  ui::SetListDragRunner(old);
  return dropped;
}

// Opens the pane's menu as its button does; act sees the menu while it is shown and may pick
// an item (chooseMenuItem); a menu still open afterwards is closed.
inline void withPaneMenu(ui::TDropDownMenu* button, const std::function<void(QMenu&)>& act) {
  auto* t = new QTimer(qApp);
  t->setInterval(5);
  QObject::connect(t, &QTimer::timeout, t, [t, act] {
    auto* m = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (m == nullptr) return;
    t->stop();
    t->deleteLater();
    act(*m);
    if (m->isVisible()) m->close();
  });
  t->start();
  button->Popup();
}

// The item picked as a user picks it: highlighted, then Enter.
inline void chooseMenuItem(QMenu& menu, QAction* item) {
  menu.setActiveAction(item);
  QTest::keyClick(&menu, Qt::Key_Return);
}

}  // namespace vg::app::test
