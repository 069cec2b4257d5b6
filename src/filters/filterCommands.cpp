/*
 * Runs filters from menu commands and from replay. runFilterCommand checks the window, builds a
 * CFlt4Core on its paper, fills a parameter record from stored values or the dialog, notes the row
 * for repeating, runs the step, then starts the merge. Gradient map and floor rows branch off
 * first, because their records refer to a gradient or to images. runFilterEntry takes a ready
 * record and touches neither window nor repeat state. The dialog runner and the repeat state are
 * plain globals of this file, shared between calls without a lock.
 */
#include "filters/filterCommands.h"

#include <cstring>
#include <new>

#include "core/TrueCnvs.h"
#include "core/exUtils.h"
#include "document/filterRecords.h"
#include "document/paper.h"
#include "document/waitCursor.h"
#include "filters/blurFilters.h"
#include "filters/filterCore.h"
#include "filters/filterWindow.h"
#include "filters/renderFilters.h"
#include "filters/floorFilters.h"
#include "filters/geometricFilters.h"
#include "filters/lightingFilters.h"
#include "filters/toneFilters.h"
#include "platform/platform.h"

namespace vg {
namespace {

// Null until setFilterDialogRunner installs one; until then recordFromDialog answers false, so a
// command that needs its dialog ends without running the filter.
FilterDialogRunner gDialogRunner = nullptr;

// The repeat state: the row of the last menu command and its display name.
const SFilterRow* gLastRow = nullptr;
// A copy of the text, whereas gLastRow keeps just an address: a row given to a command has to
// outlive the repeat state.
std::string gLastName;

// A record of the small kinds, big enough for each, as the dialog and the runner take it.
struct SFltRecordBuffer {
  // Aligned because the bytes are read through casts to the record types, and zeroed so that a row
  // without a record still hands on defined memory.
  alignas(8) Byte bytes[64] = {};
};
// The copies in runFilterCommand have no bounds check of their own, so a kind newly admitted by
// recordInBuffer must fit into the buffer too.
static_assert(sizeof(sFltObjComplex) <= sizeof(SFltRecordBuffer::bytes));

// Runs the recorded step with the record of the row's kind.
bool eventFilterByRecord(CFlt4Core& ACore, const SFilterRow& ARow, const void* ARecord,
                         Integer ACode = -1) {
  // Zero counts as a code given by the caller; a negative value falls back to the row's code.
  const Integer code = ACode >= 0 ? ACode : ARow.code;
  // The kind decides what the untyped pointer is cast to, so ARecord must really point to that
  // type. For frNone it is not read and may be null, which the entries without parameters rely on.
  switch (ARow.record) {
    case frNone:
      return ACore.EventFilter(code);
    case frObj2:
      return ACore.EventFilter(code, *static_cast<const sFltObj2*>(ARecord));
    case frObj4:
      return ACore.EventFilter(code, *static_cast<const sFltObj4*>(ARecord));
    case frObj6:
      return ACore.EventFilter(code, *static_cast<const sFltObj6*>(ARecord));
    case frComplex:
      return ACore.EventFilter(code, *static_cast<const sFltObjComplex*>(ARecord));
    case frFloor:
      return ACore.EventFilter(code, *static_cast<const SFltFloor*>(ARecord));
    default:
      // The gradient map runs through its own command.
      return false;
  }
}

// The repeat record of the filters whose last-used values depend on the layer or the work
// rectangle; false when the filter cannot be repeated yet.
bool repeatRecord(const SFilterRow& ARow, const CFlt4Core& ACore, void* ARecord) {
  // ARecord arrives already holding the row's last values. A filter listed here lets its helper
  // work on them with the core at hand; the default leaves them as they are and reports success.
  switch (ARow.id) {
    case fiBlurZoom:
      return lastBlurZoomParam(*static_cast<sFltObj2*>(ARecord), ACore);
    case fiMedian4:
      return lastMedian4Param(*static_cast<sFltObj2*>(ARecord), ACore);
    case fiCloud:
    case fiCloud2:
    case fiPlasma:
    case fiRock:
    case fiNoise4:
    case fiDifuse:
      return renderRepeatRecord(ARow.id, ACore, ARecord);
    case fiPolar:
      return lastPolarParam(*static_cast<sFltObj2*>(ARecord), ACore);
    case fiMosaic4:
      return lastMosaic4Param(*static_cast<sFltObj2*>(ARecord), ACore);
    case fiLighting:
      return lastLighting4Param(*static_cast<sFltObjComplex*>(ARecord), gLastLighting4Light);
    default:
      return true;
  }
}

// The kinds the general path may copy as raw bytes. frNone is not among them, so the caller tests
// for it first.
bool recordInBuffer(eFltRecord ARecord) {
  return ARecord == frObj2 || ARecord == frObj4 || ARecord == frObj6 || ARecord == frComplex;
}

// The complex record is copied by its size in memory, the others by their table length; the same
// count serves both directions between lastParams and the buffer.
Integer recordBytes(eFltRecord ARecord) {
  return ARecord == frComplex ? Integer(sizeof(sFltObjComplex)) : filterRecordLength(ARecord);
}

// The record as the filter's dialog leaves it; the preview is taken back either way.
bool recordFromDialog(const SFilterRow& ARow, IFilterWindow* AWindow, CFlt4Core& core,
                      void* ARecord, Integer ALength) {
  const FilterDialogRunner dialog = gDialogRunner;
  // The answer is saved before Revert, which has to come between the dialog and the real step;
  // otherwise the step would start from pixels the preview had already changed.
  const bool ok = dialog != nullptr && dialog(ARow, *AWindow, core, ARecord, ALength);
  core.Revert(true);
  return ok;
}

// Runs the step with its record, remembered for repeating; the window merges and is modified.
template <class Record>
bool applyRecordedStep(const SFilterRow& ARow, IFilterWindow* AWindow, CFlt4Core& core,
                       const Record& ARecord) {
  // Set before the filter runs, so a step that fails or throws is still the one that repeat will
  // call.
  gLastRow = &ARow;
  gLastName = ARow.name;
  const bool result = core.EventFilter(ARow.code, ARecord);
  // Reached for a false result as well; only an exception from EventFilter skips the merge and the
  // modified mark.
  AWindow->filterStartMerge(&core.UpdateRect(), true, false);
  AWindow->filterSetModified(true);
  return result;
}

// The gradient map's command: its record holds the gradient (the set's current one, or the one
// the dialog chose); without a gradient nothing runs and nothing is recorded.
bool runGradateMapCommand(const SFilterRow& ARow, IFilterWindow* AWindow, TFlowImage* AFlow,
                          Integer ALayerIndex, bool AUseStored) {
  bool result = false;
  try {
    TWaitCursor cursor;
    CFlt4Core core(AWindow->filterPaper(), AFlow, ALayerIndex, ARow.kernel, true);
    if (!core.CheckParams()) return false;
    sFltObjGradientMap record;
    initFltObjGradientMap(record);
    if (AUseStored) {
      if (!lastGradateMapParam(record, core)) return false;
    } else if (!recordFromDialog(ARow, AWindow, core, &record, kFltLenGradientMap)) {
      return false;
    }
    // Tested after both sources of the record and before applyRecordedStep, so the filter
    // remembered earlier remains the one to repeat.
    if (record.crsg == nullptr) return false;
    result = applyRecordedStep(ARow, AWindow, core, record);
  } catch (const std::bad_alloc&) {
    // result is still false here, since the assignment from the step never completed.
    TPaper::err_memHandler();
  } catch (...) {
    TPaper::err_stdHandler();
  }
  return result;
}

// The floor's command: its record carries two texture images of its own, made by the dialog or
// from the last values, and freed on every way out.
bool runFloorCommand(const SFilterRow& ARow, IFilterWindow* AWindow, TFlowImage* AFlow,
                     Integer ALayerIndex, bool AUseStored) {
  bool result = false;
  try {
    CFlt4Core core(AWindow->filterPaper(), AFlow, ALayerIndex, ARow.kernel, true);
    if (!core.CheckParams()) return false;
    // The record merely borrows the addresses of these two, so it must not be used beyond this
    // block.
    TMTC ceiling(0, 0), floor(0, 0);
    SFltFloor record;
    initFltFloor(record);
    record.stex[0].tc = &ceiling;
    record.stex[1].tc = &floor;
    if (AUseStored) {
      // Limited to this branch, so the dialog in the other one runs without the wait cursor; a
      // second cursor covers the step itself.
      TWaitCursor cursor;
      if (!lastFloor4Param(record, core)) return false;
    } else if (!recordFromDialog(ARow, AWindow, core, &record, kFltLenFloor)) {
      return false;
    }
    TWaitCursor cursor;
    result = applyRecordedStep(ARow, AWindow, core, record);
  } catch (const std::bad_alloc&) {
    TPaper::err_memHandler();
  } catch (...) {
    TPaper::err_stdHandler();
  }
  return result;
}

}  // namespace

// Hands back the runner it replaces, so a caller can put it back later; null turns the dialogs
// off.
FilterDialogRunner setFilterDialogRunner(FilterDialogRunner ARunner) {
  FilterDialogRunner old = gDialogRunner;
  gDialogRunner = ARunner;
  return old;
}

FilterDialogRunner filterDialogRunner() { return gDialogRunner; }

bool runFilterCommand(const SFilterRow& ARow, IFilterWindow* AWindow, TFlowImage* AFlow,
                      Integer ALayerIndex, bool AUseStored) {
  if (AWindow == nullptr || !AWindow->filterCanAcceptEdit(true, false, true, true)) return false;
  if (ARow.kernel == nullptr) return false;
  // The two special kinds must leave before the buffer test below, which would turn them away.
  if (ARow.record == frGradientMap)
    return runGradateMapCommand(ARow, AWindow, AFlow, ALayerIndex, AUseStored);
  if (ARow.record == frFloor) return runFloorCommand(ARow, AWindow, AFlow, ALayerIndex, AUseStored);
  // A row with parameters needs lastParams, because it is both the source of the start values and
  // the place where the dialog's choice is stored.
  if (ARow.record != frNone && (!recordInBuffer(ARow.record) || ARow.lastParams == nullptr))
    return false;
  bool result = false;
  try {
    CFlt4Core core(AWindow->filterPaper(), AFlow, ALayerIndex, ARow.kernel, true);
    if (!core.CheckParams()) return false;
    SFltRecordBuffer record;
    const Integer bytes = recordBytes(ARow.record);
    if (ARow.record != frNone) {
      // Both paths begin with the values used last, so the dialog opens on them.
      std::memcpy(record.bytes, ARow.lastParams, std::size_t(bytes));
      // Adjusts the values when no dialog will be shown. The adjusted record is not written back
      // to lastParams, so the stored values do not take on one layer's limits.
      if ((AUseStored || !ARow.dialog) && !repeatRecord(ARow, core, record.bytes)) return false;
      if (!AUseStored && ARow.dialog) {
        // A cancelled dialog returns before the copy below, leaving the stored values and the
        // repeat state as they were.
        if (!recordFromDialog(ARow, AWindow, core, record.bytes, bytes)) return false;
        std::memcpy(ARow.lastParams, record.bytes, std::size_t(bytes));
      }
    }
    // A row whose nameId is 0 runs normally but does not displace the filter remembered for
    // repeating.
    if (ARow.nameId != 0) {
      gLastRow = &ARow;
      gLastName = ARow.name;
    }
    result = eventFilterByRecord(core, ARow, record.bytes);
    AWindow->filterStartMerge(&core.UpdateRect(), true, false);
    AWindow->filterSetModified(true);
  } catch (const std::bad_alloc&) {
    TPaper::err_memHandler();
  } catch (...) {
    TPaper::err_stdHandler();
  }
  return result;
}

bool runFilterEntry(const SFilterRow& ARow, fptrFilter4 AKernel, TPaper* APaper, TFlowImage* AFlow,
                    Integer ALayerIndex, bool APush, const void* ARecord, Integer ACode) {
  const fptrFilter4 kernel = AKernel != nullptr ? AKernel : ARow.kernel;
  if (kernel == nullptr) return false;
  // Keeps a null record away from the dereferencing cases of eventFilterByRecord.
  if (ARow.record != frNone && ARecord == nullptr) return false;
  CFlt4Core core(APaper, AFlow, ALayerIndex, kernel, APush);
  if (!core.CheckParams()) return false;
  return eventFilterByRecord(core, ARow, ARecord, ACode);
}

bool filterMono(IFilterWindow* AWindow, TFlowImage* AFlow, Integer ALayerIndex, bool AUseStored) {
  return runFilterCommand(filterRow(fiMono), AWindow, AFlow, ALayerIndex, AUseStored);
}
bool filterNega(IFilterWindow* AWindow, TFlowImage* AFlow, Integer ALayerIndex, bool AUseStored) {
  return runFilterCommand(filterRow(fiNega), AWindow, AFlow, ALayerIndex, AUseStored);
}
// The null record passes runFilterEntry only while the row's kind is frNone; the unnamed pointer
// argument is ignored.
bool eventFilterMono(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, void*, bool APush) {
  return runFilterEntry(filterRow(fiMono), nullptr, APaper, AFlow, ALayerIndex, APush, nullptr);
}
bool eventFilterNega(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, void*, bool APush) {
  return runFilterEntry(filterRow(fiNega), nullptr, APaper, AFlow, ALayerIndex, APush, nullptr);
}

void getLastFilterName(std::string& AName) { AName = gLastName; }

bool canRepeatFilter(IFilterWindow*, TFlowImage*) { return gLastRow != nullptr; }

bool repeatLastFilter(IFilterWindow* AWindow, TFlowImage* AFlow, Integer ALayerIndex,
                      bool AUseStored) {
  if (gLastRow == nullptr || AWindow == nullptr) return false;
  const bool result = runFilterCommand(*gLastRow, AWindow, AFlow, ALayerIndex, AUseStored);
  // Stays empty when the window has no paper. The redraw and the merge below follow even if the
  // command answered false, for example after a cancelled dialog.
  sRect used{0, 0, 0, 0};
  if (TPaper* paper = AWindow->filterPaper()) paper->calcLayerRect(ALayerIndex, &used, false);
  AWindow->filterRedrawView();
  AWindow->filterStartMerge(&used, true, false);
  return result;
}

bool repeatLastFilterByKeys(IFilterWindow* AWindow, TFlowImage* AFlow, Integer ALayerIndex) {
  return repeatLastFilter(AWindow, AFlow, ALayerIndex, !getKeyStateBits(platform::kVkMenu));
}

void resetLastFilter() {
  // Cleared together, because canRepeatFilter looks at the row and getLastFilterName at the text.
  gLastRow = nullptr;
  gLastName.clear();
}

}  // namespace vg
