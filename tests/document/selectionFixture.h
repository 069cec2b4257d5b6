// A small document for the selection command tests: one paper-sized layer, a stroke at half
// opacity, the spy recorder, key and settings hooks, and helpers that place saved selections
// and read them back at paper positions.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "brush/stroke.h"
#include "core/vch.h"
#include "document/paper.h"
#include "layers/maskData.h"
#include "paperFixture.h"
#include "platform/platform.h"
#include "support/rng.h"

namespace vg::test {

// The keys the hooks report as held.
inline bool& heldShift() {
  static bool v = false;
  return v;
}
inline bool& heldCtrl() {
  static bool v = false;
  return v;
}
inline bool& heldAlt() {
  static bool v = false;
  return v;
}
inline bool heldKey(int vk) {
  if (vk == platform::kVkShift) return heldShift();
  if (vk == platform::kVkControl) return heldCtrl();
  if (vk == platform::kVkMenu) return heldAlt();
  return false;
}

struct SelectSettings final : IPaperSettings {
  bool oldShortCut = false;
  Integer undoMax() const override { return 30; }
  bool titleFullpath() const override { return false; }
  bool UseOldShortCut() const override { return oldShortCut; }
};

struct SelectOwner final : IPaperOwner {
  TStroke stroke;
  std::vector<Integer> maskViews;
  bool isEventPlaying() const override { return false; }
  eEventType eventType() const override { return evtZVS; }
  TStroke* eventStroke() const override { return nullptr; }
  TStroke* toolStroke() const override { return const_cast<TStroke*>(&stroke); }
  void updateMaskView(Integer i) override { maskViews.push_back(i); }
};

class SelDoc {
 public:
  SpyScope spy;
  ScopedHooks keys{[](platform::Hooks& h) { h.isKeyDown = &heldKey; }};
  SelectSettings settings;
  SelectOwner owner;
  std::unique_ptr<TPaper> paper;
  TStroke stroke;

  explicit SelDoc(Integer w = 40, Integer h = 30) {
    heldShift() = heldCtrl() = heldAlt() = false;
    paper = std::make_unique<TPaper>(&owner, 64, 64, nullptr, 0, &settings);
    paper->eventEditCreate("s", paper->FlowImage(), w, h, 72, false, false);
    paper->setActiveStroke(&stroke);
    stroke.setOpaque(0.5f);
    stroke.SetDrawColor(0xFF102030u);
    recorderLog().clear();
  }
  ~SelDoc() { heldShift() = heldCtrl() = heldAlt() = false; }

  TFlowImage* flow() const { return paper->FlowImage(); }
  CMaskMngr* masks() const { return paper->__getMaskMngr(); }
  std::vector<std::string>& log() { return recorderLog(); }
  Integer undoCount() const { return paper->getUndoMngr()->getUndoCnt(); }

  // A w x h selection at paper (x, y) of random values (about a quarter 0, some 255) put in
  // place of entry AIndex; answers it.
  CMaskData* randomSelection(Integer AIndex, Integer x, Integer y, Integer w, Integer h,
                             uint32_t seed) {
    auto md = std::make_unique<CMaskData>(AIndex, w, h);
    Rng r{seed};
    for (Integer j = 0; j < h; ++j)
      for (Integer i = 0; i < w; ++i) {
        const uint32_t v = r();
        md->Image()->setPixel(i, j, (v & 3) == 0 ? 0 : (v & 4) != 0 ? 255 : (v >> 8) & 0xFF);
      }
    return place(AIndex, std::move(md), x, y);
  }
  // A selection of value v over a box of a w x h image at paper (x, y).
  CMaskData* boxSelection(Integer AIndex, Integer x, Integer y, Integer w, Integer h, sBox box,
                          Byte v) {
    auto md = std::make_unique<CMaskData>(AIndex, w, h);
    md->Image()->fillArea(&box, v);
    return place(AIndex, std::move(md), x, y);
  }
  CMaskData* place(Integer AIndex, std::unique_ptr<CMaskData> md, Integer x, Integer y) {
    md->setViewPos({-x, -y});
    md->Image()->shrinkMemory();
    md->updateMipmap();
    CMaskData* p = md.get();
    while (masks()->getMaskCount() <= AIndex) masks()->insertMask(masks()->getMaskCount());
    masks()->replaceAt(AIndex, std::move(md));
    masks()->renumberIndex();
    masks()->updatePreview(p);
    return p;
  }
};

// A selection's value at a paper point, 0 outside its image (or without one).
inline Integer selAt(const CMaskData* md, Integer x, Integer y) {
  if (md == nullptr || !md->hasMask()) return 0;
  const Cardinal v = md->getMaskValue(x, y);
  return v == 0xFFFFFFFFu ? 0 : static_cast<Integer>(v);
}

// The values over a paper rectangle, row by row.
inline std::vector<Integer> selValues(const CMaskData* md, sRect r) {
  std::vector<Integer> v;
  for (Integer y = r.y0; y < r.y1; ++y)
    for (Integer x = r.x0; x < r.x1; ++x) v.push_back(selAt(md, x, y));
  return v;
}

// An entry's whole state: image size, view position, title and values over the rectangle.
struct SelState {
  bool image = false;
  sSize size{};
  TPoint viewPos{};
  std::u16string title;
  std::vector<Integer> values;
  bool operator==(const SelState&) const = default;
};
inline SelState selState(const CMaskData* md, sRect r) {
  SelState s;
  s.image = md != nullptr && md->hasMask();
  if (s.image) s.size = {md->Image()->Width(), md->Image()->Height()};
  if (md != nullptr) {
    s.viewPos = md->viewPos();
    s.title = md->Caption();
  }
  s.values = selValues(md, r);
  return s;
}

}  // namespace vg::test
