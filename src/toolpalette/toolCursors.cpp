// The cursor tables the drawing window shows: one cursor per paint mode for free-hand
// painting and one per tool sub kind, each from one of two tables the profile chooses; a user
// cursor file replaces the painting cursors of table 0.
#include <QFile>
#include <QFileInfo>

#include "drawwindow/drawInput.h"
#include "drawwindow/drawWindow.h"
#include "platform/cursorFile.h"
#include "toolpalette/toolForm.h"

namespace vg {

namespace {

// clang-format off
// Table 0 by paint mode (table 1 gives the precise cursor, 34, for every mode).
constexpr std::array<Integer, kPaintModeCount> kBrushCursors0 = {
    16,                              // pmBlur1
    12, 13, 14, 15, 16, 17, 19, 20,  // pmPencil3 .. pmDodge3
    12, 13, 14, 15, 16, 17, 18, 19, 20,  // pmPencil4 .. pmDodge4
    12, 13, 14, 15,                  // pmPencil5 .. pmAirBrush5
    12, 13, 14, 15,                  // pmPencil6 .. pmAirBrush6
};

// Tables 0 and 1 by tool sub kind.
constexpr std::array<std::array<Integer, 2>, kToolSubKindCount> kToolCursors = {{
    {5, 34},   // tskDrawLocus
    {5, 34},   // tskDrawLine
    {5, 34},   // tskDrawCurve
    {5, 34},   // tskDrawMultiLine
    {5, 34},   // tskDrawRectangle
    {5, 34},   // tskDrawEllipse
    {5, 34},   // tskDrawPolygon
    {5, 5},    // tskChangePenSize
    {5, 34},   // tskGradient
    {5, 34},   // tskFillRectangle
    {5, 34},   // tskFillEllipse
    {5, 34},   // tskFillPolygon
    {5, 34},   // tskFillLasso
    {21, 34},  // tskSeedFill
    {13, 34},  // tskSeedErase
    {5, 34},   // tskSelectRectangle
    {5, 34},   // tskSelectEllipse
    {5, 34},   // tskSelectPolygon
    {5, 34},   // tskSelectLasso
    {5, 34},   // tskSelectDragMove
    {5, 34},   // tskTransformSelection
    {5, 34},   // tskTransformLayer
    {5, 34},   // tskTransformSelectionWithLayer
    {22, 34},  // tskMagicWand
    {26, 26},  // tskLayerDragMove
    {26, 26},  // tskLayerDragMoveWithSelection
    {27, 27},  // tskFillText
    {27, 27},  // tskSelectText
    {54, 54},  // tskRuler
    {5, 34},   // tskTrim
    {28, 34},  // tskSpuitForeground
    {31, 31},  // tskGrabberPosition
    {31, 31},  // tskGrabberRotation
    {32, 32},  // tskZoomIn
    {33, 33},  // tskZoomOut
}};
// clang-format on
static_assert(kBrushCursors0[pmAirBrush6] == 15 && kToolCursors[tskZoomOut][0] == 33);

// A cursor file larger than this is no cursor.
constexpr qint64 kMaxCursorFileSize = 1 << 20;

}  // namespace

void TToolForm::SetCursorTable() {
  const CAppProfile& p = appProfile();
  const Integer brushTable = p.DrawToolCursor == 1 ? 1 : 0;
  if (brushTable == 0 && !p.CursorFile.isEmpty() && QFileInfo(p.CursorFile).isFile()) {
    platform::SCursorImage image;
    bool ok = false;
    QFile file(p.CursorFile);
    if (file.size() <= kMaxCursorFileSize && file.open(QIODevice::ReadOnly)) {
      const QByteArray bytes = file.readAll();
      ok = platform::readCursorFile(
               std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                         std::size_t(bytes.size())),
               image) == platform::ECursorRead::ok;
    }
    FHost->setUserCursor(ok ? &image : nullptr);
    BrushCursors.fill(kUserCursorId);
  } else if (brushTable == 0) {
    BrushCursors = kBrushCursors0;
  } else {
    BrushCursors.fill(34);
  }
  const Integer toolTable = p.OtherToolCursor == 1 ? 1 : 0;
  for (int k = 0; k < kToolSubKindCount; ++k) ToolCursors[k] = kToolCursors[k][toolTable];
  if (FWindow != nullptr) FWindow->input().UpdateControls();
}

Integer TToolForm::brushCursor() const {
  TPaintMode pm;
  return toolDetailToPaintMode(pm, FToolMode) ? BrushCursors[pm] : 5;
}

}  // namespace vg
