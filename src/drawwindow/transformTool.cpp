/*
 * Runs the free transform of a selection or of the selected layers, from opening it to applying or
 * discarding it. transformSelect and transformLayer open one and switch the palette, event
 * procedures and popup menu over to it; transformEnd undoes that switch. In between, flips, turns,
 * typed parameters and keys change the transformer held by the document, and most then go through
 * transformRefresh to update the view. The merge thread shares that transformer, so it is stopped
 * before a layer transform is opened and before any transform is ended.
 */
#include "drawwindow/transformTool.h"

#include <QImage>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>

#include "document/paper.h"
#include "drawwindow/dragTools.h"
#include "drawwindow/drawInput.h"
#include "drawwindow/drawWindow.h"
#include "drawwindow/figureTools.h"
#include "drawwindow/transformOptions.h"
#include "drawwindow/windowAccess.h"
#include "platform/platform.h"
#include "transform/paperTransform.h"
#include "transform/selectTransform.h"
#include "ui/windowFunctions.h"

namespace vg {

namespace {

constexpr const char* kTransformTextLayerText = "テキストレイヤーの変形はできません。";
constexpr const char* kTransformEmptyText = "レイヤー内に何も含まれていないため変形できません。";
constexpr const char* kTransformConcaveText = "凹みのある形には変形できません。";
constexpr const char* kTransformBoxCaption = "警告 (Verdigrain)";
constexpr Integer kTransformStatusPanel = 3;
constexpr Single kRadToDeg = 57.29577951308232f;

TSelectTransform* transformerOf(const TDrawInput& w) {
  const TPaper* p = w.window().Paper();
  return p != nullptr ? p->FreeTransformer() : nullptr;
}

void transformStatus(TDrawInput& w, const char* AText) {
  TDrawWindowAccess::mainWindow(w.window()).outputStatusText(kTransformStatusPanel, AText);
}

// After a step of the running transform: the pixels re-merged, the outline's ants rebuilt.
void transformRefresh(TDrawInput& w) {
  TDrawWindow& win = w.window();
  TPaper& p = *win.Paper();
  if (isTransformImage(p)) {
    if (win.mergeThread() != nullptr) win.mergeThread()->SetFreeTransformDrag(false);
    const sRect r = p.LastUpdateRect();
    win.StartMergeThread(&r, true, false);
  }
  if (isTransformSelection(p)) {
    w.UpdateAnts(nullptr);
    TDrawWindowAccess::Repaint(win);
  }
}

// The palette's panes that follow the tool's sub-mode and the transformed layers.
void transformPanesRefresh(TDrawInput& w) {
  IToolPalette& panes = TDrawWindowAccess::palette(w.window());
  panes.UpdateToolView();
  panes.UpdateOptionView(true);
  w.palette().UpdateLayerView();
  w.palette().UpdateMaskView();
  panes.UpdatePenMtdView();
  panes.UpdatePenNibView();
  panes.UpdateRulerView(false);
}

// Needs a running transform: the transformer is used without a null test, so call this only after
// the document has opened one.
void transformStarted(TDrawInput& w, TToolSubKind ASubMode) {
  TSelectTransform* t = transformerOf(w);
  ITransformOptions& o = w.transformOptions();
  o.endRulerEdit();
  const TPointF a = t->getViewMarkerPoint(mtAnchor);
  o.InitTransformParam(a.x, a.y);
  // The tool in use is saved before the sub-mode is replaced, because transformEnd puts it back
  // from here.
  w.FLastToolSubKind = w.GetToolSubMode();
  w.palette().setToolSubMode(ASubMode);
  // The event procedures follow the sub-mode, so they are updated only after it has changed.
  w.updateEventProcs(true);
  transformPanesRefresh(w);
  w.window().setPopupMenu(&w.window().PopupTransformMenu());
}

bool transformRunning(const TDrawInput& w) { return transformerOf(w) != nullptr; }

// The merge thread previews the document's running transform; it is told while it is idle,
// and told again (nil) before the document frees the transformer.
void transformToMergeThread(TDrawWindow& win, TSelectTransform* ATransformer) {
  if (win.mergeThread() != nullptr) win.mergeThread()->SetFreeTransformer(ATransformer);
}

// Opens a transform of the layers in the mode when none runs; whether one runs now.
bool transformOpenFor(TDrawInput& w, eTransformMode AMode) {
  // A transform is not opened in the middle of a left-button drag.
  if (windowBit(w, stLBtn) || w.window().Paper() == nullptr) return false;
  // A transform that already runs is kept in its own mode; AMode counts only for a newly opened
  // one.
  if (!transformRunning(w)) {
    w.tools().dragMoveObjectExecute();
    transformLayer(w, AMode);
  }
  return transformRunning(w);
}

Byte transformKeysNow(const TDrawInput& w) {
  return transformShiftType(w.keyDown(platform::kVkShift), w.keyDown(platform::kVkControl),
                            w.keyDown(platform::kVkMenu));
}

void transformTurn(TDrawInput& w, Single AStep) {
  TSelectTransform* t = transformerOf(w);
  if (t == nullptr) return;
  ITransformOptions& o = w.transformOptions();
  Single now = 0;
  // Without a rotation field the turn starts from the transform's own last angle, which is in
  // radians.
  if (!o.rotationField(now)) now = t->lastOptAngle() * kRadToDeg;
  const Single x = quarterTurnAngle(now, AStep);
  // The field's change handler does the turning, so going on from here would turn the transform
  // twice.
  if (o.setRotationField(x)) return;
  // No field: the transform turns to the angle as the field's change handler turns it.
  TPaper& p = *w.window().Paper();
  doTransform(p, tcRotate, 0, 0, x / kRadToDeg);
  transformRefresh(w);
}

}  // namespace

// Looks at the chosen tool, not at the transformer: the two can differ, and transformEnd checks
// both.
bool isFreeTransform(const TDrawInput& w) {
  eDRAGMODE m;
  return toolSubKindToDragMode(m, w.GetToolSubMode()) && isTransformDragMode(m);
}

bool transformSelect(TDrawInput& w) {
  TDrawWindow& win = w.window();
  if (win.Paper() == nullptr) return false;
  // A pending move of an object is carried out first, so the transform starts from its result.
  w.tools().dragMoveObjectExecute();
  TPaper& p = *win.Paper();
  if (!doSelectTransform(p, mmAnisotropic)) return false;
  transformStarted(w, tskTransformSelection);
  w.UpdateAnts(nullptr);
  TDrawWindowAccess::Repaint(win);
  return true;
}

bool transformLayer(TDrawInput& w, eTransformMode AMode) {
  TDrawWindow& win = w.window();
  if (win.Paper() == nullptr) return false;
  w.tools().dragMoveObjectExecute();
  TPaper& p = *win.Paper();
  // With a transform already open only its mode changes; the tool saved for the end and the merge
  // thread's state stay as they are.
  if (isTransformImage(p) || isTransformSelection(p)) {
    SetTransformMode(p, AMode);
    return true;
  }
  if (p.hasTransformTextLayer(p.ActiveLayer())) {
    w.mainWindow().showWarning(kTransformTextLayerText);
    // A text layer on its own cannot be transformed. With several layers selected the warning is
    // shown and the transform still goes ahead.
    if (!p.SelectedMultipleLayers()) return false;
  }
  win.StopMergeThread();
  bool ok;
  {
    // The lock covers only the change to the document. It is released before the warning box or
    // the next merge pass, so neither runs while holding it.
    auto lock = win.editLock();
    ok = doSelectedLayersTransform(p, AMode);
  }
  if (!ok) {
    w.mainWindow().showWarning(kTransformEmptyText);
    // The pass stopped above is started again, since the layers stay on view untransformed.
    const sRect r = p.LastUpdateRect();
    win.StartMergeThread(&r, false, false);
    return false;
  }
  makeLayerMoveList(w);
  transformToMergeThread(win, p.FreeTransformer());
  win.SetThreadUpdateMode(umTransform);
  transformStarted(w, tskTransformSelectionWithLayer);
  const sRect r = p.LastUpdateRect();
  win.StartMergeThread(&r, false, false);
  TDrawWindowAccess::Repaint(win);
  return true;
}

bool transformEnd(TDrawInput& w, bool AApply) {
  TDrawWindow& win = w.window();
  // Whatever happens, the status panel is cleared.
  struct SClearStatus {
    TDrawInput& w;
    // Being a destructor, this also runs on the early returns below, including the refusal of a
    // concave shape.
    ~SClearStatus() { transformStatus(w, ""); }
  } clearStatus{w};
  if (windowBit(w, stLBtn) || windowBit(w, stRBtn) || windowBit(w, stMBtn) ||
      win.Paper() == nullptr)
    return false;
  TPaper& p = *win.Paper();
  TSelectTransform* t = p.FreeTransformer();
  // With no transformer but a transform tool still chosen, the function goes on, so that the tool,
  // menu and panes are restored.
  if (t == nullptr && !isFreeTransform(w)) return false;
  // Only applying needs a convex shape; a concave one can still be discarded.
  if (AApply && t != nullptr && !t->transformPointsIsConvex()) {
    w.mainWindow().showWarning(kTransformConcaveText);
    return false;
  }
  // Read before doTransformEnd, since afterwards the document no longer tells which kind was
  // running.
  const bool wasSelection = isTransformSelection(p);
  win.StopMergeThread();
  transformToMergeThread(win, nullptr);
  {
    auto lock = win.editLock();
    doTransformEnd(p, AApply);
  }
  w.FMove.FLayerPosList.clear();
  win.setPopupMenu(nullptr);
  // The saved tool returns only when a transform tool is still chosen; another tool picked
  // meanwhile is kept.
  if (isFreeTransform(w)) w.palette().setToolSubMode(w.FLastToolSubKind);
  win.UpdatePaperView(nullptr);
  if (!wasSelection) w.UpdateAnts(nullptr);
  TDrawWindowAccess::Repaint(win);
  win.SetThreadUpdateMode(umOutOfView);
  const sRect r = p.LastUpdateRect();
  win.StartMergeThread(&r, true, false);
  transformPanesRefresh(w);
  // Applying marks the document modified, while discarding keeps the state it had.
  win.setModified(AApply || p.Modified());
  w.updateEventProcs(true);
  w.UpdateControls();
  return true;
}

// Answers 6 to apply, 7 to discard and 2 for Cancel or any other way of closing the box.
Integer showTransformEndDialog(TDrawInput& w) {
  QMessageBox box(QMessageBox::Warning, QString::fromUtf8(kTransformBoxCaption),
                  QString::fromUtf8("変形を適用しますか？"), QMessageBox::NoButton, &w.window());
  QPushButton* yes = box.addButton(QString::fromUtf8("適用する"), QMessageBox::YesRole);
  QPushButton* no = box.addButton(QString::fromUtf8("適用しない"), QMessageBox::NoRole);
  QPushButton* cancel = box.addButton(QMessageBox::Cancel);
  // Cancel is the default, the escape button and the focused one, so a stray Enter or Escape
  // neither applies nor discards the transform.
  box.setDefaultButton(cancel);
  box.setEscapeButton(cancel);
  cancel->setFocus();
  box.exec();
  if (box.clickedButton() == yes) return 6;
  if (box.clickedButton() == no) return 7;
  return 2;
}

// Opens a transform when none runs and leaves it open after the flip, so the user still has to
// apply or discard it. The other flip and the three turns below work the same way.
bool FlipLayersHorizontally(TDrawInput& w) {
  if (!transformOpenFor(w, tmScale)) return false;
  TransformFlipLR(w);
  return true;
}

bool FlipLayersVertically(TDrawInput& w) {
  if (!transformOpenFor(w, tmScale)) return false;
  TransformFlipTB(w);
  return true;
}

bool RotateLayers90(TDrawInput& w) {
  if (!transformOpenFor(w, tmRotate)) return false;
  TransformRotate90(w);
  return true;
}

bool RotateLayers180(TDrawInput& w) {
  if (!transformOpenFor(w, tmRotate)) return false;
  TransformRotate180(w);
  return true;
}

bool RotateLayers270(TDrawInput& w) {
  if (!transformOpenFor(w, tmRotate)) return false;
  TransformRotate270(w);
  return true;
}

void TransformFlipLR(TDrawInput& w) {
  if (!transformRunning(w)) return;
  doTransformFlipLR(*w.window().Paper());
  transformRefresh(w);
}

void TransformFlipTB(TDrawInput& w) {
  if (!transformRunning(w)) return;
  doTransformFlipTB(*w.window().Paper());
  transformRefresh(w);
}

// Keeps the angle above -180 and up to 180: 170 + 90 gives 260 and so -100, while 90 + 90 stays
// 180. One subtraction is enough for a start in that range and steps up to 270.
Single quarterTurnAngle(Single AFrom, Single AStep) {
  Single x = AFrom + AStep;
  if (x > 180.0f) x -= 360.0f;
  return x;
}

void TransformRotate90(TDrawInput& w) { transformTurn(w, 90.0f); }
void TransformRotate180(TDrawInput& w) { transformTurn(w, 180.0f); }
void TransformRotate270(TDrawInput& w) { transformTurn(w, 270.0f); }

void setPerspectiveRatio(TDrawInput& w, Cardinal ARatio) {
  if (!transformRunning(w)) return;
  TPaper& p = *w.window().Paper();
  doTransformPerspective(p, ARatio);
  if (isTransformImage(p)) {
    const sRect r = p.LastUpdateRect();
    w.window().StartMergeThread(&r, true, false);
  }
}

void applyTransformCommand(TDrawInput& w, eTransformCommand ACommand, Single AX, Single AY,
                           Single AAngle) {
  if (!transformRunning(w)) return;
  doTransform(*w.window().Paper(), ACommand, AX, AY, AAngle);
  transformRefresh(w);
}

// Raises the same flag as a marker drag for the time a parameter is being changed;
// changeTransformParamEnd lowers it and merges the result.
void changeTransformParamStart(TDrawInput& w) {
  if (w.window().mergeThread() != nullptr) w.window().mergeThread()->SetFreeTransformDrag(true);
}

void changeTransformParamEnd(TDrawInput& w) {
  if (!transformRunning(w)) return;
  TDrawWindow& win = w.window();
  if (win.mergeThread() != nullptr) win.mergeThread()->SetFreeTransformDrag(false);
  TPaper& p = *win.Paper();
  if (isTransformImage(p)) {
    const sRect r = p.LastUpdateRect();
    win.StartMergeThread(&r, true, false);
  }
}

void transformKeyDown(TDrawInput& w, Word AVKey) {
  if (!transformRunning(w)) return;
  TPaper& p = *w.window().Paper();
  // The ants timer is off while the step changes the outline; both branches reach the line that
  // turns it on again.
  w.mainWindow().enableAntsTimer(false);
  TPoint d;
  if (ui::arrowKeyToOffset(AVKey, &d)) {
    doTransformKeyMove(p, d);
    // The arrow keys carry the anchor along, so its position read-out is renewed as well.
    const TPointF a = transformerOf(w)->getViewMarkerPoint(mtAnchor);
    w.transformOptions().setTransDat(a.x, a.y);
    transformRefresh(w);
  } else if (windowBit(w, stLBtn) &&
             (AVKey == platform::kVkShift || AVKey == platform::kVkControl ||
              AVKey == platform::kVkMenu)) {
    // Pressing a modifier in the middle of a drag can switch the command, and a refresh follows
    // only when changeTransformCommand reports true.
    if (changeTransformCommand(p, transformKeysNow(w), true)) transformRefresh(w);
  }
  w.mainWindow().enableAntsTimer(true);
}

void transformKeyUp(TDrawInput& w, Word AVKey) {
  if (!transformRunning(w) || !windowBit(w, stLBtn)) return;
  if (AVKey != platform::kVkShift && AVKey != platform::kVkControl && AVKey != platform::kVkMenu)
    return;
  w.mainWindow().enableAntsTimer(false);
  // The keys are read again after the release, so the command follows the modifiers still held.
  changeTransformCommand(*w.window().Paper(), transformKeysNow(w), true);
  transformRefresh(w);
  w.mainWindow().enableAntsTimer(true);
}

void drawTransformFrame(TDrawInput& w, TMTC& AImage) {
  const TSelectTransform* t = transformerOf(w);
  // Row 1 is addressed below to measure the row step, so an image needs at least two rows.
  if (t == nullptr || AImage.Width() <= 0 || AImage.Height() <= 1) return;
  auto* row0 = reinterpret_cast<uchar*>(AImage.seekPixel(0, 0));
  auto* row1 = reinterpret_cast<uchar*>(AImage.seekPixel(0, 1));
  // QImage is given the pixels as packed rows running downwards, 4 bytes each: a width of 100
  // needs a step of exactly 400. With any other layout no frame is drawn.
  if (row1 - row0 != qsizetype(AImage.Width()) * 4) return;
  // QImage works on the given memory without copying it, so the painting lands directly in AImage.
  QImage img(row0, AImage.Width(), AImage.Height(), qsizetype(AImage.Width()) * 4,
             QImage::Format_RGB32);
  QPainter painter(&img);
  // Exclusive-or keeps the frame visible on light and dark pixels: 170 turns white 255 into 85 and
  // black 0 into 170.
  painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  painter.setPen(QPen(QColor(170, 170, 170), 0));
  painter.setBrush(Qt::NoBrush);
  const TViewGeometry& g = w.window().geometry();
  auto at = [&](eMarkerType m) {
    const TPointF v = g.PaperPos2ViewPos(t->getViewMarkerPoint(m), 0);
    return QPoint(figureToInt(std::floor(v.x)), figureToInt(std::floor(v.y)));
  };
  // A square of 8 x 8 client pixels centred on the point, upright whatever the view's angle.
  auto square = [&](QPoint c) { painter.drawRect(QRect(c.x() - 4, c.y() - 4, 7, 7)); };
  const QPoint a = at(mtAnchor);
  painter.drawEllipse(QRect(a.x() - 4, a.y() - 4, 7, 7));
  painter.drawLine(QPoint(a.x(), a.y() - 4), QPoint(a.x(), a.y() + 3));
  painter.drawLine(QPoint(a.x() - 4, a.y()), QPoint(a.x() + 3, a.y()));
  // The corners are listed in order around the frame; any other order would make the polygon cross
  // itself.
  const QPoint corners[4] = {at(mtBottomLeft), at(mtTopLeft), at(mtTopRight), at(mtBottomRight)};
  painter.drawPolygon(corners, 4);
  for (const QPoint& c : corners) square(c);
  for (eMarkerType m : {mtTop, mtRight, mtBottom, mtLeft}) square(at(m));
}

}  // namespace vg
