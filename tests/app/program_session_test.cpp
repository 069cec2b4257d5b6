// A working session in the whole program, as an artist has one: many kinds of steps in a row on
// one document (several tools and sizes, layers and sets, selections and masks, fill, move and
// transform, filters, canvas turns), then every step undone and redone; the recording saved
// from the Event menu and replayed; documents saved, closed, reopened, and two of them worked
// in turn. Each check is on what the user sees: pixels of the layers and of the merged picture,
// layer counts, sizes, titles, menu states.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QtTest/QTest>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "dialogs/dlgNewLyr.h"
#include "dialogs/dlgSelExt.h"
#include "dialogs/dlgSize.h"
#include "drawwindow/eventPlayback.h"
#include "events/eventReplayFixture.h"
#include "events/paperRecorder.h"
#include "filterui/blurDialogs.h"
#include "layers/layerData.h"
#include "layers/maskData.h"
#include "pngOptionAnswer.h"
#include "profile/appProfile.h"
#include "programFixture.h"
#include "toolpalette/layerListView.h"
#include "toolpalette/toolForm.h"
#include "ui/listView.h"
#include "text/paperTextEditor.h"

namespace vg::app {
namespace {

// The next dialog of the type is left with OK, as a user accepts what it proposes.
template <class TForm>
void okNext() {
  vg::test::whenModal<TForm>([](TForm& d) { d.ButtonOK->click(); });
}

// A drag with the left button along paper points (in steps of an eighth between them).
void dragAlong(TDrawWindow* w, const std::vector<TPointF>& points) {
  QWidget* canvas = w->canvasWidget();
  const auto view = [w](TPointF p) {
    const TPointF q = w->geometry().PaperPos2ViewPos(p, 0);
    return QPoint(int(q.x), int(q.y));
  };
  QTest::mouseMove(canvas, view(points.front()));
  QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, view(points.front()));
  for (std::size_t i = 1; i < points.size(); ++i) {
    const TPointF a = points[i - 1], b = points[i];
    for (int k = 1; k <= 8; ++k) {
      QTest::mouseMove(
          canvas, view({a.x + (b.x - a.x) * Single(k) / 8, a.y + (b.y - a.y) * Single(k) / 8}));
      pump();
    }
  }
  QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, view(points.back()));
  settle(w);
}

// Runs the menu item of that name as a click on it would, once it is enabled.
void menuCommand(TMainForm& f, const char* name) {
  QAction* a = f.actions().actionNamed(name);
  ASSERT_NE(a, nullptr) << name;
  f.actions().updateAll();
  ASSERT_TRUE(a->isEnabled()) << name;
  a->trigger();
  pump();
  if (f.AC() != nullptr) settle(f.AC());
}

// What the user has of a document at one moment.
struct SDocumentState {
  std::string step;
  Integer undoDepth = 0;
  sSize size{};
  Integer layers = 0, active = 0, masks = 0;
  bool selection = false;
  std::vector<std::vector<Cardinal>> layerPixels;
  std::vector<Cardinal> shown;  // the merged picture as the merge thread left it
};

SDocumentState stateOf(TDrawWindow* w, std::string step) {
  settle(w);
  SDocumentState s;
  s.step = std::move(step);
  TPaper& p = *w->Paper();
  s.undoDepth = p.getUndoMngr()->getUndoCnt();
  s.size = p.PaperSize();
  s.layers = p.getLayerCount();
  s.active = p.ActiveLayer();
  s.masks = p.getMaskCount();
  s.selection = p.hasActiveMask();
  for (Integer i = 0; i < s.layers; ++i)
    s.layerPixels.push_back(p.getLayer(i)->Image() != nullptr ? vg::test::layerPixels(p, i)
                                                              : std::vector<Cardinal>{});
  const TMTC* m = p.VRAM();
  for (Integer y = 0; y < m->Height(); ++y)
    for (Integer x = 0; x < m->Width(); ++x) s.shown.push_back(m->getColor(x, y));
  return s;
}

// Only the layers' visible pixels: a pixel of alpha 0 shows nothing, whatever its colour.
bool sameVisiblePixels(const std::vector<Cardinal>& a, const std::vector<Cardinal>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i] && ((a[i] >> 24) != 0 || (b[i] >> 24) != 0)) return false;
  return true;
}

void expectSameState(const SDocumentState& want, const SDocumentState& got, bool exactLayers) {
  SCOPED_TRACE("as after: " + want.step);
  EXPECT_EQ(got.size.x, want.size.x);
  EXPECT_EQ(got.size.y, want.size.y);
  ASSERT_EQ(got.layers, want.layers);
  EXPECT_EQ(got.active, want.active);
  EXPECT_EQ(got.masks, want.masks);
  EXPECT_EQ(got.selection, want.selection);
  for (std::size_t i = 0; i < want.layerPixels.size(); ++i)
    EXPECT_TRUE(exactLayers ? got.layerPixels[i] == want.layerPixels[i]
                            : sameVisiblePixels(got.layerPixels[i], want.layerPixels[i]))
        << "layer " << i;
  EXPECT_TRUE(got.shown == want.shown) << "merged picture";
}

// The merged picture the merge thread left equals the document composited afresh.
void expectFreshPicture(TDrawWindow* w, const SDocumentState& s) {
  EXPECT_TRUE(vg::test::mergedPixels(*w->Paper()) == s.shown) << "stale picture after " << s.step;
}

void newDocument(TMainForm& f, const char* width, const char* height) {
  test::answerNewDocument({width, height, "72"});
  f.actions().actionOf(kFileNew)->trigger();
  pump();
  ASSERT_NE(f.AC(), nullptr);
  settle(f.AC());
}

// Event > Save events writes the active window's recording to `path`; the file opened with no
// wait between events replays in a fresh window to its end and reports it.
void saveAndReplayToTheEnd(TMainForm& f, const QString& path, TDrawWindow*& replay) {
  const TDrawWindow* recorded = f.AC();
  answerFileDialog(path);
  menuCommand(f, "ActEventSaveAs");
  ASSERT_TRUE(QFileInfo::exists(path));
  appProfile().eventWait = 0;
  bool exportAsked = false, reported = false;
  answerEventExport(exportAsked);
  answerPlaybackReport(reported);
  replay = f.openFile(path);
  ASSERT_NE(replay, nullptr);
  ASSERT_NE(replay, recorded);
  for (int i = 0; i < 8000 && replay->m_eventPlaying; ++i) pump(2);
  pump(20);
  EXPECT_TRUE(reported);
}

// One session of steps, each checked to change what it should; then every undo step back to
// the empty paper and every redo step forward again give the states seen after the steps.
TEST_F(ProgramTest, EveryStepOfALongSessionIsUndoneAndRedoneToWhatTheUserSaw) {
  run([&](TMainForm& f) {
    newDocument(f, "400", "300");
    TDrawWindow* w = f.AC();
    ASSERT_NE(w, nullptr);
    TToolForm* palette = f.toolForm();
    ASSERT_NE(palette, nullptr);
    std::vector<SDocumentState> seen{stateOf(w, "File > New")};
    struct Step {
      const char* name;
      std::function<void()> act;
    };
    const auto tool = [&](TToolDetail d) {
      palette->SetToolMode(d);
      pump();
    };
    const std::vector<Step> steps = {
        {"pencil",
         [&] {
           dragAlong(w, {{50, 50}, {350, 60}});
         }},
        {"airbrush, larger",
         [&] {
           for (int i = 0; i < 4; ++i) palette->SetPenNibSizeNext(false);
           tool(tdAirBrush6);
           dragAlong(w, {{50, 100}, {350, 110}});
         }},
        {"watercolour",
         [&] {
           tool(tdWaterColor6);
           dragAlong(w, {{50, 150}, {350, 160}});
         }},
        {"eraser",
         [&] {
           tool(tdEraser6);
           dragAlong(w, {{200, 20}, {200, 280}});
         }},
        {"Layer > New",
         [&] {
           okNext<dialogs::TFormNewLayer>();
           menuCommand(f, "ActLyrNew");
         }},
        {"red pencil on it",
         [&] {
           tool(tdPencil6);
           palette->SetForegroundColor(0xFFD02020u);
           dragAlong(w, {{60, 200}, {300, 220}});
         }},
        {"Layer > Duplicate", [&] { menuCommand(f, "ActLyrDup"); }},
        {"rectangle selection",
         [&] {
           tool(tdSelectRectangle);
           dragAlong(w, {{100, 100}, {200, 200}});
         }},
        {"Select > Grow 1 pixel", [&] { menuCommand(f, "ActSelExp1"); }},
        {"Edit > Fill", [&] { menuCommand(f, "ActEditFill"); }},
        {"Select > Invert", [&] { menuCommand(f, "ActSelInvert"); }},
        {"Edit > Delete", [&] { menuCommand(f, "ActEditDelete"); }},
        {"Select > Grow by",
         [&] {
           okNext<dialogs::TFormSelExt>();
           menuCommand(f, "ActSelExp");
         }},
        {"Select > Deselect", [&] { menuCommand(f, "ActSelCancel"); }},
        {"Filter > Gaussian blur",
         [&] {
           okNext<filterui::TFormGaussianBlur4>();
           menuCommand(f, "actFilterGauss");
         }},
        {"Filter > Invert", [&] { menuCommand(f, "actFilterNega"); }},
        {"ellipse selection",
         [&] {
           tool(tdSelectEllipse);
           dragAlong(w, {{100, 100}, {200, 200}});
         }},
        {"lasso selection",
         [&] {
           tool(tdSelectLasso);
           dragAlong(w, {{50, 50}, {150, 60}, {120, 150}, {50, 50}});
         }},
        {"Layer > Layer mask > Reveal selection",
         [&] { menuCommand(f, "ActionMaskCreateRevealSelection"); }},
        {"Select > All", [&] { menuCommand(f, "ActSelAll"); }},
        {"Select > Deselect again", [&] { menuCommand(f, "ActSelCancel"); }},
        {"move tool drag",
         [&] {
           tool(tdLayerMove);
           dragAlong(w, {{100, 100}, {130, 120}});
         }},
        {"Layer > New set", [&] { menuCommand(f, "ActLyrsetNew"); }},
        {"Layer > Delete", [&] { menuCommand(f, "ActLyrDel"); }},
        {"Image > Rotate 90", [&] { menuCommand(f, "ActImgRot90"); }},
        {"Image > Flip horizontally", [&] { menuCommand(f, "ActImgFlipH"); }},
        {"Layer > Merge down", [&] { menuCommand(f, "ActLyrMergeD"); }},
    };
    for (const Step& s : steps) {
      SCOPED_TRACE(s.name);
      s.act();
      if (HasFatalFailure()) return;
      seen.push_back(stateOf(w, s.name));
      expectFreshPicture(w, seen.back());
      // Every step shows: some change of the layers, the selection or the picture.
      const SDocumentState& before = seen[seen.size() - 2];
      const SDocumentState& after = seen.back();
      EXPECT_TRUE(before.layerPixels != after.layerPixels || before.layers != after.layers ||
                  before.selection != after.selection || before.shown != after.shown ||
                  before.masks != after.masks || s.name == std::string("Select > Grow 1 pixel") ||
                  s.name == std::string("Select > Grow by") ||
                  s.name == std::string("Select > Invert") ||
                  s.name == std::string("lasso selection"));
    }
    // The rotation turned the paper.
    EXPECT_EQ(seen.back().size.x, 300);
    EXPECT_EQ(seen.back().size.y, 400);
    // A move is kept pending until the next command: the state after a step is the one of its
    // undo depth the first time that depth was reached.
    std::map<Integer, const SDocumentState*> atDepth;
    for (const SDocumentState& s : seen) atDepth.emplace(s.undoDepth, &s);
    const Integer top = seen.back().undoDepth;
    ASSERT_GE(top, Integer(steps.size()) - 6);
    for (Integer depth = top - 1; depth >= 0; --depth) {
      SCOPED_TRACE("undo to " + std::to_string(depth));
      menuCommand(f, "ActEditUndo");
      const SDocumentState now = stateOf(w, "undo");
      ASSERT_EQ(now.undoDepth, depth);
      if (const auto it = atDepth.find(depth); it != atDepth.end())
        expectSameState(*it->second, now, true);
      expectFreshPicture(w, now);
    }
    f.actions().updateAll();
    EXPECT_FALSE(f.actions().actionNamed("ActEditUndo")->isEnabled());
    for (Integer depth = 1; depth <= top; ++depth) {
      SCOPED_TRACE("redo to " + std::to_string(depth));
      menuCommand(f, "ActEditRedo");
      const SDocumentState now = stateOf(w, "redo");
      if (const auto it = atDepth.find(depth); it != atDepth.end())
        expectSameState(*it->second, now, true);
      expectFreshPicture(w, now);
    }
    EXPECT_TRUE(w->windowTitle().contains(u'*'));
    // The whole session's recording, undo and redo steps included, replays in a fresh window
    // to the document the user ended with, byte for byte.
    TDrawWindow* replay = nullptr;
    saveAndReplayToTheEnd(f, file(QStringLiteral("long.zv6")), replay);
    ASSERT_NE(replay, nullptr);
    expectSameState(seen.back(), stateOf(replay, "replayed"), true);
  });
}

// The Event menu works the window's own recording: Save events writes it where the dialog says
// (it did nothing: no file), the saved file opened replays to the document the user saw, Pause
// and Step hold and advance that replay (they stayed disabled), and Stop recording, confirmed,
// ends the recording (it did nothing), so that nothing is left to save.
TEST_F(ProgramTest, TheEventMenuSavesPausesStepsAndStopsTheRecording) {
  const QString recording = file(QStringLiteral("session.zv6"));
  run([&](TMainForm& f) {
    newDocument(f, "240", "160");
    TDrawWindow* w = f.AC();
    ASSERT_NE(w, nullptr);
    TToolForm* palette = f.toolForm();
    ASSERT_NE(palette, nullptr);
    dragAlong(w, {{20, 30}, {220, 40}});
    okNext<dialogs::TFormNewLayer>();
    menuCommand(f, "ActLyrNew");
    palette->SetForegroundColor(0xFF2040C0u);
    for (int i = 0; i < 4; ++i) palette->SetPenNibSizeNext(false);
    dragAlong(w, {{20, 100}, {220, 120}, {120, 150}});
    menuCommand(f, "actFilterNega");
    const SDocumentState made = stateOf(w, "three steps");
    // Event > Save events: the save dialog, the file; opened, it replays in a fresh window to
    // what the user saw.
    TDrawWindow* replay = nullptr;
    saveAndReplayToTheEnd(f, recording, replay);
    ASSERT_NE(replay, nullptr);
    expectSameState(made, stateOf(replay, "replayed"), true);
    menuCommand(f, "ActFileClose");
    // Slowly again, from a copy (the same file would only bring its window forward): Pause
    // holds the replay, Step takes one event, Pause again lets it run to its end.
    const QString again = file(QStringLiteral("again.zv6"));
    ASSERT_TRUE(QFile::copy(recording, again));
    appProfile().eventWait = 150;
    bool exportAsked = false, reported = false;
    answerEventExport(exportAsked);
    answerPlaybackReport(reported);
    replay = f.openFile(again);
    ASSERT_NE(replay, nullptr);
    ASSERT_TRUE(replay->m_eventPlaying);
    TEventPlayback* playback = TEventPlayback::of(*replay);
    ASSERT_NE(playback, nullptr);
    menuCommand(f, "ActEventPause");
    EXPECT_TRUE(playback->isEventPlayPaused());
    EXPECT_TRUE(f.actions().actionNamed("ActEventPause")->isChecked());
    const Single held = playback->getEventPlayProgress();
    pump(400);
    EXPECT_EQ(playback->getEventPlayProgress(), held);
    menuCommand(f, "ActEventStep");
    EXPECT_GT(playback->getEventPlayProgress(), held);
    EXPECT_TRUE(playback->isEventPlayPaused());
    appProfile().eventWait = 0;
    menuCommand(f, "ActEventPause");
    EXPECT_FALSE(playback->isEventPlayPaused());
    for (int i = 0; i < 4000 && replay->m_eventPlaying; ++i) pump(2);
    pump(20);
    EXPECT_TRUE(reported);
    expectSameState(made, stateOf(replay, "replayed after the pause"), true);
    // Stop recording in the first window: asked, confirmed, not saved; then nothing is left
    // to save and the item is off.
    f.mdiArea()->setActiveSubWindow(w);
    pump();
    ASSERT_EQ(f.AC(), w);
    ASSERT_TRUE(w->isEventRecording());
    {
      test::RecordingPresenter confirm(mrOk);
      menuCommand(f, "ActEventRecStop");
      EXPECT_EQ(confirm.boxes.size(), 2u);
    }
    EXPECT_FALSE(w->isEventRecording());
    f.actions().updateAll();
    EXPECT_FALSE(f.actions().actionNamed("ActEventSaveAs")->isEnabled());
    EXPECT_FALSE(f.actions().actionNamed("ActEventRecStop")->isEnabled());
  });
}

// Text typed on the canvas of the active window, committed when the user turns to the other
// document; both documents worked in turn (the palette's layer list follows the active one, a
// stroke and an undo touch only it); the image sized in its dialog and turned, the turn undone;
// saved as a document and as a PNG, closed and opened again: the same layers, and the PNG holds
// the merged picture. (The text did not show in the reopened document: its text images were
// never drawn from the loaded text.)
TEST_F(ProgramTest, TwoDocumentsWorkedInTurnAreSavedClosedAndReopenedAsTheyWereLeft) {
  const QString kxi = file(QStringLiteral("inturn.kxi")), png = file(QStringLiteral("inturn.png"));
  run([&](TMainForm& f) {
    newDocument(f, "300", "200");
    TDrawWindow* a = f.AC();
    ASSERT_NE(a, nullptr);
    newDocument(f, "200", "150");
    TDrawWindow* b = f.AC();
    ASSERT_NE(b, nullptr);
    ASSERT_NE(a, b);
    TToolForm* palette = f.toolForm();
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(palette->LayerList()->DrawWindow(), b);
    // Text on b's canvas, typed into the text layer the click made.
    palette->SetToolMode(tdFillText);
    pump();
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    b->canvasWidget()->setFocus();
    const std::vector<Cardinal> blank = stateOf(b, "blank").shown;
    {
      const TPointF q = b->geometry().PaperPos2ViewPos(TPointF{40, 75}, 0);
      const QPoint at(int(q.x), int(q.y));
      QTest::mouseMove(b->canvasWidget(), at);
      QTest::mouseClick(b->canvasWidget(), Qt::LeftButton, Qt::NoModifier, at);
      pump();
      ASSERT_TRUE(b->Paper()->HasCustomTextEditor());
      QTest::keyClicks(b->canvasWidget(), QStringLiteral("Hi"));
      pump();
    }
    // Turning to a ends the edit and keeps the text, drawn into b's picture.
    f.mdiArea()->setActiveSubWindow(a);
    pump();
    ASSERT_EQ(f.AC(), a);
    EXPECT_EQ(palette->LayerList()->DrawWindow(), a);
    EXPECT_FALSE(b->Paper()->HasCustomTextEditor());
    const SDocumentState withText = stateOf(b, "text");
    EXPECT_EQ(withText.layers, 2);
    EXPECT_EQ(withText.undoDepth, 1);
    EXPECT_TRUE(withText.shown != blank);
    // A stroke and its undo on a leave b as it is.
    palette->SetToolMode(tdPencil6);
    pump();
    dragAlong(a, {{20, 20}, {280, 180}});
    EXPECT_EQ(a->Paper()->getUndoMngr()->getUndoCnt(), 1);
    menuCommand(f, "ActEditUndo");
    EXPECT_EQ(a->Paper()->getUndoMngr()->getUndoCnt(), 0);
    dragAlong(a, {{20, 180}, {280, 20}});
    expectSameState(withText, stateOf(b, "b after a's steps"), true);
    // b again: sized to 150 % in the image size dialog, turned, the turn undone.
    f.mdiArea()->setActiveSubWindow(b);
    pump();
    ASSERT_EQ(f.AC(), b);
    EXPECT_EQ(palette->LayerList()->DrawWindow(), b);
    vg::test::whenModal<dialogs::TFormImageSize>([](dialogs::TFormImageSize& d) {
      vg::test::typeInto(d.EdtWidth, "150");
      vg::test::typeInto(d.EdtHeight, "150");
      QTest::keyClick(d.EdtHeight, Qt::Key_Tab);
      d.ButtonOK->click();
    });
    menuCommand(f, "ActImgSize");
    EXPECT_EQ(b->Paper()->PaperSize().x, 300);
    EXPECT_EQ(b->Paper()->PaperSize().y, 225);
    const SDocumentState sized = stateOf(b, "sized");
    menuCommand(f, "ActImgRot90");
    EXPECT_EQ(b->Paper()->PaperSize().x, 225);
    menuCommand(f, "ActEditUndo");
    expectSameState(sized, stateOf(b, "turn undone"), true);
    expectFreshPicture(b, sized);
    // Saved as a document, then as a PNG; closed; opened again.
    answerFileDialog(kxi);
    menuCommand(f, "ActFileSaveAs");
    ASSERT_TRUE(QFileInfo::exists(kxi));
    EXPECT_EQ(b->windowTitle(), QStringLiteral("inturn.kxi"));
    answerFileDialog(png);
    test::answerPngOptions(false);
    menuCommand(f, "ActFileSaveAs");
    ASSERT_TRUE(QFileInfo::exists(png));
    menuCommand(f, "ActFileClose");
    ASSERT_EQ(f.drawWindows().size(), 1u);
    TDrawWindow* reopened = f.openFile(kxi);
    ASSERT_NE(reopened, nullptr);
    const SDocumentState back = stateOf(reopened, "reopened");
    EXPECT_EQ(back.undoDepth, 0);
    EXPECT_TRUE(back.layerPixels == sized.layerPixels);
    EXPECT_TRUE(back.shown == sized.shown);
    TDrawWindow* picture = f.openFile(png);
    ASSERT_NE(picture, nullptr);
    const SDocumentState flat = stateOf(picture, "png");
    EXPECT_EQ(flat.layers, 1);
    EXPECT_TRUE(flat.shown == sized.shown);
    EXPECT_EQ(f.drawWindows().size(), 3u);
  });
}

// The gradient tool dragged across the paper fills the layer with the palette's current
// gradient, from one end of the drag to the other (it filled nothing: the document had no
// gradient colours), and undo takes the fill back.
TEST_F(ProgramTest, AGradientDraggedAcrossThePaperFillsTheLayerFromEndToEnd) {
  run([&](TMainForm& f) {
    newDocument(f, "120", "60");
    TDrawWindow* w = f.AC();
    ASSERT_NE(w, nullptr);
    TToolForm* palette = f.toolForm();
    ASSERT_NE(palette, nullptr);
    const SDocumentState blank = stateOf(w, "blank");
    palette->SetToolMode(tdGradient);
    pump();
    dragAlong(w, {{10, 30}, {110, 30}});
    const SDocumentState filled = stateOf(w, "gradient");
    EXPECT_EQ(filled.undoDepth, blank.undoDepth + 1);
    const std::vector<Cardinal>& layer = filled.layerPixels[0];
    ASSERT_EQ(layer.size(), 120u * 60u);
    const Cardinal left = layer[30 * 120 + 2], right = layer[30 * 120 + 117],
                   mid = layer[30 * 120 + 60];
    EXPECT_FALSE(sameVisiblePixels(filled.layerPixels[0], blank.layerPixels[0]));
    EXPECT_NE(left, right);
    EXPECT_TRUE(mid != left && mid != right) << std::hex << left << " " << mid << " " << right;
    expectFreshPicture(w, filled);
    // Its recording replays in a fresh window to the same fill (the gradient's colours were
    // not recorded: the replay filled with none).
    const QString recording = file(QStringLiteral("gradient.zv6"));
    answerFileDialog(recording);
    menuCommand(f, "ActEventSaveAs");
    ASSERT_TRUE(QFileInfo::exists(recording));
    appProfile().eventWait = 0;
    bool exportAsked = false, reported = false;
    answerEventExport(exportAsked);
    answerPlaybackReport(reported);
    TDrawWindow* replay = f.openFile(recording);
    ASSERT_NE(replay, nullptr);
    ASSERT_NE(replay, w);
    for (int i = 0; i < 4000 && replay->m_eventPlaying; ++i) pump(2);
    pump(20);
    EXPECT_TRUE(reported);
    expectSameState(filled, stateOf(replay, "replayed"), true);
    f.mdiArea()->setActiveSubWindow(w);
    pump();
    ASSERT_EQ(f.AC(), w);
    menuCommand(f, "ActEditUndo");
    expectSameState(blank, stateOf(w, "undo"), true);
  });
}

// A pencil stroke with the palette's gradient check on takes its colours from the active
// gradient, in a document where no gradient was dragged before (it painted nothing visible:
// the document had no gradient colours until a gradient drag), and replays as it was painted.
TEST_F(ProgramTest, AStrokeWithTheGradientCheckOnPaintsInTheGradientsColours) {
  run([&](TMainForm& f) {
    newDocument(f, "160", "60");
    TDrawWindow* w = f.AC();
    ASSERT_NE(w, nullptr);
    TToolForm* palette = f.toolForm();
    ASSERT_NE(palette, nullptr);
    const SDocumentState blank = stateOf(w, "blank");
    auto* check = static_cast<ui::TkXListView*>(palette->Control(QStringLiteral("FChkGrad")));
    ASSERT_NE(check, nullptr);
    palette->SetToolMode(tdPencil6);
    for (int i = 0; i < 4; ++i) palette->SetPenNibSizeNext(false);
    check->SetChecked(true);
    pump();
    dragAlong(w, {{10, 30}, {150, 30}});
    const SDocumentState painted = stateOf(w, "gradient stroke");
    EXPECT_EQ(painted.undoDepth, blank.undoDepth + 1);
    EXPECT_FALSE(sameVisiblePixels(painted.layerPixels[0], blank.layerPixels[0]));
    const std::vector<Cardinal>& layer = painted.layerPixels[0];
    EXPECT_NE(layer[30 * 160 + 20], blank.layerPixels[0][30 * 160 + 20]);
    expectFreshPicture(w, painted);
    check->SetChecked(false);
    pump();
    // Its recording replays in a fresh window to the same stroke.
    const QString recording = file(QStringLiteral("gradientStroke.zv6"));
    answerFileDialog(recording);
    menuCommand(f, "ActEventSaveAs");
    ASSERT_TRUE(QFileInfo::exists(recording));
    appProfile().eventWait = 0;
    bool exportAsked = false, reported = false;
    answerEventExport(exportAsked);
    answerPlaybackReport(reported);
    TDrawWindow* replay = f.openFile(recording);
    ASSERT_NE(replay, nullptr);
    for (int i = 0; i < 4000 && replay->m_eventPlaying; ++i) pump(2);
    pump(20);
    expectSameState(painted, stateOf(replay, "replayed"), true);
  });
}

}  // namespace
}  // namespace vg::app
