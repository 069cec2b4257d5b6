// The undo handler tests' document: five entries (rasters, a set with a linked layer mask, a
// layer mask, a saved selection) and a snapshot of everything an undo step may touch.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "document/paper.h"
#include "document/undoLayerLists.h"
#include "layers/fontList.h"
#include "layers/maskMngr.h"
#include "paperFixture.h"

namespace vg {
namespace test {

// Sets up one paper with rasters, a set, layer masks and a saved selection, and reduces its state
// to values that can be compared before and after an undo step. TableDoc builds the paper and
// offers the edits that tests combine: mirrored copies, layer replacement, a text layer, selection
// moves and the push of a record. DocState reads layers and selections through the paper and
// stores pixels as hashes, chained by mixHash over size and pixels. Two states are equal when
// every field is, and differs names the first part that is not.
inline std::uint64_t mixHash(std::uint64_t h, std::uint64_t v) {
  return (h ^ v) * 0x100000001B3ull + (h >> 29);
}

template <class Img>
inline std::uint64_t imageHash(const Img* img) {
  // A null image hashes to 0. Width and height go in first, so a 2 x 8 and a 4 x 4 image with the
  // same run of pixels do not start from the same value.
  if (img == nullptr) return 0;
  std::uint64_t h = mixHash(std::uint64_t(img->Width()), std::uint64_t(img->Height()));
  for (Integer y = 0; y < img->Height(); ++y)
    for (Integer x = 0; x < img->Width(); ++x) h = mixHash(h, img->PixelGet(x, y));
  return h;
}

inline std::uint64_t textImageHash(const TMTC* img) {
  if (img == nullptr) return 0;
  std::uint64_t h = mixHash(std::uint64_t(img->Width()), std::uint64_t(img->Height()));
  for (Integer y = 0; y < img->Height(); ++y)
    for (Integer x = 0; x < img->Width(); ++x) h = mixHash(h, img->getColor(x, y));
  return h;
}

// Everything an undo step may touch, compared whole.
struct DocState {
  struct Layer {
    // Compared by address: undo must bring back the very same layer object, not an equal copy.
    const CLayerData* object;
    Integer id, index, pairId, link, group;
    eLayerType type;
    bool visible, protect, locked, clipped;
    Byte opacity;
    TPoint view, textPos;
    sBox textBox;
    std::uint64_t pixels;
    bool hasMask, maskOn, maskLink;
    TPoint maskView;
    std::uint64_t mask;
    std::string caption;
    std::u16string text;
    std::uint64_t textImage;
    bool operator==(const Layer&) const = default;
  };
  struct Selection {
    TPoint view;
    std::uint64_t pixels;
    bool operator==(const Selection&) const = default;
  };
  std::vector<Layer> layers;
  std::vector<Selection> selections;
  sSize paper;

  explicit DocState(const TPaper& p) : paper(p.PaperSize()) {
    for (Integer i = 0; i < p.getLayerCount(); ++i) {
      const CLayerData* ld = p.getLayer(i);
      // The pair is kept as an id, with -1 for a layer that has none. Whether the layer mask is on
      // and where it lies are read only if a mask exists; otherwise fixed values stand in, so
      // layers without one compare equal there.
      const CLayerData* pair = ld->LayerSetPair();
      layers.push_back(Layer{ld,
                             ld->getUniqueID(),
                             ld->getIndex(),
                             pair != nullptr ? pair->getUniqueID() : -1,
                             ld->getLinkIndex(),
                             ld->getGroupLevel(),
                             ld->LayerType(),
                             ld->Visible(),
                             ld->MaskProtected(),
                             ld->Locked(),
                             ld->isClipped(),
                             ld->Opacity(),
                             ld->ViewPos(),
                             ld->textDstPos(),
                             ld->textBox(),
                             imageHash(ld->Image()),
                             ld->HasLayerMask(),
                             ld->HasLayerMask() && ld->EnabledLayerMask(),
                             ld->LinkMask(),
                             ld->HasLayerMask() ? ld->MaskViewPos() : TPoint{},
                             imageHash(ld->HasLayerMask() ? ld->LayerMask() : nullptr),
                             ld->Caption(),
                             ld->textList() != nullptr ? ld->textList()->getText() : u"",
                             textImageHash(ld->TextImages(0))});
    }
    const CMaskMngr* mm = p.__getMaskMngr();
    for (Integer i = 0; i < mm->getMaskCount(); ++i) {
      const CMaskData* md = mm->getMask(i);
      selections.push_back({md->viewPos(), imageHash(md->Image())});
    }
  }
  bool operator==(const DocState&) const = default;
};

// The difference between two states, for the failure message.
inline std::string differs(const DocState& a, const DocState& b) {
  // Must match before the loop, which reads b by a's indices. An empty result means that layers,
  // selections and paper size are all equal.
  if (a.layers.size() != b.layers.size())
    return "layer count " + std::to_string(a.layers.size()) + " vs " +
           std::to_string(b.layers.size());
  for (std::size_t i = 0; i < a.layers.size(); ++i)
    if (!(a.layers[i] == b.layers[i])) return "layer " + std::to_string(i);
  if (!(a.selections == b.selections)) return "selections";
  if (!(a.paper == b.paper)) return "paper";
  return "";
}

// Five entries: raster 0, raster 1 (with a layer mask), a set (begin 2, member 3, end 4 with
// a linked layer mask), raster 5; one saved selection with a channel, active.
struct TableDoc {
  // p refers to the paper that d holds, and lm is fetched through p, so these three must stay in
  // this order.
  DocBuilder d{40, 30};
  TPaper& p = *d.paper;
  CLayerMngr* lm = p.__getLayerMngr();
  TableDoc() {
    d.raster(LM_STD);
    d.open(LM_STD);
    d.raster(LM_STD);
    d.close();
    d.raster(LM_STD);
    d.mask(1, 0);
    d.mask(4, 255);
    at(4)->setLinkMask(true);
    auto sel = std::make_unique<CMaskData>(0, 40, 30);
    // A box is x, y, width and height: the value 200 covers x 3 to 12 and y 4 to 11.
    sBox b{3, 4, 10, 8};
    sel->Image()->fillArea(&b, 200);
    sel->updateMipmap();
    CMaskMngr* mm = p.__getMaskMngr();
    mm->setCurIndex(mm->insertAt(0, std::move(sel)));
  }
  CLayerData* at(Integer i) const { return p.getLayer(i); }
  Integer id(Integer i) const { return at(i)->getUniqueID(); }
  // A copy of layer i whose pixels are mirrored: what a command that rewrites pixels makes.
  std::unique_ptr<CLayerData> variant(Integer i) const {
    // The copy is a separate object and is not inserted here. An entry without an image is copied
    // without the mirroring.
    auto c = std::make_unique<CLayerData>(i, false);
    EXPECT_TRUE(c->createLayer(at(i)));
    if (CBlockVMTC* img = c->Image(); img != nullptr) {
      sBox whole{0, 0, img->Width(), img->Height()};
      img->flipLR(&whole);
      c->updateMipmapCaches(false);
    }
    return c;
  }
  // Layer i replaced by its variant; the former layer goes into entry k of the list.
  void replace(CLayerMngr::TLayerList& list, Integer k, Integer i) {
    // The list entry becomes the owner of the former layer; a layer it already held would be
    // deleted.
    list[std::size_t(k)] = lm->__replaceLayerData(i, variant(i));
  }
  std::unique_ptr<CLayerMngr::TLayerList> copyList() const {
    // As many null entries as there are layers. An entry that stays null belongs to a layer that
    // was not exchanged, for instance one that was only shifted.
    return std::make_unique<CLayerMngr::TLayerList>(std::size_t(p.getLayerCount()));
  }
  // A text layer of the characters at the top (index 6): text box (-3, 2, 20, 10), text
  // position (4, 5), five text images of 16 x 16.
  void addTextLayer(const std::u16string& chars) {
    auto tl = std::make_unique<CLayerData>(6, false);
    ASSERT_TRUE(tl->createLayer(40, 30, 64, LM_STD, ltText));
    tl->setTextList(textList(chars));
    tl->setCaption(std::string(chars.begin(), chars.end()));  // ASCII only
    tl->setTextBox({-3, 2, 20, 10});
    tl->setTextDstPos({4, 5});
    tl->setVisible(true);
    auto images = std::make_unique<TMTCList>();
    for (Integer k = 0; k < kLayerMipmapLevels; ++k) {
      images->push_back(std::make_unique<TMTC>(16 >> k, 16 >> k));
      images->back()->fillAll(0x80402010u);
    }
    (void)tl->replaceTextImages(std::move(images));
    // Index 6 is the top only while the table still has its layers 0 to 5.
    lm->insertAt(6, std::move(tl));
    lm->renumberIndex();
  }
  static std::shared_ptr<TFontList> textList(const std::u16string& chars) {
    auto list = std::make_shared<TFontList>();
    for (char16_t c : chars) {
      auto e = std::make_unique<TEditTextData>();
      e->FCharacter = c;
      list->add(std::move(e));
    }
    return list;
  }
  CMaskData* selection() const { return p.__getMaskMngr()->getMask(0); }
  void moveSelection(TPoint d) {
    // A view position runs against the movement: from (0, 0), a move by (10, 5) gives (-10, -5).
    const TPoint v = selection()->viewPos();
    selection()->setViewPos({v.x - d.x, v.y - d.y});
  }
  bool push(TUndoObject obj, udCmdName cmd, Int64 p0, Int64 p1, Int64 p2, Int64 p3,
            TUndoObject ptr = TUndoObject()) {
    return p.pushUndo(obj, cmd, p0, p1, p2, p3, ptr);
  }
};

inline Int64 addressOf(const void* q) {
  // Record parameters are integers, so a pointer travels as a number. That number keeps nothing
  // alive: what q points to must last for as long as it may be read.
  return static_cast<Int64>(reinterpret_cast<std::intptr_t>(q));
}

}  // namespace test
}  // namespace vg
