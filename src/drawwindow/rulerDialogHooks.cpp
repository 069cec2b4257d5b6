/*
 * Keeps the dialog runners in one shared slot and turns what the dialogs return into document
 * events. Both edit functions return false, with no dialog opened, when there is no active ruler
 * or the runner was not installed.
 */
#include "drawwindow/rulerDialogHooks.h"

#include "document/paper.h"
#include "rulers/rulerData.h"

namespace vg {
namespace {

// A function-local static is built on its first use, so the slot is ready however early a caller
// reaches it.
SRulerDialogRunners& runnersSlot() {
  static SRulerDialogRunners r;
  return r;
}

}  // namespace

void installRulerDialogRunners(const SRulerDialogRunners& runners) { runnersSlot() = runners; }
const SRulerDialogRunners& rulerDialogRunners() { return runnersSlot(); }

bool editActiveRulerName(TPaper& paper) {
  TRulerData* r = paper.getActiveRulerData();
  const auto run = rulerDialogRunners().showRulerNameDlg;
  if (r == nullptr || run == nullptr) return false;
  std::u16string name = r->title();
  if (!run(name) || name == r->title()) return false;
  return paper.eventRulerChangeName(paper.getActiveRulerIndex(), name, true);
}

bool editActiveRulerOption(TPaper& paper, bool& editing, const std::function<void()>& redraw) {
  TRulerData* r = paper.getActiveRulerData();
  const auto run = rulerDialogRunners().showRulerOptionDlg;
  if (r == nullptr || run == nullptr) return false;
  editing = true;
  r->setTmpDens(r->dens());
  std::u16string name;
  bool modified = false;
  bool changed = false;
  if (run(paper, r, redraw, name, modified)) {
    const Integer idx = paper.getActiveRulerIndex();
    bool ok = true;
    if (name != r->title()) ok = changed = paper.eventRulerChangeName(idx, name, true);
    // ok turns false when the document refuses the rename, and the option changes are then not
    // committed either.
    if (ok && modified) changed = paper.eventRulerChangeOption(idx, *r, true) || changed;
  }
  editing = false;
  if (redraw) redraw();
  return changed;
}

}  // namespace vg
