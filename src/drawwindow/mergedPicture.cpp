/*
 * Waits for merging to go idle, then lends the picture to the callback while the edit lock is
 * held, until read returns.
 */
#include "drawwindow/mergedPicture.h"

#include "document/paper.h"
#include "drawwindow/drawWindow.h"

namespace vg {

bool readMergedPicture(TDrawWindow& window, const std::function<void(const TMTC& picture)>& read) {
  if (window.Paper() == nullptr) return false;
  window.waitMergeIdle();
  const auto lock = window.editLock();
  const TTC* picture = window.Paper()->VRAM();
  if (picture == nullptr) return false;
  read(*picture);
  return true;
}

}  // namespace vg
