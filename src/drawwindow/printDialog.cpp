/*
 * Keeps one process-wide dialog runner that installPrintDialogRunner replaces and runPrintDialog
 * calls.
 */
#include "drawwindow/printDialog.h"

#include <utility>

namespace vg {
namespace {

TPrintDialogRunner& printDialogRunner() {
  // Built on first use, so a runner can be installed even during static initialization; it starts
  // empty.
  static TPrintDialogRunner runner;
  return runner;
}

}  // namespace

void installPrintDialogRunner(TPrintDialogRunner ARunner) {
  printDialogRunner() = std::move(ARunner);
}

Integer runPrintDialog(TPrintValue& AValue, sSize AImageSize, Integer AResolution,
                       const TFormPrintDrawEvent& ADraw) {
  const TPrintDialogRunner& run = printDialogRunner();
  return run ? run(AValue, AImageSize, AResolution, ADraw) : kPrintDialogCancel;
}

}  // namespace vg
