// The program's cursors by screen cursor id: the tool cursors "CR_SELECT" to "CR_NO" that the
// main window registers when it is made, and the drag-copy cursor "CAT_DRAG_COPY" (-23)
// registered at start-up. The images are Qt shapes that mean the same.
#pragma once

#include <QCursor>

#include "base/types.h"

namespace vg::platform {
struct SCursorImage;
}

namespace vg::app {

struct SCursorRow {
  Integer id;
  const char* name;
  Qt::CursorShape shape;
};

inline constexpr Integer kCursorDragCopy = -23;
inline constexpr Integer kCursorDrag = -12;

// The registered rows (the 50 tool cursors, then the drag-copy cursor).
const SCursorRow* cursorRows(std::size_t* count);
// Registers the 50 tool cursors under their ids (the main window's creation).
void loadCursors();
// Registers the drag-copy cursor (program start).
void loadDragCopyCursor();
// The cursor registered under the id; the arrow for an id never registered.
QCursor screenCursor(Integer id);
// Registers a cursor made from an image with its hotspot under the id; nullptr registers the id
// without an image (it shows the arrow).
void setScreenCursor(Integer id, const platform::SCursorImage* image);
// The row of a resource name, nil for none.
const SCursorRow* findCursor(const char* name);

}  // namespace vg::app
