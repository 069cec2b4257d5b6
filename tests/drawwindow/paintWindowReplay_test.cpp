// The drawing window's paint adapter: the pixel setters of the older stroke generations take
// the selection, screen tone and gradation from it. Strokes painted live at kX2, kX4 and kX5
// with a tone and a gradation are recorded, saved and replayed into a fresh document whose
// window reads the player's tone and gradient: the layers come out byte-identical.
#include <gtest/gtest.h>

#include <set>

#include "../events/eventReplayFixture.h"
#include "brush/penRender.h"
#include "brush/penRender5.h"
#include "brush/stroke.h"
#include "brush/strokeMngr4.h"
#include "brush/strokeMngr5.h"
#include "core/channel.h"
#include "core/patObj.h"
#include "drawwindow/drawWindow.h"
#include "drawwindow/eventPlayback.h"
#include "drawwindow/paintWindowAdapter.h"
#include "layers/maskData.h"
#include "layers/maskMngr.h"
#include "support/tempFiles.h"
#include "ui/uiTestApp.h"

namespace vg::test {
namespace {

using Owner = PenOwner;

struct MainTone final : IEventToneSource {
  const CPatObj* curPat() const override { return pat; }
  const CPatObj* pat = nullptr;
};

struct Tools final : IEventTools {
  const CColorSlotGroup* getGradGroup() const override { return grad; }
  const CColorSlotGroup* grad = nullptr;
};

// A 10-px round-dot screen at 45 degrees, regenerated from its attributes by the player.
std::unique_ptr<CPat8> makeScreenTone() {
  auto tone = std::make_unique<CPat8Tone>();
  SToneAttr attr;
  initToneAttr(attr);
  attr.pattern = tptRound;
  attr.dpi = 600;
  attr.line = 60;
  attr.percent = 45;
  attr.degree = 45;
  EXPECT_TRUE(tone->build(&attr, nullptr, true, nullptr));
  return tone;
}

// A 7 x 5 stored pattern of stripes and a ramp, travelling as its packed image.
std::unique_ptr<CPat8> makeStoredPattern() {
  auto pat = std::make_unique<CPat8>(7, 5, kPatFlagAlpha);
  for (Integer y = 0; y < 5; ++y)
    for (Integer x = 0; x < 7; ++x) *pat->FPattern->at(x, y) = Byte(x == 3 ? 0 : 40 + 30 * y);
  pat->rebuildMipmaps();
  pat->enable = true;
  return pat;
}

// What a live stroke is painted with: the level, the pen (a kX2 draw mode, or a v4/v5 render
// type), the tone and the gradation switches.
struct Case {
  const char* name;
  ePaintLevel level;
  TDrawMode mode;  // kX2
  Byte type;       // kX4, kX5: 0 or kRenderTypeFlowAlpha (the 8-bit plane)
  bool storedPattern;
  bool gradation;
};

// clang-format off
constexpr Case kCases[] = {
  {"kX2 pen, screen tone",            PAINT_LEVEL_kX2, DM_PEN,      0,                    false, false},
  {"kX2 air brush, stored pattern",   PAINT_LEVEL_kX2, DM_AIRBRUSH, 0,                    true,  false},
  {"kX2 pen, tone and gradation",     PAINT_LEVEL_kX2, DM_PEN,      0,                    false, true},
  {"kX4 standard, stored pattern",    PAINT_LEVEL_kX4, DM_PEN,      0,                    true,  false},
  {"kX4 pencil, screen tone",         PAINT_LEVEL_kX4, DM_PEN,      kRenderTypeFlowAlpha, false, false},
  {"kX4 standard, tone and gradation",PAINT_LEVEL_kX4, DM_PEN,      0,                    false, true},
  {"kX5 standard, screen tone",       PAINT_LEVEL_kX5, DM_PEN,      0,                    false, false},
  {"kX5 pencil, stored pattern",      PAINT_LEVEL_kX5, DM_PEN,      kRenderTypeFlowAlpha, true,  false},
  {"kX5 pencil, tone and gradation",  PAINT_LEVEL_kX5, DM_PEN,      kRenderTypeFlowAlpha, true,  true},
};
// clang-format on

// A document painted live through its drawing window's adapter, recording.
struct Live {
  EventHooks hooks;
  Owner owner;
  MainTone mainTone;
  Tools tools;
  CColorSlotGroup grad;
  std::unique_ptr<CPat8> pattern;
  std::unique_ptr<TPaper> paper;
  TPaperPaintWindow window{paper};

  explicit Live(const Case& c) {
    // A two-slot gradient as the main window's, also the document's own.
    grad.setColor(0, 0xFF000020u, 65536, 255);
    grad.setColor(1, 0xFF00C000u, 65536, 255);
    grad.refresh();
    tools.grad = &grad;
    paper = std::make_unique<TPaper>(&owner, 64, 64, &grad, 0, nullptr);
    paper->startPaintMode();
    paper->eventEditCreate("doc", paper->FlowImage(), 72, 48, 72, false, false);
    pattern = c.storedPattern ? makeStoredPattern() : makeScreenTone();
    mainTone.pat = pattern.get();
    window.setMainTone(&mainTone);
    CEventRecorder& rec = *eventRecorderOf(*paper);
    rec.ownerTools = &tools;
    rec.ownerToneMngr = &mainTone;
    EXPECT_TRUE(paper->switchPaintLevel(c.level));
    paper->setGradation(TPoint{4, 6}, TPoint{60, 30});
    TStroke& st = owner.stroke;
    st.m_drawLayer = 0;
    st.initPenSetting(c.mode);
    st.SetDrawMode(c.mode);
    st.SetPenWidth(9.0f);
    st.SetDrawColor(0x3060C0);
    st.switchScreenTone(true, false);
    st.switchGradation(c.gradation, false);
    SPenParam prm;
    initPenParam(prm, 6.0f);
    owner.pen.changePenParam(prm);
    owner.pen.changeMode(PRMODE_Std, PSMODE_Std, 0, c.type);
    owner.pen5.changePenParam(prm);
    owner.pen5.changeMode(PRMODE_Std, PSMODE_Std, 0, c.type);
  }

  CEventRecorder& rec() { return *eventRecorderOf(*paper); }

  void stroke(const Case& c, Single x0, Single y0) {
    TFlowImage* flow = paper->FlowImage();
    TStroke* st = &owner.stroke;
    const int n = 16;
    for (int k = 0; k < n; ++k) {
      const Single x = x0 + Single(k) * 2.5f, y = y0 + Single((k * 3) % 5);
      const Single p = k == n - 1 ? 0.0f : 0.5f + Single(k % 4) * 0.12f;
      switch (c.level) {
        case PAINT_LEVEL_kX2:
          if (k == 0)
            paper->eventStrokeBegin2(flow, st, x, y, p, true);
          else
            paper->EventStrokeAdd2(flow, st, x, y, p, true, nullptr);
          break;
        case PAINT_LEVEL_kX4:
          if (k == 0)
            paper->eventStrokeBegin4(flow, st, x, y, p, true);
          else
            paper->eventStrokeAdd4(flow, st, x, y, p, true);
          break;
        default:
          if (k == 0)
            paper->eventStrokeBegin5(flow, st, x, y, p, true);
          else
            paper->eventStrokeAdd5(flow, st, x, y, p, true);
          break;
      }
    }
    sBox box;
    if (c.level == PAINT_LEVEL_kX2)
      paper->EventStrokeEnd(flow, st, box, true);
    else if (c.level == PAINT_LEVEL_kX4)
      paper->eventStrokeEnd4(flow, st, box, true);
    else
      paper->eventStrokeEnd5(flow, st, box, true);
  }
};

TEST(PaintWindowReplay, ToneAndGradationStrokesReplayByteIdentical) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Live live(c);
    live.paper->setPaintWindow(&live.window);
    live.stroke(c, 6, 8);
    live.stroke(c, 10, 26);
    const std::vector<Cardinal> painted = layerPixels(*live.paper, 0);
    const std::string path = tempPath("toned.zv6");
    ASSERT_TRUE(saveEventFile(path, live.rec(), false, true, -1, -1));
    TPoint p0, p1;
    live.paper->getGradationFX(p0, p1);

    for (const bool pointByPoint : {false, true}) {
      SCOPED_TRACE(pointByPoint);
      ReplayDoc replay;
      TPaperPaintWindow window{replay.paper};
      replay.paper->setPaintWindow(&window);
      ASSERT_EQ(replay.paper->StartEventPlaying(path), ersOK);
      ASSERT_EQ(playToEnd(*replay.paper, pointByPoint), epsEnd);
      expectSameDocument(*live.paper, *replay.paper);
      // The gradation reads the player's colours, the recorded ones, at the recorded points.
      CEventPlayer* player = replay.player();
      ASSERT_NE(player, nullptr);
      if (c.gradation) {
        EXPECT_EQ(replay.paper->Gradation()->GradGroup(), player->getPlayGradGroup());
        EXPECT_TRUE(player->getPlayGradGroup()->compare(live.grad));
      }
      TPoint q0, q1;
      replay.paper->getGradationFX(q0, q1);
      EXPECT_EQ(q0, p0);
      EXPECT_EQ(q1, p1);
      // Once the player is gone the document's own colours are back.
      replay.paper->DestroyeventPlayer();
      EXPECT_EQ(replay.paper->Gradation()->GradGroup(), nullptr);
      EXPECT_EQ(replay.paper->getCurGradColorGroup(), nullptr);
    }
    if (c.gradation) {
      // The stroke took the gradient's colours: the same strokes with both stops red paint
      // fewer colours.
      Live flat(c);
      flat.grad.setColor(1, 0xFF000020u, 65536, 255);
      ASSERT_TRUE(flat.grad.refresh());
      flat.paper->setPaintWindow(&flat.window);
      flat.stroke(c, 6, 8);
      flat.stroke(c, 10, 26);
      const std::vector<Cardinal> red = layerPixels(*flat.paper, 0);
      EXPECT_GT(std::set<Cardinal>(painted.begin(), painted.end()).size(),
                std::set<Cardinal>(red.begin(), red.end()).size() + 10);
      continue;
    }
    // The tone shaped the stroke: a replay whose window gives none paints other bytes.
    ReplayDoc bare;
    ASSERT_EQ(bare.paper->StartEventPlaying(path), ersOK);
    ASSERT_EQ(playToEnd(*bare.paper), epsEnd);
    EXPECT_FALSE(layerPixels(*bare.paper, 0) == painted);
  }
}

// The enabled selection limits a live stroke at every older level, offset by the layer's view
// position; a disabled selection limits nothing.
TEST(PaintWindowReplay, EnabledSelectionLimitsOlderStrokes) {
  for (const Case& c : {kCases[0], kCases[3], kCases[7]}) {
    SCOPED_TRACE(c.name);
    for (const bool enabled : {true, false}) {
      Live live(c);
      live.owner.stroke.switchScreenTone(false, false);
      live.owner.stroke.switchGradation(false, false);
      CMaskData* sel = live.paper->__getMaskMngr()->getActiveMask();
      ASSERT_TRUE(sel != nullptr && sel->createMask(72, 48));
      // Selected: paper x in 20..39 at full weight.
      for (Integer y = 0; y < 48; ++y)
        for (Integer x = 20; x < 40; ++x) sel->Image()->setPixel(x, y, 255);
      sel->updateMipmap();
      live.paper->setSelectionEnabled(enabled);
      const std::vector<Cardinal> before = layerPixels(*live.paper, 0);
      live.paper->setPaintWindow(&live.window);
      live.stroke(c, 4, 14);
      const std::vector<Cardinal> after = layerPixels(*live.paper, 0);
      const Integer w = live.paper->getLayer(0)->Image()->Width();
      int inside = 0, outside = 0;
      for (std::size_t i = 0; i < after.size(); ++i) {
        if (after[i] == before[i]) continue;
        const Integer x = Integer(i % std::size_t(w)) - live.paper->getLayer(0)->ViewPos().x;
        (x >= 20 && x < 40 ? inside : outside)++;
      }
      EXPECT_GT(inside, 0);
      if (enabled)
        EXPECT_EQ(outside, 0);
      else
        EXPECT_GT(outside, 0);
    }
  }
}

// Gives the document a selection of the paper columns x0 .. x0 + 19 (all rows), enabled.
void selectColumns(TPaper& paper, Integer x0) {
  CMaskData* sel = paper.__getMaskMngr()->getActiveMask();
  ASSERT_TRUE(sel != nullptr && sel->createMask(72, 48));
  for (Integer y = 0; y < 48; ++y)
    for (Integer x = x0; x < x0 + 20; ++x) sel->Image()->setPixel(x, y, 255);
  sel->updateMipmap();
  paper.setSelectionEnabled(true);
}

struct QuietHost final : IReplayHost {
  SReplaySettings s;
  std::vector<Integer> codes;
  SReplaySettings replaySettings() const override { return s; }
  void renderQuit(const std::string&, Integer code) override { codes.push_back(code); }
};

// A drawing window replaying a recording through its playback, interactively or in render
// mode; the selection (none when x0 < 0) is made as soon as the replay has made the document.
struct WindowReplay {
  QuietHost host;
  std::unique_ptr<TDrawWindow> window;
  TEventPlayback* playback = nullptr;
  WindowReplay(bool render, const std::string& outDir) {
    test::uiApp();
    host.s.renderMode = render;
    host.s.renderBmp = render;
    host.s.renderOutputDir = outDir;
    window = std::make_unique<TDrawWindow>(SDrawWindowLinks{});
    playback = &TEventPlayback::attach(*window, host);
  }
  std::vector<Cardinal> play(const std::string& path, Integer x0, bool activate) {
    EXPECT_TRUE(playback->openZVS(path));
    if (x0 >= 0) selectColumns(*window->Paper(), x0);
    if (activate) window->FormActivate();
    for (int n = 0; window->m_eventPlaying && !playback->ended && n < 10000; ++n)
      playback->playEventZVS();
    EXPECT_EQ(host.codes, host.s.renderMode ? std::vector<Integer>{8} : std::vector<Integer>{});
    return layerPixels(*window->Paper(), 0);
  }
};

// The window the user works in: a document of its own with another selection, activated with
// the tool stroke.
struct UserWindow {
  TStroke tool;
  std::unique_ptr<TDrawWindow> window;
  explicit UserWindow(Integer x0) {
    test::uiApp();
    window = std::make_unique<TDrawWindow>(SDrawWindowLinks{});
    EXPECT_TRUE(window->CreateNewPaper("user", 72, 48, 72, false, false));
    window->Paper()->setActiveStroke(&tool);
    selectColumns(*window->Paper(), x0);
    tool.switchScreenTone(true, false);
    window->FormActivate();
  }
};

// A recording with a selection replayed in a window that is not active, while the user's
// window with another selection is: its layers equal the replay in the active window byte for
// byte (the replay's strokes read their own document's selection and the player's tone), in an
// interactive replay and in render mode alike.
TEST(PaintWindowReplay, ReplayInAWindowThatIsNotActiveEqualsTheActiveOne) {
  for (const Case& c : {kCases[0], kCases[1], kCases[3], kCases[7]}) {
    SCOPED_TRACE(c.name);
    Live live(c);
    live.paper->setPaintWindow(&live.window);
    selectColumns(*live.paper, 20);
    live.stroke(c, 6, 8);
    live.stroke(c, 10, 26);
    test::TempDir dir("vg-inactive");
    const std::string path = dir.file("selected.zv6");
    ASSERT_TRUE(saveEventFile(path, live.rec(), false, true, -1, -1));
    for (const bool render : {false, true}) {
      SCOPED_TRACE(render ? "render mode" : "interactive");
      std::vector<Cardinal> active, bare;
      {
        WindowReplay r(render, dir.path);
        active = r.play(path, 20, true);
      }
      {
        WindowReplay r(render, dir.path);
        bare = r.play(path, -1, true);
      }
      EXPECT_FALSE(active == bare);  // the selection limited the strokes
      UserWindow user(40);
      WindowReplay inactive(render, dir.path);
      EXPECT_TRUE(inactive.play(path, 20, false) == active);
      // The user's stroke still reads the user's document.
      EXPECT_EQ(user.tool.penSurface().window, user.window->Paper()->PaintWindow());
    }
  }
}

}  // namespace
}  // namespace vg::test
