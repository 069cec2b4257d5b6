// TDrawWindowAccess: the window's inner parts as its input side and view tools reach them
// (the canvas, the scroll bars and their settings, the links, the repaint), so that those
// parts live in their own files without widening the window's public face.
#pragma once

#include <QScrollBar>
#include <QWidget>
#include <algorithm>

#include "drawwindow/drawWindow.h"

namespace vg {

struct TDrawWindowAccess {
  static void Repaint(TDrawWindow& w) { w.Repaint(); }
  static void clearGhostVisible(TDrawWindow& w) { w.FGhostVis = false; }
  static bool canChangeView(const TDrawWindow& w) { return w.canChangeView(); }
  static IToolPalette& palette(const TDrawWindow& w) { return w.palette(); }
  static IMainWindow& mainWindow(const TDrawWindow& w) { return w.mainWindow(); }
  static IDrawWindowTools& tools(const TDrawWindow& w) { return w.tools(); }
  static const SDrawWindowProfile& profile(const TDrawWindow& w) { return w.FLinks.profile; }
  static SViewportSetup& viewportSetup(TDrawWindow& w) { return w.FViewportSetup; }
  static const SViewportSetup& viewportSetup(const TDrawWindow& w) { return w.FViewportSetup; }
  // Moves both bars to the settings' positions without scrolling the view again.
  static void syncScrollBars(TDrawWindow& w) {
    w.FInScrollUpdate = true;
    w.HorzScrollBar->setValue(w.FViewportSetup.horz.Position);
    w.VertScrollBar->setValue(w.FViewportSetup.vert.Position);
    w.FInScrollUpdate = false;
  }
  static Integer posNum(const TDrawWindow& w) {
    return std::min(w.posNum, static_cast<Integer>(w.FPosList.size()));
  }
  // The figure tools' point list and its count in use.
  static std::vector<TPoint>& posList(TDrawWindow& w) { return w.FPosList; }
  static Integer& posNumRef(TDrawWindow& w) { return w.posNum; }
  // The figure tools' point list moved with the view.
  static void offsetPosList(TDrawWindow& w, Integer dx, Integer dy) {
    for (Integer i = 0; i < w.posNum && i < static_cast<Integer>(w.FPosList.size()); ++i) {
      w.FPosList[static_cast<std::size_t>(i)].x += dx;
      w.FPosList[static_cast<std::size_t>(i)].y += dy;
    }
  }
};

}  // namespace vg
