// Selection commands under a refusing allocator: every request in turn is refused once, and
// each command either completes or answers false with the document as it was and nothing
// recorded. This file replaces the global allocator, so it runs as a program of its own.
#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include "../support/hooks.h"
#include "../support/refusingAllocator.h"
#include "document/paper.h"
#include "layers/maskData.h"

namespace {

// Set for the span in which requests are counted. The refusal itself clears it, so finding it
// still set after a command means that nothing was refused.
bool gArmed = false;
// The number of the armed request to refuse, counted down; 1 refuses the very next one.
int gCountdown = 0;

}  // namespace

// Refuses one request and then disarms, so that the command's own cleanup can allocate again. With
// a countdown of 3 the first two requests bring it to 2 and 1 and pass, and the third reaches 0
// and is refused. Unarmed requests leave the countdown alone because the first test ends the
// expression early.
bool vg::test::refuseAllocation(std::size_t) {
  if (!gArmed || --gCountdown > 0) return false;
  gArmed = false;
  return true;
}

namespace vg {
namespace {

// A plain global counter: the recorder belongs to the paper, and counting must not make requests
// of its own.
int gEvents = 0;

// Counts the events without allocating.
struct CountingRecorder final : IPaperRecorder {
  bool startRecording(TStroke*, Integer, Integer) override { return true; }
  void pushEventBegin() override {}
  void pushEventCreatePaperEx(Integer, Integer, Integer, Integer, Integer, bool, bool,
                              Word) override {}
  void pushEventPaperColor(Cardinal) override {}
  void pushEventLayerTrans(Integer, Byte) override {}
  void pushEventGroupIn(Integer, bool, Integer, const Byte*, const Byte*) override {}
  // Only the selection and layer commands count, since those are what the tests run; the calls
  // above are accepted and ignored.
  void pushEventSelectCmd(Integer, Integer, Integer) override { ++gEvents; }
  void pushEventSelectCmdData2(Integer, Integer, Cardinal, Cardinal, Integer) override {
    ++gEvents;
  }
  void pushEventLayerCmd(Integer, Integer, Integer) override { ++gEvents; }
};

// Member order matters: the hooks come before the paper, so it is built with the counting recorder
// and destroyed while the hooks still stand.
struct MemDoc {
  test::ScopedHooks hooks{[](platform::Hooks& h) {
    h.showWarning = [](std::u16string_view) {};
    h.debugOutput = [](std::string_view) {};
    h.createPaperRecorder = [](TPaper&) -> std::unique_ptr<IPaperRecorder> {
      return std::make_unique<CountingRecorder>();
    };
  }};
  std::unique_ptr<TPaper> paper = std::make_unique<TPaper>(nullptr, 64, 64, nullptr, 0);
  TStroke stroke;
  MemDoc() {
    paper->eventEditCreate("m", paper->FlowImage(), 70, 50, 72, false, false);
    paper->setActiveStroke(&stroke);
    CLayerData* ld = paper->getLayer(0);
    // The alpha changes from pixel to pixel, for example (10 * 7 + 5 * 3) & 255 = 85 at (10, 5),
    // so even a partial cut shows up in the comparison.
    for (Integer y = 0; y < 50; ++y)
      for (Integer x = 0; x < 70; ++x)
        ld->Image()->setPixel(x, y, (Cardinal((x * 7 + y * 3) & 0xFF) << 24) | 0x123456u);
    ld->updateMipmapCaches(true);
    auto md = std::make_unique<CMaskData>(0, 70, 50);
    // The selection is graded, not just 0 or 255: (10, 12) holds 120, and (16, 16) wraps from 256
    // to 0.
    for (Integer y = 5; y < 40; ++y)
      for (Integer x = 3; x < 66; ++x) md->Image()->setPixel(x, y, Cardinal((x * y) & 0xFF));
    md->updateMipmap();
    paper->__getMaskMngr()->replaceAt(0, std::move(md));
    paper->EnableSelection();
    // Comes last, so that events from the setup are not counted against the command.
    gEvents = 0;
  }
  std::vector<Cardinal> pixels() const {
    std::vector<Cardinal> v;
    const CBlockVMTC* img = paper->getLayer(0)->Image();
    for (Integer y = 0; y < img->Height(); ++y)
      for (Integer x = 0; x < img->Width(); ++x) v.push_back(img->getColor(x, y));
    return v;
  }
  Integer undoCount() const { return paper->getUndoMngr()->getUndoCnt(); }
};

// Runs ACommand with the k-th request refused, k = 1, 2, ... until a run needs no refusal;
// every refused run that answers false is checked by ACheck.
template <class Command, class Check>
void everyRefusal(Command ACommand, Check ACheck) {
  // The bound only ends the loop for a command that never gets through; that case is reported as a
  // failure below.
  for (int k = 1; k < 100000; ++k) {
    // A new document for each k gives every run the same start. It is built unarmed, so k counts
    // the command's requests alone.
    MemDoc d;
    gCountdown = k;
    gArmed = true;
    const bool ok = ACommand(d);
    // Has to be read before the next line disarms, which in turn must precede ACheck, as the
    // checks allocate too.
    const bool refused = !gArmed;
    gArmed = false;
    if (!ok) ACheck(d, k);
    // With n requests in the command, run n + 1 is the first without a refusal; it has to succeed
    // and ends the search.
    if (!refused) {
      EXPECT_TRUE(ok);
      return;
    }
  }
  ADD_FAILURE() << "no run completed";
}

TEST(SelectionMemory, CutChangesNothingWhenItFails) {
  // Taken from a separate document, which works because MemDoc always paints the same pixels.
  const std::vector<Cardinal> before = MemDoc().pixels();
  everyRefusal(
      [](MemDoc& d) { return d.paper->eventEditCutLayer(d.paper->FlowImage(), 0, -1, true); },
      [&](MemDoc& d, int k) {
        EXPECT_EQ(d.pixels(), before) << k;
        EXPECT_EQ(gEvents, 0) << k;
        EXPECT_EQ(d.undoCount(), 0) << k;
      });
}

TEST(SelectionMemory, SplitChangesNothingWhenItFails) {
  const std::vector<Cardinal> before = MemDoc().pixels();
  everyRefusal(
      [](MemDoc& d) {
        return d.paper->eventSelectSplitLayer(d.paper->FlowImage(), 0, -1, 1, false, true);
      },
      [&](MemDoc& d, int k) {
        // Checked as well as the pixels, which are read from layer 0 only and would not show a
        // second layer left behind.
        EXPECT_EQ(d.paper->getLayerCount(), 1) << k;
        EXPECT_EQ(d.pixels(), before) << k;
        EXPECT_EQ(gEvents, 0) << k;
        EXPECT_EQ(d.undoCount(), 0) << k;
      });
}

TEST(SelectionMemory, FromLayerLeavesTheListWhenItFails) {
  everyRefusal(
      [](MemDoc& d) {
        return d.paper->eventSelectFromLayer(d.paper->FlowImage(), 0, -1, mlcMask, matNew, true);
      },
      [&](MemDoc& d, int k) {
        // The one entry is the selection MemDoc put in; a half-finished new one would make it two.
        EXPECT_EQ(d.paper->getMaskCount(), 1) << k;
        EXPECT_EQ(gEvents, 0) << k;
        EXPECT_EQ(d.undoCount(), 0) << k;
      });
}

TEST(SelectionMemory, FailedDeselectKeepsTheHistory) {
  everyRefusal(
      [](MemDoc& d) {
        // A step in the history first (unarmed), then the deselect.
        const bool armed = gArmed;
        // The setup step runs unarmed and so does not use up the countdown; k still counts only
        // the deselect's requests.
        gArmed = false;
        d.paper->eventMaskEnable(true, true);
        gArmed = armed;
        return d.paper->eventSelectDelete(d.paper->FlowImage(), 0, true);
      },
      [&](MemDoc& d, int k) {
        // Exactly the setup step remains: 0 would mean the history was lost, 2 that the failed
        // deselect was recorded.
        EXPECT_EQ(d.undoCount(), 1) << k;
        EXPECT_TRUE(d.paper->getActiveMaskData()->hasMask()) << k;
      });
}

}  // namespace
}  // namespace vg
