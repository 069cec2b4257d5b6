// What the pixel setters of the brush engine read of the active drawing window: its document's
// paint level, edit mode, enabled selection and view positions, gradation colour and screen
// tone. While the document replays events the tone is the player's current one (the
// gradation reads the player's colours through the document); otherwise the main window's.
// The window registers one while it is active.
#pragma once

#include <memory>

#include "brush/pixelSetters.h"
#include "document/selectionView.h"

namespace vg {

class TPaper;
class CPat8;
class IEventToneSource;

// A screen tone: the weight scaled by the working pattern's value at (x, y), a copy of the
// current pattern at its zoom, rebuilt when the pattern changes.
class TPatternTone final : public IPaintTone {
 public:
  TPatternTone();
  ~TPatternTone() override;
  // False (no tone) when pat is nil or cannot be copied.
  bool setPattern(const CPat8* pat);
  Cardinal effectScreenTone(Integer x, Integer y, Cardinal w) const override;

 private:
  const CPat8* FSource = nullptr;
  Integer FSourceId = -1;
  std::unique_ptr<CPat8> FWork;
};

class TPaperPaintWindow final : public IPaintWindow {
 public:
  // APaper is read through the pointer at each call (the window may change its document).
  explicit TPaperPaintWindow(const std::unique_ptr<TPaper>& APaper) : FPaper(APaper) {}
  ePaintLevel paintLevel() const override;
  IPaintSelection* enabledSelection() const override;
  TEditMode editMode() const override;
  TPoint layerViewPos() const override;
  TPoint layerMaskViewPos() const override;
  Cardinal calcGradColor(Integer x, Integer y) const override;
  IPaintTone* toneMngr() const override;

  // The main window's tone manager, read outside a replay (nil: no tone).
  void setMainTone(const IEventToneSource* ATone) { FMainTone = ATone; }

 private:
  const std::unique_ptr<TPaper>& FPaper;
  const IEventToneSource* FMainTone = nullptr;
  mutable TMaskSelectionView FSelection;
  mutable TPatternTone FTone;
};

}  // namespace vg
