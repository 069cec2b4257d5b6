/*
 * Plays recorded filter packets back by turning their bytes into calls of the filter entries.
 * Packets of groups 32 to 35 hold a layer number and a fixed count of parameter words, and a table
 * row for the code unpacks those words into arguments. Packets of group 38 start with a header
 * that describes a larger record, which a switch on the code reads and checks. Both paths refuse a
 * missing layer, bind the paper to the flow image and hold a scope object that reports the changed
 * area once the filter has run. installFilterReplay has to run before the player can reach any of
 * this.
 */
#include "filters/filterReplay.h"

#include <cstring>
#include <exception>
#include <memory>
#include <string_view>
#include <vector>

#include "codec/stream.h"
#include "core/scaleImage.h"
#include "core/vtc.h"
#include "document/filterRecords.h"
#include "document/flowImage.h"
#include "document/layerMaskedRect.h"
#include "document/paper.h"
#include "events/eventPlayer.h"
#include "events/eventTypes.h"
#include "filters/blurFilters.h"
#include "filters/filterCommands.h"
#include "filters/filterTable.h"
#include "filters/geometricFilters.h"
#include "filters/legacy/legacyRender2.h"
#include "filters/legacyFilterOps.h"
#include "filters/renderFilters.h"
#include "filters/toneFilters.h"
#include "gradient/gradObj.h"
#include "layers/layerData.h"
#include "materials/gradSetFile.h"
#include "platform/warning.h"

namespace vg {
namespace {

using FltCall = SFilterReplayCall;

// These three copy the raw words into the record types that the filters take. Each reads as many
// words as its name says, so replayObj4 belongs in groups with at least four words and replayObj6
// in group 35.
sFltObj2 replayObj2(const FltCall& c) { return {c.d[0], c.d[1]}; }
sFltObj4 replayObj4(const FltCall& c) { return {c.d[0], c.d[1], c.d[2], c.d[3]}; }
sFltObj6 replayObj6(const FltCall& c) { return {c.d[0], c.d[1], c.d[2], c.d[3], c.d[4], c.d[5]}; }
// Keeps all 32 bits, for words that are colours, seeds or unsigned amounts rather than signed
// numbers.
Cardinal replayU32(const LDATA& d) { return Cardinal(d.all); }

// The second generation's records, zeroed and filled from the packet's words.
SFltTile2 tileRecord2(const FltCall& c) {
  // The first word packs the colour count, the shape and the size; the next three are colours. All
  // three are copied whatever the count says, so the packet must hold four words.
  SFltTile2 r;
  r.colorCount = c.d[0].b0;
  r.shape = c.d[0].b1;
  r.size = c.d[0].w1;
  for (Integer i = 0; i < 3; ++i) r.colors[i] = sBGRA::fromWord(replayU32(c.d[1 + i]));
  return r;
}
// Reads words 0 to 4, which only group 35 supplies. The upper half of word 4 is not stored here:
// code 38 passes it to its own entry as a separate argument.
SFltRock2 rockRecord2(const FltCall& c) {
  SFltRock2 r;
  r.color0 = sBGRA::fromWord(replayU32(c.d[0]));
  r.color1 = sBGRA::fromWord(replayU32(c.d[1]));
  r.seed = c.d[2].all;
  r.scale = c.d[4].w0;
  r.width = c.d[3].w0;
  r.height = c.d[3].w1;
  return r;
}

// The sixth word holds just a flag in its lowest byte. The array lives on this stack frame, so the
// entry can use it only during the call.
bool levels4Row(const FltCall& c) {
  const Cardinal words[5] = {replayU32(c.d[0]), replayU32(c.d[1]), replayU32(c.d[2]),
                             replayU32(c.d[3]), replayU32(c.d[4])};
  return eventFilterLevels4(c.paper, c.flow, c.layer, nullptr, false, words, c.d[5].b0 != 0);
}
// Passes all six words on as signed integers, so values below zero survive.
bool chromaticRow(const FltCall& c) {
  const Integer values[6] = {c.d[0].all, c.d[1].all, c.d[2].all,
                             c.d[3].all, c.d[4].all, c.d[5].all};
  return eventFilterChromaticAberration(c.paper, c.flow, c.layer, nullptr, false, values);
}

// Each row calls its entry with recording off. Rows whose entry is nil are the older
// generations' codes not built into this program: they answer false.
// clang-format off
constexpr SFilterReplayRow kGroup32[] = {
  {0, [](const FltCall& c) { CBlockVMTC* w = nullptr; return orgEventFilterBlur(c.paper, c.flow, c.layer, w, false, c.lock); }},
  {1, [](const FltCall& c) { CBlockVMTC* w = nullptr; return orgEventFilterBlurStrong(c.paper, c.flow, c.layer, w, false, c.lock); }},
  {8, [](const FltCall& c) { CBlockVMTC* w = nullptr; return orgEventFilterSharp(c.paper, c.flow, c.layer, w, false); }},
  {9, [](const FltCall& c) { CBlockVMTC* w = nullptr; return orgEventFilterSharpStrong(c.paper, c.flow, c.layer, w, false); }},
  {12, [](const FltCall& c) { return eventFilterSharp4(c.paper, c.flow, c.layer, nullptr, false); }},
  {13, [](const FltCall& c) { return eventFilterSharpStrong4(c.paper, c.flow, c.layer, nullptr, false); }},
  {20, [](const FltCall& c) { CBlockVMTC* w = nullptr; return orgEventFilterMono(c.paper, c.flow, c.layer, w, false); }},
  {52, [](const FltCall& c) { return eventFilterDens2AWithStroke(c.paper, c.flow, c.layer, nullptr, false); }},
  {53, [](const FltCall& c) { return eventFilterFindEdge(c.paper, c.flow, c.layer, nullptr, false); }},
  {56, [](const FltCall& c) { return eventFilterSolarization(c.paper, c.flow, c.layer, nullptr, false); }},
  {64, [](const FltCall& c) { return eventFilterBlur(c.paper, c.flow, c.layer, nullptr, false, true); }},
  {65, [](const FltCall& c) { return eventFilterBlurStrong(c.paper, c.flow, c.layer, nullptr, false, true); }},
  {81, [](const FltCall& c) { return eventFilterNega(c.paper, c.flow, c.layer, nullptr, false); }},
  {82, [](const FltCall& c) { return eventFilterFlipH(c.paper, c.flow, c.layer, nullptr, false); }},
  {83, [](const FltCall& c) { return eventFilterFlipV(c.paper, c.flow, c.layer, nullptr, false); }},
  {84, [](const FltCall& c) { return eventFilterFlipBoth(c.paper, c.flow, c.layer, nullptr, false); }},
  {87, [](const FltCall& c) { return eventFilterMono(c.paper, c.flow, c.layer, nullptr, false); }},
};

// Rows here may read d[0] and d[1] only, since playFilterWords copies two words for this group.
// Codes 55 and 98, 58 and 97, and 67 and 112 are pairs that unpack the same words for different
// entries, so old packets keep the entry they were recorded with. Codes 69, 80 and 85 share one
// entry and differ in its last argument, 0, 1 or 2.
constexpr SFilterReplayRow kGroup33[] = {
  {2, [](const FltCall& c) { CBlockVMTC* w = nullptr; return orgEventFilterBlurMove(c.paper, c.flow, c.layer, w, false, c.d[0].all, c.d[1]._float, c.lock); }},
  {4, [](const FltCall& c) { return eventFilterBlurMove4(c.paper, c.flow, c.layer, nullptr, false, c.d[0].b0, c.d[0].b1, c.d[0].s1, replayU32(c.d[1])); }},
  {10, [](const FltCall& c) { CBlockVMTC* w = nullptr; return eventFilterSharpCustom2(c.paper, c.flow, c.layer, w, false, c.d[0]._float); }},
  {14, [](const FltCall& c) { return eventFilterSharpCustom4(c.paper, c.flow, c.layer, nullptr, false, replayU32(c.d[0])); }},
  {18, [](const FltCall& c) { CBlockVMTC* w = nullptr; return orgEventFilterContrast(c.paper, c.flow, c.layer, w, false, c.d[0].all, c.d[1].all); }},
  {21, [](const FltCall& c) { CBlockVMTC* w = nullptr; return orgEventFilterPoster(c.paper, c.flow, c.layer, w, false, c.d[0].all); }},
  {22, [](const FltCall& c) { CBlockVMTC* w = nullptr; return orgEventFilterNoise(c.paper, c.flow, c.layer, w, false, c.d[0].b0 != 0, c.d[1].all); }},
  {23, [](const FltCall& c) { CBlockVMTC* w = nullptr; return orgEventFilterMosaic(c.paper, c.flow, c.layer, w, false, c.d[0].all, c.lock); }},
  {26, [](const FltCall& c) { return eventFilterMosaic4(c.paper, c.flow, c.layer, nullptr, false, c.d[0].all, c.lock ? 1 : 0); }},
  {27, [](const FltCall& c) { return eventFilterPoster4(c.paper, c.flow, c.layer, nullptr, false, c.d[0].all); }},
  {32, [](const FltCall& c) { CBlockVMTC* w = nullptr; return eventFilterGauss2(c.paper, c.flow, c.layer, w, false, c.d[0]._float); }},
  {34, [](const FltCall& c) { CBlockVMTC* w = nullptr; return eventFilterEmboss2(c.paper, c.flow, c.layer, w, false, c.d[0]._float, c.d[1]._float); }},
  {49, [](const FltCall& c) { return eventFilterMonotone(c.paper, c.flow, c.layer, nullptr, false, replayObj2(c)); }},
  {55, [](const FltCall& c) { return eventFilterPolarOld(c.paper, c.flow, c.layer, nullptr, false, c.d[0].b0, c.lock ? 1 : 0); }},
  {98, [](const FltCall& c) { return eventFilterPolar(c.paper, c.flow, c.layer, nullptr, false, c.d[0].b0, c.lock ? 1 : 0); }},
  {58, [](const FltCall& c) { return eventFilterRotate(c.paper, c.flow, c.layer, nullptr, false, replayU32(c.d[0]), c.lock ? 1 : 0, c.d[1].b1); }},
  {97, [](const FltCall& c) { return eventFilterRotate2(c.paper, c.flow, c.layer, nullptr, false, replayU32(c.d[0]), c.lock ? 1 : 0, c.d[1].b1); }},
  {63, [](const FltCall& c) { return eventFilterDens2A(c.paper, c.flow, c.layer, nullptr, false, replayU32(c.d[0]), c.d[1].b0 != 0 ? 1 : 0); }},
  {66, [](const FltCall& c) { return eventFilterBlurZoom(c.paper, c.flow, c.layer, nullptr, false, replayObj2(c)); }},
  {67, [](const FltCall& c) { return eventFilterGaussOld(c.paper, c.flow, c.layer, nullptr, false, replayObj2(c)); }},
  {112, [](const FltCall& c) { return eventFilterGauss(c.paper, c.flow, c.layer, nullptr, false, replayObj2(c)); }},
  {68, [](const FltCall& c) { const sFltObj2 r = replayObj2(c); return eventFilterTwist(c.paper, c.flow, c.layer, nullptr, false, &r); }},
  {69, [](const FltCall& c) { const sFltObj2 r = replayObj2(c); return eventFilterWave(c.paper, c.flow, c.layer, nullptr, false, &r, 0); }},
  {80, [](const FltCall& c) { const sFltObj2 r = replayObj2(c); return eventFilterWave(c.paper, c.flow, c.layer, nullptr, false, &r, 1); }},
  {85, [](const FltCall& c) { const sFltObj2 r = replayObj2(c); return eventFilterWave(c.paper, c.flow, c.layer, nullptr, false, &r, 2); }},
  {86, [](const FltCall& c) { return eventFilterMedian4(c.paper, c.flow, c.layer, nullptr, false, replayObj2(c)); }},
};

// Four words are available here, d[0] to d[3]. Codes 17 and 24 make the same call. Codes 57 and
// 96, and 61 and 113, are again pairs with equal parameters and different entries, so the two rows
// of a pair must go on unpacking alike.
constexpr SFilterReplayRow kGroup34[] = {
  {3, [](const FltCall& c) { CBlockVMTC* w = nullptr; return orgEventFilterBlurZoom(c.paper, c.flow, c.layer, w, false, c.d[0].all, c.d[1].all, c.d[2].all, c.lock); }},
  {17, [](const FltCall& c) { CBlockVMTC* w = nullptr; return orgEventFilterColorBalance(c.paper, c.flow, c.layer, w, false, replayU32(c.d[0]), replayU32(c.d[1]), replayU32(c.d[2])); }},
  {24, [](const FltCall& c) { CBlockVMTC* w = nullptr; return orgEventFilterColorBalance(c.paper, c.flow, c.layer, w, false, replayU32(c.d[0]), replayU32(c.d[1]), replayU32(c.d[2])); }},
  {19, [](const FltCall& c) { CBlockVMTC* w = nullptr; return orgEventFilterHLS(c.paper, c.flow, c.layer, w, false, c.d[0].all, c.d[1].all, c.d[2].all); }},
  {25, [](const FltCall& c) { return eventFilterNoise4(c.paper, c.flow, c.layer, nullptr, false, c.d[0].all, c.d[1].all != 0 ? 1 : 0, replayU32(c.d[2])); }},
  {33, [](const FltCall& c) { CBlockVMTC* w = nullptr; return eventFilterTwist2(c.paper, c.flow, c.layer, w, false, c.d[0]._float, c.d[1].b0 != 0, c.d[2]._float, c.d[3]._float); }},
  {36, [](const FltCall& c) { CBlockVMTC* w = nullptr; return eventFilterTile2(c.paper, c.flow, c.layer, w, false, tileRecord2(c)); }},
  {48, [](const FltCall& c) { return eventFilterHalftone(c.paper, c.flow, c.layer, nullptr, false, replayObj4(c)); }},
  {50, [](const FltCall& c) { return eventFilterEmboss4(c.paper, c.flow, c.layer, nullptr, false, c.d[0].all, replayU32(c.d[1]), c.d[2].all); }},
  {57, [](const FltCall& c) { return eventFilterScale(c.paper, c.flow, c.layer, nullptr, false, c.d[0].all, c.d[1].all, c.lock ? 1 : 0, c.d[2].b1); }},
  {96, [](const FltCall& c) { return eventFilterScale2(c.paper, c.flow, c.layer, nullptr, false, c.d[0].all, c.d[1].all, c.lock ? 1 : 0, c.d[2].b1); }},
  {59, [](const FltCall& c) { return eventFilterDifuse(c.paper, c.flow, c.layer, nullptr, false, c.d[0].all, c.d[1].all, replayU32(c.d[2]), c.d[3].b0 != 0 ? 1 : 0, c.d[3].b1 != 0 ? 1 : 0, c.lock ? 1 : 0); }},
  {61, [](const FltCall& c) { return eventFilterHLS4Old(c.paper, c.flow, c.layer, nullptr, false, c.d[0].all, c.d[1].all, c.d[2].all, c.d[3].b0 != 0, c.d[3].b1 != 0); }},
  {113, [](const FltCall& c) { return eventFilterHLS4(c.paper, c.flow, c.layer, nullptr, false, c.d[0].all, c.d[1].all, c.d[2].all, c.d[3].b0 != 0, c.d[3].b1 != 0); }},
  {62, [](const FltCall& c) { return eventFilterContrast4(c.paper, c.flow, c.layer, nullptr, false, c.d[0].all, c.d[1].all, c.d[2].b0 != 0); }},
  {70, [](const FltCall& c) { return eventFilterCloud(c.paper, c.flow, c.layer, nullptr, false, replayObj4(c)); }},
  {71, [](const FltCall& c) { return eventFilterPlasma(c.paper, c.flow, c.layer, nullptr, false, replayObj4(c)); }},
  {73, [](const FltCall& c) { const sFltObj4 r = replayObj4(c); return eventFilterTile(c.paper, c.flow, c.layer, nullptr, false, &r); }},
};

// Six words are available here. Codes 37 and 38 build the same rock record, and 38 adds the band
// argument. Code 72 hands over the whole record with its stored seed, so the replay draws the
// recorded texture instead of taking a new seed from the clock.
constexpr SFilterReplayRow kGroup35[] = {
  {16, [](const FltCall& c) { CBlockVMTC* w = nullptr; return orgEventFilterLevels(c.paper, c.flow, c.layer, w, false, c.d[0].all, c.d[1].all, c.d[2].all, c.d[3].all, c.d[4].all); }},
  {60, &levels4Row},
  {35, [](const FltCall& c) { CBlockVMTC* w = nullptr; return eventFilterWave2(c.paper, c.flow, c.layer, w, false, c.d[0]._float, c.d[1]._float, c.d[2]._float, c.d[3]._float, c.d[4]._float); }},
  {37, [](const FltCall& c) { CBlockVMTC* w = nullptr; return eventFilterRock2(c.paper, c.flow, c.layer, w, false, rockRecord2(c)); }},
  {38, [](const FltCall& c) { CBlockVMTC* w = nullptr; return eventFilterRockBand2(c.paper, c.flow, c.layer, w, false, rockRecord2(c), c.d[4].w1); }},
  {72, [](const FltCall& c) { return eventFilterRock(c.paper, c.flow, c.layer, nullptr, false, replayObj6(c)); }},
  {128, &chromaticRow},
};
// clang-format on

constexpr std::u16string_view kMissingTexturesText =
    u"再生に必要な画像オブジェクトが不足しています (38, 40)";

// Finds the area the layer occupies, limited by the mask only if the paper has an active mask
// image and masking is on. A false result means there is no area to use.
bool layerUsedRect(TPaper& APaper, Integer ALayer, sRect& ARect) {
  ARect = {};
  const bool clip = APaper.hasActiveMaskImage() && APaper.isMaskEnable();
  return APaper.calcLayerRect(ALayer, &ARect, clip);
}

// Stores the rectangle to recomposite when it ends, on every path (an exception included):
// the layer's used area after the filter widened by the area it had before.
class TFilterUpdateScope {
 public:
  // Has to be constructed before the filter changes any pixel, because the area measured here is
  // the only record of where the layer used to be.
  TFilterUpdateScope(CEventPlayer& APlayer, Integer ALayer) : FPlayer(APlayer), FLayer(ALayer) {
    FHadBefore = layerUsedRect(APlayer.getPaper(), ALayer, FBefore);
  }
  // If a filter moves content from columns 0 to 10 over to columns 20 to 30, the area from 0 to 30
  // must be redrawn, or the old pixels would stay in the composite. With no area before or after,
  // an empty rectangle is stored. This also runs when the packet is refused after the scope was
  // made.
  ~TFilterUpdateScope() {
    TPaper& paper = FPlayer.getPaper();
    sRect after;
    const bool hadAfter = layerUsedRect(paper, FLayer, after);
    sRect r{};
    if (hadAfter && FHadBefore)
      r = rectUnion(after, FBefore);
    else if (hadAfter)
      r = after;
    else if (FHadBefore)
      r = FBefore;
    paper.SetLastUpdateRect(r);
    FPlayer.playUpdt.set(updtRefresh);
  }
  // A copy would store the rectangle and raise the refresh a second time when it ended.
  TFilterUpdateScope(const TFilterUpdateScope&) = delete;
  TFilterUpdateScope& operator=(const TFilterUpdateScope&) = delete;

 private:
  // Held by reference, so the player must outlive the scope.
  CEventPlayer& FPlayer;
  Integer FLayer;
  // Meaningful only while FHadBefore is true.
  sRect FBefore{};
  bool FHadBefore = false;
};

// Points the paper at the player's flow image and the target layer, which has to happen before a
// filter entry is called.
void bindReplayFlow(CEventPlayer& APlayer, Integer ALayer) {
  APlayer.getPaper().SetFlow(APlayer.getFlowImage(), ALayer, false);
}

// Groups 32 to 35: the payload of AWords parameter words, then the table's entry.
bool playFilterWords(CEventPlayer& APlayer, Byte AGroup, Byte ACode, Integer AWords) {
  // Room for the largest packet: 4 leading bytes and six words of 4 bytes. A group with more words
  // needs a larger buffer here and more room in SFilterReplayCall.
  Byte payload[28];
  const Cardinal n = 4 + 4 * Cardinal(AWords);
  if (!APlayer.readPayload(payload, n)) return false;
  SFilterReplayCall call;
  Word layer = 0;
  // The layer number is in the first two bytes. The next two are read with the payload but not
  // used, and the parameter words begin at byte 4.
  std::memcpy(&layer, payload, 2);
  // Copies only the words this group carries; for group 32 that is none, so its rows take nothing
  // from d.
  std::memcpy(static_cast<void*>(call.d), payload + 4, 4 * std::size_t(AWords));
  TPaper& paper = APlayer.getPaper();
  // A packet naming no layer is refused before anything is bound.
  if (paper.getLayer(layer) == nullptr) return false;
  call.paper = &paper;
  call.flow = APlayer.getFlowImage();
  call.layer = layer;
  // The alpha lock comes from the player's state for this layer and not from the packet, so the
  // events played earlier decide it.
  call.lock = APlayer.isPlayAlphaLocked(layer);
  // Declared ahead of the call below so that its destructor runs after the filter, when the new
  // area can be measured.
  TFilterUpdateScope update(APlayer, layer);
  bindReplayFlow(APlayer, layer);
  const SFilterReplayRow* row = findFilterReplayRow(AGroup, ACode);
  // The filter runs inside this expression. An unknown code has no row and ends in false, as does
  // a row without an entry.
  return row != nullptr && row->entry != nullptr && row->entry(call);
}

// The substitute of a missing floor texture: the layer's work area of the flow image scaled to
// 256 x 256 (parameters of version 1 and later), or a copy of the layer (version 0).
std::unique_ptr<TMTC> floorSubstitute(TPaper& APaper, TFlowImage* AFlow, Integer ALayer,
                                      Byte AVersion) {
  // Returns null when the layer or its image is missing, and the caller then leaves the texture
  // slots empty.
  CLayerData* ld = APaper.getLayer(ALayer);
  const CBlockVMTC* img = ld != nullptr ? ld->Image() : nullptr;
  if (img == nullptr) return nullptr;
  if (AVersion == 0) {
    auto copy = std::make_unique<TMTC>(img->Width(), img->Height());
    ld->copyTo(copy.get());
    return copy;
  }
  auto tex = std::make_unique<TMTC>(256, 256);
  sRect work{};
  const TMTC* src = AFlow != nullptr ? AFlow->getImage(0) : nullptr;
  // Without a flow image or a work area the scaling is skipped, and the 256 x 256 texture is
  // returned just as it was constructed.
  if (src != nullptr && getLayerMaskedRect(ld, APaper.getActiveMaskData(), work)) {
    CScaleImageTMTC scaler(src, tex.get());
    const sBox from = rectToBox(work);
    // The work area is stretched over the whole square without keeping its proportions: 512 x 128
    // also becomes 256 x 256.
    const sBox to{0, 0, 256, 256};
    scaler.scale(&from, &to);
  }
  return tex;
}

// Codes 40 and 99: the infinite plane with the textures the packets before it supplied.
bool playEventFilterFloor(CEventPlayer& APlayer, const SEvFilterComplex& AHeader, Integer ALayer) {
  // Both lengths must match the structure, so the packet holds exactly one parameter block of the
  // layout this program knows.
  if (AHeader.allLen != sizeof(SFltFloorParam) || AHeader.eachLen != sizeof(SFltFloorParam))
    return false;
  SFltFloor rec;
  // Gives the whole record its defaults first, since the packet fills only the sfloor part and the
  // texture slots are set further down.
  initFltFloor(rec);
  if (!APlayer.readPayload(&rec.sfloor, sizeof rec.sfloor)) return false;
  // The textures are consumed by this filter whatever becomes of it.
  struct TFreeTextures {
    CEventPlayer& p;
    ~TFreeTextures() { p.freeFloorTextures(); }
  } freeTextures{APlayer};
  TPaper& paper = APlayer.getPaper();
  TFlowImage* flow = APlayer.getFlowImage();
  LDATA dpi;
  // One header word carries both resolutions, the lower half for texture 0 and the upper half for
  // texture 1.
  dpi.all = Integer(AHeader.data[0]);
  // The slots borrow the player's textures. The guard above frees them when the function returns,
  // which is after the filter has finished with them.
  rec.stex[0].tc = APlayer.playTC0.get();
  rec.stex[0].dpi = dpi.w0;
  rec.stex[1].tc = APlayer.playTC1.get();
  rec.stex[1].dpi = dpi.w1;
  // Warns only about a texture the parameters ask for. The replay goes on regardless, with the
  // substitute in the empty slot.
  if ((hasFloorTexture0(rec.sfloor) && APlayer.playTC0 == nullptr) ||
      (hasFloorTexture1(rec.sfloor) && APlayer.playTC1 == nullptr))
    showWarning(kMissingTexturesText);
  // Declared outside the block below because the slots keep a bare pointer to it until the filter
  // call ends.
  std::unique_ptr<TMTC> substitute;
  if (rec.stex[0].tc == nullptr || rec.stex[1].tc == nullptr) {
    substitute = floorSubstitute(paper, flow, ALayer, rec.sfloor.version);
    // One substitute serves both slots if both are empty, and a texture that was supplied is kept.
    for (SFltTexture& t : rec.stex)
      if (t.tc == nullptr) t.tc = substitute.get();
  }
  CBlockVMTC* work = nullptr;
  return eventFilterFloor2(&paper, flow, ALayer, work, false, rec);
}

// Code 54: one gradient record (a "ZGRD" chunk) and the reverse flag.
bool playEventFilterGradateMap(CEventPlayer& APlayer, const SEvFilterComplex& AHeader,
                               Integer ALayer) {
  // Exactly one record is accepted, so its length equals the length of all the data.
  if (AHeader.count != 1 || AHeader.allLen != AHeader.eachLen) return false;
  std::vector<Byte> data(AHeader.allLen);
  if (!APlayer.readPayload(data.data(), Cardinal(data.size()))) return false;
  // The stream takes over the buffer, so data must not be used after this line.
  TMemoryStream stream(std::move(data));
  Byte head[8];
  // The chunk starts with four tag bytes and a four-byte length. The length is passed to
  // readGradRecord, which goes on from the byte after it.
  if (!stream.readAll(head, sizeof head) || std::memcmp(head, "ZGRD", 4) != 0) return false;
  Cardinal length = 0;
  std::memcpy(&length, head + 4, 4);
  CGradObj grad;
  if (readGradRecord(stream, length, grad) != 0) return false;
  // The gradient has just been loaded from the stream, and it is refreshed before its colours and
  // attributes are handed to the filter.
  grad.refresh();
  LDATA flags;
  // The reverse flag travels in the header, not in the gradient chunk: it is the lowest byte of
  // the second data word.
  flags.all = Integer(AHeader.data[1]);
  TPaper& paper = APlayer.getPaper();
  // The colours are passed as a pointer into the local gradient, which is valid only until this
  // call returns.
  return eventFilterGradateMap(&paper, APlayer.getFlowImage(), ALayer, nullptr, false, &grad.crsg(),
                               grad.attr(), flags.b0 != 0, APlayer.isPlayAlphaLocked(ALayer));
}

}  // namespace

// An unknown group gives an empty span, so findFilterReplayRow needs no separate check for it.
std::span<const SFilterReplayRow> filterReplayRows(Byte AGroup) {
  switch (AGroup) {
    case 32:
      return kGroup32;
    case 33:
      return kGroup33;
    case 34:
      return kGroup34;
    case 35:
      return kGroup35;
    default:
      return {};
  }
}

// Searches in order and returns the first match, so a code must appear once per group, but the
// rows may stand in any order. The pointer refers to a constant table and stays valid for the life
// of the program.
const SFilterReplayRow* findFilterReplayRow(Byte AGroup, Byte ACode) {
  for (const SFilterReplayRow& row : filterReplayRows(AGroup))
    if (row.code == ACode) return &row;
  return nullptr;
}

// This and the next three handlers fix the word count of their group: 0, 2, 4 and 6 words for
// groups 32 to 35, or 4, 12, 20 and 28 bytes of payload. The count must match what the rows of the
// group read.
bool playEventFilter0(CEventPlayer& APlayer, Byte ACode) {
  return playFilterWords(APlayer, 32, ACode, 0);
}
bool playEventFilter2(CEventPlayer& APlayer, Byte ACode) {
  return playFilterWords(APlayer, 33, ACode, 2);
}
bool playEventFilter4(CEventPlayer& APlayer, Byte ACode) {
  return playFilterWords(APlayer, 34, ACode, 4);
}
bool playEventFilter6(CEventPlayer& APlayer, Byte ACode) {
  return playFilterWords(APlayer, 35, ACode, 6);
}

// Reads the header first, then the record that the code expects. Each case checks the sizes given
// in the header before it reads further, because the record is copied straight into a structure.
bool playEventFilterComplex(CEventPlayer& APlayer, Byte ACode) {
  SEvFilterComplex h;
  if (!APlayer.readRec(h)) return false;
  TPaper& paper = APlayer.getPaper();
  const Integer layer = h.layer;
  if (paper.getLayer(layer) == nullptr) return false;
  bindReplayFlow(APlayer, layer);
  // Lives until the function returns, so every case below reports its changed area, including
  // those that refuse the packet.
  TFilterUpdateScope update(APlayer, layer);
  TFlowImage* flow = APlayer.getFlowImage();
  // True if the packet holds a single record that makes up all of its data. The light and custom
  // matrix cases test it, while the floor and gradient handlers do their own checks.
  const bool oneRecord = h.count == 1 && h.allLen == h.eachLen;
  switch (ACode) {
    case 39: {
      if (!oneRecord || h.eachLen != sizeof(SFltLight)) return false;
      SFltLight light;
      if (!APlayer.readRec(light)) return false;
      CBlockVMTC* work = nullptr;
      return eventFilterLighting2(&paper, flow, layer, work, false, &light, h.count, h.data[0],
                                  Integer(h.data[1]));
    }
    // Carries the same light record as code 39 but goes through the filter table's entry, which
    // takes a combined record instead of separate arguments.
    case 74: {
      if (!oneRecord || h.eachLen != sizeof(SFltLight)) return false;
      SFltLight light;
      if (!APlayer.readRec(light)) return false;
      sFltObjComplex rec;
      initFltObjComplex(rec, 1, sizeof(SFltLight));
      // Copies the header's data words over the fields that start at data0, so those fields must
      // lie in the same order as the words in the packet.
      std::memcpy(static_cast<void*>(&rec.data0), h.data, sizeof h.data);
      // Points at the local light, so the record must not be kept beyond this call.
      rec.data = &light;
      return runFilterEntry(filterRow(fiLighting), nullptr, &paper, flow, layer, false, &rec);
    }
    case 51: {
      // Only a record of exactly the matrix structure's size is read, so a packet with another
      // layout is refused.
      if (!oneRecord || h.eachLen != sizeof(SFltCustom)) return false;
      SFltCustom matrix;
      if (!APlayer.readRec(matrix)) return false;
      return eventFilterCustom55(&paper, flow, layer, nullptr, false, &matrix);
    }
    // Both codes carry the same floor parameters and are played alike.
    case 40:
    case 99:
      return playEventFilterFloor(APlayer, h, layer);
    case 54:
      return playEventFilterGradateMap(APlayer, h, layer);
    default:
      return false;
  }
}

// Registers one handler for each group with the event player, and the code in the event header
// then selects the filter inside the group. A new group needs a line here as well as its table, or
// its packets never reach this code.
void installFilterReplay() {
  installReplayGroup(32, [](CEventPlayer& p, SEventHdr h) { return playEventFilter0(p, h.code); });
  installReplayGroup(33, [](CEventPlayer& p, SEventHdr h) { return playEventFilter2(p, h.code); });
  installReplayGroup(34, [](CEventPlayer& p, SEventHdr h) { return playEventFilter4(p, h.code); });
  installReplayGroup(35, [](CEventPlayer& p, SEventHdr h) { return playEventFilter6(p, h.code); });
  installReplayGroup(
      38, [](CEventPlayer& p, SEventHdr h) { return playEventFilterComplex(p, h.code); });
}

}  // namespace vg
