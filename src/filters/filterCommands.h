// The filter commands the menus call and the replay entries the event player calls, and the
// repeat-last-filter state. A command checks that the window takes an edit, gets the
// parameters (the dialog, or the values used last), runs the filter through the runner with
// recording on, starts the merge thread and marks the document modified. A replay entry runs
// the same kernel on a document without window, dialog or repeat bookkeeping, with the
// player's push flag (off: nothing recorded, no undo).
#pragma once

#include <string>

#include "base/types.h"
#include "filters/filterTable.h"

namespace vg {

class TPaper;
class TFlowImage;
class IFilterWindow;

// The menu command of a row (its dialog unless AUseStored). False when the window takes no
// edit, the row has no kernel, the runner is not usable or the dialog was cancelled. Out of
// memory and other failures are reported through the document's handlers and answer false.
bool runFilterCommand(const SFilterRow& ARow, IFilterWindow* AWindow, TFlowImage* AFlow,
                      Integer ALayerIndex, bool AUseStored);
// A replay entry of a row: the record (nil for group 32) run through the row's kernel, or
// AKernel when given (the older generations), recorded (with APush) under ACode, the row's
// code when negative. Exceptions reach the caller.
bool runFilterEntry(const SFilterRow& ARow, fptrFilter4 AKernel, TPaper* APaper, TFlowImage* AFlow,
                    Integer ALayerIndex, bool APush, const void* ARecord, Integer ACode = -1);

bool filterMono(IFilterWindow* AWindow, TFlowImage* AFlow, Integer ALayerIndex, bool AUseStored);
bool filterNega(IFilterWindow* AWindow, TFlowImage* AFlow, Integer ALayerIndex, bool AUseStored);
bool eventFilterMono(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, void* AObject,
                     bool APush);
bool eventFilterNega(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, void* AObject,
                     bool APush);

// The display name of the filter run last (empty before any).
void getLastFilterName(std::string& AName);
// A filter was run from a menu.
bool canRepeatFilter(IFilterWindow* AWindow, TFlowImage* AFlow);
// The last filter's command again with the same arguments, then the view redrawn and the merge
// thread started over the layer's used rectangle; false when there is none.
bool repeatLastFilter(IFilterWindow* AWindow, TFlowImage* AFlow, Integer ALayerIndex,
                      bool AUseStored);
// The repeat key: the last values reused, or the dialog shown again while Alt is held.
bool repeatLastFilterByKeys(IFilterWindow* AWindow, TFlowImage* AFlow, Integer ALayerIndex);
// Forgets the last filter (start-up state).
void resetLastFilter();

}  // namespace vg
