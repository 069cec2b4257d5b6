// The ruler option frame's edits on the document's active ruler: shown and filled while the
// ruler tool is active, previewed in the ruler's editing copy while a slider is dragged, and
// recorded once when the drag ends (only when the value differs from the stored one); the
// parallel ruler's snap directions are recorded at once.
#include <cmath>

#include "drawwindow/drawWindow.h"
#include "rulers/circleRuler.h"
#include "rulers/parallelRuler.h"
#include "rulers/perspectiveRuler.h"
#include "rulers/rulerData.h"
#include "toolpalette/options/rulerFrame.h"
#include "toolpalette/toolForm.h"

namespace vg {

namespace {

constexpr double kRulerDegToRad = 0.017453292519943295;

bool isPersKind(Integer t) {
  return t == typeRulerPersOne || t == typeRulerPersTwo || t == typeRulerPersThree;
}

// Senders are identified by address alone. A setting has two possible senders, its number field
// and its track bar, and either one counts.
bool isAngleControl(const TFrameOptRuler& f, const void* s) {
  return s == &f.Rot.num || s == f.Rot.track;
}
bool isOpacityControl(const TFrameOptRuler& f, const void* s) {
  return s == &f.Opacity.num || s == f.Opacity.track;
}
bool isDiameterControl(const TFrameOptRuler& f, const void* s) {
  return s == &f.DiameterX.num || s == f.DiameterX.track || s == &f.DiameterY.num ||
         s == f.DiameterY.track;
}

// The frame shows degrees and the rulers store radians: 90 becomes about 1.5708. Preview and
// recording both convert here, so they get the same rounded Single.
Single frameAngle(const TFrameOptRuler& f) { return Single(f.Rot.num.Value() * kRulerDegToRad); }
// The frame shows diameters and the circle ruler stores radii, so 300 by 200 becomes 150 by 100.
sFSize frameRadius(const TFrameOptRuler& f) {
  return {f.DiameterX.num.Value() / 2, f.DiameterY.num.Value() / 2};
}

}  // namespace

void TToolForm::createRulerFrame(TkXDockView* view) {
  FFrameOptRuler = new TFrameOptRuler(view);
  FFrameOptRuler->hide();
  // A slider drag runs through all three callbacks: the start prepares the ruler's editing copy,
  // each change previews in it and the end records the result.
  FFrameOptRuler->SetOnChange([this](const void* s) { RulerOptionChange(s); });
  FFrameOptRuler->SetOnMouseDownTrackBar([this](const void* s) { RulerOptionTrackStart(s); });
  FFrameOptRuler->SetOnMouseUpTrackBar([this](const void* s) { RulerOptionTrackEnd(s); });
}

// The handlers fetch the ruler anew at each call instead of keeping the pointer, since the active
// ruler can change between two of them.
TRulerData* TToolForm::frameRuler() const {
  if (FWindow == nullptr || FWindow->Paper() == nullptr) return nullptr;
  return FWindow->Paper()->getActiveRulerData();
}

void TToolForm::updateOptionRuler(bool useEditData) {
  if (FFrameOptRuler == nullptr) return;
  TRulerData* ruler = frameRuler();
  if (FIsPlay || FPalStat.Has(psOptionUpdate) || FWindow == nullptr || FToolSubMode != tskRuler ||
      ruler == nullptr) {
    FFrameOptRuler->hide();
    return;
  }
  FFrameOptRuler->show();
  // While the guard lives, RulerOptionChange returns at once, so filling the controls is not
  // mistaken for an edit by the user.
  TPaletteGuard guard(FPalStat, psOptionUpdate);
  FFrameOptRuler->initView(ruler, useEditData);
}

// Rulers draw again: rebuilt, blitted and shown.
void TToolForm::redrawRulers() {
  FWindow->makeRulerImage();
  FWindow->BltPaperView(nullptr);
  FWindow->UpdateAll();
}

// A true result also guarantees that the window, its paper, the frame and the active ruler exist,
// so the start and end handlers use them without further tests.
bool TToolForm::rulerFrameRuns() const {
  return !FIsPlay && !FPalStat.Has(psOptionUpdate) && FWindow != nullptr &&
         FFrameOptRuler != nullptr && !FFrameOptRuler->isHidden() && frameRuler() != nullptr;
}

void TToolForm::RulerOptionTrackStart(const void* Sender) {
  if (!rulerFrameRuns()) return;
  TRulerData* r = frameRuler();
  const TFrameOptRuler& f = *FFrameOptRuler;
  FWindow->setIsRulerEditing(true);
  const bool angleOrOpacity = isAngleControl(f, Sender) || isOpacityControl(f, Sender);
  // The casts here and in the other handlers rest on rulerType matching the object's class; a new
  // kind needs its own case before its data may be touched.
  switch (r->rulerType()) {
    case typeRulerPersOne:
    case typeRulerPersTwo:
    case typeRulerPersThree:
      if (angleOrOpacity) static_cast<TPerspectiveData*>(r)->prepareMovePoint();
      break;
    case typeRulerCircle:
      if (angleOrOpacity || isDiameterControl(f, Sender))
        static_cast<TCircleRulerData*>(r)->prepareEdit();
      break;
    case typeRulerParallel:
      // The editing copy starts from the ruler as it is.
      static_cast<TParallelData*>(r)->prepareRot();
      break;
    // Other kinds have just their opacity to preview, so the temporary density starts from the
    // stored one.
    default:
      r->setTmpDens(r->dens());
      break;
  }
}

void TToolForm::RulerOptionChange(const void* Sender) {
  if (FIsPlay || FPalStat.Has(psOptionUpdate) || FWindow == nullptr || FFrameOptRuler == nullptr)
    return;
  TRulerData* r = frameRuler();
  if (r == nullptr) return;
  TPaletteGuard guard(FPalStat, psOptionUpdate);
  const TFrameOptRuler& f = *FFrameOptRuler;
  const Integer kind = r->rulerType();
  const bool angle = isAngleControl(f, Sender);
  // Opacity is common to all kinds, so it is handled before the branches by kind.
  if (isOpacityControl(f, Sender)) {
    r->setTmpDens(RulerOpacityByte(f.Opacity.num.Value()));
  } else if (isPersKind(kind)) {
    auto* p = static_cast<TPerspectiveData*>(r);
    if (angle) p->rotEyeLevel(frameAngle(f), pecEyeAngle);
    if (Sender == f.chkLockHeight) p->setLockHeight(f.chkLockHeight->isChecked());
  } else if (kind == typeRulerParallel) {
    auto* p = static_cast<TParallelData*>(r);
    if (angle) p->setAngle(frameAngle(f), true);
    if (Sender == f.cmbSnapWay) {
      // The combo box index is used directly as the enum value and as the recorded byte, so the
      // entries must stay in the order of TParallelRulerSnapWay.
      const Integer way = f.cmbSnapWay->currentIndex();
      p->setSnapWay(TParallelRulerSnapWay(way), true);
      const auto lock = FWindow->editLock();
      FWindow->Paper()->eventParallelChangeSnapWay(FWindow->Paper()->getActiveRulerIndex(),
                                                   Byte(way), true);
    }
  } else if (kind == typeRulerCircle) {
    auto* c = static_cast<TCircleRulerData*>(r);
    if (angle) c->setAngle(frameAngle(f), true);
    if (isDiameterControl(f, Sender)) c->setRadius(frameRadius(f), true);
  }
  redrawRulers();
}

void TToolForm::RulerOptionTrackEnd(const void* Sender) {
  if (!rulerFrameRuns()) return;
  TRulerData* r = frameRuler();
  const TFrameOptRuler& f = *FFrameOptRuler;
  TPaper& paper = *FWindow->Paper();
  const Integer index = paper.getActiveRulerIndex();
  const Integer kind = r->rulerType();
  const Single angle = frameAngle(f);
  bool recorded = false;
  {
    // The edit lock covers just the recording and is released at the closing brace, before the
    // redraw.
    const auto lock = FWindow->editLock();
    if (isOpacityControl(f, Sender)) {
      const Byte dens = RulerOpacityByte(f.Opacity.num.Value());
      // Compared with the stored density, not the previewed one: a slider dragged away and back to
      // its old value records nothing.
      if (dens != r->dens()) {
        r->setTmpDens(dens);
        recorded = paper.eventRulerChangeDens(index, dens, true);
      }
    } else if (isAngleControl(f, Sender) && isPersKind(kind)) {
      auto* p = static_cast<TPerspectiveData*>(r);
      if (angle != p->eyeLevel().angle) {
        // The copy is turned to the final angle before the event, which is handed the ruler itself
        // along with the angle. completeMovePoint ends the copy's edit once the event has run.
        p->rotEyeLevel(angle, pecEyeAngle);
        recorded = paper.eventPersRot(index, *p, angle, true);
        p->completeMovePoint();
      }
    } else if (isAngleControl(f, Sender) && kind == typeRulerParallel) {
      if (angle != static_cast<TParallelData*>(r)->data().angle)
        recorded = paper.eventParallelRulerEdit(index, angle, true);
    } else if (kind == typeRulerCircle) {
      // The circle's event takes angle and radius together, so the value that was not edited is
      // passed on from the stored data. Turning a ruler of radius 150 by 100 to 90 degrees records
      // about 1.5708 with 150 by 100 unchanged.
      const SCircleRulerData& d = static_cast<TCircleRulerData*>(r)->data();
      if (isAngleControl(f, Sender) && angle != d.angle) {
        recorded = paper.eventCircleRulerEditOpt(index, angle, d.radius, true);
      } else if (isDiameterControl(f, Sender) && !(frameRadius(f) == d.radius)) {
        recorded = paper.eventCircleRulerEditOpt(index, d.angle, frameRadius(f), true);
      }
    }
  }
  // Cleared before the redraw and also when nothing was recorded, so the window does not stay in
  // the editing state begun by RulerOptionTrackStart.
  FWindow->setIsRulerEditing(false);
  redrawRulers();
  // A drag that changed nothing, or whose event reported false, leaves the modified mark as it
  // was.
  if (recorded) FWindow->setModified(true);
}

}  // namespace vg
