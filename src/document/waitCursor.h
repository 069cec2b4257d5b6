// The wait cursor for the life of a scope: shown when the scope opens, the previous cursor
// restored when it closes, an exception included.
#pragma once

#include "core/exUtils.h"

namespace vg {

class TWaitCursor {
 public:
  TWaitCursor() : FOld(setWaitCursor()) {}
  ~TWaitCursor() { restoreCursor(FOld); }
  TWaitCursor(const TWaitCursor&) = delete;
  TWaitCursor& operator=(const TWaitCursor&) = delete;

 private:
  CursorHandle FOld;
};

}  // namespace vg
