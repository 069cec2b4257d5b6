// The selection weights of a kernel's context read a row at a time: for the rows of a column
// range, the bytes effectWeight gives pixel by pixel, taken from the selection image in bands
// of rows instead of one lookup per pixel.
#pragma once

#include <memory>

#include "base/types.h"
#include "filters/filterParams.h"

namespace vg {

class TChannel;

class CEffectWeightRows {
 public:
  // Columns x0..x1-1 (x0 < x1) of the context's layer.
  CEffectWeightRows(const sFlt4Params* p, Integer x0, Integer x1);
  ~CEffectWeightRows();
  CEffectWeightRows(const CEffectWeightRows&) = delete;
  CEffectWeightRows& operator=(const CEffectWeightRows&) = delete;

  // The weights of row y, x0 first; valid until the next call. Rows are read best in rising
  // order (a band of rows is read at once).
  const Byte* row(Integer y);

 private:
  static constexpr Integer kBand = 64;
  const sFlt4Params* FParam;
  Integer FX0, FX1;
  std::unique_ptr<TChannel> FBand;
  Integer FBandY = 0, FBandRows = 0;
  enum class EKind { All, Selection, Other } FKind;
  void readBand(Integer y);
};

}  // namespace vg
