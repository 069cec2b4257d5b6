// The colour-range selection: every pixel of a layer (or of the merged view) near a list of
// picked colours, each adding to or removing from the selection within its own soft range.
//
// One colour's value at a pixel: d = the squared B, G, R distance, T = 2 * range²; 255 up to
// d = T, falling linearly to 0 at d = 1.5 T (x = 1.5 - d / T in double, rounded to single;
// below 0.5 the value is trunc(x * 512) in single). A partial value of a partly transparent
// pixel grows by trunc(v * (255 - a) / 255.0); an adding colour adds it to the running value,
// a removing one subtracts it, in picking order, within 0..255.
#pragma once

#include <memory>

#include "core/channel.h"
#include "core/types.h"
#include "document/filterRecords.h"

namespace vg {

class CBlockVMTC;
class CLayerData;
class CMaskData;
class TMTC;
class TPaper;
class TFlowImage;

// The most colours a colour-range selection takes.
inline constexpr Integer kMaxPickedColors = 256;

// The value of a colour of range ARange at squared distance ADistance.
Integer colorRangeRamp(Integer ADistance, Integer ARange);
// The value of one picked colour at one pixel (alpha ignored).
Integer colorRangeValue(const SPicCol& APic, const sBGRA& APixel);

class CColorMask {
 public:
  void setParam(const SColorMask& AParam, const CBlockVMTC* ASrc, TChannel* ADest,
                const CMaskData* AMask, TPoint AOfsPos);
  // Applies ACount colours from APicCol to every source pixel inside the limiting selection
  // into the destination (which must hold the source's size) and counts the result. True.
  bool Rendering(const SPicCol* APicCol, Integer ACount);
  // The destination's edge made soft by the source's own luma over white; false when empty.
  bool effectAntiAlias();

  Integer m_mode = 0;
  Integer m_range = 0;
  const CBlockVMTC* m_src = nullptr;
  TChannel* m_dest = nullptr;
  const CMaskData* m_mask = nullptr;
  TPoint m_mofs;
  Cardinal m_selectCnt = 0, m_lowCnt = 0, m_highCnt = 0;
};

// Renders the picked colours over the layer (or, with AParam.isVRAM, the merged view) into
// ADest, limited to ASelection; ASelected receives the count of selected pixels. False when the
// layer and the selection leave no working rectangle, ADest cannot hold the source, or the
// colour count is above kMaxPickedColors or AGiven.
bool renderColorRangeChannel(const CLayerData* ALayer, const TMTC* AView, TChannel* ADest,
                             const CMaskData* ASelection, const SColorMask& AParam,
                             const SPicCol* APicCol, Integer AGiven, Cardinal& ASelected);

// Commits a rendered channel as entry ASelIndex (-1: the active one), replacing it; with
// ARecord the event and the undo record. False with the selection unchanged.
bool applyColorRangeMask(TPaper& APaper, const TChannel& AChannel, Integer ALayer,
                         Integer ASelIndex, const SColorMask& AParam, const SPicCol* APicCol,
                         bool ARecord);

// The command's body: renders into the flow alpha (or into a scratch channel when the flow
// alpha is smaller than the source) and applies the result. Nothing selected: true, the
// selection unchanged and nothing recorded. A lack of memory is thrown to the caller, the
// selection unchanged; the flow alpha is refreshed from the active layer on every way out.
bool makeColorRangeSelection(TPaper& APaper, TFlowImage* AFlow, Integer ALayer, Integer ASelIndex,
                             const SColorMask& AParam, const SPicCol* APicCol, Integer AGiven,
                             bool ARecord);

}  // namespace vg
