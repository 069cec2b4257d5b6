// A drawing window whose document records events, with fake dialog runners, for the document
// command tests: counts of events and undo steps, and a whole-document state to compare.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "document/undoHandlerFixture.h"
#include "document/undoMngr.h"
#include "drawwindow/documentDialogs.h"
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
  Integer addFilledLayer(Cardinal colour) {
    TPaper& p = paper();
    const sSize s = p.PaperSize();
    const Integer i = p.CreateLayer(p.ActiveLayer() + 1, s.x, s.y, LM_STD, 255, true);
    p.getLayer(i)->Image()->FillAll(colour);
    p.getLayer(i)->updateMipmapCaches(false);
    p.EventLayerActive(p.FlowImage(), i, emLayerImage);
    return i;
  }
};

}  // namespace vg::test
