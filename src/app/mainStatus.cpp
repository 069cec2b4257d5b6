// The main window's status outputs: zoom, rotation, document size or memory, hint and the
// tablet panels, and the clicks on the panels.
#include "app/appStrings.h"
#include "app/mainForm.h"
#include "toolpalette/toolForm.h"

namespace vg::app {

namespace {

// The document's memory: the total, and the layer and undo parts.
struct SMemoryUse {
  std::uint64_t total = 0, layers = 0, undo = 0;
};

// UsedMemory returns the total and hands back the layer and undo parts through its two arguments,
// so one call fills all three fields.
SMemoryUse usedMemory(const TPaper& p) {
  SMemoryUse m;
  m.total = p.UsedMemory(m.layers, m.undo);
  return m;
}

}  // namespace

// Takes its arguments in the opposite order to the QString overload and reads the bytes as UTF-8.
void TMainForm::outputStatusText(Integer item, const std::string& text) {
  outputStatusText(QString::fromStdString(text), item);
}

// The other outputs here end in this overload. Without a status bar the text is dropped, not kept
// for later.
void TMainForm::outputStatusText(const QString& text, Integer item) {
  if (FStatusBar != nullptr) FStatusBar->outputStatusText(text, item);
}

void TMainForm::outputStatusZoom(Single zoom) { outputStatusText(zoomText(zoom), stiZoom); }

void TMainForm::outputStatusRot(Single angle) { outputStatusText(rotationText(angle), stiRot); }

// Shares the stiReso panel with the three memory outputs, so whichever ran last is what shows.
void TMainForm::outputStatusReso(Integer width, Integer height) {
  outputStatusText(resolutionText(width, height), stiReso);
}

void TMainForm::outputStatusAllMemory(std::uint64_t bytes) {
  outputStatusText(memoryText(QString::fromUtf16(kStrMemoryUsed), bytes), stiReso);
}

void TMainForm::outputStatusUndoMemory(std::uint64_t bytes) {
  outputStatusText(memoryText(QString::fromUtf16(kStrUndoMemory), bytes), stiReso);
}

void TMainForm::outputStatusLayerMemory(std::uint64_t bytes) {
  outputStatusText(memoryText(QString::fromUtf16(kStrLayerMemory), bytes), stiReso);
}

// Refreshes only the stiReso panel; zoom, rotation and tablet panels keep their text. Without an
// active window or paper it is blanked, so no figures of a closed document remain.
void TMainForm::outputStatus() {
  const TDrawWindow* w = AC();
  if (w == nullptr || w->Paper() == nullptr) {
    outputStatusText(QString(), stiReso);
    return;
  }
  const TPaper& p = *w->Paper();
  const SMemoryUse m = usedMemory(p);
  // FStatusType picks one figure: for an 800 by 600 paper, stSize passes 800 and 600, while stUndo
  // passes m.undo alone.
  switch (FStatusType) {
    case stSize:
      outputStatusReso(p.PaperSize().x, p.PaperSize().y);
      break;
    case stAll:
      outputStatusAllMemory(m.total);
      break;
    case stLayer:
      outputStatusLayerMemory(m.layers);
      break;
    case stUndo:
      outputStatusUndoMemory(m.undo);
      break;
  }
}

void TMainForm::outputStatusTabletType(Integer type) {
  outputStatusText(tabletTypeText(type), stiTabletType);
}

void TMainForm::outputStatusTabletMode(bool tabletCoordinates) {
  outputStatusText(tabletModeText(tabletCoordinates), stiTabletMode);
}

}  // namespace vg::app
