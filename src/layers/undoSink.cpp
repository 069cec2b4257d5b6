// The factory of the layers' own undo managers.
#include "layers/undoSink.h"

#include "platform/platform.h"

namespace vg {

std::unique_ptr<CLayerUndoSink> createUndoMngr(Integer undo, Integer redo) {
  const auto f = platform::hooks().createUndoMngr;
  return f != nullptr ? f(undo, redo) : nullptr;
}

}  // namespace vg
