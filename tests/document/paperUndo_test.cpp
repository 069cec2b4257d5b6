// The document's undo entry points: steps through TPaper kept in step with a recorder that
// counts its events, the per-layer scheme of kX1 documents, disposal and the undo count.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "document/paper.h"
#include "document/undoMngr.h"
#include "paperFixture.h"
#include "platform/platform.h"

namespace vg {
namespace {

// A recorder that counts the events that can be taken back and logs the calls the undo steps
// make.
class CountingRecorder final : public IPaperRecorder {
 public:
  static inline CountingRecorder* last = nullptr;
  explicit CountingRecorder(TPaper& p) : paper(p) { last = this; }
  ~CountingRecorder() override {
    if (last == this) last = nullptr;
  }
  bool startRecording(TStroke*, Integer, Integer) override { return true; }
  void pushEventBegin() override {}
  void pushEventCreatePaperEx(Integer, Integer, Integer, Integer, Integer, bool, bool,
                              Word) override {}
  void pushEventPaperColor(Cardinal c) override {
    // The colour is written before the undo record is pushed.
    log.push_back("color " + std::to_string(c) + " with " +
                  std::to_string(paper.getUndoMngr()->getUndoCnt()) + " records");
    event();
  }
  void pushEventLayerTrans(Integer, Byte) override { event(); }
  // "group 2 in 0000>0010": the index, the direction and every layer's level before and after.
  void pushEventGroupIn(Integer i, bool in, Integer n, const Byte* before,
                        const Byte* after) override {
    std::string s = "group " + std::to_string(i) + (in ? " in " : " out ");
    for (Integer k = 0; k < n; ++k) s += std::to_string(before[k]);
    s += ">";
    for (Integer k = 0; k < n; ++k) s += std::to_string(after[k]);
    log.push_back(s);
    event();
  }

  bool isRecording() const override { return recording; }
  Integer undoCount() const override { return undoN; }
  Integer redoCount() const override { return redoN; }
  bool undoEvent() override {
    if (undoN == 0) return false;
    --undoN;
    ++redoN;
    return true;
  }
  bool redoEvent() override {
    if (redoN == 0) return false;
    --redoN;
    ++undoN;
    return true;
  }
  void disableEnbStat() override { log.push_back("status"); }
  bool resizeUndoRing(Integer b, Integer f) override {
    ringBack = b;
    ringFore = f;
    return ringOk;
  }
  void clearUndoEvents() override { undoN = 0; }
  void clearRedoEvents() override { redoN = 0; }

  TPaper& paper;
  bool recording = true, ringOk = true;
  Integer undoN = 0, redoN = 0, ringBack = -1, ringFore = -1;
  std::vector<std::string> log;

 private:
  void event() {
    ++undoN;
    redoN = 0;
  }
};

std::vector<std::u16string>& warnings() {
  static std::vector<std::u16string> w;
  return w;
}

// A document of n layers of 16 x 16 recorded by a CountingRecorder; warnings are captured.
struct UndoPaperDoc {
  platform::Hooks oldHooks = platform::hooks();
  test::TestSettings settings;
  std::unique_ptr<TPaper> paper;

  explicit UndoPaperDoc(Integer n, Integer undoMax = 30) {
    warnings().clear();
    platform::Hooks h = oldHooks;
    h.showWarning = [](std::u16string_view t) { warnings().emplace_back(t); };
    h.createPaperRecorder = [](TPaper& p) -> std::unique_ptr<IPaperRecorder> {
      return std::make_unique<CountingRecorder>(p);
    };
    platform::installHooks(h);
    settings.undo = undoMax;
    paper = test::makePaper(&settings);
    paper->eventEditCreate("doc", paper->FlowImage(), 16, 16, 72, false, false);
    for (Integer i = 1; i < n; ++i) paper->CreateLayer(i, 16, 16, LM_STD, 255, true);
  }
  ~UndoPaperDoc() {
    paper.reset();
    platform::installHooks(oldHooks);
  }
  CountingRecorder& rec() { return *CountingRecorder::last; }
  bool undo(Integer& idx, TRect& r, udUpdateType& ut) {
    return paper->eventLayerUndo(paper->FlowImage(), idx, r, ut);
  }
  bool undo() {
    Integer idx = paper->ActiveLayer();
    TRect r{};
    udUpdateType ut = 0;
    return undo(idx, r, ut);
  }
  bool redo() {
    Integer idx = paper->ActiveLayer();
    TRect r{};
    udUpdateType ut = 0;
    return paper->eventLayerRedo(paper->FlowImage(), idx, r, ut);
  }
};

TEST(PaperUndo, CreateMakesTheManagerAndEmptyUndoChangesNothing) {
  UndoPaperDoc d(1);
  ASSERT_TRUE(d.paper->isUsingNewUndo());
  EXPECT_TRUE(d.paper->isUndoEnable());
  EXPECT_EQ(d.paper->getUndoMngr()->undoMaxCnt, 30);
  EXPECT_EQ(d.paper->getUndoMngr()->autoExtCnt, 32);
  d.paper->SetLastUpdateRect({1, 2, 3, 4});
  const Integer before = d.rec().undoN;
  EXPECT_FALSE(d.undo());
  EXPECT_FALSE(d.redo());
  EXPECT_EQ(d.rec().undoN, before);
  EXPECT_TRUE(d.rec().log.empty());
  EXPECT_EQ(d.paper->LastUpdateRect(), (TRect{1, 2, 3, 4}));
}

// The paper colour: the event is written before the record is pushed; undo and redo exchange
// the colour and take the event back and forth.
TEST(PaperUndo, PaperColorRecordsBeforeItPushes) {
  UndoPaperDoc d(1);
  ASSERT_TRUE(d.paper->EventEditPC(0x123456, true));
  ASSERT_EQ(d.rec().log, (std::vector<std::string>{"color 1193046 with 0 records"}));
  EXPECT_EQ(d.paper->getUndoMngr()->getUndoCnt(), 1);
  ASSERT_TRUE(d.undo());
  EXPECT_EQ(d.paper->CanvasColor(), 0xFFFFFFu);
  EXPECT_EQ(d.rec().undoN, 0);
  EXPECT_EQ(d.rec().log.back(), "status");
  ASSERT_TRUE(d.redo());
  EXPECT_EQ(d.paper->CanvasColor(), 0x123456u);
  EXPECT_EQ(d.rec().undoN, 1);
  EXPECT_TRUE(warnings().empty());
}

// A value step of an inactive layer makes that layer active and selected, adds udutLayer to
// its udutAll and reports the whole layer in paper coordinates.
TEST(PaperUndo, ValueStepOnAnInactiveLayerActivatesIt) {
  UndoPaperDoc d(3);
  d.paper->getLayer(1)->setViewPos({2, 3});
  ASSERT_TRUE(d.paper->EventLayerTrans(1, 40, true));
  d.paper->EventLayerActive(d.paper->FlowImage(), 2, emLayerImage);
  Integer idx = 2;
  TRect r{};
  udUpdateType ut = 0;
  ASSERT_TRUE(d.undo(idx, r, ut));
  EXPECT_EQ(idx, 1);
  EXPECT_EQ(d.paper->ActiveLayer(), 1);
  EXPECT_EQ(d.paper->selectedLayerIndexList(), (std::vector<Integer>{1}));
  EXPECT_EQ(d.paper->getLayer(1)->Opacity(), 255);
  EXPECT_TRUE(udHas(ut, udutAll));
  EXPECT_TRUE(udHas(ut, udutLayer));
  EXPECT_EQ(r, (TRect{-2, -3, 14, 13}));
  EXPECT_FALSE(d.paper->NowUndoOrRedo());
}

// The recorder one event short: 64964 is shown, the list trimmed, and the step goes on.
TEST(PaperUndo, RecorderShortOfEventsWarnsAndGoesOn) {
  UndoPaperDoc d(1);
  ASSERT_TRUE(d.paper->EventLayerTrans(0, 10, true));
  ASSERT_TRUE(d.paper->EventLayerTrans(0, 20, true));
  d.rec().undoN = 1;
  ASSERT_TRUE(d.undo());
  ASSERT_FALSE(warnings().empty());
  EXPECT_EQ(warnings()[0], kEventStateFixedText);
  EXPECT_EQ(warnings().back(), kEventStateProblemText);
  EXPECT_EQ(d.paper->getLayer(0)->Opacity(), 10);
  warnings().clear();
  // The recorder has nothing left to take back: the step is done, the answer false.
  EXPECT_FALSE(d.undo());
  EXPECT_EQ(d.paper->getLayer(0)->Opacity(), 255);
  EXPECT_EQ(warnings().back(), kUndoEventFailedText);
}

TEST(PaperUndo, UndoCountSizesTheRecorderRing) {
  struct Row {
    Integer undoMax, ring;
  };
  for (const Row row : {Row{200, 234}, Row{1, 35}}) {
    UndoPaperDoc d(1);
    d.settings.undo = row.undoMax;
    ASSERT_TRUE(d.paper->dispatchUndoCount());
    EXPECT_EQ(d.rec().ringBack, row.ring);
    EXPECT_EQ(d.rec().ringFore, row.ring);
    EXPECT_EQ(d.paper->getUndoMngr()->undoMaxCnt, row.undoMax);
  }
  UndoPaperDoc d(1);
  d.rec().ringOk = false;
  d.settings.undo = 5;
  EXPECT_FALSE(d.paper->dispatchUndoCount());
  EXPECT_EQ(d.paper->getUndoMngr()->undoMaxCnt, 30);
  EXPECT_EQ(warnings(), (std::vector<std::u16string>{std::u16string(kUndoCountFailedText)}));
}

// Without the document's manager (kX1) the document's pushes store nothing and the layers keep
// their own image steps.
TEST(PaperUndo, PerLayerSchemeWithoutTheManager) {
  const platform::Hooks saved = platform::hooks();
  installLayerUndoMngr();
  {
    UndoPaperDoc d(1);
    d.paper->setPaintLevel(PAINT_LEVEL_kX1);
    d.paper->freeUndoMngr();
    ASSERT_EQ(d.paper->CreateLayer(1, 16, 16, LM_STD, 255, true), 1);
    CLayerData* ld = d.paper->getLayer(1);
    ASSERT_TRUE(ld->hasUndo());
    EXPECT_FALSE(d.paper->pushUndo(ld, sBox{0, 0, 4, 4}, udcnImageBox));
    EXPECT_FALSE(d.paper->pushUndo(ld, 10, 0, udcnValueLayerTrans));
    EXPECT_FALSE(d.paper->isUndoEnable());
    sBox b{0, 0, 4, 4};
    ld->Image()->fillImage(&b, 0xFF445566u);
    ld->updateMipmapCaches(true);
    const Cardinal stocked = ld->Image()->getColor(1, 1);
    ASSERT_TRUE(d.paper->UndoStock(1, udcnImageBox));
    EXPECT_GT(d.paper->UndoBufferSize(1), 0u);
    ld->Image()->fillImage(&b, 0xFF112233u);
    ld->updateMipmapCaches(true);
    EXPECT_TRUE(d.paper->CanLayerUndo(1));
    Integer idx = 1;
    TRect r{};
    udUpdateType ut = 0;
    ASSERT_NE(ld->Image()->getColor(1, 1), stocked);
    ASSERT_TRUE(d.undo(idx, r, ut));
    EXPECT_EQ(ld->Image()->getColor(1, 1), stocked);
    d.paper->EventEditUndoDispose();
    EXPECT_FALSE(d.paper->CanLayerUndo(1));
  }
  platform::installHooks(saved);
}

// A restore that fails shows 64929 and empties both lists; the document answers false.
TEST(PaperUndo, FailedRestoreEmptiesTheHistory) {
  UndoPaperDoc d(1);
  ASSERT_TRUE(d.paper->EventLayerTrans(0, 10, true));
  ASSERT_TRUE(d.paper->EventLayerTrans(0, 20, true));
  ASSERT_TRUE(d.undo());
  // A selection-list record without the selection it holds cannot be restored.
  CUndoMngrEx& um = *d.paper->getUndoMngr();
  auto broken = std::make_unique<CUndoData>(d.paper->getLayer(0)->getUniqueID());
  broken->dataType = uddtMask;
  broken->cmdName = udcnMaskTransform;
  broken->enable = true;
  um.undoList.addTop(std::move(broken));
  d.rec().undoN = um.getUndoCnt();
  warnings().clear();
  EXPECT_FALSE(d.undo());
  EXPECT_EQ(warnings(), (std::vector<std::u16string>{std::u16string(kUndoFailedText)}));
  EXPECT_EQ(um.getUndoCnt(), 0);
  EXPECT_EQ(um.getRedoCnt(), 0);
  EXPECT_FALSE(d.paper->NowUndoOrRedo());
}

// Group levels: a command that runs writes every layer's level before and after it and pushes
// one record; undo and redo put every level back step by step, in step with the recorder. A
// command that cannot run writes and pushes nothing.
TEST(PaperUndo, GroupLevelsRecordTheirTablesAndUndo) {
  UndoPaperDoc d(4);
  auto levels = [&] {
    std::string s;
    for (Integer i = 0; i < d.paper->getLayerCount(); ++i)
      s += std::to_string(d.paper->getLayer(i)->getGroupLevel());
    return s;
  };
  struct Step {
    Integer idx;
    bool in;
    const char* after;  // nullptr: refused
  };
  const Step steps[] = {
      {2, true, "0010"},   {3, true, "0011"},  {2, true, nullptr},  // a deeper level needs a
      {1, true, "0122"},   {3, false, "0121"}, {0, true, nullptr},  // parent of its own
      {0, false, nullptr}, {1, false, "0011"}, {9, true, nullptr},
  };
  std::vector<std::string> history{levels()}, log;
  for (const Step& s : steps) {
    SCOPED_TRACE(std::to_string(s.idx) + (s.in ? " in" : " out"));
    const std::string was = levels();
    EXPECT_EQ(d.paper->eventLayerGroup(d.paper->FlowImage(), s.idx, s.in, true),
              s.after != nullptr);
    if (s.after == nullptr) {
      EXPECT_EQ(levels(), was);
      continue;
    }
    EXPECT_EQ(levels(), s.after);
    history.push_back(levels());
    log.push_back("group " + std::to_string(s.idx) + (s.in ? " in " : " out ") + was + ">" +
                  s.after);
  }
  EXPECT_EQ(d.rec().log, log);
  const Integer n = Integer(history.size()) - 1;
  EXPECT_EQ(d.paper->getUndoMngr()->getUndoCnt(), n);
  EXPECT_EQ(d.rec().undoN, n);
  for (Integer k = n - 1; k >= 0; --k) {
    ASSERT_TRUE(d.undo());
    EXPECT_EQ(levels(), history[std::size_t(k)]);
  }
  EXPECT_EQ(d.rec().redoN, n);
  for (Integer k = 1; k <= n; ++k) {
    ASSERT_TRUE(d.redo());
    EXPECT_EQ(levels(), history[std::size_t(k)]);
  }
  EXPECT_EQ(d.rec().undoN, n);
  EXPECT_TRUE(warnings().empty());
}

// Selection-list steps reach the document's own mask list: the layer-and-selection move undoes
// and redoes both positions through the document.
TEST(PaperUndo, SelectionStepsUseTheDocumentsMaskList) {
  UndoPaperDoc d(1);
  CMaskMngr* mm = d.paper->__getMaskMngr();
  ASSERT_NE(mm, nullptr);
  ASSERT_EQ(d.paper->undoMaskMngr(), mm);
  ASSERT_GT(mm->getMaskCount(), 0);
  CLayerData* ld = d.paper->getLayer(0);
  ld->setViewPos({4, 6});
  mm->getMask(0)->setViewPos({1, 2});
  // The move went by (+3, -2); the record holds the offset back.
  ASSERT_TRUE(d.paper->pushUndo(ld, -3, 2, udcnValueLayerSelectPos));
  d.rec().undoN = 1;  // the move's event
  ld->setViewPos({7, 4});
  mm->getMask(0)->setViewPos({4, 0});
  ASSERT_TRUE(d.undo());
  EXPECT_EQ(ld->ViewPos(), (TPoint{4, 6}));
  EXPECT_EQ(mm->getMask(0)->viewPos(), (TPoint{1, 2}));
  ASSERT_TRUE(d.redo());
  EXPECT_EQ(ld->ViewPos(), (TPoint{7, 4}));
  EXPECT_EQ(mm->getMask(0)->viewPos(), (TPoint{4, 0}));
  EXPECT_TRUE(warnings().empty());
}

// Disposal empties the lists and, while recording, the recorder's events.
TEST(PaperUndo, DisposalClearsRecorderEvents) {
  UndoPaperDoc d(1);
  for (Byte a : {10, 20, 30}) ASSERT_TRUE(d.paper->EventLayerTrans(0, a, true));
  ASSERT_TRUE(d.undo());
  d.paper->disposeRedo();
  EXPECT_FALSE(d.paper->canLayerRedo(0));
  EXPECT_EQ(d.rec().redoN, 0);
  EXPECT_EQ(d.rec().undoN, 2);
  d.paper->disposeUndoAll();
  EXPECT_FALSE(d.paper->CanLayerUndo(0));
  EXPECT_EQ(d.rec().undoN, 0);
}

}  // namespace
}  // namespace vg
