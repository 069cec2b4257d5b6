// A drawing window whose document records events, with fake dialog runners, for the document
// command tests: counts of events and undo steps, and a whole-document state to compare.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "document/undoHandlerFixture.h"
#include "document/undoMngr.h"
#include "../events/eventReplayFixture.h"
#include "support/tempFiles.h"
#include "drawwindow/documentDialogs.h"
#include "drawwindow/eventPlayback.h"
#include "drawwindow/windowUndo.h"
#include "events/paperRecorder.h"
#include "inputFixture.h"
#include "support/hooks.h"

namespace vg::test {

// The dialog runners for the life of the object (none installed: every dialog cancels).
struct DialogScope {
  SDocumentDialogRunners runners;
  DialogScope() { installDocumentDialogRunners(runners); }
  ~DialogScope() { installDocumentDialogRunners(SDocumentDialogRunners{}); }
  void install() { installDocumentDialogRunners(runners); }
};

struct CommandWindow {
  ScopedHooks hooks{[](platform::Hooks& h) {
    const platform::Hooks saved = platform::hooks();
    platform::installHooks(h);
    installEventFactories();
    installLayerUndoMngr();  // the first paint level's per-layer histories, as the program does
    h = platform::hooks();
    platform::installHooks(saved);
  }};
  DialogScope dialogs;
  Window t;

  explicit CommandWindow(Integer w = 80, Integer h = 60) : t(w, h) {
    // The fills and selection shapes draw through the document's active stroke.
    if (paper().getActiveStroke() == nullptr) paper().setActiveStroke(&t.main.pen);
    paper().setModified(false);
    t.w->updateCaption(false);
  }
  TDrawWindow& w() { return *t.w; }
  TPaper& paper() { return *t.w->Paper(); }
  CEventRecorder* recorder() { return eventRecorderOf(paper()); }
  // Events written so far (the recorder's record count).
  Integer events() {
    CEventRecorder* r = recorder();
    return r != nullptr ? r->getUndoCnt() : 0;
  }
  Integer undos() { return paper().getUndoMngr()->getUndoCnt(); }
  DocState state() { return DocState(paper()); }
  // One undo step through the window.
  bool undo() {
    udUpdateType ut = 0;
    return Undo(w(), ut);
  }
  // A raster layer above the active one, filled with a colour (unrecorded).
  Integer addFilledLayer(Cardinal colour) { return addFilledLayerTo(paper(), colour); }
  static Integer addFilledLayerTo(TPaper& p, Cardinal colour) {
    const sSize s = p.PaperSize();
    const Integer i = p.CreateLayer(p.ActiveLayer() + 1, s.x, s.y, LM_STD, 255, true);
    p.getLayer(i)->Image()->FillAll(colour);
    p.getLayer(i)->updateMipmapCaches(false);
    p.EventLayerActive(p.FlowImage(), i, emLayerImage);
    return i;
  }
};

// A document as a replay must give it back: the layers' objects and ids left out.
inline DocState replayComparable(const TPaper& p) {
  DocState s(p);
  for (DocState::Layer& l : s.layers) {
    l.object = nullptr;
    l.id = 0;
    l.pairId = l.pairId >= 0 ? 0 : -1;
  }
  return s;
}

// The window's recording saved and played into a fresh document: the events up to created
// (the new document) first, then the set-up the test made unrecorded, then the rest. Every
// layer's kind, flags, opacity, position, pixels and mask, the selections and the paper size
// must come out as the window has them.
inline void expectReplaysTo(CommandWindow& c, Cardinal created,
                            const std::function<void(TPaper&)>& setup) {
  EventHooks replayHooks;
  const std::string path = tempPath("command.zv6");
  ASSERT_TRUE(saveEventFile(path, *c.recorder(), false, true, -1, -1));
  ReplayDoc replay;
  ASSERT_EQ(replay.paper->StartEventPlaying(path), ersOK);
  while (replay.player()->playEventCnt < created)
    ASSERT_EQ(playEventStep(*replay.paper), epsContinue);
  if (setup) setup(*replay.paper);
  ASSERT_EQ(playToEnd(*replay.paper), epsEnd);
  EXPECT_EQ(differs(replayComparable(*replay.paper), replayComparable(c.paper())), "");
  std::filesystem::remove(path);
}

// The same through a drawing window's own playback, as the program opens a recording: the
// document draws with the player's stroke and gradient colours.
inline void expectWindowReplaysTo(CommandWindow& c, Cardinal created,
                                  const std::function<void(TPaper&)>& setup) {
  EventHooks replayHooks;
  const std::string path = tempPath("window.zv6");
  ASSERT_TRUE(saveEventFile(path, *c.recorder(), false, true, -1, -1));
  IReplayHost host;  // no pacing wait, no questions
  TDrawWindow window{SDrawWindowLinks{}};
  TEventPlayback& playback = TEventPlayback::attach(window, host);
  ASSERT_TRUE(playback.openZVS(path));
  CEventPlayer* player = eventPlayerOf(*window.Paper());
  ASSERT_NE(player, nullptr);
  while (player->playEventCnt < created) ASSERT_EQ(playback.playEventZVS(), epsContinue);
  if (setup) setup(*window.Paper());
  for (int i = 0; i < 100000 && !playback.ended; ++i) playback.playEventZVS();
  EXPECT_TRUE(playback.ended);
  window.StopMergeThread();
  EXPECT_EQ(differs(replayComparable(*window.Paper()), replayComparable(c.paper())), "");
  std::filesystem::remove(path);
}

}  // namespace vg::test
