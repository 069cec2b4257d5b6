// The Filter menu's commands: one action per filter row with a menu command, all sharing one
// update (the filter gate, and the row's kernel built) and one execute (the row's command on
// the active layer with its dialog, then the view redrawn), and repeat-last-filter, whose
// caption names the filter run last. The filter library is reached through IFilterCommands,
// which tests replace.
#pragma once

#include <string>

#include "base/types.h"
#include "filters/filterTable.h"

namespace vg {
class TDrawWindow;
class TFlowImage;
}  // namespace vg

namespace vg::app {

class TMainForm;

class IFilterCommands {
 public:
  virtual ~IFilterCommands() = default;
  // The filter's row (its kernel nil until the filter is built).
  virtual const SFilterRow& row(eFilterId id) const;
  // The row's menu command: its dialog unless reuse; true when the filter was applied.
  virtual bool run(const SFilterRow& row, TDrawWindow& w, TFlowImage* flow, Integer layer,
                   bool reuse);
  virtual bool canRepeat(TDrawWindow& w, TFlowImage* flow);
  virtual bool repeat(TDrawWindow& w, TFlowImage* flow, Integer layer, bool reuse);
  // The display name of the filter run last; empty before any.
  virtual std::string lastName() const;
  // The Alt key is held now.
  virtual bool altHeld() const;
};

// The commands in force (the program's own unless a test installed others).
IFilterCommands& filterCommands();
// Installs commands (nil: the program's own); answers the ones replaced.
IFilterCommands* setFilterCommands(IFilterCommands* commands);

// Repeat-last-filter as the window's repeat key runs it: through its action, the update
// first.
void runRepeatFilter(TMainForm& f);

}  // namespace vg::app
