// The main window's status bar: seven panels (zoom, rotation, size or memory, hint, tablet
// state, tablet type, tablet coordinates) of fixed widths, the hint panel taking the rest. A
// left click on a panel asks the owner to open that panel's popup.
#pragma once

#include <cstdint>

#include <QLabel>
#include <QRect>
#include <QStatusBar>
#include <QString>

#include <array>
#include <functional>

#include "base/types.h"

namespace vg::app {

enum eStatusItem : Byte {
  stiZoom,
  stiRot,
  stiReso,
  stiHint,
  stiTabletEnabled,
  stiTabletType,
  stiTabletMode,
  stiMaxNum
};

// What the resolution panel shows.
enum TStatusType : Byte { stSize, stAll, stLayer, stUndo };

// No panel at a point.
inline constexpr Byte kNoStatusPart = 255;

// "label : n Bytes" up to 1024, then KB, MB above 2^20 and GB above 2^30 with two decimals.
QString memoryText(const QString& label, std::uint64_t bytes);
// "%.1f %" of the zoom in percent.
QString zoomText(Single zoom);
// The negated angle with one decimal, a blank and the degree sign.
QString rotationText(Single degrees);
// "w × h px".
QString resolutionText(Integer width, Integer height);
QString tabletTypeText(Integer type);
QString tabletModeText(bool tabletCoordinates);

// The panel widths for a bar of that width (the hint panel may come out negative).
std::array<int, stiMaxNum> statusPanelWidths(int barWidth);
// The panel whose box (full bar height, left and top inclusive) holds the point, and its box;
// kNoStatusPart when none.
Byte findStatusPart(const std::array<int, stiMaxNum>& widths, int barHeight, QPoint point,
                    QRect* box = nullptr);

class TStatusBar : public QStatusBar {
 public:
  explicit TStatusBar(QWidget* parent = nullptr);

  void outputStatusText(const QString& text, Integer item);
  QString panelText(Integer item) const;
  Byte findStatusPart(QPoint point, QRect* box = nullptr) const;
  // Re-applies the panel table to the bar's width.
  void StatusBarResize();
  // Called with the panel and the popup's anchor (panel middle, bar top) in screen
  // coordinates after a left click on a panel.
  std::function<void(Byte part, QPoint anchor)> onPanelClick;

 protected:
  void resizeEvent(QResizeEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;

 private:
  std::array<QLabel*, stiMaxNum> FPanels{};
};

}  // namespace vg::app
