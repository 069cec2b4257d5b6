// The wait cursor shown while a whole-document edit runs, restored however the edit ends.
#pragma once

#include "core/exUtils.h"

namespace vg {

class TPaperWaitCursor {
 public:
  TPaperWaitCursor() : previous_(setWaitCursor()) {}
  ~TPaperWaitCursor() { restoreCursor(previous_); }
  TPaperWaitCursor(const TPaperWaitCursor&) = delete;
  TPaperWaitCursor& operator=(const TPaperWaitCursor&) = delete;

 private:
  CursorHandle previous_;
};

}  // namespace vg
