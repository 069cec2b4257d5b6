// The palette's draggable numeric labels (a sideways drag moves their number along its slider,
// a double click gives its default) and the slider curves of the nib radius, image-nib scale,
// zoom and rotation edits.
#include <QApplication>

#include <cmath>

#include "brush/brushSizeCurves.h"
#include "drawwindow/drawWindow.h"
#include "toolpalette/toolForm.h"
#include "ui/glyphLabel.h"
#include "view/viewGeometry.h"

namespace vg {

namespace {

// Links each label to a number model by its object name and turns drag positions into values.
// LblBeginDrag hands the label a start position bent by the in-filter, LblDrag undoes the bend
// with the out-filter before setting the model, and LblEndDrag closes what the start opened on the
// window or layer. Positions run from 0 to 1, and the zoom and rotation filters may also snap
// them.
Single clampUnit(Single p) { return p < 0 ? 0 : (p > 1 ? 1 : p); }

// The zoom and rotation edits snap with Shift up when the profile forces the table values, and
// with Shift down when it does not.
bool displaySnaps() {
  const bool shift = (QApplication::queryKeyboardModifiers() & Qt::ShiftModifier) != 0;
  return shift != appProfile().ForceDispParam;
}

}  // namespace

// The zoom nearest to z on the window's zoom table (the lower step on a tie is not taken: the
// upper one wins unless the lower is strictly nearer).
Single snapZoomToTable(Single z) {
  const double scaled = 36000.0 * double(z);
  // Starting just below and just above lets a zoom already on a step find that step from both
  // sides: for 1.0 the searches start at 35999 and 36001.
  Integer upper = Integer(std::floor(scaled)) - 1;
  zoomStepUp(upper);
  Integer lower = Integer(std::ceil(scaled)) + 1;
  zoomStepDown(lower);
  // A sum above twice the value means the value lies below the midpoint. Between steps 36000 and
  // 72000, a zoom of 1.4 is 50400, and 108000 exceeds 100800, so the lower step wins.
  const Integer pick = double(upper) + double(lower) > 2 * scaled ? lower : upper;
  return Single(pick / 36000.0);
}

// Gives null for a label it does not know, which the drag and double-click handlers treat as
// nothing to do.
ui::TNumMngr* TToolForm::GetNumMngr(const QObject* ALabel) {
  if (ALabel == nullptr) return nullptr;
  const QString n = ALabel->objectName();
  if (n == QLatin1String("FLblOptDens")) return &NumToolDens;
  if (n == QLatin1String("FLblBrushSpace")) return &NumBrushSpace;
  if (n == QLatin1String("FLblBrushEfct1")) return &NumBrushEfct1;
  if (n == QLatin1String("FLblBrushEfct2")) return &NumBrushEfct2;
  if (n == QLatin1String("FLblBrushEfct3")) return &NumBrushEfct3;
  if (n == QLatin1String("FLblNibRadius")) {
    // The radius and image-scale edits share one label, so the visible edit decides which number
    // it moves.
    const QWidget* scale = Control(QStringLiteral("EdtNibShpScl"));
    return scale != nullptr && scale->isVisible() ? &NumNibShpScl : &NumNibRadius;
  }
  if (n == QLatin1String("FLblNibMinRad")) return &NumNibMinRad;
  if (n == QLatin1String("FLblDispScale")) return &NumDispScale;
  if (n == QLatin1String("FLblDispRot")) return &NumDispRot;
  if (n == QLatin1String("FLblLyrDens")) return &NumLyrDens;
  if (n == QLatin1String("FLblSmoothLevel")) return &NumSmoothLevel;
  return nullptr;
}

void TToolForm::LblBeginDrag(QObject* Sender, Single& APosition) {
  if (!appProfile().EnbLblDrag) return;
  ui::TNumMngr* m = GetNumMngr(Sender);
  if (m == nullptr) return;
  APosition = m->Position();
  if (m == &NumNibRadius) {
    EdtNibRadiusInFilter(APosition);
  } else if (m == &NumDispScale) {
    // Opens a zoom that LblEndDrag closes; rotation and layer density are bracketed the same way.
    if (FWindow != nullptr) FWindow->BeginZoom();
    DispScaleInFilter(APosition);
  } else if (m == &NumDispRot) {
    if (FWindow != nullptr) FWindow->BeginRotate();
  } else if (m == &NumLyrDens) {
    LayerDensityStart();
  }
}

void TToolForm::LblDrag(QObject* Sender, Single APosition) {
  if (!appProfile().EnbLblDrag) return;
  ui::TNumMngr* m = GetNumMngr(Sender);
  if (m == nullptr) return;
  if (m == &NumNibRadius) {
    EdtNibRadiusOutFilter(APosition);
  } else if (m == &NumDispScale) {
    DispScaleOutFilter(APosition);
  } else if (m == &NumDispRot) {
    EdtDispRotOutFilter(APosition);
  }
  m->SetPosition(APosition);
}

// Does not ask the profile switch, so a drag that has begun is still closed if the switch changes
// meanwhile.
void TToolForm::LblEndDrag(QObject* Sender) {
  ui::TNumMngr* m = GetNumMngr(Sender);
  if (m == &NumDispRot && FWindow != nullptr) {
    FWindow->EndRotate();
  } else if (m == &NumDispScale && FWindow != nullptr) {
    FWindow->EndZoom();
  } else if (m == &NumLyrDens) {
    LayerDensityEnd();
  }
}

void TToolForm::LblDblClick(QObject* Sender) {
  if (!appProfile().EnbLblDblClk) return;
  if (ui::TNumMngr* m = GetNumMngr(Sender)) m->SetValue(m->ValueDefault());
}

void TToolForm::wireNumLabel(const char* name) {
  // A missing control or one of another label class is left unwired.
  auto* label = dynamic_cast<ui::TkXGlyphLabel*>(Control(QString::fromLatin1(name)));
  if (label == nullptr) return;
  label->SetOnBeginDrag([this](ui::TkXGlyphLabel* s, Single& p) { LblBeginDrag(s, p); });
  label->SetOnDrag([this](ui::TkXGlyphLabel* s, Single p) { LblDrag(s, p); });
  label->SetOnEndDrag([this](ui::TkXGlyphLabel* s, Single) { LblEndDrag(s); });
  label->SetOnDblClick([this](ui::TkXGlyphLabel* s) { LblDblClick(s); });
}

// ---- Slider curves

void TToolForm::EdtNibRadiusInFilter(Single& APosition) const {
  APosition = NibRadiusInFilter(APosition);
}

void TToolForm::EdtNibRadiusOutFilter(Single& APosition) const {
  APosition = NibRadiusOutFilter(APosition);
}

void TToolForm::EdtNibShpSclInFilter(Single& APosition) const {
  // The model holds percent and the curve takes factors. The limits are read at each call because
  // readOldOptionControls changes them with the shape image.
  APosition =
      NibScaleInFilter(APosition, NumNibShpScl.ValueMin() / 100, NumNibShpScl.ValueMax() / 100);
}

void TToolForm::EdtNibShpSclOutFilter(Single& APosition) const {
  APosition =
      NibScaleOutFilter(APosition, NumNibShpScl.ValueMin() / 100, NumNibShpScl.ValueMax() / 100);
}

void TToolForm::DispScaleInFilter(Single& APosition) const { APosition = ZoomInFilter(APosition); }

void TToolForm::DispScaleOutFilter(Single& APosition) const {
  const double s = clampUnit(APosition);
  // Puts 100 percent in the middle of the slider: 0 gives 1/32, 0.5 gives 16.5/16.5 = 1, and 1
  // gives 32.
  Single z = Single((31 * s + 1) / (32 - 31 * s));
  if (displaySnaps()) z = snapZoomToTable(z);
  // Turns the zoom back into a linear position between 1/32 and 32; a zoom of 1 lands at about
  // 0.03.
  APosition = Single((double(z) - 0.03125) / 31.96875);
}

void TToolForm::EdtDispRotOutFilter(Single& APosition) const {
  APosition = clampUnit(APosition);
  // Rounds to the nearest 1/24 of the range: 0.3 gives 7.7, cut to 7, so about 0.292. Truncation
  // suffices because the position is already clamped to zero or more.
  if (displaySnaps()) APosition = Single(std::trunc(24 * APosition + 0.5f)) / 24;
}

}  // namespace vg
