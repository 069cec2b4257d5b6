// Text typed on the canvas, recorded through the real recorder (the new text layer, its
// parameters and characters, the closing packet), saved as an event file and replayed into a
// fresh document: after every step the text layers (characters, position, box, the five text
// images), the selections and the merged picture equal the live ones.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "../support/fakeGlyphs.h"
#include "eventReplayFixture.h"
#include "layers/fontList.h"
#include "layers/layerData.h"
#include "layers/maskData.h"
#include "layers/maskMngr.h"
#include "core/utfText.h"

namespace vg::test {
namespace {

// Text edits are run as a list of steps, and a snapshot of the paper is what gets compared between
// the live and the replayed document. The snapshot copies layer fields, hashes layer, text and
// selection images, and keeps the merged pixels whole, so later edits to the paper do not alter
// it. textReplayDiff turns two snapshots into the name of their first difference. The steps are
// built from addTextLayer, which prepares a layer, and commitText, which draws a text and stores
// it in the active layer. They depend on their order, since a step works on the layers left by
// those before it.
struct ReplayedText {
  struct Layer {
    eLayerType type;
    std::string caption;
    std::u16string text;
    TPoint textPos;
    sBox textBox;
    std::vector<std::uint64_t> textImages;
    std::uint64_t pixels;
    bool operator==(const Layer&) const = default;
  };
  std::vector<Layer> layers;
  std::vector<std::uint64_t> selections;
  // True only when the selection is both enabled and visible, so a difference in either one that
  // changes the outcome is reported.
  bool selectionOn;
  Integer active;
  std::vector<Cardinal> merged;

  explicit ReplayedText(TPaper& p)
      : selectionOn(p.isMaskEnable() && p.isMaskVisible()),
        active(p.ActiveLayer()),
        merged(mergedPixels(p)) {
    for (Integer i = 0; i < p.getLayerCount(); ++i) {
      const CLayerData* ld = p.getLayer(i);
      // The values are matched to the fields of Layer by position, so the order here must follow
      // the declaration. A layer without a text list gets an empty text and compares equal to one
      // whose list is empty.
      Layer l{ld->LayerType(),
              ld->Caption(),
              ld->textList() ? ld->textList()->getText() : u"",
              ld->textDstPos(),
              ld->textBox(),
              {},
              replayImageHash(ld->Image())};
      // One hash per mipmap level, in level order, so a text image that differs at a reduced size
      // is noticed even when level 0 matches.
      for (Integer k = 0; k < kLayerMipmapLevels; ++k)
        l.textImages.push_back(replayImageHash(ld->TextImages(k)));
      layers.push_back(std::move(l));
    }
    const CMaskMngr* mm = p.__getMaskMngr();
    for (Integer i = 0; i < mm->getMaskCount(); ++i)
      selections.push_back(replayImageHash(mm->getMask(i)->Image()));
  }
  bool operator==(const ReplayedText&) const = default;
};

// Answers an empty string when nothing differs. The layer counts are compared first because the
// loop indexes b by the size of a. A field added to ReplayedText needs a line here as well, or a
// difference in it would go unnamed. With captions "Ab" and "A" on the second layer the answer is
// "layer 1: caption Ab vs A".
std::string textReplayDiff(const ReplayedText& a, const ReplayedText& b) {
  if (a.layers.size() != b.layers.size()) return "layer count";
  for (std::size_t i = 0; i < a.layers.size(); ++i) {
    const auto& x = a.layers[i];
    const auto& y = b.layers[i];
    const std::string n = "layer " + std::to_string(i) + ": ";
    if (x.type != y.type) return n + "type";
    if (x.caption != y.caption) return n + "caption " + x.caption + " vs " + y.caption;
    if (x.text != y.text) return n + "text";
    if (x.textPos != y.textPos) return n + "text position";
    if (!(x.textBox == y.textBox)) return n + "text box";
    if (x.textImages != y.textImages) return n + "text images";
    if (x.pixels != y.pixels) return n + "pixels";
  }
  if (a.selections != b.selections) return "selections";
  if (a.selectionOn != b.selectionOn) return "selection shown";
  if (a.active != b.active) return "active layer";
  if (a.merged != b.merged) return "merged level 0";
  return "";
}

// Commits a text as the text tool does: drawn and recorded, then stored in the layer.
bool commitText(ReplayDoc& d, std::u16string_view chars, TPoint pos, bool newLayer,
                bool mask = false) {
  auto runs = fakeText(chars, 12);
  runs->FMask = mask;
  const Integer idx = d.paper->ActiveLayer();
  CLayerData* ld = d.paper->getLayer(idx);
  // The box starts as the one stored in the layer, is handed to the draw call, and the same
  // variable goes back into the layer below.
  sBox box = ld->textBox();
  // On failure the function leaves before the layer's text, position, box and caption are set.
  if (!d.paper->eventDrawText(idx, runs.get(), pos, box, true, newLayer, false)) return false;
  // Text drawn as a selection does not become the layer's own text, so the layer keeps the text
  // and caption it had.
  if (mask) return true;
  // The layer gets its own list, because runs is released when this function returns.
  auto copy = std::make_shared<TFontList>();
  copy->copyAll(runs.get());
  ld->setTextList(copy);
  ld->setTextDstPos(pos);
  ld->setTextBox(box);
  // The caption follows the text, and snapshots compare captions, so a replay has to arrive at the
  // same one.
  ld->setCaption(utf16ToUtf8(copy->getText()));
  return true;
}

// A text layer above the active one, unrecorded, as the text tool makes it.
bool addTextLayer(ReplayDoc& d) {
  const Integer at = d.paper->ActiveLayer() + 1;
  const sSize s = d.paper->PaperSize();
  if (!d.paper->eventLayerAddEx(d.paper->FlowImage(), at, s.x, s.y, LM_STD, 255, 0x00FFFFFFu,
                                "テキスト", true, false))
    return false;
  // Relies on the add call having made the new layer the active one. The type must be set before
  // commitText runs, which also picks its layer through ActiveLayer().
  d.paper->getLayer(d.paper->ActiveLayer())->setLayerType(ltText);
  return true;
}

TEST(EventTextReplay, TypedTextReplaysStepByStep) {
  FakeGlyphEngine glyphs;
  // Declared after the engine, so it is destroyed first and the engine outlives the scope that
  // points to it.
  ScopedGlyphEngine scope(&glyphs);
  recordAndReplaySteps<ReplayedText>(
      {
          {"new text",
           [](ReplayDoc& d) {
             // The layer was added unrecorded, so newLayer is true here and the draw call has to
             // record the layer's creation as well. A failed add stops the step before any text is
             // drawn.
             return addTextLayer(d) && commitText(d, u"Ab\r\nc", {6, 20}, true);
           }},
          {"edited text",
           [](ReplayDoc& d) {
             // No layer is added, so this replaces the text of the layer the previous step left
             // active, with longer lines and a new position.
             return commitText(d, u"Abcd\r\nef", {9, 24}, false);
           }},
          {"text moved", [](ReplayDoc& d) { return d.paper->eventTextMove(1, 5, 0, true); }},
          {"second text layer",
           [](ReplayDoc& d) {
             return addTextLayer(d) && commitText(d, u"xyz", {30, 12}, true);
           }},
          {"text as the selection",
           [](ReplayDoc& d) {
             // The last argument makes this a selection: the active layer keeps "xyz", and the
             // effect shows in the selections part of the snapshot.
             return commitText(d, u"Sel", {4, 40}, false, true);
           }},
          {"text made raster", [](ReplayDoc& d) { return d.paper->eventRasterizeText(1, true); }},
      },
      64, 48, "text.zv6", textReplayDiff, [](ReplayDoc&) {}, false);
}

}  // namespace
}  // namespace vg::test
