// Fitting a drawing window's frame to its zoomed paper inside the main window, the cascade of
// new windows on a diagonal, and keeping a frame inside the workspace. Plain arithmetic on the
// metrics the main window gives; the window applies the bounds.
#pragma once

#include <optional>

#include "core/types.h"
#include "drawwindow/drawWindowServices.h"

namespace vg {

// The process-wide cascade position of new windows, 0..6.
Integer& cascadeCounter();

// Advances a cascade position: back to 0 past 6.
void advanceCascade(Integer& ACounter);

struct SFrameFit {
  bool mv = false;          // place the window at the next cascade position
  bool normalState = true;  // neither maximised nor minimised
  bool force = false;       // fit even when not in the normal state
  sBox current;             // the frame's bounds now
  sSize paper;              // full-size paper
  Single zoom = 1;          // the view's zoom (1 = 100 %)
  bool hBarVisible = false, vBarVisible = false;
  Integer hBarHeight = 16, vBarWidth = 16;
  // The child frame's border (each side) and caption.
  Integer frameX = 4, frameY = 4, captionY = 20;
  Integer paletteWidth = 0;
  Integer mdiChildCount = 0;
  SMainFrameMetrics main;
};

// The frame's new bounds (nothing when the window is not in its normal state and not forced;
// the counter then advances). ACounter is the cascade position used and advanced by mv.
std::optional<sBox> fitFrame(const SFrameFit& AFit, Integer& ACounter);

// The bounds moved left and up by what passes the workspace's right and bottom (the main
// window's client less the edges and the visible status bar), never to a negative position.
sBox moveInsideWorkspace(sBox ABounds, const SMainFrameMetrics& AMain);

}  // namespace vg
