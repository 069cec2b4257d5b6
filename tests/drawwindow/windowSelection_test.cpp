// The window's selection keys and the outline toggle reach the document: Alt subtracts from
// the selection, and the toggle is a recorded edit.
#include <gtest/gtest.h>

#include "document/paper.h"
#include "inputFixture.h"
#include "layers/maskData.h"
#include "platform/platform.h"
#include "support/hooks.h"

namespace vg {
namespace {

// The recorder is created behind the paper's hook where the test cannot reach it, so the log sits
// in a function-local static that both sides share. It outlives a single test, which is why the
// test clears it first.
std::vector<std::string>& selectionEvents() {
  static std::vector<std::string> log;
  return log;
}

struct SelectionRecorder final : IPaperRecorder {
  bool startRecording(TStroke*, Integer, Integer) override { return true; }
  void pushEventBegin() override {}
  void pushEventCreatePaperEx(Integer, Integer, Integer, Integer, Integer, bool, bool,
                              Word) override {}
  void pushEventPaperColor(Cardinal) override {}
  void pushEventLayerTrans(Integer, Byte) override {}
  void pushEventGroupIn(Integer, bool, Integer, const Byte*, const Byte*) override {}
  void pushEventSelectCmdData2(Integer i, Integer m, Cardinal d0, Cardinal d1,
                               Integer code) override {
    // An entry is the five arguments in call order, joined by spaces: the index, m, the two data
    // words and the code last.
    selectionEvents().push_back(std::to_string(i) + " " + std::to_string(m) + " " +
                                std::to_string(d0) + " " + std::to_string(d1) + " " +
                                std::to_string(code));
  }
};

bool altHeld(int vk) { return vk == platform::kVkMenu; }

struct WandTools final : IInputTools {
  std::vector<Integer> addTypes;
  bool magicWand(TPoint, Byte t, bool) override {
    addTypes.push_back(t);
    return true;
  }
};

TEST(WindowSelection, AltSubtractsAndTheOutlineToggleIsRecorded) {
  selectionEvents().clear();
  // The factory is hooked before the window is built, so a recorder created while the window sets
  // up its document is already this one.
  test::ScopedHooks hooks([](platform::Hooks& h) {
    h.createPaperRecorder = [](TPaper&) -> std::unique_ptr<IPaperRecorder> {
      return std::make_unique<SelectionRecorder>();
    };
  });
  test::Window t;
  TPaper* p = t.w->Paper();
  ASSERT_NE(p, nullptr);
  // Without a selection image the toggle changes nothing but is written (group 10, code 13).
  t.in().SwitchSelectionEdgeVisibility();
  EXPECT_EQ(selectionEvents(), std::vector<std::string>{"0 0 0 0 13"});

  auto md = std::make_unique<CMaskData>(0, 80, 60);
  sBox b{10, 10, 20, 20};
  md->Image()->fillArea(&b, 255);
  md->updateMipmap();
  p->__getMaskMngr()->replaceAt(0, std::move(md));
  p->EnableSelection();
  t.in().SwitchSelectionEdgeVisibility();
  EXPECT_FALSE(p->isMaskVisible());
  // The two data words differ in the lowest bit alone: 65537 is 0x10001 and 65536 is 0x10000.
  EXPECT_EQ(selectionEvents().back(), "0 0 65537 65536 13");

  WandTools tools;
  t.in().setTools(&tools);
  t.palette.sub = tskMagicWand;
  t.in().updateEventProcs(false);
  const TPoint c = t.at(15, 15);
  {
    // The key hook is confined to this block, so the first click finds Alt held and asks for
    // matSub, while the second runs without the hook and asks for matNew.
    test::ScopedHooks keys([](platform::Hooks& h) { h.isKeyDown = &altHeld; });
    t.in().FormMouseDown(mbLeft, ssLeft | ssAlt, c.x, c.y);
    t.in().FormMouseUp(mbLeft, ssLeft | ssAlt, c.x, c.y);
  }
  t.in().FormMouseDown(mbLeft, ssLeft, c.x, c.y);
  t.in().FormMouseUp(mbLeft, ssLeft, c.x, c.y);
  EXPECT_EQ(tools.addTypes, (std::vector<Integer>{matSub, matNew}));
  // The local tools are destroyed before the window, so the input must be handed back the window's
  // own tools first.
  t.in().setTools(&t.tools);
}

}  // namespace
}  // namespace vg
