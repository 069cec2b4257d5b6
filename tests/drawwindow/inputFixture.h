// A drawing window hosted headless with fake palette and main window, for the input tests.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "brush/stroke.h"
#include "drawwindow/drawInput.h"
#include "drawwindow/drawWindow.h"
#include "support/pencilBrush.h"
#include "ui/uiTestApp.h"

namespace vg::test {

using namespace std::chrono_literals;

// The palette: the window is its current window; temporary modes switch its sub-mode and
// reinstall the window's record as the real palette does.
struct FakePalette final : IToolPalette, IInputPalette {
  TDrawWindow* current = nullptr;
  TToolSubKind sub = tskDrawLocus, saved = tskDrawLocus;
  bool keyMode = false;  // the held keys pick a temporary mode
  eSYSMODE keySys = SYSMODE_GRABBER;
  Byte keySub = 0;
  std::vector<std::string> log;
  TDrawWindow* window() const override { return current; }
  void SetWindow(TDrawWindow* w) override { current = w; }
  TToolSubKind toolSubMode() const override { return sub; }
  using IToolPalette::CheckSysMode;  // the tool palette's own form stays as it is
  bool CheckSysMode(eSYSMODE& m, Byte& s, bool) const override {
    if (!keyMode) return false;
    m = keySys;
    s = keySub;
    return true;
  }
  void HookSysMode(eSYSMODE m, Byte s) override {
    saved = sub;
    sub = sysModeToToolSubKind(m, s);
    log.push_back("hook");
    if (current) current->input().updateEventProcs(false);
  }
  void UnhookSysMode(bool) override {
    sub = saved;
    log.push_back("unhook");
    if (current) current->input().updateEventProcs(false);
  }
  void SetForegroundColor(Cardinal c) override { log.push_back("fg " + std::to_string(c)); }
  void SetBackgroundColor(Cardinal c) override { log.push_back("bg " + std::to_string(c)); }
  bool smudge = false;
  bool toolSmudgesOrBlurs() const override { return smudge; }
  TDrawWindow* material = nullptr;
  TDrawWindow* materialWindow() const override { return material; }
  // The grabber control: its visibility and the points it was centred on.
  bool grabber = false;
  std::vector<TPoint> grabberCentres;
  bool grabberControlVisible() const override { return grabber; }
  void setGrabberControlVisible(bool v) override { grabber = v; }
  void centerGrabberControl(TPoint p) override { grabberCentres.push_back(p); }
  int layerViews = 0;
  void UpdateLayerView() override { ++layerViews; }
  void setToolSubMode(TToolSubKind k) override { sub = k; }
  int maskViews = 0;
  void UpdateMaskView() override { ++maskViews; }
  int displaySizes = 0;
  void SetDisplaySize(TDrawWindow*, Integer, Integer) override { ++displaySizes; }
  // The panes that follow the tool: one letter each (tool, option, brush, nib, ruler).
  std::string panes;
  void UpdateToolView() override { panes += 't'; }
  void UpdateOptionView(bool) override { panes += 'o'; }
  void UpdatePenMtdView() override { panes += 'b'; }
  void UpdatePenNibView() override { panes += 'n'; }
  void UpdateRulerView(bool) override { panes += 'r'; }
};

struct FakeTools final : IInputTools {
  std::vector<std::string> log;
  bool paused = false;
  void dragMoveObjectExecute() override { log.push_back("commit move"); }
  bool isEventPlayPaused() const override { return paused; }
};

struct FakeMain final : IMainWindow, IInputMainWindow {
  TStroke pen;
  std::vector<TDrawWindow*> windows;
  Integer command = 0;
  std::vector<std::string> log;
  std::vector<TDrawWindow*> drawWindows() const override { return windows; }
  TStroke* stroke() const override { return const_cast<TStroke*>(&pen); }
  Integer commandFromKey(Word, bool, bool, bool) const override { return command; }
  void warningBeep() override { log.push_back("beep"); }
  void SetStylusSwitch(bool e) override { log.push_back(e ? "eraser" : "tip"); }
  // Pen rules of their own when set: every sample gets `route`; the pressed flags are logged.
  bool rules = false;
  SPenRouteResult route;
  std::vector<bool> pressed;
  bool routePen(bool p, bool, TPointF, SPenRouteResult& r) override {
    if (!rules) return false;
    pressed.push_back(p);
    r = route;
    return true;
  }
  std::vector<std::string> warnings;
  void showWarning(const std::string& s) override { warnings.push_back(s); }
  // The status bar's text, by panel.
  std::map<Integer, std::string> status;
  void outputStatusText(Integer panel, const std::string& s) override { status[panel] = s; }
  bool yes = false;
  bool askYesNo(const std::string&) override {
    log.push_back("ask");
    return yes;
  }
  // The palette's active gradient when set: its stops and packed attributes.
  CColorSlotGroup* gradient = nullptr;
  std::uint64_t gradientAttr = 0;
  bool currentGradientAttr(std::uint64_t& attr) const override {
    if (gradient == nullptr) return false;
    attr = gradientAttr;
    return true;
  }
  CColorSlotGroup* currentGradientGroup() const override { return gradient; }
};

struct Window {
  FakePalette palette;
  FakeMain main;
  FakeTools tools;
  std::unique_ptr<TDrawWindow> w;

  // A transparent window has a transparent canvas and layer.
  explicit Window(Integer AW = 80, Integer AH = 60, bool ATransparent = false) {
    test::uiApp();
    SDrawWindowLinks links;
    links.mainWindow = &main;
    links.palette = &palette;
    w = std::make_unique<TDrawWindow>(links);
    w->resize(300, 240);
    w->show();
    main.windows.push_back(w.get());
    TDrawInput& in = w->input();
    in.setPalette(&palette);
    in.setMainWindow(&main);
    in.setTools(&tools);
    EXPECT_TRUE(w->CreateNewPaper("p", AW, AH, 72, ATransparent, ATransparent));
    w->UpdateFirstView();
    // The first view fits the frame to the main window's workspace (none here): size it again.
    w->resize(300, 240);
    w->updateViewport();
    w->ChangeZoom(kZoom100, false);
    w->geometry().MoveToCenter();
    w->ChangeZoom(kZoom100, false);
    in.updateEventProcs(false);
    in.strokes().SetBrushParam(pencil(4));
    in.strokes().SetBrushColor(sBGRA::fromWord(0xFF000000u), sBGRA::fromWord(0xFFFFFFFFu));
  }
  ~Window() {
    if (w) w->StopMergeThread();
  }
  TDrawInput& in() { return w->input(); }
  QWidget* canvas() { return w->canvasWidget(); }
  // The client position of a paper pixel's centre.
  TPoint at(Integer x, Integer y) {
    const TPointF v = w->geometry().PaperPos2ViewPos(
        TPointF{static_cast<Single>(x) + 0.5f, static_cast<Single>(y) + 0.5f}, 0);
    return {static_cast<Integer>(v.x), static_cast<Integer>(v.y)};
  }
  Cardinal layerPixel(Integer x, Integer y) {
    return w->Paper()->getLayer(w->Paper()->ActiveLayer())->Image()->getColor2(x, y);
  }
  void waitMerge() {
    const auto until = std::chrono::steady_clock::now() + 5s;
    while (!w->getDoneMerge(0) && std::chrono::steady_clock::now() < until) {
      QCoreApplication::processEvents();
      std::this_thread::sleep_for(1ms);
    }
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }
};

}  // namespace vg::test
