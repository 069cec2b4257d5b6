// The preview frames of the filter dialogs: TPreviewFrame shows a zoomable, draggable excerpt
// of a layer (the flow image's copy of it) scaled into a paint box over a checkerboard, with a
// zoom track bar whose middle is 100 %; TPreviewLayer chooses between the active layer and
// the document's displayed image and works in paper coordinates; TPreviewFilter (its own
// header) runs the filter over the visible excerpt only.
#pragma once

#include <QComboBox>
#include <QLabel>
#include <QWidget>

#include <functional>
#include <memory>

#include "base/types.h"
#include "core/TrueCnvs.h"
#include "ui/numEdit.h"
#include "ui/numMngr.h"
#include "ui/trackBar.h"
#include "ui/uiClock.h"

namespace vg {
class IFilterWindow;
class TFlowImage;
class CLayerData;
class CScaleImageTMTC;
}  // namespace vg

namespace vg::filterui {

// The paint box of a frame: paints the frame's display image and hands its mouse events on.
class TPreviewPaintBox final : public QWidget {
 public:
  using MouseEvent = std::function<void(QMouseEvent*)>;
  explicit TPreviewPaintBox(QWidget* parent);
  MouseEvent onDown, onMove, onUp;
  const TMTC* image = nullptr;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
};

class TPreviewFrame : public QWidget {
 public:
  explicit TPreviewFrame(QWidget* parent = nullptr);
  ~TPreviewFrame() override;

  // Binds the window, its flow image and the layer, sets the zoom range (100 % up to 1600 %,
  // down to the size that fits when the layer is larger than the box) and centres the view on
  // the layer's part inside the selection; false without a window, flow image or layer, or
  // when the selection misses the layer.
  virtual bool Attach(IFilterWindow* AWindow, TFlowImage* AFlow, Integer ALayerIndex);
  // The size of what the frame shows (the layer's image; the box's inner size unbound).
  virtual Integer GetSrcWidth() const;
  virtual Integer GetSrcHeight() const;
  // The excerpt scaled into the box over the checkerboard, then the box repainted.
  virtual void DrawViewTC();

  // The zoom pair's change handler: keeps the number and the track bar in step, sizes the
  // scaled image and the excerpt for the zoom and keeps the view centred.
  void ValueChange(const void* ASender);
  // The track bar's mapping between its linear position and the zoom (100 % in the middle).
  void Track1InFilter(Single& APosition) const;
  void Track1OutFilter(Single& APosition) const;

  const TMTC* ViewTC() const { return FViewTC.get(); }
  const TMTC* DstTC() const { return FDstTC.get(); }
  const TMTC* SrcTC() const { return FSrcTC.get(); }
  Integer DstLeft() const { return FDstLeft; }
  Integer DstTop() const { return FDstTop; }
  Integer DstWidth() const { return FDstTC->Width(); }
  Integer DstHeight() const { return FDstTC->Height(); }
  void SetDstWidth(Integer v);
  void SetDstHeight(Integer v);
  Integer SrcLeft() const { return FSrcPos.x; }
  Integer SrcTop() const { return FSrcPos.y; }
  void SetSrcLeft(Integer v);
  void SetSrcTop(Integer v);
  Integer SrcWidth() const { return GetSrcWidth(); }
  Integer SrcHeight() const { return GetSrcHeight(); }
  Integer SrcAdjWidth() const { return FSrcTC->Width(); }
  Integer SrcAdjHeight() const { return FSrcTC->Height(); }
  Integer LastX() const { return FLastX; }
  Integer LastY() const { return FLastY; }
  bool IsDrag() const { return FDrag; }
  bool IsScale() const { return FScale; }
  Integer ZoomPos() const { return FZoomPos; }
  void SetZoomPos(Integer) {}

  IFilterWindow* DrawWindow() const { return FDrawWindow; }
  CLayerData* LayerData() const { return FLayerData; }
  TFlowImage* FlowImage() const { return FFlowImage; }

  TPreviewPaintBox* PaintBox1;
  ui::TUiTimer Timer1;
  ui::TNumMngr Num1;
  ui::TGraphicTrackbar* Track1;
  QLabel* Static1;
  ui::TNumLabel* Label1;
  QLabel* Static1Unit;

  // The paint box's handlers (public for the tests' sake as much as the box's).
  void PaintBox1MouseDown(Qt::MouseButton AButton, Integer X, Integer Y);
  void PaintBox1MouseMove(Qt::MouseButtons AButtons, Integer X, Integer Y);
  void PaintBox1MouseUp();
  void Track1MouseDown();
  void Track1MouseUp();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  // The paint box's place for the frame's size (the layer frame leaves room for its list).
  virtual QRect paintBoxBounds(Integer AWidth, Integer AHeight) const;
  // The frame's new size: the box, the display image and the scaled image follow.
  void layoutFrame();
  // The view centred on the rectangle (the excerpt's coordinates).
  void centreOn(const sRect& ARect);
  // Steps 3 to 5 of the drawing: FSrcTC scaled into FDstTC (nearest while ANearest), the
  // display image filled and framed, the checkerboard and the scaled image over it.
  void composeView(bool ANearest);
  // Frame and background colours of the display.
  static Cardinal frameColour();
  static Cardinal backgroundColour();
  bool smoothZoom() const;

  IFilterWindow* FDrawWindow = nullptr;
  CLayerData* FLayerData = nullptr;
  TFlowImage* FFlowImage = nullptr;
  std::unique_ptr<TMTC> FViewTC;
  std::unique_ptr<TMTC> FDstTC;
  std::unique_ptr<TMTC> FSrcTC;
  std::unique_ptr<CScaleImageTMTC> ScaleImage;
  TPoint FSrcPos;
  Integer FDstLeft = 0, FDstTop = 0;
  Integer FZoomPos = 8;
  Integer FLastX = 0, FLastY = 0;
  bool FDrag = false;
  bool FScale = false;
  bool UpdateValue = false;
};

// The frame over the paper: the active layer (item 0) or the displayed image (item 1).
class TPreviewLayer : public TPreviewFrame {
 public:
  explicit TPreviewLayer(QWidget* parent = nullptr);
  Integer GetSrcWidth() const override;
  Integer GetSrcHeight() const override;
  void DrawViewTC() override;
  Integer Disp() const { return ComboBox1->currentIndex(); }

  QComboBox* ComboBox1;
  QLabel* Label2;

 protected:
  QRect paintBoxBounds(Integer AWidth, Integer AHeight) const override;
};

}  // namespace vg::filterui
