// A small document for the set, mask, clipping, merge and link commands: the spy recorder, a
// paper of 32 x 32 and helpers that describe the layer stack and tell whether it changed.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "document/paper.h"
#include "paperFixture.h"

namespace vg {
namespace test {

struct StackDoc {
  SpyScope spy;
  std::unique_ptr<TPaper> paper = makePaper();
  // The document's one layer is "L0"; add() puts raster layers on top.
  explicit StackDoc(Integer side = 32) {
    paper->eventEditCreate("s", paper->FlowImage(), side, side, 72, false, true);
    at(0)->setCaption("L0");
    recorderLog().clear();
    SpyRecorder::failWrite.clear();
  }
  ~StackDoc() { SpyRecorder::failWrite.clear(); }
  CLayerData* at(Integer i) const { return paper->getLayer(i); }
  CLayerMngr* lm() const { return paper->__getLayerMngr(); }
  Integer count() const { return paper->getLayerCount(); }
  // A raster layer at the index with a 2 x 2 dot at (x, y) and the caption.
  Integer add(Integer idx, const std::string& cap, Integer x = 0, Integer y = 0,
              bool clipped = false) {
    const sSize s = paper->PaperSize();
    const Integer i = paper->CreateLayer(idx, s.x, s.y, LM_STD, 255, true);
    at(i)->setCaption(cap);
    dot(i, x, y, 0xFF102030u + Cardinal(i));
    if (clipped) at(i)->ChangeUnderLyrClip(true);
    return i;
  }
  void dot(Integer i, Integer x, Integer y, Cardinal c) {
    for (Integer v = y; v < y + 2; ++v)
      for (Integer u = x; u < x + 2; ++u) at(i)->Image()->setPixel(u, v, c);
    at(i)->updateMipmapCaches(false);
  }
  // An empty set with its begin at idx; answers the end index.
  Integer set(Integer idx, const std::string& cap, TLayerMode mode = LM_PASSTHROUGH) {
    return lm()->InsertLayerSet(idx, mode, cap, 255, true);
  }
  // The stack bottom first: a caption per entry, "<" for a begin entry and ">cap" for an end.
  std::string shape() const {
    std::string s;
    for (Integer i = 0; i < count(); ++i) {
      const CLayerData* ld = at(i);
      if (i > 0) s += ' ';
      if (ld->LayerType() == ltSetBegin)
        s += '<';
      else if (ld->LayerType() == ltSetEnd)
        s += '>' + ld->Caption();
      else
        s += ld->Caption();
    }
    return s;
  }
  // Every entry object in order; equal lists mean an unchanged stack.
  std::vector<const CLayerData*> objects() const {
    std::vector<const CLayerData*> v;
    for (Integer i = 0; i < count(); ++i) v.push_back(at(i));
    return v;
  }
  // Every set entry paired both ways with a partner of the other kind in the right order.
  bool pairsHold() const {
    for (Integer i = 0; i < count(); ++i) {
      const CLayerData* ld = at(i);
      if (!ld->isSetEntry()) continue;
      const Integer p = lm()->pairIndex(i);
      if (p < 0 || at(p)->LayerSetPair() != ld) return false;
      if (ld->LayerType() == ltSetBegin ? p <= i || at(p)->LayerType() != ltSetEnd
                                        : p >= i || at(p)->LayerType() != ltSetBegin)
        return false;
    }
    return true;
  }
  // Same size, view position and pixels.
  static bool sameLayer(const CLayerData& a, const CLayerData& b) {
    const CBlockVMTC* x = a.Image();
    const CBlockVMTC* y = b.Image();
    if (x->Width() != y->Width() || x->Height() != y->Height() || a.ViewPos() != b.ViewPos())
      return false;
    for (Integer v = 0; v < x->Height(); ++v)
      for (Integer u = 0; u < x->Width(); ++u)
        if (x->getColor(u, v) != y->getColor(u, v)) return false;
    return true;
  }
  Integer undoCount() const { return paper->getUndoMngr()->getUndoCnt(); }
  const std::vector<std::string>& log() const { return recorderLog(); }
};

}  // namespace test
}  // namespace vg
