// The ruler dialogs as the drawing window reaches them (the dialogs library fills the runners in
// at start-up), and the window's part around them: the active ruler renamed, and its options
// edited with a live preview and committed through the document's recorded operations.
#pragma once

#include <functional>
#include <string>

#include "core/types.h"

namespace vg {

class TPaper;
class TRulerData;

struct SRulerDialogRunners {
  // On OK the edited name and true.
  bool (*showRulerNameDlg)(std::u16string& name) = nullptr;
  // On OK the ruler's temporary data hold the edited options (modified: they differ from the
  // stored ones), name the edited title; true. preview redraws the window's rulers.
  bool (*showRulerOptionDlg)(TPaper& paper, TRulerData* ruler, const std::function<void()>& preview,
                             std::u16string& name, bool& modified) = nullptr;
};

void installRulerDialogRunners(const SRulerDialogRunners& runners);
const SRulerDialogRunners& rulerDialogRunners();

// The name dialog for the active ruler; a changed name is recorded. False when nothing changed.
bool editActiveRulerName(TPaper& paper);
// The option dialog for the active ruler: editing is set while it is open (the window draws the
// ruler's temporary data at FTmpDens); on OK a changed name is recorded first, then changed
// options. redraw runs after every preview change and at the end. False when nothing changed.
bool editActiveRulerOption(TPaper& paper, bool& editing, const std::function<void()>& redraw);

}  // namespace vg
