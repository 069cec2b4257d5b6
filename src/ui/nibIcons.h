// The icons of a nib as the nib lists show them: a normal and a selected surface of one size,
// the nib drawn in the ink colour over the list's item background (the selected one over the
// pressed-item colour), fitted inside. A standard nib is a gradient ellipse of its density
// profile; an image nib is its picture (or a reduction of it from the pyramid), turned by the
// nib's rotation, anti-aliased nibs over an ellipse their blank parts cut back.
// TNibIconCache keeps the surfaces per nib identity and icon generation.
#pragma once

#include <memory>
#include <unordered_map>

#include "brush/penShape.h"
#include "ui/memoryGraphic.h"

namespace vg::ui {

struct TNibIconColors {
  TColor32 background;  // the list's item background
  TColor32 pressed;     // a pressed (selected) item
  TColor32 ink;
};
// The theme's list colours.
TNibIconColors nibIconColors();

// Draws both icons at w × h (the surfaces made or resized). False when the surface leaves no
// room (min(w, h) / 2 - 1.5 below 1) or a drawing fails.
bool MakeNibIcons(const CPenShapeObj& nib, Integer w, Integer h, TMemoryGraphic& normal,
                  TMemoryGraphic& selected, const TNibIconColors& colors);

// The value the icon takes of a picture at (x, y): TChannel::GetBilinerValue with blank 255,
// the same arithmetic worked inline where all four neighbours lie inside the picture.
Byte NibIconSample(const TChannel& src, Single x, Single y);

class TNibIconCache {
 public:
  // The icons in the given colours (by default the theme's, read now).
  explicit TNibIconCache(const TNibIconColors& colors = nibIconColors()) : FColors(colors) {}
  // The nib's icon at w × h, drawn again when the nib's identity, icon generation or the size
  // changed; nil when it cannot be drawn.
  const TMemoryGraphic* icon(const CPenShapeObj& nib, Integer w, Integer h, bool selected);
  void clear() { FEntries.clear(); }
  std::size_t size() const { return FEntries.size(); }

 private:
  struct Entry {
    Integer generation = -1;
    Integer w = 0, h = 0;
    bool ok = false;
    TMemoryGraphic normal, selected;
  };
  TNibIconColors FColors;
  std::unordered_map<Integer, std::unique_ptr<Entry>> FEntries;
};

}  // namespace vg::ui
