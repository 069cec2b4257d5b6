// The marching ants: the active selection's outline over the view, one flag per viewport pixel,
// sampled from the selection through the view's zoom, rotation and mirror (the blitters' Q15
// walk, without their sampling offset), so the outline is one view pixel wide at every zoom.
// A selected pixel is on the outline when one of its four neighbours is unselected or off the
// paper. The flags are rebuilt for the part of the view that changed, moved with scrolls, and
// drawn as diagonal black and white stripes whose phase the window's timer advances. The same
// timer blinks the in-canvas text caret.
#pragma once

#include <vector>

#include "core/TrueCnvs.h"
#include "core/types.h"
#include "view/viewBlitters.h"

namespace vg {

// The selection as the ants read it.
class IAntsSelection {
 public:
  virtual ~IAntsSelection() = default;
  // The outline is to be shown and there is an active selection image.
  virtual bool shown() const = 0;
  // The selection value (0..255) of pixel (x, y) of mip level ALevel, 0 outside the level.
  virtual Byte value(Integer x, Integer y, Integer ALevel) const = 0;
};

inline constexpr Cardinal kAntsColors[2] = {0x00FFFFFF, 0x00000000};

class TMarchingAnts {
 public:
  // The viewport the flags cover (the flags are kept).
  void resize(sSize AViewport);
  sSize size() const { return FSize; }
  // Rebuilds the flags of a view box (nil: the whole viewport) for the view at a level.
  void UpdateAnts(const sBox* AViewBox, const SBlitView& AView, Integer ALevel,
                  const IAntsSelection& ASel);
  // Draws the flagged pixels of the box into the image (the ants colour, alpha 0).
  void DrawAnts(TMTC& ADst, const sBox& ABox, const IAntsSelection& ASel) const;
  // Moves the flags with a view scroll and rebuilds the uncovered strips.
  void ShiftAnts(Integer AShiftX, Integer AShiftY, const SBlitView& AView, Integer ALevel,
                 const IAntsSelection& ASel);
  // The timer's step of the phase (one full cycle in eight ticks).
  void advance() { FAntsOffset = (FAntsOffset + 1) & 7; }
  bool flag(Integer x, Integer y) const {
    return FAnts[static_cast<std::size_t>(y) * static_cast<std::size_t>(FSize.x) +
                 static_cast<std::size_t>(x)] != 0;
  }
  const std::vector<Byte>& flags() const { return FAnts; }

  Integer FAntsOffset = 0;

 private:
  std::vector<Byte> FAnts;
  sSize FSize;
  std::vector<Byte> FTmp;  // the selection under the box being rebuilt
};

// The flags of a box computed pixel by pixel from the formulas (the reference of UpdateAnts).
void antsReference(std::vector<Byte>& AFlags, sSize AViewport, const sBox& ABox,
                   const SBlitView& AView, Integer ALevel, const IAntsSelection& ASel);

// The caret's blink: drawn on every fourth tick while no key is held in the editor.
struct TCaretBlink {
  bool bHasCaret = false;
  Word FCaretInterval = 0;
  // One tick; true when the caret is drawn now.
  bool tick(bool AKeyPressing);
};

}  // namespace vg
