/*
 * Forwards progress calls to a table of five function pointers that are never null, so the
 * wrappers call them untested. The dialog pointer got from showing is handed to the later calls,
 * which skip the hook when it is null.
 */
#include "platform/progress.h"

namespace vg {

namespace {

TProgressDlg* silentShow(Integer, std::u16string_view, std::u16string_view) { return nullptr; }
void silentClose(TProgressDlg*) {}
void silentSetMsg2(TProgressDlg*, std::u16string_view) {}
void silentIncStep(TProgressDlg*, Integer) {}
void silentPump() {}

constexpr ProgressHooks kSilent{silentShow, silentClose, silentSetMsg2, silentIncStep, silentPump};

// Initialised from a constant, so it is usable before any dynamic initialiser runs.
ProgressHooks g_hooks = kSilent;

}  // namespace

TProgressDlg* showProgressDlg(Integer steps, std::u16string_view msg1, std::u16string_view msg2) {
  return g_hooks.show(steps, msg1, msg2);
}

void closeProgressDlg(TProgressDlg* dlg) {
  if (dlg != nullptr) g_hooks.close(dlg);
}

void progressSetMsg2(TProgressDlg* dlg, std::u16string_view text) {
  if (dlg != nullptr) g_hooks.setMsg2(dlg, text);
}

void progressIncStep(TProgressDlg* dlg, Integer d) {
  if (dlg != nullptr) g_hooks.incStep(dlg, d);
}

void processPendingMessages() { g_hooks.pump(); }

ProgressHooks setProgressHooks(const ProgressHooks& hooks) {
  // This copy has no null members, so passing it back later restores exactly these hooks.
  const ProgressHooks old = g_hooks;
  // A null member falls back to the silent function, not to the hook installed before.
  g_hooks.show = hooks.show != nullptr ? hooks.show : kSilent.show;
  g_hooks.close = hooks.close != nullptr ? hooks.close : kSilent.close;
  g_hooks.setMsg2 = hooks.setMsg2 != nullptr ? hooks.setMsg2 : kSilent.setMsg2;
  g_hooks.incStep = hooks.incStep != nullptr ? hooks.incStep : kSilent.incStep;
  g_hooks.pump = hooks.pump != nullptr ? hooks.pump : kSilent.pump;
  return old;
}

}  // namespace vg
