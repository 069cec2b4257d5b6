// The histogram panel of the levels and threshold dialogs: the layer's colours inside the
// selection counted into red, green, blue and luma bins, each pixel weighted by its coverage
// and its alpha, with the lowest and highest occupied bin of each table; one table or the three
// colour tables drawn into a small off-screen image.
#pragma once

#include <QWidget>

#include <cstdint>
#include <memory>

#include "base/types.h"
#include "core/TrueCnvs.h"
#include "filters/filterParams.h"

namespace vg {
class CMaskData;
}

namespace vg::filterui {

// The counting of the panel: bins (red, green, blue, luma) and the total weight, each covered
// pixel of the rectangle adding c x alpha / 65025 in single precision, row by row.
// t + 1 + 1 + ... (n ones, each sum rounded to single as it is made) for t >= 0, in a few
// steps: exact stretches added at once, a binade's crossing one step at a time.
Single addOnesInOrder(Single t, std::uint64_t n);

void countHistogram(Single ATables[4][256], Single& ASum, const TMTC& AImage, const sRect& ARect,
                    const CMaskData* AMaskData, TPoint ALayerPos, fptrEffectMaskOnLayer AEffect);
// The same, pixel by pixel in single precision (the reference of countHistogram, which holds
// back the additions of opaque, fully covered pixels as whole-number counts).
void countHistogramPlain(Single ATables[4][256], Single& ASum, const TMTC& AImage,
                         const sRect& ARect, const CMaskData* AMaskData, TPoint ALayerPos,
                         fptrEffectMaskOnLayer AEffect);

enum eHistogramType : Integer { HISTOGRAM_RGB, HISTOGRAM_R, HISTOGRAM_G, HISTOGRAM_B, HISTOGRAM_Y };

class CHistogram : public QWidget {
 public:
  explicit CHistogram(QWidget* parent = nullptr);
  // Placed over a paint box of a form: its parent and bounds.
  CHistogram(QWidget* parent, const QWidget* APaintBox);
  ~CHistogram() override;

  bool CheckParams() const;
  // Counts the rectangle (the image's coordinates) of the image under the selection, redraws
  // and repaints; true when image, selection and a non-empty rectangle are there.
  bool SetParams(const TMTC* AFlowTC, TPoint ALayerPos, const CMaskData* AMaskData,
                 const sRect& AMaskRect);
  eHistogramType HistogramType() const { return FType; }
  void SetHistogramType(eHistogramType AType);

  Integer MinR() const { return FMinColor[0]; }
  Integer MinG() const { return FMinColor[1]; }
  Integer MinB() const { return FMinColor[2]; }
  Integer MinY() const { return FMinColor[3]; }
  Integer MaxR() const { return FMaxColor[0]; }
  Integer MaxG() const { return FMaxColor[1]; }
  Integer MaxB() const { return FMaxColor[2]; }
  Integer MaxY() const { return FMaxColor[3]; }
  const Single* Table(Integer AIndex) const { return HistogramTable[AIndex]; }
  Single Sum() const { return FSum; }
  Integer Levels(Integer AIndex) const { return FLevels[AIndex]; }
  const TMTC& ViewTC() const { return *FViewTC; }

  void CalcHistogram();
  void Redraw();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void DrawFrame();
  void DrawChannel(Integer AIndex, Cardinal AColor, fptrPixelPut4core APut);

  std::unique_ptr<TMTC> FViewTC;
  const TMTC* FlowTC = nullptr;
  TPoint LayerPos;
  const CMaskData* MaskData = nullptr;
  sRect MaskRect;
  Single HistogramTable[4][256] = {};
  Single FMax[4] = {};
  Single FSum = 0;
  Integer FLevels[4] = {};
  Integer FMinColor[4] = {};
  Integer FMaxColor[4] = {255, 255, 255, 255};
  eHistogramType FType = HISTOGRAM_RGB;
  fptrEffectMaskOnLayer fnEffectMask = nullptr;
};

}  // namespace vg::filterui
