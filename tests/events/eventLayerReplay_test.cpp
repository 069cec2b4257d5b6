// Layer, layer-set and layer-mask commands recorded live, saved as an event file and replayed
// into a fresh document: after every recorded event the replayed document equals the live one
// (pixels, attributes, order, set pairs, masks, saved selections).
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "eventReplayFixture.h"
#include "layers/fontList.h"
#include "layers/layerData.h"
#include "layers/layerHeader.h"
#include "layers/maskData.h"
#include "layers/maskMngr.h"

namespace vg::test {
namespace {

// What a replay must give back, compared whole.
struct ReplayedLayers {
  // The constructor below fills this as an aggregate, purely by position, so a new field has to go
  // at the same place here and in that braced list.
  struct Layer {
    // The partner of a set entry is kept as its stack index, with -1 for none. Live and replayed
    // documents are separate objects, so a pointer here could not match.
    Integer pair, link;
    eLayerType type;
    TLayerMode mode;
    bool visible, protect, clipped, dither;
    Byte opacity;
    TPoint view;
    std::uint64_t pixels;
    // Without a mask, maskOn is stored as false, maskView as a zero point and mask as the hash of
    // a null image. LinkMask() is still read, so the link flag has to match even on layers that
    // have no mask.
    bool hasMask, maskOn, maskLink;
    TPoint maskView;
    std::uint64_t mask;
    std::string caption;
    std::u16string text;
    TPoint textPos;
    std::uint64_t preview;
    // Compares every field in turn, so a field added above takes part in the comparison without
    // further work.
    bool operator==(const Layer&) const = default;
  };
  std::vector<Layer> layers;
  // Hashes in the mask manager's index order. A selection that is missing, extra or in another
  // place makes the vectors unequal.
  std::vector<std::uint64_t> selections;
  Integer active;
  std::vector<Cardinal> merged;

  // The initialisers run first, so the active layer and the merged pixels are read before the
  // loops below walk the layers and selections.
  explicit ReplayedLayers(TPaper& p) : active(p.ActiveLayer()), merged(mergedPixels(p)) {
    for (Integer i = 0; i < p.getLayerCount(); ++i) {
      const CLayerData* ld = p.getLayer(i);
      const CLayerData* pair = ld->LayerSetPair();
      // Read once because four of the fields below depend on it. The mask getters other than
      // LinkMask() are called only when a mask exists.
      const bool mask = ld->HasLayerMask();
      layers.push_back(Layer{pair != nullptr ? pair->getIndex() : -1,
                             ld->getLinkIndex(),
                             ld->LayerType(),
                             ld->mode(),
                             ld->Visible(),
                             ld->MaskProtected(),
                             ld->isClipped(),
                             ld->ditherEnable(),
                             ld->Opacity(),
                             ld->ViewPos(),
                             replayImageHash(ld->Image()),
                             mask,
                             mask && ld->EnabledLayerMask(),
                             ld->LinkMask(),
                             mask ? ld->MaskViewPos() : TPoint{},
                             replayImageHash(mask ? ld->LayerMask() : nullptr),
                             ld->Caption(),
                             ld->textList() ? ld->textList()->getText() : u"",
                             ld->textDstPos(),
                             replayImageHash(ld->Preview())});
    }
    const CMaskMngr* mm = p.__getMaskMngr();
    for (Integer i = 0; i < mm->getMaskCount(); ++i)
      selections.push_back(replayImageHash(mm->getMask(i)->Image()));
  }
  bool operator==(const ReplayedLayers&) const = default;
};

// Names the first difference for the failure message, from the most basic to the most derived.
// Merged pixels come last because a layer that differs usually changes them too, and the layer
// index says more.
std::string layerReplayDiff(const ReplayedLayers& a, const ReplayedLayers& b) {
  if (a.layers.size() != b.layers.size())
    return "layer count " + std::to_string(a.layers.size()) + " vs " +
           std::to_string(b.layers.size());
  // The size check above makes it valid to index b with a's range. Only the layer's index is
  // reported, not which field differs.
  for (std::size_t i = 0; i < a.layers.size(); ++i)
    if (!(a.layers[i] == b.layers[i])) return "layer " + std::to_string(i);
  if (a.selections != b.selections) return "selections";
  if (a.active != b.active) return "active layer";
  if (a.merged != b.merged) return "merged level 0";
  // An empty string means that no difference was found. It covers the same five parts as
  // ReplayedLayers' own operator==.
  return "";
}

// Runs the steps live, replays the recording and compares the two after every step.
void recordAndReplay(const std::vector<RecordedStep>& steps, Integer w = 64, Integer h = 48) {
  // The template argument chooses the snapshot taken of both documents, and layerReplayDiff puts a
  // mismatch into words. The first lambda gives the live document its brush, which the draw steps
  // need because they set none themselves.
  recordAndReplaySteps<ReplayedLayers>(
      steps, w, h, "layers.zv6", layerReplayDiff,
      [](ReplayDoc& live) { live.brush(brushOf(0, 7)); }, false);
}

TFlowImage* flowOf(ReplayDoc& d) { return d.paper->FlowImage(); }

// The topmost set end entry; -1 without a set.
Integer topSetEnd(ReplayDoc& d) {
  // Searches from the top so that the highest set wins when there are several. The set steps call
  // this when they run, because each set command before them may have shifted the indices. A -1
  // would be passed on to the command as it is.
  for (Integer i = d.paper->getLayerCount() - 1; i >= 0; --i)
    if (d.paper->getLayer(i)->LayerType() == ltSetEnd) return i;
  return -1;
}

bool drawOn(ReplayDoc& d, Integer layer, Single x, Single y) {
  // Activation has to come before the stroke, because d.draw takes no layer and paints through
  // whatever the flow image is bound to.
  d.paper->EventLayerActive(flowOf(d), layer, emLayerImage);
  d.draw(x, y, 12);
  // Only satisfies the step signature. Whether the stroke came out right is judged by comparing
  // the documents, not by this value.
  return true;
}

// A w x h image of a colour ramp.
std::unique_ptr<TMTC> rampImage(Integer w, Integer h) {
  auto img = std::make_unique<TMTC>(w, h);
  for (Integer y = 0; y < h; ++y) {
    // Each row start is asked from the image, so the code assumes nothing about the distance
    // between rows.
    auto* row = static_cast<Cardinal*>(img->seek(0, y));
    // Pixel (2, 3) becomes 0xC0000000 | 18 << 16 | 39 << 8 | 5 = 0xC0122705. Larger products carry
    // into the next byte: x = 29 gives 261 = 0x105, which turns the top byte into 0xC1. The result
    // still depends only on x and y, so every run builds the same image.
    for (Integer x = 0; x < w; ++x)
      row[x] = 0xC0000000u | Cardinal(x * 9) << 16 | Cardinal(y * 13) << 8 | Cardinal(x + y);
  }
  return img;
}

// Layer 1 of the paper's size (100 x 90) holding a ramp of 70 x rampHeight pasted at its
// top-left, then moved by (3, 5).
std::vector<RecordedStep> rampLayerSteps(Integer rampHeight) {
  // The layer size is fixed here, so a test using these steps must also pass 100 and 90 as its
  // paper size. Steps may be appended, and they then find the moved ramp on layer 1.
  return {
      {"add",
       [](ReplayDoc& d) {
         return d.paper->eventLayerAdd(flowOf(d), 1, 100, 90, LM_STD, 255, true, true);
       }},
      {"paste into layer",
       [rampHeight](ReplayDoc& d) {
         // The image belongs to this step and is gone when the step returns. The paste only
         // borrows it through get().
         auto img = rampImage(70, rampHeight);
         return d.paper->eventLayerPaste(flowOf(d), 1, img.get(), nullptr, "", true);
       }},
      {"move", [](ReplayDoc& d) { return d.paper->eventLayerMove(flowOf(d), 1, 3, 5, true); }},
  };
}

// Copies of the listed layers pasted above the active one, the first on top.
std::function<bool(ReplayDoc&)> pasteLayerCopies(std::vector<Integer> from) {
  // The index list is captured by value because the returned function runs long after the caller's
  // vector is gone. The indices are looked up when the step runs, so they refer to the stack as
  // the earlier steps left it.
  return [from](ReplayDoc& d) {
    CLayerMngr::TLayerList list;
    for (Integer i : from) {
      auto ld = std::make_unique<CLayerData>(0, false);
      // A layer that cannot be copied fails the step before anything has been pasted, so the
      // document keeps its layers.
      if (!ld->createLayer(d.paper->getLayer(i))) return false;
      // The list takes over ownership of the copy. If a later copy fails, the list frees those
      // already made.
      list.push_back(std::move(ld));
    }
    // The position is read at this point, so the copies go above whichever layer the steps before
    // left active.
    return d.paper->EventPasteLayers(list, d.paper->ActiveLayer(), true);
  };
}

// The steps form one chain. Each index refers to the stack produced by all the steps before it, so
// inserting, removing or reordering a step changes what the later ones act on.
TEST(EventLayerReplay, LayerCommandsReplayStepByStep) {
  recordAndReplay({
      {"draw 0", [](ReplayDoc& d) { return drawOn(d, 0, 6, 6); }},
      {"add",
       [](ReplayDoc& d) {
         return d.paper->eventLayerAdd(flowOf(d), 1, 64, 48, LM_STD, 200, true, true);
       }},
      {"draw 1", [](ReplayDoc& d) { return drawOn(d, 1, 20, 14); }},
      {"add ex",
       [](ReplayDoc& d) {
         return d.paper->eventLayerAddEx(flowOf(d), 2, 64, 48, LM_MUL, 255, 0x80FF2010u, "second",
                                         true, true);
       }},
      {"add fast",
       [](ReplayDoc& d) {
         return d.paper->eventLayerAddFast(flowOf(d), 3, 64, 48, LM_SCR, 128, true, true);
       }},
      {"add fast ex",
       [](ReplayDoc& d) {
         // Inserted at 1 and not on top, so the earlier layers 1 to 3 become 2 to 4. From here the
         // stack has five entries, which is why the clip step further down can name layer 4.
         return d.paper->eventLayerAddFastEx(flowOf(d), 1, 64, 48, LM_ADD, 90, 0xFF00FF00u, "",
                                             false, true);
       }},
      {"draw 3", [](ReplayDoc& d) { return drawOn(d, 3, 30, 20); }},
      {"name",
       [](ReplayDoc& d) { return d.paper->eventLayerName(flowOf(d), 1, "レイヤー", true); }},
      {"mode", [](ReplayDoc& d) { return d.paper->EventLayerMode(3, LM_OVLY, true); }},
      {"opacity", [](ReplayDoc& d) { return d.paper->EventLayerTrans(3, 77, true); }},
      {"hide", [](ReplayDoc& d) { return d.paper->EventLayerVisible(2, false, true); }},
      {"show", [](ReplayDoc& d) { return d.paper->EventLayerVisible(1, true, true); }},
      {"lock", [](ReplayDoc& d) { return d.paper->eventLayerMaskProtected(3, 1, true); }},
      {"dither", [](ReplayDoc& d) { return d.paper->eventLayerDither(3, true, 140, true); }},
      {"clip", [](ReplayDoc& d) { return d.paper->eventLayerClipping(4, true); }},
      {"move", [](ReplayDoc& d) { return d.paper->eventLayerMove(flowOf(d), 3, 5, -3, true); }},
      {"flip",
       [](ReplayDoc& d) { return d.paper->eventLayerCmd(flowOf(d), 3, udcnCmdFlipLR, true); }},
      {"turn", [](ReplayDoc& d) { return d.paper->eventLayerRotate90(flowOf(d), 0, true, true); }},
      {"copy", [](ReplayDoc& d) { return d.paper->eventLayerCopy(flowOf(d), 3, true); }},
      {"restack", [](ReplayDoc& d) { return d.paper->EventLayerInsert(flowOf(d), 4, 1, true); }},
      {"alpha fill",
       [](ReplayDoc& d) { return d.paper->eventLayerAlphaChannelFill(flowOf(d), 0, 200, true); }},
      {"link", [](ReplayDoc& d) { return d.paper->eventLayerLink(0, 3, true); }},
      {"link move",
       [](ReplayDoc& d) {
         // Depends on the step before, which links layers 0 and 3. Only layer 0 is named here, and
         // the link is undone right after so that later steps work on single layers.
         return d.paper->eventLayerLinkMove(flowOf(d), 0, TPoint{3, 2}, true);
       }},
      {"unlink", [](ReplayDoc& d) { return d.paper->eventLayerLink(0, 3, true); }},
      {"clear", [](ReplayDoc& d) { return d.paper->EventLayerClear(flowOf(d), 2, true); }},
      {"merge down", [](ReplayDoc& d) { return d.paper->EventLayerCombLower(flowOf(d), 2, true); }},
      {"delete", [](ReplayDoc& d) { return d.paper->EventLayerDelete(flowOf(d), 1, true); }},
      {"paste new layer",
       [](ReplayDoc& d) {
         // Smaller than the 64 x 48 paper in both directions, so the new layer's content does not
         // fill the sheet.
         auto img = rampImage(20, 12);
         return d.paper->eventPasteNewLayer(flowOf(d), img.get(), nullptr, "", true);
       }},
      {"paste into layer",
       [](ReplayDoc& d) {
         // 30 columns reach x = 29, the first column where the ramp's x * 9 passes 255 and changes
         // the top byte as well.
         auto img = rampImage(30, 7);
         return d.paper->eventLayerPaste(flowOf(d), 0, img.get(), nullptr, "", true);
       }},
      {"paste text layer",
       [](ReplayDoc& d) {
         // Zeroed first, so the header fields that are not set below hold defined values when the
         // header is passed on.
         SZlyHeader h{};
         h.mode = Byte(LM_STD);
         h.trans = 180;
         h.flags = 1;
         h.layerType = ltText;
         SBlkTextData t{};
         t.pos = {5, 6};
         t.box = {5, 6, 30, 12};
         // The text is held as one entry per character, each with its own font data, so the two
         // letters need two complete entries.
         auto runs = std::make_unique<TFontList>();
         for (char16_t c : {u'x', u'y'}) {
           auto e = std::make_unique<TEditTextData>();
           TFont font;
           font.name = "Gothic";
           font.size = 14;
           e->FFontData = std::make_unique<TFontData>(font);
           e->FCharacter = c;
           // The list owns the entry from here on, and e is empty afterwards.
           runs->add(std::move(e));
         }
         // The header and text block are only lent by address and die with this step, while the
         // character list is handed over for good.
         return d.paper->eventPasteNewTextLayer(&h, "text", &t, std::move(runs), true);
       }},
      // Copies of the bottom layer and of the text layer, pasted above the active one.
      {"paste layers", pasteLayerCopies({3, 0})},
      {"properties",
       [](ReplayDoc& d) {
         TLayerOptionValue v;
         v.Name = "プロパティ";
         v.LayerMode = LM_DARK;
         v.Opaque = 120;
         v.X = 4;
         v.Y = -2;
         // The flag word is 0x1 | 0x2 | 0x4 | 0x20 = 0x27 and is passed beside the values, so
         // filling in a field of v is not the whole request. A change to the fields set above
         // should be checked against these bits.
         return d.paper->eventLayerProperty(1, &v, 0x1 | 0x2 | 0x4 | 0x20, true);
       }},
  });
}

// A pasted layer whose pixels start off a block row and run over several of them: replay copies
// them into the blocks a band of block rows at a time.
TEST(EventLayerReplay, PastedLayersOverSeveralBlockRowsReplayWhole) {
  // With 75 rows moved down by 5, the ramp covers rows 5 to 79 and columns 3 to 72, so it still
  // lies wholly inside the 100 x 90 paper.
  std::vector<RecordedStep> steps = rampLayerSteps(75);
  steps.push_back({"paste layers", pasteLayerCopies({1})});
  recordAndReplay(steps, 100, 90);
}

// The layers with the flow image: the pixels of every image and alpha level and the layer the
// image is bound to.
struct ReplayedLayersAndFlow {
  ReplayedLayers doc;
  // Two entries per level, the image first and then its alpha: entry 2n is image n and entry 2n +
  // 1 is mask n.
  std::vector<std::uint64_t> levels;
  Integer bound;
  eFlowImageType type;
  explicit ReplayedLayersAndFlow(TPaper& p)
      : doc(p), bound(p.FlowImage()->LayerIndex()), type(p.FlowImage()->ImageType()) {
    // Walks every flow level, not just level 0, so a coarser level left stale by the replay shows
    // up too.
    for (Integer n = 0; n < kFlowLevels; ++n) {
      levels.push_back(replayImageHash(p.FlowImage()->getImage(n)));
      levels.push_back(replayImageHash(p.FlowImage()->getMask(n)));
    }
  }
  bool operator==(const ReplayedLayersAndFlow&) const = default;
};

// A pasted raster layer is loaded into the flow image as its pixels come in and then only
// bound: the flow levels equal those of the live paste's forced load, and a stroke drawn on the
// pasted layer right after (no new activation) draws over them. The pixels run over two block
// rows and end above the last (loaded after the last band); the flow image held a stroke there.
TEST(EventLayerReplay, PastedLayersLoadTheFlowImageAsTheyComeIn) {
  // 40 rows moved down by 5 fill rows 5 to 44 and leave the lower half of the layer empty.
  std::vector<RecordedStep> steps = rampLayerSteps(40);
  // Starts at y = 75, well below the ramp's last row 44. It also makes layer 0 the active one,
  // which decides where the paste in the next step goes.
  steps.push_back({"draw 0", [](ReplayDoc& d) { return drawOn(d, 0, 40, 75); }});
  // The first index ends up on top, so the ramp copy lies above the copy of layer 0.
  steps.push_back({"paste raster layers", pasteLayerCopies({1, 0})});
  steps.push_back({"draw on the pasted layer", [](ReplayDoc& d) {
                     // Calls draw directly because drawOn would activate the layer first. The
                     // stroke has to use the flow image just as the paste left it.
                     d.draw(20, 30, 12);
                     return true;
                   }});
  recordAndReplaySteps<ReplayedLayersAndFlow>(
      steps, 100, 90, "pasteflow.zv6",
      [](const ReplayedLayersAndFlow& a, const ReplayedLayersAndFlow& b) {
        // The layers are compared first, so a message about the flow image means that the layers
        // themselves agree.
        if (!(a.doc == b.doc)) return layerReplayDiff(a.doc, b.doc);
        // Both vectors hold 2 * kFlowLevels entries, so one index serves for both. The number
        // reported is the vector index: "flow level 5" is the alpha of level 2.
        for (std::size_t k = 0; k < a.levels.size(); ++k)
          if (a.levels[k] != b.levels[k]) return "flow level " + std::to_string(k);
        // With layers and levels equal, only the bound layer or the image type is left to differ.
        // The function is therefore meant for unequal snapshots, as it never returns an empty
        // string here. The explicit std::string keeps the lambda's deduced return type the same on
        // every path.
        return std::string("flow binding");
      },
      [](ReplayDoc& live) { live.brush(brushOf(0, 7)); }, false);
}

// The four drawn layers differ in where their strokes lie, so a command that reaches the wrong
// layer changes the pixels. Mask steps come first, then clipping groups, then sets, each working
// on the stack left by the one before.
TEST(EventLayerReplay, SetMaskAndClippingCommandsReplayStepByStep) {
  recordAndReplay({
      {"draw 0", [](ReplayDoc& d) { return drawOn(d, 0, 6, 6); }},
      {"add 1",
       [](ReplayDoc& d) {
         return d.paper->eventLayerAdd(flowOf(d), 1, 64, 48, LM_STD, 255, true, true);
       }},
      {"draw 1", [](ReplayDoc& d) { return drawOn(d, 1, 22, 10); }},
      {"add 2",
       [](ReplayDoc& d) {
         return d.paper->eventLayerAdd(flowOf(d), 2, 64, 48, LM_STD, 255, true, true);
       }},
      {"draw 2", [](ReplayDoc& d) { return drawOn(d, 2, 12, 25); }},
      {"add 3",
       [](ReplayDoc& d) {
         return d.paper->eventLayerAdd(flowOf(d), 3, 64, 48, LM_STD, 255, true, true);
       }},
      {"draw 3", [](ReplayDoc& d) { return drawOn(d, 3, 30, 30); }},
      {"mask", [](ReplayDoc& d) { return d.paper->EventLayerMaskCreate(2, lmHide, true); }},
      {"mask link off", [](ReplayDoc& d) { return d.paper->EventLayerMaskLink(2, false, true); }},
      {"mask off", [](ReplayDoc& d) { return d.paper->EventLayerMaskEnable(2, false, true); }},
      {"mask on", [](ReplayDoc& d) { return d.paper->EventLayerMaskEnable(2, true, true); }},
      {"mask move",
       [](ReplayDoc& d) { return d.paper->EventLayerMaskMove(2, 4, -2, false, true); }},
      {"mask apply", [](ReplayDoc& d) { return d.paper->EventLayerMaskMerge(2, true); }},
      {"mask 1", [](ReplayDoc& d) { return d.paper->EventLayerMaskCreate(1, lmReveal, true); }},
      {"mask delete", [](ReplayDoc& d) { return d.paper->EventLayerMaskDelete(1, true); }},
      {"clip 3", [](ReplayDoc& d) { return d.paper->eventLayerClipping(3, true); }},
      {"bind group",
       [](ReplayDoc& d) { return d.paper->eventBindClippingGroupEx(3, 0x90000, true); }},
      {"add 3 again",
       [](ReplayDoc& d) {
         // Supplies a fresh layer at 3 after the bind, so that the clip and release steps below
         // have a group of their own to work on.
         return d.paper->eventLayerAdd(flowOf(d), 3, 64, 48, LM_STD, 255, true, true);
       }},
      {"draw new 3", [](ReplayDoc& d) { return drawOn(d, 3, 40, 12); }},
      {"clip new 3", [](ReplayDoc& d) { return d.paper->eventLayerClipping(3, true); }},
      {"release group", [](ReplayDoc& d) { return d.paper->eventReleaseClippingGroup(3, true); }},
      {"set",
       [](ReplayDoc& d) {
         return d.paper->eventLayersetCreate(1, LM_PASSTHROUGH, "セット", true);
       }},
      {"set from layers",
       [](ReplayDoc& d) {
         // The list holds stack indices, and set entries take up indices just as layers do, so {3,
         // 4} already allows for the set created in the step before.
         return d.paper->eventLayersetCreateFromSelectedLayers(0, LM_STD, "", {3, 4}, true);
       }},
      {"set duplicate",
       [](ReplayDoc& d) { return d.paper->eventLayersetDuplicate(topSetEnd(d), true, true); }},
      {"set move",
       [](ReplayDoc& d) { return d.paper->eventLayersetInsert(topSetEnd(d), 0, true); }},
      {"set merge",
       [](ReplayDoc& d) { return d.paper->eventLayersetMerge(topSetEnd(d), 0x90000, true); }},
      {"set delete", [](ReplayDoc& d) { return d.paper->eventLayersetDelete(topSetEnd(d), true); }},
  });
}

// Index lists with gaps, such as {0, 2}, leave a layer between them that must stay as it was. The
// comparison covers all layers, so a command that treats the list as a range is caught.
TEST(EventLayerReplay, MultiLayerCommandsReplayStepByStep) {
  recordAndReplay({
      {"draw 0", [](ReplayDoc& d) { return drawOn(d, 0, 6, 6); }},
      {"add 1",
       [](ReplayDoc& d) {
         return d.paper->eventLayerAdd(flowOf(d), 1, 64, 48, LM_STD, 255, true, true);
       }},
      {"draw 1", [](ReplayDoc& d) { return drawOn(d, 1, 22, 10); }},
      {"add 2",
       [](ReplayDoc& d) {
         return d.paper->eventLayerAdd(flowOf(d), 2, 64, 48, LM_STD, 255, true, true);
       }},
      {"draw 2", [](ReplayDoc& d) { return drawOn(d, 2, 40, 30); }},
      {"opacity",
       [](ReplayDoc& d) {
         return d.paper->EventMultipleLayersOpacity({0, 2}, 90, true);
       }},
      {"protect",
       [](ReplayDoc& d) {
         return d.paper->EventMultipleLayersMaskProtect({1, 2}, true, true);
       }},
      {"clipping",
       [](ReplayDoc& d) { return d.paper->EventMultipleLayersClipping({2}, true, true); }},
      {"lock", [](ReplayDoc& d) { return d.paper->EventMultipleLayersLocked({0}, true, true); }},
      {"unlock", [](ReplayDoc& d) { return d.paper->EventMultipleLayersLocked({0}, false, true); }},
      {"insert",
       [](ReplayDoc& d) {
         // Three layers exist at this point, indices 0 to 2, so the target 3 is the position just
         // past the topmost one.
         return d.paper->EventMultipleLayersInsert(flowOf(d), {0, 2}, 3, true);
       }},
      {"duplicate",
       [](ReplayDoc& d) { return d.paper->EventMultipleLayersDuplicate(flowOf(d), {1}, true); }},
      {"flip",
       [](ReplayDoc& d) {
         return d.paper->EventMultipleLayersFlipHorizontally({0, 1}, true);
       }},
      {"flip older",
       [](ReplayDoc& d) {
         return d.paper->EventMultipleLayersFlipVerticallyBefore5512({2}, true);
       }},
      {"turn",
       [](ReplayDoc& d) {
         // Index 3 exists only because the duplicate step added a fourth layer. The next step
         // turns the same two layers by 270, which brings the total to 360 degrees.
         return d.paper->EventMultipleLayersRotate90({1, 3}, true);
       }},
      {"turn back",
       [](ReplayDoc& d) {
         return d.paper->EventMultipleLayersRotate270({1, 3}, true);
       }},
      {"half turn", [](ReplayDoc& d) { return d.paper->EventMultipleLayersRotate180({0}, true); }},
      {"turn back older",
       [](ReplayDoc& d) { return d.paper->EventMultipleLayersRotate270Before5512({2}, true); }},
      {"move",
       [](ReplayDoc& d) {
         // The shift of 70 is larger than the paper's width of 64, so this covers a move by more
         // than a whole sheet.
         return d.paper->EventMultipleLayersMove(flowOf(d), {0, 2}, 70, -3, false, true);
       }},
      {"delete",
       [](ReplayDoc& d) { return d.paper->EventMultipleLayersDelete(flowOf(d), {1}, true); }},
  });
}

}  // namespace
}  // namespace vg::test
