// Shared pieces of the undo tests: a small document (layer list, paper colour, selection state,
// rulers) behind the undo manager's document interface, captured warnings, and pixel digests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "document/undoMngrEx.h"
#include "document/undoPaper.h"
#include "document/undoRulerList.h"
#include "layers/layerMngr.h"
#include "layers/maskMngr.h"
#include "platform/platform.h"
#include "platform/warning.h"

namespace vg {
namespace test {

// Builds a small layer document for testing the undo manager and compares layers before and after
// a change. UndoDoc fills raster layers with repeatable pixels, wires a CUndoMngrEx to its layer
// manager and to FakePaper, and sends undo and redo through the layer manager. FakePaper hands out
// FakeRulers, so ruler records act on a plain list. The warning list is a single static that
// UndoDoc clears and keeps connected to the warning hook until it is destroyed. digest and
// sameDigest turn a layer into values and find the first mismatch.
inline std::vector<std::u16string>& warnings() {
  static std::vector<std::u16string> w;
  return w;
}
inline void captureWarning(std::u16string_view t) { warnings().emplace_back(t); }

// A ruler as the fake list keeps it: an id, a kind and some state to exchange.
struct FakeRuler {
  Integer id = 0;
  eUndoRulerKind kind = urkParallel;
  bool visible = true;
  std::string title;
  Byte dens = 255;
  Integer state = 0;  // stands for the geometry an edit changes
};

// Owns its rulers through raw pointers: what is in items is deleted with the list, what takeOut
// has handed over is not.
class FakeRulers : public CUndoRulerList {
 public:
  std::vector<FakeRuler*> items;
  Integer active = -1;
  ~FakeRulers() override {
    for (FakeRuler* r : items) delete r;
  }
  Integer add(eUndoRulerKind k, Integer id, Integer state = 0) {
    items.push_back(new FakeRuler{id, k, true, "r" + std::to_string(id), 255, state});
    return static_cast<Integer>(items.size()) - 1;
  }
  bool ok(Integer i) const { return i >= 0 && i < count(); }
  Integer count() const override { return static_cast<Integer>(items.size()); }
  Integer uniqueID(Integer i) const override { return ok(i) ? items[i]->id : -1; }
  eUndoRulerKind kind(Integer i) const override { return ok(i) ? items[i]->kind : urkNone; }
  TUndoObject takeOut(Integer i) override {
    if (!ok(i)) return {};
    FakeRuler* r = items[i];
    items.erase(items.begin() + i);
    return TUndoObject::of(r);
  }
  // i may equal count(), which appends. On false the list has not taken the ruler and will not
  // delete it.
  bool insert(Integer i, TUndoObject r) override {
    auto* fr = r.as<FakeRuler>();
    if (fr == nullptr || i < 0 || i > count()) return false;
    items.insert(items.begin() + i, fr);
    return true;
  }
  // dst is the position in the finished list, since the insert follows the erase: with A B C D,
  // move(0, 2) gives B C A D.
  bool move(Integer cur, Integer dst) override {
    if (!ok(cur) || !ok(dst)) return false;
    FakeRuler* r = items[cur];
    items.erase(items.begin() + cur);
    items.insert(items.begin() + dst, r);
    return true;
  }
  void setActive(Integer i) override { active = i; }
  bool visible(Integer i) const override { return ok(i) && items[i]->visible; }
  void setVisible(Integer i, bool v) override {
    if (ok(i)) items[i]->visible = v;
  }
  void setTitle(Integer i, std::string_view t) override {
    if (ok(i)) items[i]->title = t;
  }
  void setDensity(Integer i, Byte d) override {
    if (ok(i)) items[i]->dens = d;
  }
  // A swap, so the same stored object can serve undo and then redo. Which part of the state was
  // asked for is ignored, as the fake has one number for all of it.
  bool exchangeState(Integer i, TUndoObject& stored, eUndoRulerState) override {
    auto* s = stored.as<FakeRuler>();
    if (!ok(i) || s == nullptr) return false;
    std::swap(items[i]->state, s->state);
    return true;
  }
  Integer storedUniqueID(const TUndoObject& stored) const override {
    auto* s = stored.as<FakeRuler>();
    return s != nullptr ? s->id : -1;
  }
};

class FakePaper : public CUndoPaper {
 public:
  std::unique_ptr<FakeRulers> rulers = std::make_unique<FakeRulers>();
  Cardinal color = 0x00FFFFFF;
  bool selVisible = true, selEnabled = true;
  sSize size{64, 48};

  CUndoRulerList* undoRulerList() override { return rulers.get(); }
  // Ownership crosses both ways: the paper takes the list in r, and the former one leaves in the
  // returned object. A pointer got earlier from undoRulerList then refers to the list that left.
  TUndoObject replaceRulerList(TUndoObject r) override {
    auto* nr = r.as<FakeRulers>();
    FakeRulers* old = rulers.release();
    rulers.reset(nr);
    return TUndoObject::of(old);
  }
  Cardinal canvasColor() const override { return color; }
  void setCanvasColor(Cardinal c) override { color = c; }
  bool selectionVisible() const override { return selVisible; }
  bool selectionEnabled() const override { return selEnabled; }
  void setSelectionVisible(bool v) override { selVisible = v; }
  void setSelectionEnabled(bool v) override { selEnabled = v; }
  sSize paperSize() const override { return size; }
  CMaskMngr* undoMaskMngr() override { return masks.get(); }
  std::unique_ptr<CMaskMngr> masks = std::make_unique<CMaskMngr>(16);
};

// A document of n raster layers of w x h with random pixels, and its manager.
struct UndoDoc {
  // lm and paper are declared before um, so the manager, which is given raw pointers to both, is
  // destroyed first.
  CLayerMngr lm{64, 16};
  FakePaper paper;
  std::unique_ptr<CUndoMngrEx> um;
  platform::Hooks oldHooks = platform::hooks();

  UndoDoc(Integer n, Integer w, Integer h, Integer undoMax = 10, std::uint32_t seed = 7) {
    warnings().clear();
    platform::Hooks withCapture = oldHooks;
    withCapture.showWarning = &captureWarning;
    platform::installHooks(withCapture);
    std::uint32_t s = seed;
    for (Integer i = 0; i < n; ++i) {
      auto ld = std::make_unique<CLayerData>(i, false);
      EXPECT_TRUE(ld->createLayer(w, h, 16, LM_STD, ltRaster));
      // Every third row and every second column get a pixel: a 4 x 4 layer gets four, at x 0 and 2
      // in rows 0 and 3. The xorshift steps repeat for a given seed, but a seed of 0 would give 0
      // each time.
      for (Integer y = 0; y < h; y += 3)
        for (Integer x = 0; x < w; x += 2) {
          s ^= s << 13;
          s ^= s >> 17;
          s ^= s << 5;
          ld->Image()->setPixel(x, y, s);
        }
      ld->updateMipmapCaches(true);
      lm.insertAt(i, std::move(ld));
    }
    lm.renumberIndex();
    lm.setCurIndex(0);
    lm.setPaperSize(w, h);
    um = std::make_unique<CUndoMngrEx>(&paper, &lm, undoMax, undoMax, kUndoAutoExtend);
  }
  ~UndoDoc() { platform::installHooks(oldHooks); }
  CLayerData* layer(Integer i) { return lm.getLayer(i); }

  bool undo() {
    Integer idx = -1;
    TRect r;
    Cardinal ut = 0;
    return lm.doUndo(um.get(), idx, r, ut);
  }
  bool redo() {
    Integer idx = -1;
    TRect r;
    Cardinal ut = 0;
    return lm.doRedo(um.get(), idx, r, ut);
  }
};

// The placement of a layer and every pixel of every level (uniform blocks read as their value).
// Level 0 is exact; in the reduced levels, which are recomputed after a change, a transparent
// pixel counts as 0 whatever colour the reduction left in it.
inline std::vector<Cardinal> digest(const CLayerData* ld) {
  std::vector<Cardinal> d{static_cast<Cardinal>(ld->ViewPos().x),
                          static_cast<Cardinal>(ld->ViewPos().y)};
  bool level0 = true;
  for (const auto& lv : ld->ImageList()) {
    for (Integer y = 0; y < lv->Height(); ++y)
      for (Integer x = 0; x < lv->Width(); ++x) {
        const Cardinal c = lv->getColor(x, y);
        // The top byte is alpha: 0x00123456 stays as it is in level 0 and becomes 0 in level 1.
        d.push_back(level0 || (c >> 24) != 0 ? c : 0);
      }
    level0 = false;
  }
  return d;
}

// Equal digests, or where the first difference is.
inline ::testing::AssertionResult sameDigest(const std::vector<Cardinal>& a,
                                             const std::vector<Cardinal>& b) {
  // Must precede the loop, which indexes b by a's length. In a reported entry, 0 and 1 are the
  // position and level 0 starts at 2: with a width of 64, entry 69 is x 3, y 1.
  if (a.size() != b.size()) return ::testing::AssertionFailure() << "sizes differ";
  for (std::size_t k = 0; k < a.size(); ++k)
    if (a[k] != b[k])
      return ::testing::AssertionFailure()
             << "entry " << k << ": " << std::hex << a[k] << " != " << b[k];
  return ::testing::AssertionSuccess();
}

}  // namespace test
}  // namespace vg
