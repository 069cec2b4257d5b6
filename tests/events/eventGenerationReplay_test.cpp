// Canvas size, crop and resolution packets of the older generations, which the program no
// longer records: each hand-made packet replays into a document, and the result is compared
// with the generation's steps written out plainly over a copy of the document taken before.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "core/blendTable.h"
#include "core/vtc.h"
#include "eventReplayFixture.h"
#include "layers/layerData.h"
#include "layers/layerListGeometry.h"

namespace vg::test {
namespace {

struct LayerShot {
  Integer w = 0, h = 0;
  std::vector<Cardinal> px;
  TPoint vp{};
  sSize vs{};
  Byte opacity = 0;
  TLayerMode mode{};
  bool lockAlpha = false;
  Cardinal at(Integer x, Integer y) const { return px[std::size_t(y) * std::size_t(w) + x]; }
};

struct DocShot {
  sSize paper{};
  std::vector<LayerShot> layers;
};

DocShot shoot(const TPaper& p) {
  DocShot d;
  d.paper = p.PaperSize();
  for (Integer i = 0; i < p.getLayerCount(); ++i) {
    const CLayerData* ld = p.getLayer(i);
    LayerShot s;
    s.w = ld->Image()->Width();
    s.h = ld->Image()->Height();
    s.px = layerPixels(p, i);
    s.vp = ld->ViewPos();
    s.vs = ld->viewSize();
    s.opacity = ld->Opacity();
    s.mode = ld->mode();
    s.lockAlpha = ld->MaskProtected();
    d.layers.push_back(std::move(s));
  }
  return d;
}

// ---- The generations' steps, written out ----

// Where the old content lands in the new canvas, by anchor (down each column, left first).
TPoint anchorOffset(sSize now, sSize old, Byte place) {
  const Integer dx = now.x - old.x, dy = now.y - old.y;
  const Integer col = place / 3, row = place % 3;
  if (place > 8) return {0, 0};
  const Integer x = col == 0 ? 0 : col == 1 ? dx / 2 : dx;
  const Integer y = row == 0 ? 0 : row == 1 ? dy / 2 : dy;
  return {x, y};
}

// Canvas size, first undoable generation, replayed in place: each layer image grows to the union
// of its own rectangle and the new canvas, the old pixels kept, the rest the mode's neutral.
DocShot resizeSteps(const DocShot& d, Integer w, Integer h, Byte place) {
  DocShot e;
  e.paper = {w, h};
  const TPoint o = anchorOffset({w, h}, d.paper, place);
  for (const LayerShot& s : d.layers) {
    const Integer l0 = -s.vp.x, t0 = -s.vp.y, l1 = s.w - s.vp.x, t1 = s.h - s.vp.y;
    const Integer c0 = -o.x, d0 = -o.y, c1 = -o.x + w, d1 = -o.y + h;
    const Integer u0 = std::min(l0, c0), v0 = std::min(t0, d0);
    const Integer u1 = std::max(l1, c1), v1 = std::max(t1, d1);
    LayerShot n = s;
    n.w = u1 - u0;
    n.h = v1 - v0;
    n.px.assign(std::size_t(n.w) * std::size_t(n.h), getModeFillColor(s.mode));
    for (Integer y = 0; y < s.h; ++y)
      for (Integer x = 0; x < s.w; ++x)
        n.px[std::size_t(y + t0 - v0) * std::size_t(n.w) + (x + l0 - u0)] = s.at(x, y);
    n.vp = {-o.x - u0, -o.y - v0};
    n.vs = {w, h};
    e.layers.push_back(std::move(n));
  }
  return e;
}

// Crop, first generation: every layer becomes the box's size at the paper's origin, holding
// what lay under the box. Each is inserted with its source's mode and opacity; version 0 then
// copies only the title, any other version all the attributes (the transparency lock here).
DocShot cropSteps(const DocShot& d, const sBox& box, Integer ver) {
  DocShot e;
  e.paper = {box.w, box.h};
  for (const LayerShot& s : d.layers) {
    LayerShot n;
    n.w = box.w;
    n.h = box.h;
    n.px.resize(std::size_t(n.w) * std::size_t(n.h));
    for (Integer y = 0; y < n.h; ++y)
      for (Integer x = 0; x < n.w; ++x)
        n.px[std::size_t(y) * std::size_t(n.w) + x] = s.at(x + box.x + s.vp.x, y + box.y + s.vp.y);
    n.vp = {0, 0};
    n.vs = {box.w, box.h};
    n.opacity = s.opacity;
    n.mode = s.mode;
    n.lockAlpha = ver == 0 ? false : s.lockAlpha;
    e.layers.push_back(std::move(n));
  }
  return e;
}

enum class Kernel { Smallen, Old, HQ };

// Floor(v * ratio + 0.5): the product in single precision, the half added in double.
Integer scaled(Integer v, Single ratio) {
  return Integer(std::floor(double(Single(v) * ratio) + 0.5));
}

// Resolution, replayed in place: each layer image scaled by new size / its paper size, the view
// position scaled and pulled back so the paper stays inside the image.
DocShot resolutionSteps(const DocShot& d, Integer w, Integer h, Kernel k) {
  DocShot e;
  e.paper = {w, h};
  for (const LayerShot& s : d.layers) {
    const Single rx = Single(double(w) / double(s.vs.x)), ry = Single(double(h) / double(s.vs.y));
    CBlockVMTC src(s.w, s.h);
    for (Integer y = 0; y < s.h; ++y)
      for (Integer x = 0; x < s.w; ++x) src.setPixel(x, y, s.at(x, y));
    LayerShot n = s;
    n.w = scaled(s.w, rx);
    n.h = scaled(s.h, ry);
    CBlockVMTC dst(n.w, n.h);
    dst.fillImageAll(getModeFillColor(s.mode));
    if (k == Kernel::Smallen)
      src.FilterSmallenHQ(&dst);
    else if (k == Kernel::Old)
      resizeLayerImageOld(&src, &dst);
    else
      resizeLayerImageHQ(&src, &dst);
    n.px.clear();
    for (Integer y = 0; y < n.h; ++y)
      for (Integer x = 0; x < n.w; ++x) n.px.push_back(dst.getColor(x, y));
    n.vp = {scaled(s.vp.x, rx), scaled(s.vp.y, ry)};
    if (n.vp.x + w > n.w) n.vp.x -= n.vp.x + w - n.w;
    if (n.vp.y + h > n.h) n.vp.y -= n.vp.y + h - n.h;
    n.vs = {w, h};
    e.layers.push_back(std::move(n));
  }
  return e;
}

// ---- The table ----

struct Case {
  const char* name;
  std::function<void(StreamBuilder&)> packet;
  std::function<DocShot(const DocShot&)> steps;
};

const std::vector<Case>& cases() {
  static const std::vector<Case> c = {
      {"2 resize at the centre, larger",
       [](StreamBuilder& b) { b.pkt(2, 2, Byte(4), Byte(2), Integer(47), Integer(35)); },
       [](const DocShot& d) { return resizeSteps(d, 47, 35, 4); }},
      {"2 resize at bottom right, smaller",
       [](StreamBuilder& b) { b.pkt(2, 2, Byte(8), Byte(0), Integer(33), Integer(21)); },
       [](const DocShot& d) { return resizeSteps(d, 33, 21, 8); }},
      {"2 resize at the left, wider and lower",
       [](StreamBuilder& b) { b.pkt(2, 2, Byte(1), Byte(1), Integer(61), Integer(23)); },
       [](const DocShot& d) { return resizeSteps(d, 61, 23, 1); }},
      {"6 crop without a version",
       [](StreamBuilder& b) {
         b.pkt(2, 6, Word(1), Integer(3), Integer(5), Integer(30), Integer(20));
       },
       [](const DocShot& d) {
         return cropSteps(d, sBox{3, 5, 30, 20}, 0);
       }},
      {"11 crop, version 1",
       [](StreamBuilder& b) {
         b.pkt(2, 11, Word(0), Word(1), Integer(7), Integer(2), Integer(25), Integer(26));
       },
       [](const DocShot& d) {
         return cropSteps(d, sBox{7, 2, 25, 26}, 1);
       }},
      {"11 crop, version 0",
       [](StreamBuilder& b) {
         b.pkt(2, 11, Word(1), Word(0), Integer(0), Integer(0), Integer(38), Integer(1));
       },
       [](const DocShot& d) {
         return cropSteps(d, sBox{0, 0, 38, 1}, 0);
       }},
      {"3 resolution, box reduction",
       [](StreamBuilder& b) { b.pkt(2, 3, Word(1), Integer(27), Integer(19)); },
       [](const DocShot& d) { return resolutionSteps(d, 27, 19, Kernel::Smallen); }},
      {"9 resolution, first rescale",
       [](StreamBuilder& b) { b.pkt(2, 9, Word(1), Integer(27), Integer(19)); },
       [](const DocShot& d) { return resolutionSteps(d, 27, 19, Kernel::Old); }},
      {"9 resolution, first rescale, larger",
       [](StreamBuilder& b) { b.pkt(2, 9, Word(0), Integer(61), Integer(50)); },
       [](const DocShot& d) { return resolutionSteps(d, 61, 50, Kernel::Old); }},
      {"3 resolution halved, a short layer pulled back",
       [](StreamBuilder& b) { b.pkt(2, 3, Word(1), Integer(20), Integer(15)); },
       [](const DocShot& d) { return resolutionSteps(d, 20, 15, Kernel::Smallen); }},
      {"12 resolution, second rescale",
       [](StreamBuilder& b) { b.pkt(2, 12, Word(1), Integer(27), Integer(19)); },
       [](const DocShot& d) { return resolutionSteps(d, 27, 19, Kernel::HQ); }},
      {"38 resolution, current, characters kept",
       [](StreamBuilder& b) { b.pkt(2, 38, Word(1), Integer(20), Integer(15)); },
       [](const DocShot& d) { return resolutionSteps(d, 20, 15, Kernel::HQ); }},
      {"38 resolution, current, larger",
       [](StreamBuilder& b) { b.pkt(2, 38, Word(1), Integer(53), Integer(44)); },
       [](const DocShot& d) { return resolutionSteps(d, 53, 44, Kernel::HQ); }},
  };
  return c;
}

// A 40 x 30 paper from the stream; the document then gains, outside the recording, a
// multiply layer larger than the paper at (5, 7), half opaque, its transparency locked, and a
// 41 x 31 layer at (3, 3) that falls short of the paper's right and bottom edges (halved, it
// is 21 x 16 at (2, 2), one pixel too short, and pulled back to (1, 1)); every layer a pattern.
void prepare(TPaper& p) {
  ASSERT_EQ(p.CreateLayer(1, 50, 44, LM_MUL, 128, true), 1);
  p.getLayer(1)->setViewPos({5, 7});
  p.getLayer(1)->setMaskProtected(true);
  ASSERT_EQ(p.CreateLayer(2, 41, 31, LM_STD, 255, true), 2);
  p.getLayer(2)->setViewPos({3, 3});
  for (Integer i = 0; i < 3; ++i) {
    CBlockVMTC* img = p.getLayer(i)->Image();
    for (Integer y = 0; y < img->Height(); ++y)
      for (Integer x = 0; x < img->Width(); ++x) {
        const Cardinal a = (x * 7 + y * 3 + i * 50) % 5 == 0 ? 0u : 0xFFu - Cardinal(x + y);
        const Cardinal c = (Cardinal(x * 11 + i * 40) & 0xFF) | (Cardinal(y * 13) & 0xFF) << 8 |
                           (Cardinal(x * y + 7) & 0xFF) << 16;
        img->setPixel(x, y, c | a << 24);
      }
    p.getLayer(i)->updateMipmapCaches(true);
  }
}

TEST(EventGenerationReplay, OlderCanvasPacketsFollowTheirGenerationsSteps) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    EventHooks hooks;
    StreamBuilder b;
    b.creation(6, 711, 40, 30);
    c.packet(b);
    ReplayDoc doc;
    CEventPlayer* player = loadStream(doc, b.bytes, 2);
    ASSERT_NE(player, nullptr);
    ASSERT_EQ(player->startPlaying(), ersOK);
    TPaper& p = *doc.paper;
    ASSERT_EQ(p.PaperSize(), (sSize{40, 30}));
    prepare(p);
    if (HasFatalFailure()) return;
    const DocShot before = shoot(p);
    const DocShot want = c.steps(before);
    ASSERT_EQ(playEventStep(p), epsContinue);
    const DocShot got = shoot(p);
    EXPECT_EQ(got.paper, want.paper);
    ASSERT_EQ(got.layers.size(), want.layers.size());
    for (std::size_t i = 0; i < want.layers.size(); ++i) {
      const LayerShot &g = got.layers[i], &w = want.layers[i];
      EXPECT_EQ(g.w, w.w) << "layer " << i;
      EXPECT_EQ(g.h, w.h) << "layer " << i;
      EXPECT_EQ(g.vp, w.vp) << "layer " << i;
      EXPECT_EQ(g.vs, w.vs) << "layer " << i;
      EXPECT_EQ(g.opacity, w.opacity) << "layer " << i;
      EXPECT_EQ(g.mode, w.mode) << "layer " << i;
      EXPECT_EQ(g.lockAlpha, w.lockAlpha) << "layer " << i;
      EXPECT_TRUE(g.px == w.px) << "layer " << i << " pixels";
    }
    EXPECT_EQ(hooks.warnings.count(), 0);
  }
}

}  // namespace
}  // namespace vg::test
