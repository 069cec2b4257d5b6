/*
 * Takes the progress calls through three phases: default hooks, where showing a dialog yields
 * null, recording hooks that write to the globals below, and the former hooks put back. The phases
 * run in order in one test because hooks and globals are shared state.
 */
#include "platform/progress.h"

#include <gtest/gtest.h>

#include <string>

namespace vg {
namespace {

class TProgressDlgStub {};
TProgressDlgStub g_dlg;
std::u16string g_line;
Integer g_steps = 0;
int g_pumps = 0;

TEST(ProgressHooks, SilentByDefaultRoutedWhenInstalledAndRestorable) {
  EXPECT_EQ(showProgressDlg(3, u"a", u"b"), nullptr);
  progressSetMsg2(nullptr, u"x");
  processPendingMessages();

  ProgressHooks h{};
  h.show = [](Integer steps, std::u16string_view, std::u16string_view) {
    g_steps = steps;
    return reinterpret_cast<TProgressDlg*>(&g_dlg);
  };
  h.setMsg2 = [](TProgressDlg*, std::u16string_view t) { g_line = t; };
  // Counts down from the 3 stored by show, so one step leaves 2; a null dialog call reaching this
  // hook would leave 1.
  h.incStep = [](TProgressDlg*, Integer d) { g_steps -= d; };
  h.pump = [] { ++g_pumps; };
  const ProgressHooks old = setProgressHooks(h);
  TProgressDlg* dlg = showProgressDlg(3, u"saving", u"");
  ASSERT_NE(dlg, nullptr);
  progressSetMsg2(dlg, u"mask 1");
  progressIncStep(dlg, 1);
  progressIncStep(nullptr, 1);  // no dialog: nothing happens
  processPendingMessages();
  closeProgressDlg(dlg);  // the silent close stays in force for the missing member
  EXPECT_EQ(g_line, u"mask 1");
  EXPECT_EQ(g_steps, 2);
  EXPECT_EQ(g_pumps, 1);
  setProgressHooks(old);
  EXPECT_EQ(showProgressDlg(1, u"", u""), nullptr);
  processPendingMessages();
  EXPECT_EQ(g_pumps, 1);
}

}  // namespace
}  // namespace vg
