// Mouse painting, colour pick-up and the single-click tools (seed fill, seed erase, magic
// wand).
#include <QCoreApplication>

#include "brush/stroke.h"
#include "drawwindow/drawInput.h"
#include "drawwindow/drawWindow.h"
#include "drawwindow/paintTools.h"
#include "drawwindow/windowAccess.h"
#include "platform/platform.h"

namespace vg {

namespace {

// A mouse sample at a client position.
TNormalizePacket mousePacket(const TPoint& APos, Single APressure) {
  TNormalizePacket p;
  p.X = static_cast<Single>(APos.x);
  p.Y = static_cast<Single>(APos.y);
  p.NPressure = APressure;
  p.Altitude = 1.0f;
  return p;
}

// The pen or a finger paints, or a tablet pen is near: the mouse stands aside.
bool penInUse(const TDrawInput& w) { return w.FStylusDeviceKind != 0 || w.FIsTabletPenRecognized; }

// Drops the top byte, so that colours are compared without their alpha: 0x80112233 and 0xFF112233
// both give 0x00112233.
Cardinal rgbOf(Cardinal c) { return c & 0x00FFFFFFu; }

}  // namespace

// Starts a mouse stroke: the begin sample has pressure 0.5, those of paintLHold 1.0 and the end
// sample of paintLUp 0. FMousePainting ties the three together; without it hold and up send
// nothing.
void paintLDown(TDrawInput& w, TShiftState, const TPoint* APos) {
  if (APos == nullptr || penInUse(w)) return;
  w.FMousePainting = true;
  w.strokes().AddPacket(mousePacket(*APos, 0.5f), siBeginStroke, false);
  w.FLastpos = *APos;
}

void paintLHold(TDrawInput& w, TShiftState, const TPoint* APos) {
  if (APos == nullptr || penInUse(w)) return;
  // Stands before the early return, so the mouse position is kept up to date even when no stroke
  // runs or the pointer has not moved.
  w.updateMousePos(*APos);
  // A repeated hold at the same client position adds no sample; FLastpos is the position of the
  // last sample sent.
  if (!w.FMousePainting || *APos == w.FLastpos) return;
  w.strokes().AddPacket(mousePacket(*APos, 1.0f), siStroking, false);
  w.FLastpos = *APos;
  w.setAutoScroll(w.GetToolSubMode() != tskDrawLocus);
}

void paintLUp(TDrawInput& w, TShiftState, const TPoint* APos) {
  if (APos == nullptr || penInUse(w) || !w.FMousePainting) return;
  w.strokes().AddPacket(mousePacket(*APos, 0.0f), siEndStroke, false);
  w.window().restoreSmoothZoom();
  w.FMousePainting = false;
}

// The far edges are excluded: on a paper 100 wide, x 99 passes and x 100 does not.
bool canPickupColor(TDrawInput& w, const TPoint& APos) {
  TDrawWindow& win = w.window();
  const TPaper* p = win.Paper();
  if (p == nullptr || win.FSavingToFile || win.FLoadingFromFile) return false;
  const TPoint pp = win.geometry().ViewPos2PaperPosFloor(APos, 0);
  const sSize s = p->PaperSize();
  return pp.x >= 0 && pp.y >= 0 && pp.x < s.x && pp.y < s.y;
}

// Tries its sources in order: the active layer alone when asked for, else the finished merged
// image, else a single pixel computed by the paper. Each failure answers 0, whose zero alpha
// doColorPicker takes as nothing to pick.
sBGRA pickUpColor(TDrawInput& w, const TPoint& APos, TColorPickerSource ASource) {
  if (!canPickupColor(w, APos)) return sBGRA::fromWord(0);
  TDrawWindow& win = w.window();
  TPaper* p = win.Paper();
  const TPoint pp = win.geometry().ViewPos2PaperPosFloor(APos, 0);
  if (ASource == CPS_ACTIVELAYER) {
    const CLayerData* l = p->getActiveLayerData();
    if (l == nullptr || l->Image() == nullptr) return sBGRA::fromWord(0);
    // Layer pixels are addressed by paper point plus ViewPos: paper x 10 with a ViewPos x of 5
    // reads column 15.
    const TPoint o = l->ViewPos();
    return sBGRA::fromWord(l->Image()->getColor2(pp.x + o.x, pp.y + o.y));
  }
  // The merged image is read only when level 0 is marked done. Its own bounds are checked as well,
  // and a point beyond them falls through to the single-pixel path.
  if (win.getDoneMerge(0)) {
    const TMTC* m = p->GetMergedImage(0);
    if (m != nullptr && pp.x < m->Width() && pp.y < m->Height())
      return sBGRA::fromWord(m->getColor(pp.x, pp.y));
  }
  // While an image is being transformed there is no fallback: until the merge is done, the pick
  // yields nothing.
  if (w.tools().isTransformImage()) return sBGRA::fromWord(0);
  const auto lock = win.editLock();
  return sBGRA::fromWord(p->EyedropperPixel(pp.x, pp.y));
}

void doColorPicker(TDrawInput& w, const TPoint& APos, TColorPickerDst ADst,
                   TColorPickerSource ASource) {
  if (w.strokes().isStrokingNow() || !canPickupColor(w, APos)) return;
  const sBGRA c = pickUpColor(w, APos, ASource);
  // Covers both a fully transparent pixel and the 0 that pickUpColor answers on failure.
  if (c.a == 0) return;
  const TStroke* s = w.mainWindow().stroke();
  // The palette gets an opaque colour whatever the pixel's alpha: 0x80112233 becomes 0xFF112233.
  const Cardinal opaque = rgbOf(c.word()) | 0xFF000000u;
  if (ADst == CPD_FOREGROUND) {
    // Without a stroke there is no current colour to compare with, so the palette is set in any
    // case.
    if (s == nullptr || rgbOf(s->m_drawColor) != rgbOf(c.word()))
      w.palette().SetForegroundColor(opaque);
  } else {
    if (s == nullptr || rgbOf(s->m_bgCol) != rgbOf(c.word()))
      w.palette().SetBackgroundColor(opaque);
  }
}

// Ctrl chooses the active layer as source, and the button chooses the destination; left wins when
// both are held. With neither button the destination of the previous pick stays. Source and
// destination are stored because spuitHold and spuitUp work from them.
void spuitDown(TDrawInput& w, TShiftState AShift, const TPoint* APos) {
  if (APos == nullptr) return;
  w.FColorPickerSource = (AShift & ssCtrl) != 0 ? CPS_ACTIVELAYER : CPS_MERGEDIMAGE;
  if ((AShift & ssLeft) != 0) {
    w.FColorPickerDst = CPD_FOREGROUND;
    w.palette().StartPickupForegroundColor();
  } else if ((AShift & ssRight) != 0) {
    w.FColorPickerDst = CPD_BACKGROUND;
    w.palette().StartPickupBackgroundColor();
  }
  doColorPicker(w, *APos, w.FColorPickerDst, w.FColorPickerSource);
  w.FDragging = true;
}

void spuitHold(TDrawInput& w, TShiftState, const TPoint* APos) {
  // Uses the source and destination stored at the press, so pressing or releasing Ctrl during the
  // drag changes nothing.
  if (APos != nullptr && w.profile().colorPickupWhileDragging)
    doColorPicker(w, *APos, w.FColorPickerDst, w.FColorPickerSource);
}

void spuitUp(TDrawInput& w, TShiftState, const TPoint*) {
  // The End call must match the Start call made at the press, hence the test of the stored
  // destination and not of the buttons.
  if (w.FColorPickerDst == CPD_FOREGROUND)
    w.palette().EndPickupForegroundColor();
  else
    w.palette().EndPickupBackgroundColor();
  w.FDragging = false;
}

void spuitMouseMove(TDrawInput& w, TShiftState AShift, const TPoint* APos) {
  stdMouseMove(w, AShift, APos);
}

// Here Shift, not the button, selects the background colour. The stored fields are the same ones
// the eyedropper tool uses, which lets rbtnPickUp finish through spuitUp.
void rbtnPickDown(TDrawInput& w, TShiftState AShift, const TPoint* APos) {
  if (APos == nullptr || !w.profile().UseRBtnPicker || w.tools().isFreeTransform()) return;
  w.FColorPickerSource = (AShift & ssCtrl) != 0 ? CPS_ACTIVELAYER : CPS_MERGEDIMAGE;
  if ((AShift & ssShift) != 0) {
    w.FColorPickerDst = CPD_BACKGROUND;
    w.palette().StartPickupBackgroundColor();
  } else {
    w.FColorPickerDst = CPD_FOREGROUND;
    w.palette().StartPickupForegroundColor();
  }
  doColorPicker(w, *APos, w.FColorPickerDst, w.FColorPickerSource);
}

void rbtnPickHold(TDrawInput& w, TShiftState, const TPoint* APos) {
  if (APos == nullptr || !w.profile().UseRBtnPicker || w.tools().isFreeTransform()) return;
  if (w.profile().colorPickupWhileDragging)
    doColorPicker(w, *APos, w.FColorPickerDst, w.FColorPickerSource);
}

void rbtnPickUp(TDrawInput& w, TShiftState AShift, const TPoint* APos) {
  if (!w.profile().UseRBtnPicker || w.tools().isFreeTransform()) return;
  spuitUp(w, AShift, APos);
}

void singlePushDown(TDrawInput& w, const TPoint& APos) {
  Byte action;
  // The action number is read only after the conversion has succeeded; 2 to 4 are the actions that
  // singleLDown can run.
  if (!toolSubKindToSingleAction(action, w.GetToolSubMode()) || action < 2 || action > 4) return;
  TPaper* p = w.window().Paper();
  if (p == nullptr) return;
  w.FSingleDownList.push_back({viewPosToLayerPos(w, APos), p->getMaskAddType()});
}

TPoint viewPosToLayerPos(TDrawInput& w, const TPoint& APos) {
  TDrawWindow& win = w.window();
  const TPoint pp = win.geometry().ViewPos2PaperPosFloor(APos, 0);
  const TPaper* p = win.Paper();
  const CLayerData* l = p != nullptr ? p->getActiveLayerData() : nullptr;
  // Without an active layer the paper point is returned unshifted.
  if (l == nullptr) return pp;
  return {pp.x + l->ViewPos().x, pp.y + l->ViewPos().y};
}

// Runs one click of the fill, erase or wand tool: the click is queued, tested against the active
// layer's view, executed from the queue and removed again, after which the changed area is merged
// and repainted.
void singleLDown(TDrawInput& w, TShiftState, const TPoint* APos) {
  TDrawWindow& win = w.window();
  TPaper* paper = win.Paper();
  Byte action;
  if (APos == nullptr || paper == nullptr ||
      !toolSubKindToSingleAction(action, w.GetToolSubMode()) || action < 2 || action > 4)
    return;
  w.tools().dragMoveObjectExecute();
  // Queued before the wait below, so the position and combine mode are those of the moment of the
  // click.
  singlePushDown(w, *APos);
  if (w.profile().fillTarget == 1) {
    // Wait for the merge thread to go idle without running the event loop here: the merge
    // thread never waits on this thread, and clicks that arrive meanwhile stay queued.
    while (!win.threadUpdateEvent()->WaitFor(5)) {
    }
  }
  const CLayerData* layer = paper->getActiveLayerData();
  TPoint p = viewPosToLayerPos(w, *APos);
  bool inside = false;
  if (layer != nullptr) {
    // Both p and the box include ViewPos, so this really tests the paper point against the view
    // size. With ViewPos x 20, view width 100 and paper x 30, p.x is 50 and lies in 20..119.
    const TPoint o = layer->ViewPos();
    const sSize s = layer->viewSize();
    inside = p.x >= o.x && p.y >= o.y && p.x < o.x + s.x && p.y < o.y + s.y;
  }
  if (!inside) {
    // A click outside must still take an entry off the queue, or a later click would find it at
    // the front and run at the wrong place.
    if (!w.FSingleDownList.empty()) w.FSingleDownList.pop_front();
    return;
  }
  eMaskAddType addType = paper->getMaskAddType();
  // The front entry replaces the values computed above, so the tool runs with the position and
  // combine mode recorded in the queue.
  if (!w.FSingleDownList.empty()) {
    p = w.FSingleDownList.front().layerPos;
    addType = w.FSingleDownList.front().maskAddType;
  }
  switch (action) {
    case 2:
      w.tools().floodFill(p, false, w.profile().fillAntiAlias);
      break;
    case 3:
      w.tools().magicWand(p, addType, w.profile().wandAntiAlias);
      break;
    // Only action 4 arrives here, since others were refused at the top. It shares the fill with
    // action 2 and differs in the second argument.
    default:
      w.tools().floodFill(p, true, w.profile().fillAntiAlias);
      break;
  }
  if (!w.FSingleDownList.empty()) w.FSingleDownList.pop_front();
  win.setModified(true);
  win.UpdatePaperView(nullptr);
  // Read after the tool has run, so that the merge is started with the rectangle this edit left
  // behind.
  const sRect r = paper->LastUpdateRect();
  win.StartMergeThread(&r, true, false);
  TDrawWindowAccess::Repaint(win);
  win.FDrawWindowState |= stateBit(stDirty);
}

void singleMouseMove(TDrawInput& w, TShiftState AShift, const TPoint* APos) {
  stdMouseMove(w, AShift, APos);
  if (w.GetToolSubMode() == tskMagicWand) wandCursorHover(w);
}

// Without a selection the keys do not matter and the answer is 22. With one, subtract adds 2 and
// Shift adds 1 to the base: a nonzero AOtherToolCursor with both keys held gives 34 + 3 = 37.
Integer wandCursor(bool AHasSelection, Integer AOtherToolCursor, bool AShift, bool ASubtract) {
  if (!AHasSelection) return 22;
  const Integer base = AOtherToolCursor == 0 ? 22 : 34;
  return base + (ASubtract ? (AShift ? 3 : 2) : (AShift ? 1 : 0));
}

void wandCursorHover(TDrawInput& w) {
  const TDrawWindow& win = w.window();
  if (hasState(win, stHookSysMode) || w.GetToolSubMode() != tskMagicWand) return;
  eSYSMODE m;
  Byte sub;
  // When the palette reports a system mode, the cursor is left as it is.
  if (w.palette().CheckSysMode(m, sub, true)) return;
  const TPaper* p = win.Paper();
  const bool sel =
      p != nullptr && p->getActiveMaskData() != nullptr && p->getActiveMaskData()->hasMask();
  const bool shift = w.keyDown(platform::kVkShift);
  // The subtract key depends on the profile: Control with the old shortcuts, otherwise Alt.
  const bool sub2 =
      w.keyDown(w.profile().UseOldShortCut ? platform::kVkControl : platform::kVkMenu);
  w.setCursor(wandCursor(sel, w.profile().OtherToolCursor, shift, sub2));
}

}  // namespace vg
