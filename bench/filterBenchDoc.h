// The document the filter benches work on: one opaque 4096 x 4096 layer of varied colours,
// optionally under a feathered selection (a disc whose edge fades over 256 pixels).
#pragma once

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/vtc.h"
#include "document/flowImage.h"
#include "document/paper.h"
#include "layers/layerData.h"
#include "layers/maskData.h"
#include "layers/maskMngr.h"

namespace vg::bench {

// Builds a paper in memory whose pixels come from a fixed formula, so every run works on the same
// bytes. The constructor does it all in order: create the image, paint it, make the layer active
// and, if asked, install the mask at the active mask index.
constexpr Integer kFilterBenchSide = 4096;

struct FilterBenchSettings final : IPaperSettings {
  Integer undoMax() const override { return 0; }
  bool titleFullpath() const override { return false; }
};

struct FilterBenchDoc {
  static constexpr Integer kSide = kFilterBenchSide;
  // Declared before paper, which is given its address, so it is destroyed after it.
  FilterBenchSettings settings;
  std::unique_ptr<TPaper> paper;
  explicit FilterBenchDoc(bool feathered) {
    paper = std::make_unique<TPaper>(nullptr, 64, 64, nullptr, 0, &settings);
    paper->eventEditCreate("bench", paper->FlowImage(), kSide, kSide, 72, false, false);
    CBlockVMTC* img = paper->getLayerData(0)->Image();
    // The shift binds tighter than the OR and clears the top byte, so alpha stays 255: x = 1, y =
    // 0 gives 0xFF9E3779.
    for (Integer y = 0; y < kSide; ++y)
      for (Integer x = 0; x < kSide; ++x)
        img->setPixel(x, y, 0xFF000000u | Cardinal(x * 2654435761u ^ y * 40503u) >> 8);
    paper->EventLayerActive(paper->FlowImage(), 0, emLayerImage);
    if (!feathered) return;
    const Integer idx = paper->getActiveMaskIndex();
    auto md = std::make_unique<CMaskData>(idx, kSide, kSide);
    for (Integer y = 0; y < kSide; ++y)
      for (Integer x = 0; x < kSide; ++x) {
        // Full 255 up to distance 1545, 100 at 1700, zero from 1800 on, inside the 2048 half side.
        const double d = std::hypot(x - kSide / 2.0, y - kSide / 2.0);
        md->Image()->setPixel(x, y, Cardinal(std::clamp(1800.0 - d, 0.0, 255.0)));
      }
    md->updateMipmap();
    // Masks are appended until index idx exists, so that replaceAt has an entry to replace.
    CMaskMngr* mm = paper->__getMaskMngr();
    while (mm->getMaskCount() <= idx) mm->insertMask(mm->getMaskCount());
    mm->replaceAt(idx, std::move(md));
  }
};

}  // namespace vg::bench
