// What the filter commands need of a drawing window, and the hook through which they run a
// filter's dialog. The drawing window implements the interface; the dialogs' library installs
// the hook at start-up (tests install fakes).
#pragma once

#include "base/types.h"

namespace vg {

class TPaper;
class CFlt4Core;
struct SFilterRow;

class IFilterWindow {
 public:
  virtual ~IFilterWindow() = default;
  virtual TPaper* filterPaper() const = 0;
  // The window takes an edit command now.
  virtual bool filterCanAcceptEdit(bool ANetOK, bool APlayOK, bool ANeedPause,
                                   bool ACheckStroking) = 0;
  // The merge thread over the paper rectangle (nil: everything).
  virtual void filterStartMerge(const sRect* APaperRect, bool AUpdateLists, bool AForce) = 0;
  virtual void filterSetModified(bool AModified) = 0;
  // The whole viewport redrawn (with the marching ants) and the window repainted.
  virtual void filterRedrawView() = 0;
  // The view draws reduced images area-averaged (the dialogs' preview frames follow it).
  virtual bool filterSmoothZoom() const { return true; }
};

// Shows the filter's dialog modally over the window with the runner for its preview, starting
// from ARecord (the filter's record, ALen bytes); on OK the dialog's values are written back
// into ARecord and the answer is true. The caller takes any preview back afterwards.
using FilterDialogRunner = bool (*)(const SFilterRow& ARow, IFilterWindow& AWindow,
                                    CFlt4Core& ARunner, void* ARecord, Integer ALen);
// Installs the runner (nil: filters with a dialog answer false); answers the previous one.
FilterDialogRunner setFilterDialogRunner(FilterDialogRunner ARunner);
FilterDialogRunner filterDialogRunner();

}  // namespace vg
