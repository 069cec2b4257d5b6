// A document for the filter tests: one raster layer of random sparse pixels bound to the flow
// image, the spy recorder, undo on, a selection placed on demand, and a fake window that logs
// what the commands ask of it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/TrueCnvs.h"
#include "core/vtc.h"
#include "document/flowImage.h"
#include "document/paper.h"
#include "document/paperFixture.h"
#include "filters/filterCore.h"
#include "filters/filterWindow.h"
#include "layers/maskData.h"
#include "layers/maskMngr.h"
#include "support/hooks.h"
#include "support/rng.h"

namespace vg::test {

// The layer image read flat, alpha included.
inline std::unique_ptr<TMTC> flatLayer(const CBlockVMTC& img) {
  auto t = std::make_unique<TMTC>(img.Width(), img.Height());
  for (Integer y = 0; y < img.Height(); ++y)
    for (Integer x = 0; x < img.Width(); ++x) t->seekPixel(x, y)->setWord(img.getColor(x, y));
  return t;
}

class FilterDoc {
 public:
  SpyScope spy;
  TestSettings settings;
  std::unique_ptr<TPaper> paper;

  explicit FilterDoc(Integer w = 70, Integer h = 50, unsigned seed = 3, Integer undo = 30) {
    settings.undo = undo;
    paper = std::make_unique<TPaper>(nullptr, 64, 64, nullptr, 0, &settings);
    paper->eventEditCreate("doc", paper->FlowImage(), w, h, 72, false, false);
    fillSparseLayer(*layer()->Image(), seed, 3);
    layer()->updateMipmapCaches(false);
    bind();
    recorderLog().clear();
  }

  CLayerData* layer() const { return paper->getLayerData(0); }
  TFlowImage* flow() const { return paper->FlowImage(); }
  // The flow image bound to the layer again (after the test changed the layer).
  void bind() { paper->EventLayerActive(flow(), 0, emLayerImage); }
  std::unique_ptr<TMTC> pixels() const { return flatLayer(*layer()->Image()); }
  Integer undoCount() const { return paper->getUndoMngr()->getUndoCnt(); }
  std::vector<std::string>& log() { return recorderLog(); }

  // A w x h selection at paper (x, y) made active: random values (a quarter 0, some 255), or
  // the value v all over when v >= 0.
  CMaskData* selection(Integer x, Integer y, Integer w, Integer h, Integer v = -1,
                       unsigned seed = 9) {
    const Integer idx = paper->getActiveMaskIndex();
    auto md = std::make_unique<CMaskData>(idx, w, h);
    Rng r{seed};
    for (Integer j = 0; j < h; ++j)
      for (Integer i = 0; i < w; ++i) {
        const uint32_t u = r();
        const Cardinal m = v >= 0         ? Cardinal(v)
                           : (u & 3) == 0 ? 0
                           : (u & 4) != 0 ? 255
                                          : (u >> 8) & 0xFF;
        md->Image()->setPixel(i, j, m);
      }
    md->setViewPos({-x, -y});
    md->updateMipmap();
    CMaskData* p = md.get();
    CMaskMngr* mm = paper->__getMaskMngr();
    while (mm->getMaskCount() <= idx) mm->insertMask(mm->getMaskCount());
    mm->replaceAt(idx, std::move(md));
    return p;
  }
};

// A window that takes edits as told and logs the merge starts, redraws and modified marks.
class FakeFilterWindow final : public IFilterWindow {
 public:
  explicit FakeFilterWindow(TPaper* p) : paper_(p) {}
  bool accept = true;
  std::vector<std::string> calls;
  std::vector<sRect> merges;

  TPaper* filterPaper() const override { return paper_; }
  bool filterCanAcceptEdit(bool net, bool play, bool pause, bool stroking) override {
    calls.push_back("accept " + std::to_string(net) + std::to_string(play) + std::to_string(pause) +
                    std::to_string(stroking));
    return accept;
  }
  void filterStartMerge(const sRect* r, bool lists, bool force) override {
    calls.push_back("merge " + std::to_string(lists) + std::to_string(force));
    merges.push_back(r != nullptr ? *r : sRect{});
  }
  void filterSetModified(bool m) override { calls.push_back("modified " + std::to_string(m)); }
  void filterRedrawView() override { calls.push_back("redraw"); }

 private:
  TPaper* paper_;
};

}  // namespace vg::test
