// The arithmetic of a printed page: the settings a window keeps for printing, the resolution a
// document prints at, where the copies of the picture land on the printer's page, and the
// preview of that block drawn by sampling the full-size picture.
#pragma once

#include "base/types.h"

namespace vg {

class TMTC;

namespace ui {
class TMemoryGraphic;
}

// How a window's document goes onto paper: copies across and down (1 to 25), fitted to the
// printable area, centred on the page or placed at a margin in millimetres, at a scale of its
// own size at its resolution.
struct TPrintValue {
  Integer RepeatX = 1, RepeatY = 1;
  bool Auto = false;
  bool Center = true;
  Single Left = 0, Top = 0;
  Single Scale = 1;
  friend bool operator==(const TPrintValue&, const TPrintValue&) = default;
};

// The document's resolution as printing uses it: 72 to 600.
Integer printResolution(Integer ADocumentDPI);

// The printer's page as the layout needs it (dots).
struct SPrintPage {
  sSize Physical;
  TRect Printable;
  sSize DPI;
};

// Where the copies go: the top left of the block and the size of one copy, in printer dots.
struct SPrintTiles {
  TPoint Origin;
  sSize Tile;
};

// The copies of an image of AImage pixels at ADocumentDPI (already limited) laid out on the page.
SPrintTiles layoutPrintTiles(const TPrintValue& AValue, sSize AImage, Integer ADocumentDPI,
                             const SPrintPage& APage);

// Fills ARect of the surface (clipped to it) with the image tiled ARepeat times, each preview
// pixel the mean of AQuality x AQuality samples taken at the rounded source positions, opaque.
void drawPrintPreview(ui::TMemoryGraphic& AImage, const TRect& ARect, TPoint ARepeat,
                      Integer AQuality, const TMTC& ASource);

}  // namespace vg
