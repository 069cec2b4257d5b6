#include "toolpalette/paneCommands.h"

#include "drawwindow/drawInput.h"
#include "drawwindow/drawWindow.h"
#include "drawwindow/windowUndo.h"

namespace vg {
namespace {

TPaneWindowCommands& commands() {
  static TPaneWindowCommands c;
  return c;
}

// The layers' change reaches the view through the merge of the whole document.
void mergeAll(TDrawWindow& w) {
  w.StartMergeThread(nullptr, false, false);
  w.UpdateView();
}

// A change of the layers made under the composite lock; when it happened the merge restarts
// (and, with AModified, the document is marked modified).
template <class F>
bool recordLayerChange(TDrawWindow& w, bool AModified, F&& change) {
  TPaper* p = w.Paper();
  if (p == nullptr) return false;
  bool done = false;
  {
    const auto lock = w.editLock();
    done = change(*p);
  }
  if (!done) return false;
  if (AModified) w.setModified(true);
  mergeAll(w);
  return true;
}

}  // namespace

TPaneWindowCommands installPaneWindowCommands(TPaneWindowCommands ACommands) {
  TPaneWindowCommands old = std::move(commands());
  commands() = std::move(ACommands);
  return old;
}

const TPaneWindowCommands& paneWindowCommands() { return commands(); }

bool paneCanEdit(TDrawWindow& w) { return canAcceptEditCmd(w, false, false, true, true); }

void paneCommitMove(TDrawWindow& w) { w.commitPendingMove(); }

void paneStackChanged(TDrawWindow& w) {
  w.setModified(true);
  w.UpdatePaperView(nullptr);
  mergeAll(w);
}

void paneRedrawView(TDrawWindow& w) {
  w.UpdatePaperView(nullptr);
  w.UpdateView();
}

void paneUpdateAnts(TDrawWindow& w) {
  w.input().UpdateAnts(nullptr);
  w.UpdateView();
}

bool paneLayerVisible(TDrawWindow& w, Integer AIndex, bool AVisible, bool AUndo) {
  return recordLayerChange(w, false,
                           [&](TPaper& p) { return p.EventLayerVisible(AIndex, AVisible, AUndo); });
}

bool paneLayersVisible(TDrawWindow& w, bool AVisible, const bool* ATargets, Integer ACount,
                       std::unique_ptr<Byte[]>& ABackup, bool AUndo) {
  return recordLayerChange(w, true, [&](TPaper& p) {
    return p.EventLayersVisible(AVisible, ATargets, ACount, ABackup, AUndo);
  });
}

bool paneLayerVisAll(TDrawWindow& w, bool AVisible) {
  return recordLayerChange(
      w, true, [&](TPaper& p) { return p.eventLayerVisAll(p.ActiveLayer(), AVisible, true); });
}

bool paneVisibleOnlyOneLayer(TDrawWindow& w, Integer AIndex) {
  return recordLayerChange(w, true, [&](TPaper& p) { return p.eventLayerVisOnlyEx(AIndex, true); });
}

bool paneSwitchLayerMaskEnable(TDrawWindow& w) {
  return recordLayerChange(w, true, [&](TPaper& p) {
    const Integer a = p.ActiveLayer();
    const CLayerData* ld = p.getLayer(a);
    return ld != nullptr && ld->HasLayerMask() &&
           p.EventLayerMaskEnable(a, !ld->EnabledLayerMask(), true);
  });
}

}  // namespace vg
