/*
 * Makes a pane button accept drags from the palette's lists through an event filter, without
 * subclassing the button. Enter and move events ask the accept callback and answer the drag; the
 * drop looks up the source list again, asks once more and then passes the list to the run
 * callback.
 */
#include "toolpalette/paneDrops.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QObject>
#include <QWidget>

#include "ui/listView.h"

namespace vg {

namespace {

class TPaneDropFilter : public QObject {
 public:
  TPaneDropFilter(QWidget* button, TPaneDropAccept accept, TPaneDropRun run)
      : QObject(button), FAccept(std::move(accept)), FRun(std::move(run)) {}

  bool eventFilter(QObject*, QEvent* e) override {
    switch (e->type()) {
      case QEvent::DragEnter:
      case QEvent::DragMove: {
        auto* d = static_cast<QDropEvent*>(e);
        if (accepts(d)) {
          d->acceptProposedAction();
        } else {
          d->ignore();
        }
        // Returning true keeps the event from the button's own handlers, whether the drag was
        // accepted or refused.
        return true;
      }
      case QEvent::Drop: {
        auto* d = static_cast<QDropEvent*>(e);
        ui::TkXListView* source = ui::TkXListView::ListFromMime(d->mimeData());
        // The answer given during the last move is not reused, so run never gets a null or refused
        // list.
        if (source == nullptr || !FAccept(source)) {
          d->ignore();
          return true;
        }
        d->acceptProposedAction();
        FRun(source);
        return true;
      }
      default:
        return false;
    }
  }

 private:
  bool accepts(const QDropEvent* d) const {
    const ui::TkXListView* source = ui::TkXListView::ListFromMime(d->mimeData());
    return source != nullptr && FAccept(source);
  }

  TPaneDropAccept FAccept;
  TPaneDropRun FRun;
};

}  // namespace

void makePaneDropTarget(QWidget* button, TPaneDropAccept accept, TPaneDropRun run) {
  button->setAcceptDrops(true);
  button->installEventFilter(new TPaneDropFilter(button, std::move(accept), std::move(run)));
}

}  // namespace vg
