// Whole-layer commands: one layer, one layer inside a saved selection, the visible layers and
// the whole canvas; their events, their undo steps, and what they leave alone.
#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "document/paper.h"
#include "paperFixture.h"

namespace vg {
namespace {

// A ruler list that logs the transforms it is asked for: "rotate 50.5,25 180 copy".
std::vector<std::string>& layerCmdRulerLog() {
  // The static is built on the first call and shared by every list, so a list made by a copying
  // transform logs into the same place as its source.
  static std::vector<std::string> log;
  return log;
}

// It reports no rulers, yet the canvas commands below still hand it their transforms, so the log
// shows what was requested without any real ruler.
class LoggingRulerList final : public IRulerList {
 public:
  Integer getCount() const override { return 0; }
  std::unique_ptr<IRulerList> transformAll(const SRulerListTransform& t, bool copy) override {
    // The name is picked by using t.kind as an index, so this order must follow the kind's numeric
    // values, and a value above 4 would read past the array.
    static const char* const kNames[] = {"size", "move", "rotate", "fliph", "flipv"};
    char buf[96];
    // %g drops trailing zeros: a point of 50.5 and 20.0 with no offset, turned by 180 as a copy,
    // becomes "rotate 50.5,20 0,0 180 copy".
    std::snprintf(buf, sizeof buf, "%s %g,%g %d,%d %d%s", kNames[t.kind], double(t.point.x),
                  double(t.point.y), t.offset.x, t.offset.y, t.degrees, copy ? " copy" : "");
    layerCmdRulerLog().push_back(buf);
    // A copying transform gives back a new list, while an in-place one gives back null, so a null
    // result here does not mean failure.
    return copy ? std::make_unique<LoggingRulerList>() : nullptr;
  }
};

// The spy recorder and the logging ruler list for every document made in the scope.
struct CmdScope {
  // Members are initialised before this body runs, so the hooks are already installed when the
  // logs are emptied. Declare the scope ahead of the document, or the document is built without
  // these two factories.
  CmdScope() {
    test::recorderLog().clear();
    layerCmdRulerLog().clear();
  }
  test::ScopedHooks hooks{[](platform::Hooks& h) {
    h.createPaperRecorder = [](TPaper& p) -> std::unique_ptr<IPaperRecorder> {
      return std::make_unique<test::SpyRecorder>(p);
    };
    h.createRulerList = []() -> std::unique_ptr<IRulerList> {
      return std::make_unique<LoggingRulerList>();
    };
  }};
};

// Pixels are stored row by row, so (x, y) is at index y * Width + x. The negative test below
// relies on that order to look up single pixels.
std::vector<Cardinal> layerCmdPixels(const CLayerData* ld) {
  std::vector<Cardinal> v;
  const CBlockVMTC* img = ld->Image();
  for (Integer y = 0; y < img->Height(); ++y)
    for (Integer x = 0; x < img->Width(); ++x) v.push_back(img->PixelGet(x, y));
  return v;
}

// A saved selection covering the paper box (x, y, w, h) fully, as the active one.
void selectPaperBox(TPaper& p, sBox b) {
  // The mask is as large as the paper, so the box must lie inside it. The bounds are half open:
  // {5, 6, 20, 10} fills x 5 to 24 and y 6 to 15.
  const sSize s = p.PaperSize();
  auto md = std::make_unique<CMaskData>(0, s.x, s.y);
  for (Integer y = b.y; y < b.y + b.h; ++y)
    for (Integer x = b.x; x < b.x + b.w; ++x) md->Image()->setPixel(x, y, 255);
  // The mipmap is refreshed after the last direct pixel write and before the mask is handed over,
  // because md is null after the move.
  md->updateMipmap();
  // The mask goes into slot 0 first and is then made current, so later calls find the filled mask
  // there.
  p.__getMaskMngr()->replaceAt(0, std::move(md));
  p.__getMaskMngr()->setCurIndex(0);
}

TEST(PaperLayerCmd, OneLayerCommandsWriteTheirCodeAndUndoInOneStep) {
  // The alpha negative has no event: it must still change the pixels and leave one undo step, but
  // write nothing to the recorder log.
  struct Row {
    udCmdName cmd;
    const char* event;  // nullptr: none
  };
  const Row rows[] = {{udcnCmdFlipLR, "layercmd 0 0 32"},
                      {udcnCmdFlipTB, "layercmd 0 0 33"},
                      {udcnCmdRot180, "layercmd 0 0 34"},
                      {udcnCmdNot, "layercmd 0 0 35"},
                      {udcnCmdNotAlpha, nullptr}};
  // Each row gets its own scope and document, so the undo count of 1 checked below belongs to that
  // command alone.
  for (const Row& r : rows) {
    CmdScope scope;
    test::DocBuilder d(40, 30);
    TPaper& p = *d.paper;
    const auto before = layerCmdPixels(d.at(0));
    test::recorderLog().clear();
    ASSERT_TRUE(p.eventLayerCmd(p.FlowImage(), 0, r.cmd, true)) << r.cmd;
    // Without this check a command that did nothing would also pass the undo comparison below.
    EXPECT_NE(layerCmdPixels(d.at(0)), before) << r.cmd;
    if (r.event != nullptr)
      EXPECT_EQ(test::recorderLog(), std::vector<std::string>{r.event});
    else
      EXPECT_TRUE(test::recorderLog().empty()) << r.cmd;
    ASSERT_EQ(p.getUndoMngr()->getUndoCnt(), 1) << r.cmd;
    ASSERT_TRUE(test::undoOnce(p)) << r.cmd;
    EXPECT_EQ(layerCmdPixels(d.at(0)), before) << r.cmd;
  }
  // The document has a single layer, so index 5 does not exist: the command must fail and log
  // nothing.
  CmdScope scope;
  test::DocBuilder d(8, 8);
  test::recorderLog().clear();
  EXPECT_FALSE(d.paper->eventLayerCmd(d.paper->FlowImage(), 5, udcnCmdFlipLR, true));
  EXPECT_TRUE(test::recorderLog().empty());
}

TEST(PaperLayerCmd, AnEmptySelectionGivesTheWholeLayerCommand) {
  CmdScope scope;
  test::DocBuilder d(32, 32);
  TPaper& p = *d.paper;
  test::recorderLog().clear();
  // The list's one entry has no channel.
  ASSERT_TRUE(p.eventLayerCmdEx(p.FlowImage(), 0, -1, udcnCmdFlipTB, true, true));
  // The event has the plain layercmd form and code 33, the same as the whole-layer flip in the
  // table above, not the layercmdex form used with a selection.
  EXPECT_EQ(test::recorderLog(), std::vector<std::string>{"layercmd 0 0 33"});
}

TEST(PaperLayerCmd, NegativeInsideASelectionTwiceRestoresAndKeepsAlpha) {
  CmdScope scope;
  test::DocBuilder d(48, 40);
  TPaper& p = *d.paper;
  // The builder filled the layer after the flow image took it.
  p.EventLayerActive(p.FlowImage(), 0, emLayerImage);
  // The box covers paper x 5 to 24 and y 6 to 15, the same limits the inside test below uses.
  selectPaperBox(p, {5, 6, 20, 10});
  const auto before = layerCmdPixels(d.at(0));
  test::recorderLog().clear();
  ASSERT_TRUE(p.eventLayerCmdEx(p.FlowImage(), 0, -1, udcnCmdNot, false, true));
  EXPECT_EQ(test::recorderLog(), std::vector<std::string>{"layercmdex 0 0 0 0 51"});
  const auto once = layerCmdPixels(d.at(0));
  const CBlockVMTC* img = d.at(0)->Image();
  const TPoint vp = d.at(0)->ViewPos();
  for (Integer y = 0; y < img->Height(); ++y)
    for (Integer x = 0; x < img->Width(); ++x) {
      const std::size_t k = std::size_t(y) * std::size_t(img->Width()) + std::size_t(x);
      // The selection is laid out in paper coordinates and the pixels in the layer image's own, so
      // ViewPos is subtracted before comparing with the box.
      const Integer px = x - vp.x, py = y - vp.y;
      const bool inside = px >= 5 && px < 25 && py >= 6 && py < 16;
      EXPECT_EQ(once[k] >> 24, before[k] >> 24) << x << "," << y;
      // The colour of a fully transparent pixel is not checked after one negative; only its alpha
      // is. For a visible pixel the low 24 bits flip, so 0x102030 becomes 0xEFDFCF.
      if (inside && (before[k] >> 24) != 0) {
        EXPECT_EQ(once[k] & 0xFFFFFF, ~before[k] & 0xFFFFFF) << x << "," << y;
      }
      if (!inside) {
        EXPECT_EQ(once[k], before[k]) << x << "," << y;
      }
    }
  // Inverting twice gives back the starting pixels. A single undo then returns to the
  // once-inverted state, which shows that each call made its own undo step.
  ASSERT_TRUE(p.eventLayerCmdEx(p.FlowImage(), 0, -1, udcnCmdNot, false, true));
  EXPECT_EQ(layerCmdPixels(d.at(0)), before);
  ASSERT_TRUE(test::undoOnce(p));
  EXPECT_EQ(layerCmdPixels(d.at(0)), once);
}

TEST(PaperLayerCmd, ReplacingCommandsRefuseWrongLayersAndValues) {
  CmdScope scope;
  test::DocBuilder d(32, 32);
  TPaper& p = *d.paper;
  const Integer text = d.raster(LM_STD);
  d.at(text)->setLayerType(ltText);
  // The set stays empty, so its end entry directly follows its begin entry, and begin + 1
  // addresses it below.
  const Integer begin = d.open(LM_STD);
  d.close();
  // This layer has no painted pixels, and the Rotate2 and Zoom2 commands must refuse it even with
  // a valid angle or size.
  const Integer empty = p.CreateLayer(p.getLayerCount(), 32, 32, LM_STD, 255, true);
  test::recorderLog().clear();
  TFlowImage* f = p.FlowImage();
  EXPECT_FALSE(p.eventLayerRotate90(f, text, true, true));
  EXPECT_FALSE(p.eventLayerRotate90(f, begin, true, true));
  EXPECT_FALSE(p.eventLayerRotate90(f, begin + 1, false, true));
  EXPECT_FALSE(p.eventLayerRotate2(f, empty, 30.0f, true));
  EXPECT_FALSE(p.eventLayerZoom2(f, empty, 10, 10, true));
  // Layer 0 is a valid target, so from here on it is the value that causes the refusal: an angle
  // that is not finite, or a side of 0 or 32768.
  EXPECT_FALSE(p.eventLayerRotate(f, 0, std::numeric_limits<Single>::quiet_NaN(), true));
  EXPECT_FALSE(p.eventLayerRotate2(f, 0, std::numeric_limits<Single>::infinity(), true));
  EXPECT_FALSE(p.eventLayerZoom(f, 0, 0, 10, true));
  EXPECT_FALSE(p.eventLayerZoom2(f, 0, 10, 32768, true));
  EXPECT_TRUE(test::recorderLog().empty());
  // A refused command must leave no undo step behind, just as it leaves no event.
  EXPECT_EQ(p.getUndoMngr()->getUndoCnt(), 0);
}

TEST(PaperLayerCmd, QuarterTurnOfALayerUndoesAndRedoes) {
  CmdScope scope;
  test::DocBuilder d(40, 24);
  TPaper& p = *d.paper;
  const auto before = layerCmdPixels(d.at(0));
  const Integer id = d.at(0)->getUniqueID();
  test::recorderLog().clear();
  ASSERT_TRUE(p.eventLayerRotate90(p.FlowImage(), 0, true, true));
  EXPECT_EQ(test::recorderLog(), std::vector<std::string>{"layercmd 0 0 36"});
  // The turn puts a different layer object in the slot, and undo brings back the one with the old
  // id. Fetch the layer again through at(0) after each step instead of keeping a pointer.
  EXPECT_NE(d.at(0)->getUniqueID(), id);
  const auto turned = layerCmdPixels(d.at(0));
  ASSERT_TRUE(test::undoOnce(p));
  EXPECT_EQ(d.at(0)->getUniqueID(), id);
  EXPECT_EQ(layerCmdPixels(d.at(0)), before);
  ASSERT_TRUE(test::redoOnce(p));
  EXPECT_EQ(layerCmdPixels(d.at(0)), turned);
  test::recorderLog().clear();
  ASSERT_TRUE(p.eventLayerZoom2(p.FlowImage(), 0, 20, 12, true));
  // The event of the zoom carries the target size, 20 by 12, ahead of its code.
  EXPECT_EQ(test::recorderLog(), std::vector<std::string>{"layercmdex 0 0 20 12 41"});
}

TEST(PaperLayerCmd, AllLayerNegativeInvertsHiddenLayersAndLeavesRulersAndSelections) {
  CmdScope scope;
  test::DocBuilder d(100, 70);
  TPaper& p = *d.paper;
  d.raster(LM_STD, 255, false, false);
  selectPaperBox(p, {3, 4, 9, 5});
  const TPoint selPos = p.__getMaskMngr()->getMask(0)->viewPos();
  const auto hidden = layerCmdPixels(d.at(1));
  test::recorderLog().clear();
  ASSERT_TRUE(p.eventAllLayerCmd(p.FlowImage(), udcnCmdVisNot, true));
  EXPECT_EQ(test::recorderLog(), std::vector<std::string>{"global 35"});
  // A negative moves nothing, so the ruler list must not even be asked for a transform.
  EXPECT_TRUE(layerCmdRulerLog().empty());
  EXPECT_NE(layerCmdPixels(d.at(1)), hidden);
  EXPECT_EQ(p.__getMaskMngr()->getMask(0)->viewPos(), selPos);
  // Point (3, 4) is the top left corner of the selected box; it would read 0 had the negative
  // inverted the selection too.
  EXPECT_EQ(p.__getMaskMngr()->getMask(0)->Image()->PixelGet(3, 4), 255u);
  ASSERT_TRUE(test::undoOnce(p));
  EXPECT_EQ(layerCmdPixels(d.at(1)), hidden);
  // Outside the table with the record flag: refused, nothing written.
  test::recorderLog().clear();
  EXPECT_FALSE(p.eventAllLayerCmd(p.FlowImage(), udcnCmdFlipLR, true));
  EXPECT_FALSE(p.eventVisLayerCmd(p.FlowImage(), udcnCmdFlipLRAll, true));
  EXPECT_TRUE(test::recorderLog().empty());
}

TEST(PaperLayerCmd, HalfTurnOfTheCanvasTurnsRulersMasksAndSelectionsAboutTheCentre) {
  CmdScope scope;
  test::DocBuilder d(101, 40);
  TPaper& p = *d.paper;
  d.mask(0, 0);
  selectPaperBox(p, {0, 0, 10, 5});
  test::recorderLog().clear();
  ASSERT_TRUE(p.eventAllLayerCmd(p.FlowImage(), udcnCmdRot180All, true));
  // The width of 101 puts the centre between whole pixels, at 50.5, and the height of 40 puts it
  // at 20. The recorded form asks for a copy of the ruler list.
  EXPECT_EQ(test::recorderLog(), std::vector<std::string>{"global 47"});
  EXPECT_EQ(layerCmdRulerLog(), std::vector<std::string>{"rotate 50.5,20 0,0 180 copy"});
  // The selection's corner box is now at the far corner.
  const CMaskData* sel = p.__getMaskMngr()->getMask(0);
  // A half turn sends (x, y) to (100 - x, 39 - y). The box corners (0, 0) and (9, 4) therefore
  // land on (100, 39) and (91, 35), and the old corner is empty.
  EXPECT_EQ(sel->getMaskValue(100, 39), 255u);
  EXPECT_EQ(sel->getMaskValue(91, 35), 255u);
  EXPECT_EQ(sel->getMaskValue(0, 0), 0u);
  // Replayed, the rulers turn in place.
  layerCmdRulerLog().clear();
  ASSERT_TRUE(p.eventAllLayerCmd(p.FlowImage(), udcnCmdRot180All, false));
  EXPECT_EQ(layerCmdRulerLog(), std::vector<std::string>{"rotate 50.5,20 0,0 180"});
  // Two half turns cancel out, so the box is back at the origin. The pointer sel was taken before
  // the replay, so this read also needs the replay to keep the same mask object.
  EXPECT_EQ(sel->getMaskValue(0, 0), 255u);
}

// The undo of a visible-layer flip touches only the layers it flipped.
TEST(PaperLayerCmd, VisibleLayerMirrorUndoLeavesAHiddenLayerAlone) {
  CmdScope scope;
  test::DocBuilder d(101, 67);
  TPaper& p = *d.paper;
  // Layer 1 is hidden and layer 2 visible, so the flip must change layer 2 and skip layer 1.
  d.raster(LM_STD, 255, false, false);
  d.raster(LM_STD);
  const auto hidden = layerCmdPixels(d.at(1));
  const auto top = layerCmdPixels(d.at(2));
  test::recorderLog().clear();
  ASSERT_TRUE(p.eventVisLayerCmd(p.FlowImage(), udcnCmdVisFlipLR, true));
  EXPECT_EQ(test::recorderLog(), std::vector<std::string>{"global 16"});
  EXPECT_EQ(layerCmdPixels(d.at(1)), hidden);
  const auto flipped = layerCmdPixels(d.at(2));
  EXPECT_NE(flipped, top);
  ASSERT_TRUE(test::undoOnce(p));
  EXPECT_EQ(layerCmdPixels(d.at(1)), hidden);
  EXPECT_EQ(layerCmdPixels(d.at(2)), top);
  // Redo is checked on both layers as well, since it could touch the hidden one even when undo
  // does not.
  ASSERT_TRUE(test::redoOnce(p));
  EXPECT_EQ(layerCmdPixels(d.at(1)), hidden);
  EXPECT_EQ(layerCmdPixels(d.at(2)), flipped);
}

}  // namespace
}  // namespace vg
