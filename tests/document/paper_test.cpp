/*
 * Checks a TPaper's state and its answers to changes, from construction to the gradation settings.
 * Cases build their paper through makePaper, passing a settings or owner object where defaults
 * will not do, then call the paper directly and read the result back through its getters or the
 * merged image. Settings, owners and hooks are set up ahead of the paper, because construction
 * already uses them: the recorder starts there and a failing hook stops the build.
 */
#include "document/paper.h"

#include <gtest/gtest.h>

#include <memory>

#include <new>

#include "paperFixture.h"
#include "platform/warning.h"
#include "support/hooks.h"

namespace vg {
namespace {

using test::makePaper;

TEST(Paper, NewDocumentIsEmptyWhiteCurrentGeneration) {
  auto p = makePaper();
  EXPECT_EQ(p->getLayerCount(), 0);
  EXPECT_EQ(p->PaperSize(), (sSize{0, 0}));
  EXPECT_EQ(p->CanvasColor(), 0xFFFFFFu);
  EXPECT_TRUE(p->isVisCanvasColor());
  EXPECT_FALSE(p->isVisBGPattern());
  EXPECT_EQ(p->getActPaintLevel(), PAINT_LEVEL_kX6);
  EXPECT_EQ(p->getMaxPaintLevel(), PAINT_LEVEL_kX6);
  EXPECT_EQ(p->LayerBindVersion(), 0xC0000u);
  EXPECT_TRUE(p->MergeLayerFunction() == &TPaper::MergeLayerLevel);
  EXPECT_EQ(p->EditMode(), emLayerImage);
  EXPECT_FALSE(p->Ready());
  EXPECT_TRUE(p->ThreadUpdateEvent().isSet());
  EXPECT_EQ(p->FlowImage()->LayerIndex(), -1);
  EXPECT_EQ(p->FlowImage()->ImageType(), fitEmpty);
  // A nonzero marker: getMaxSize must answer false without layers and also leave its argument
  // untouched, which a 0 x 0 start could not tell from a cleared result.
  sSize s{7, 9};
  EXPECT_FALSE(p->getMaxSize(s));
  EXPECT_EQ(s, (sSize{7, 9}));
  EXPECT_EQ(p->GetParentLayersetSheetColorInfo(-1).SheetColor, lscNone);
}

TEST(Paper, BindVersionChoosesGenerationAndRecompositesOnlyOnChange) {
  auto p = makePaper();
  ASSERT_TRUE(p->changePaperSize(p->FlowImage(), 8, 8));
  // A merged image marked by hand survives setting the version it already has.
  p->VRAM()->fillAll(0x12345678);
  // Setting the current version again must not recomposite, or the marker colour would be lost.
  p->SetLayerBindVersion(0xC0000);
  EXPECT_EQ(p->VRAM()->getColor(3, 3), 0x12345678u);
  // A real change recomposites at once: with no layers and a visible white canvas, the marker
  // gives way to opaque white.
  p->SetLayerBindVersion(0x40000);
  EXPECT_TRUE(p->MergeLayerFunction() == &TPaper::MergeLayerLevelOld);
  EXPECT_EQ(p->VRAM()->getColor(3, 3), 0xFFFFFFFFu);
  // The border between generations lies exactly here: 0x40000 still takes the old merge function,
  // 0x40001 the current one.
  p->SetLayerBindVersion(0x40001);
  EXPECT_TRUE(p->MergeLayerFunction() == &TPaper::MergeLayerLevel);
  EXPECT_EQ(p->__getLayerMngr()->BindVersion(), 0x40001u);
}

TEST(Paper, EventUndoDepthIsUndoMaxPlus34AtLeast8) {
  struct Row {
    Integer undoMax, depth;
  };
  // The rows sit around the floor: -30 + 34 = 4 is raised to 8, -26 gives 8 exactly, and -25 is
  // the first to exceed it with 9.
  for (const Row r : {Row{-30, 8}, Row{-26, 8}, Row{-25, 9}, Row{100, 134}, Row{1, 35}}) {
    test::TestSettings s;
    s.undo = r.undoMax;
    EXPECT_EQ(makePaper(&s)->getEventUndoDepth(), r.depth) << r.undoMax;
  }
}

TEST(Paper, SwitchVisCanvasColorOnlyForWhite) {
  auto p = makePaper();
  p->changePaperSize(p->FlowImage(), 4, 4);
  EXPECT_FALSE(p->switchVisCanvasColor(true, false, true, false));  // nothing differs
  // The first two arguments are the wanted visibility of canvas colour and background pattern;
  // both differ from the current state here, so the switch takes place and answers true.
  EXPECT_TRUE(p->switchVisCanvasColor(false, true, true, true));
  EXPECT_FALSE(p->isVisCanvasColor());
  EXPECT_TRUE(p->isVisBGPattern());
  // Without the canvas colour an empty document merges to clear pixels, and the whole 4 x 4 paper
  // counts as updated.
  EXPECT_EQ(p->VRAM()->getColor(0, 0), kClearPixel);
  EXPECT_EQ(p->LastUpdateRect(), (sRect{0, 0, 4, 4}));
  // One step off white in a single component is enough to refuse the switch, so the flags keep the
  // values from the call before.
  p->changePaperColor(0xFEFFFF);
  EXPECT_FALSE(p->switchVisCanvasColor(true, false, true, false));
  EXPECT_FALSE(p->isVisCanvasColor());
  EXPECT_TRUE(p->isVisBGPattern());
}

// The memory estimate: 17 bytes a pixel of the full-size merged image and a third of that,
// the layers, the selection list and the undo history; an undo step adds its bytes to both the
// undo part and the total.
TEST(Paper, UsedMemoryAddsMergedImagesLayersSelectionsAndUndo) {
  auto p = makePaper();
  // 3 x 3 is 9 pixels: 9 * 17 = 153 bytes for the full-size image and 153 / 3 = 51 for the third,
  // the two constants in the sum below.
  p->eventEditCreate("doc", p->FlowImage(), 3, 3, 72, false, false);
  std::uint64_t layers = 0, undo = 0;
  const std::uint64_t total = p->UsedMemory(layers, undo);
  EXPECT_EQ(layers, p->__getLayerMngr()->calcMemSize());
  EXPECT_EQ(undo, p->calcUndoMemSize());
  EXPECT_EQ(total, 153u + 51u + layers + p->__getMaskMngr()->calcMemSize() + undo);

  test::DocBuilder doc(64, 64);  // a first layer of random pixels
  TPaper* big = doc.paper.get();
  std::uint64_t l0 = 0, u0 = 0;
  const std::uint64_t t0 = big->UsedMemory(l0, u0);
  ASSERT_TRUE(big->pushUndo(0, udcnImageBox));
  std::uint64_t l1 = 0, u1 = 0;
  const std::uint64_t t1 = big->UsedMemory(l1, u1);
  EXPECT_GT(u1, u0);
  // The layer part is compared as a difference too, since only the change in total matters; the
  // selection list must contribute the same to both readings.
  EXPECT_EQ(t1 - t0, (u1 - u0) + (l1 - l0));
}

TEST(Paper, CaptionNamesFileAndMode) {
  struct Row {
    TPaperMode mode;
    bool locked, fullPath;
    const char* caption;
  };
  // PM_SHUTDOWN adds no mark, just like PM_NORMAL. In network mode the space before the lock mark
  // stays when the paper is not locked, hence the two spaces in the fifth row.
  const Row rows[] = {
      {PM_NORMAL, false, false, "pic.kxi"},
      {PM_SHUTDOWN, false, false, "pic.kxi"},
      {PM_NETWORK, true, false, "pic.kxi( ネットワーク 保護 )"},
      {PM_NORMAL, true, false, "pic.kxi( 保護 )"},
      {PM_NETWORK, false, false, "pic.kxi( ネットワーク  )"},
      {PM_NORMAL, false, true, "/home/a/pic.kxi"},
  };
  for (const Row& r : rows) {
    test::TestSettings s;
    s.fullPath = r.fullPath;
    auto p = makePaper(&s);
    p->setFilename("/home/a/pic.kxi");
    p->setPaperMode(r.mode);
    p->setLockedMode(r.locked);
    EXPECT_EQ(p->GetCaption(), r.caption);
  }
}

TEST(Paper, ActiveStrokeFollowsThePlayback) {
  test::TestOwner owner;
  auto p = makePaper(nullptr, &owner);
  EXPECT_EQ(p->getActiveStroke(), &owner.tool);
  // Playback alone does not change the stroke: a player must be attached and must have a stroke,
  // otherwise the tool's stroke is used.
  owner.playing = true;  // playing, but no player exists
  EXPECT_EQ(p->getActiveStroke(), &owner.tool);
  auto player = std::make_unique<test::TestPlayer>();
  TStroke played;
  // The paper takes ownership of the player, so this raw pointer is kept to change it afterwards.
  test::TestPlayer* pl = player.get();
  p->attachEventPlayer(std::move(player));
  EXPECT_EQ(p->getActiveStroke(), &owner.tool);  // the player has no stroke yet
  pl->stroke = &played;
  EXPECT_EQ(p->getActiveStroke(), &played);
  // This event type selects the legacy stroke even though the attached player still has one.
  owner.type = evtDUD;
  EXPECT_EQ(p->getActiveStroke(), &owner.legacy);
}

TEST(Paper, CreateWithoutMaskListRecorderOrRulerListBuildsNoDocument) {
  using Change = void (*)(platform::Hooks&);
  // Each entry breaks one factory. A null result and a thrown bad_alloc must look the same to the
  // caller: construction throws bad_alloc and no paper comes out.
  const Change failing[] = {
      [](platform::Hooks& h) {
        h.createMaskMngr = [](Integer) -> std::unique_ptr<CMaskMngr> { return nullptr; };
      },
      [](platform::Hooks& h) {
        h.createMaskMngr = [](Integer) -> std::unique_ptr<CMaskMngr> { throw std::bad_alloc(); };
      },
      [](platform::Hooks& h) {
        h.createPaperRecorder = [](TPaper&) -> std::unique_ptr<IPaperRecorder> { return nullptr; };
      },
      [](platform::Hooks& h) {
        h.createPaperRecorder = [](TPaper&) -> std::unique_ptr<IPaperRecorder> {
          throw std::bad_alloc();
        };
      },
      [](platform::Hooks& h) {
        h.createRulerList = []() -> std::unique_ptr<IRulerList> { return nullptr; };
      },
  };
  for (Change change : failing) {
    // The change lasts for one round, so the rounds do not mix and the build after the loop runs
    // without any of them.
    test::ScopedHooks hooks(change);
    std::unique_ptr<TPaper> p;
    EXPECT_THROW(p = makePaper(), std::bad_alloc);
    EXPECT_EQ(p, nullptr);
  }
  // The counterpart to the failures: the same call with the hooks left alone succeeds, so the
  // throws above come from the changed factory.
  const auto p = makePaper();
  ASSERT_NE(p, nullptr);
  ASSERT_NE(p->__getMaskMngr(), nullptr);
  EXPECT_EQ(p->maskMngr(), p->__getMaskMngr());
  EXPECT_EQ(p->__getMaskMngr()->MaxPreviewSize(), (sSize{64, 64}));
}

TEST(Paper, CreateStartsRecordingWithTheUndoDepth) {
  // The spy has to be in place before makePaper, because recording starts while the paper is
  // built.
  test::SpyScope spy;
  test::TestSettings s;
  s.undo = 10;
  auto p = makePaper(&s);
  ASSERT_EQ(test::recorderLog().size(), 1u);
  // An undo setting of 10 gives a depth of 10 + 34 = 44, which is passed for both numbers.
  EXPECT_EQ(test::recorderLog()[0], "start 44 44");
}

// Starts empty and is filled only by the hook in the test below, which relies on that for its
// count of three.
std::vector<std::u16string> gWarnings;

TEST(Paper, ErrorHandlersWarnAndNameTheException) {
  auto capture = std::make_unique<test::ScopedHooks>([](platform::Hooks& h) {
    h.showWarning = [](std::u16string_view t) { gWarnings.emplace_back(t); };
  });
  TPaper::err_memHandler();
  try {
    throw std::runtime_error("boom");
  } catch (...) {
    // Must run inside the catch block: it gets no argument and takes the message from the
    // exception being handled. It warns twice, first with the general text and then with the
    // exception's own.
    TPaper::err_stdHandler();
  }
  // Held by pointer so that the capture can end here, before the checks.
  capture.reset();
  ASSERT_EQ(gWarnings.size(), 3u);
  EXPECT_EQ(gWarnings[0], kMemoryFailText);
  EXPECT_EQ(gWarnings[1], kExceptionFailText);
  EXPECT_EQ(gWarnings[2], u"boom");
}

TEST(Paper, GradationKeepsFixedEndPointsAndAttributes) {
  auto p = makePaper();
  // End points are stored in 16.16 fixed point: 3 * 65536 = 196608 and -1 * 65536 = -65536. The
  // float overload below scales alike, so 0.5 becomes 32768 and -0.25 becomes -16384.
  p->setGradation(TPoint{3, 4}, TPoint{-1, 0});
  TPoint a, b;
  p->getGradationFX(a, b);
  EXPECT_EQ(a, (TPoint{196608, 262144}));
  EXPECT_EQ(b, (TPoint{-65536, 0}));
  p->setGradation(TPointF{0.5f, -0.25f}, TPointF{1.0f, 2.0f});
  p->getGradationFX(a, b);
  EXPECT_EQ(a, (TPoint{32768, -16384}));
  // Packed attributes: type, map, repeat in bytes 1..3, the count at byte 4.
  p->dispatchGradType(0x0000000500010200ull);
  const SGradAttr g = p->getGradType();
  EXPECT_EQ(g.gradType, gtGrade);
  EXPECT_EQ(g.gradMap, gmReturn);
  EXPECT_EQ(g.gradRep, grTimes);
  EXPECT_EQ(g.gradRepCnt, 5);
  p->dispatchDefaultGradType();
  EXPECT_EQ(p->getGradType(), initGradAttr());
}

}  // namespace
}  // namespace vg
