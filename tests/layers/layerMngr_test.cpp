/*
 * Exercises the layer list: entry order and stored indices, the active entry, the links between
 * the two ends of a layer set, captions, list-view rows and visibility. Structural tests turn a
 * short type string into entries without images, act on the list, then compare indices, ids or a
 * string of visibility digits. Tests of sizes, blend functions and pixel copies instead let the
 * list create real layers, mostly after choosing its parameter table. Entries belong to the list
 * through unique_ptr, so the raw pointers held by a test are good only while the list, or whoever
 * took the entry back, keeps it alive.
 */
#include "layers/layerMngr.h"
#include "layers/undoSink.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/warning.h"
#include "support/hooks.h"

namespace vg {
namespace {

using test::WarningCapture;

// Entries without images: enough for the list's structure.
std::unique_ptr<CLayerData> bare(eLayerType t = ltRaster, const std::string& caption = "") {
  auto ld = std::make_unique<CLayerData>(0, false);
  ld->setLayerType(t);
  ld->setCaption(caption);
  return ld;
}

// Builds a list from a type string: r raster, t text, ( set begin, ) set end (paired by nesting).
void buildTypes(CLayerMngr& m, const std::string& spec) {
  // Stack of begin entries still open, innermost last. The spec must be balanced: a ) without an
  // open ( would call back() on an empty vector, and a leftover ( would stay without a partner.
  std::vector<CLayerData*> open;
  for (char c : spec) {
    eLayerType t = c == 't' ? ltText : c == '(' ? ltSetBegin : c == ')' ? ltSetEnd : ltRaster;
    auto ld = bare(t);
    // Taken before ownership moves into the list; the object itself does not move, so the pointer
    // can still be used for pairing.
    CLayerData* p = ld.get();
    m.insertAt(m.getLayerCount(), std::move(ld));
    if (c == '(') open.push_back(p);
    if (c == ')') {
      p->setLayerSetPair(open.back());
      open.back()->setLayerSetPair(p);
      open.pop_back();
    }
  }
  m.renumberIndex();
}

// Character i stands for index i, and the begin and end entries of a set have a character each, so
// "(r)" gives three.
std::string visString(const CLayerMngr& m) {
  std::string s;
  for (Integer i = 0; i < m.getLayerCount(); ++i) s += m.getLayer(i)->Visible() ? '1' : '0';
  return s;
}

// v needs one character per entry, set markers included, in the same layout as visString.
void setVis(CLayerMngr& m, const std::string& v) {
  for (Integer i = 0; i < m.getLayerCount(); ++i) m.getLayer(i)->setVisible(v[i] == '1');
}

TEST(LayerMngr, EmptyList) {
  CLayerMngr m(24, 64);
  EXPECT_EQ(m.getMaxIndex(), -1);
  m.chkCurIndex();
  EXPECT_EQ(m.getCurIndex(), -1);
  EXPECT_FALSE(m.visAll(true));
  EXPECT_FALSE(m.visFlip());
  EXPECT_EQ(m.getListviewableLayerCount(), 0);
  // Starts out allocated so that the null check below proves the failed backup cleared it.
  std::unique_ptr<Byte[]> buf(new Byte[1]);
  EXPECT_FALSE(m.makeVisBackup(buf, false));
  EXPECT_EQ(buf, nullptr);
  EXPECT_EQ(m.PreviewSize().x, 64);
  EXPECT_EQ(m.PreviewSize().y, 64);
  EXPECT_EQ(m.setCurIndex(0), -1);
  EXPECT_EQ(m.popAt(0), nullptr);
  EXPECT_FALSE(m.deleteLayer(0));
  EXPECT_EQ(m.index2id(0), -1);
}

TEST(LayerMngr, LimitOfTenThousandEntries) {
  CLayerMngr m(24, 16);
  // Fills up to one below the limit, so the checks cover both sides of it: 9999 entries leave room
  // for one more, 10000 for none.
  for (Integer i = 0; i < 9999; ++i) m.insertAt(i, bare());
  EXPECT_TRUE(m.canAddLayer());
  m.insertAt(m.getLayerCount(), bare());
  EXPECT_EQ(m.getLayerCount(), 10000);
  EXPECT_FALSE(m.canAddLayer());
}

TEST(LayerMngr, InsertAtAppendsPastTheEnd) {
  CLayerMngr m(24, 16);
  buildTypes(m, "rr");
  EXPECT_EQ(m.insertAt(2, bare(ltRaster, "a")), 2);
  EXPECT_EQ(m.insertAt(99, bare(ltRaster, "b")), 3);
  // A negative index appends just as one past the end does: with four entries in the list the
  // result is 4. The insert at 0 then shifts this entry to 5.
  EXPECT_EQ(m.insertAt(-5, bare(ltRaster, "c")), 4);
  EXPECT_EQ(m.insertAt(0, bare(ltRaster, "d")), 0);
  EXPECT_EQ(m.getLayer(0)->Caption(), "d");
  EXPECT_EQ(m.getLayer(5)->Caption(), "c");
}

// A layer's own undo manager comes from the document library; here a stand-in shows whether the
// undo flag reached the layer.
class StubUndoSink : public CLayerUndoSink {
 public:
  void cleanAll() override {}
  bool canUndo() const override { return false; }
  bool canRedo() const override { return false; }
  std::uint64_t getUsedMemSize() const override { return 0; }
  bool copy(const CLayerUndoSink*) override { return true; }
  bool pushUndo(Integer, Integer, const TBlockVMTCList&, const sBox*, Integer) override {
    return false;
  }
  bool popUndo(const TBlockVMTCList&, psBox) override { return false; }
  bool popRedo(const TBlockVMTCList&, psBox) override { return false; }
};

// Swaps in the stub undo factory for the lifetime of the object and leaves the other hooks as they
// were. Declare it before the list that uses it, so that the list is destroyed first and the old
// hooks return last.
struct StubUndoFactory {
  static std::unique_ptr<CLayerUndoSink> make(Integer, Integer) {
    return std::make_unique<StubUndoSink>();
  }
  // Initialised before the constructor body installs anything, so it holds the hooks to go back
  // to.
  platform::Hooks old = platform::hooks();
  StubUndoFactory() {
    platform::Hooks h = old;
    h.createUndoMngr = &make;
    platform::installHooks(h);
  }
  ~StubUndoFactory() { platform::installHooks(old); }
};

TEST(LayerMngr, InsertNewRasterLayers) {
  WarningCapture wc;
  StubUndoFactory undoFactory;
  CLayerMngr m(24, 16);
  m.setPaperSize(40, 30);
  m.SetLayerParamTable(0xC0000);
  EXPECT_EQ(m.addLayer(40, 30, LM_STD, false, 200, true), 0);
  EXPECT_EQ(m.getCurIndex(), 0);  // -1 becomes 0
  // The fourth argument asks for undo and the last one sets visibility; both differ from the first
  // call, so a flag that was dropped or swapped would show.
  EXPECT_EQ(m.addLayer(40, 30, LM_MUL, true, 255, false), 1);
  CLayerData* l0 = m.getLayer(0);
  CLayerData* l1 = m.getLayer(1);
  EXPECT_EQ(l0->Opacity(), 200);
  EXPECT_TRUE(l0->Visible());
  EXPECT_FALSE(l1->Visible());
  EXPECT_TRUE(l1->hasUndo());
  EXPECT_EQ(l0->viewSize().x, 40);
  EXPECT_EQ(l0->viewSize().y, 30);
  EXPECT_EQ(l0->mode(), LM_STD);
  EXPECT_EQ(l1->getIndex(), 1);
  EXPECT_TRUE(WarningCapture::warnings().empty());

  // A layer inserted under a clipped layer joins its clipping group.
  l1->__setClipped(true);
  // Inserting at 1 puts the new layer directly below l1, which moves up to 2.
  EXPECT_EQ(m.insertLayer(1, 40, 30, LM_STD, false, 255, true), 1);
  EXPECT_TRUE(m.getLayer(1)->isClipped());
  EXPECT_EQ(m.getLayer(2), l1);
  // ... but not under a clipped pass-through entry.
  l1->setMode(LM_PASSTHROUGH);
  EXPECT_EQ(m.insertLayer(2, 40, 30, LM_STD, false, 255, true), 2);
  EXPECT_FALSE(m.getLayer(2)->isClipped());

  // The typed insert keeps the default record and the clipped flag off.
  l1->setMode(LM_MUL);
  // l1 is still clipped and no longer pass-through, so the untyped insert would have joined its
  // group here. That makes the unclipped result below a property of the typed overload.
  EXPECT_EQ(m.insertLayer(3, 40, 30, LM_STD, ltText, false, 128, true), 3);
  EXPECT_EQ(m.getLayer(3)->LayerType(), ltText);
  EXPECT_FALSE(m.getLayer(3)->isClipped());
  EXPECT_EQ(m.getLayer(3)->Opacity(), 128);
  EXPECT_EQ(m.getTextLayerCount(), 1);

  // Negative index: warning and -1.
  EXPECT_EQ(m.insertLayer(-1, 40, 30, LM_STD, false, 255, true), -1);
  // The overload taking a finished entry has the same guard, hence two warnings and an unchanged
  // count.
  EXPECT_EQ(m.insertLayer(-1, bare()), -1);
  ASSERT_EQ(WarningCapture::warnings().size(), 2u);
  EXPECT_EQ(WarningCapture::warnings()[0], kBadLayerIndexText);
  EXPECT_EQ(m.getLayerCount(), 5);

  // An impossible size fails in createLayer.
  EXPECT_EQ(m.addLayer(0, 0, LM_STD, false, 255, true), -1);
  ASSERT_EQ(WarningCapture::warnings().size(), 3u);
  EXPECT_EQ(WarningCapture::warnings()[2], kLayerInitFailedText);
  // The layer that could not be created must not stay behind in the list.
  EXPECT_EQ(m.getLayerCount(), 5);
}

TEST(LayerMngr, InsertPastTheEndKeepsDefaultRecord) {
  CLayerMngr m(24, 16);
  m.SetLayerParamTable(0x70000);  // older saturation routines in the list's table
  // Index 5 lies past the end of an empty list, so the layer lands at 0 with the blend function of
  // the default table. The addLayer call below takes it from the list's own table.
  EXPECT_EQ(m.insertLayer(5, 8, 8, LM_SATURATION, false, 255, true), 0);
  EXPECT_EQ(m.getLayer(0)->GetBltFuncPtr(), defaultLayerParamTable()[LM_SATURATION].fnBlt);
  EXPECT_EQ(m.addLayer(8, 8, LM_SATURATION, false, 255, true), 1);
  EXPECT_EQ(m.getLayer(1)->GetBltFuncPtr(), m.LayerParamTable()[LM_SATURATION].fnBlt);
  // Guards the two checks above: if both tables held the same routine, they would pass whichever
  // table was used.
  EXPECT_NE(m.getLayer(1)->GetBltFuncPtr(), m.getLayer(0)->GetBltFuncPtr());
}

TEST(LayerMngr, ActiveIndexAfterRemoval) {
  CLayerMngr m(24, 16);
  buildTypes(m, "rrr");
  m.setCurIndex(2);
  EXPECT_TRUE(m.deleteLayer(2));
  // Index 2 is gone with two entries left, so the active index drops to the new last entry.
  EXPECT_EQ(m.getCurIndex(), 1);
  m.deleteLayer(0);
  m.deleteLayer(0);
  EXPECT_EQ(m.getCurIndex(), -1);
  EXPECT_EQ(m.getLayerCount(), 0);
}

// When the active entry is a set's begin and some other entry is removed, the active index must
// land on that set's end, at its position after the removal. In "(rr)r" the end sits at 3;
// removing member 1 shifts it to 2, which is the expected value.
TEST(LayerMngr, ActiveBeginEntryMovesToItsEnd) {
  struct Case {
    const char* spec;
    Integer active, removed, expected;
  };
  // Removing entries below or inside the set shifts the end entry: it is found by position.
  // clang-format off
  const Case cases[] = {
      {"(r)r", 0, 3, 2},
      {"(r)r", 0, 1, 1},
      {"r(r)r", 1, 4, 3},
      {"(rr)r", 0, 1, 2},
  };
  // clang-format on
  for (const Case& c : cases) {
    for (bool useRemove : {false, true}) {
      CLayerMngr m(24, 16);
      buildTypes(m, c.spec);
      // Written directly, so the case starts with the begin entry active whatever setCurIndex
      // would do with it.
      m.FActiveIndex = c.active;
      // Remembered by pointer because the removal may change its index.
      CLayerData* end = m.getLayer(m.pairIndex(c.active));
      // Owns the entry that removeAt hands back until the checks are done; deleteLayer hands back
      // nothing to keep.
      std::unique_ptr<CLayerData> keep;
      if (useRemove)
        keep = m.removeAt(c.removed);
      else
        m.deleteLayer(c.removed);
      EXPECT_EQ(m.getCurIndex(), c.expected) << c.spec << " remove " << c.removed;
      EXPECT_EQ(m.getLayer(m.getCurIndex()), end) << c.spec;
      for (Integer i = 0; i < m.getLayerCount(); ++i) EXPECT_EQ(m.getLayer(i)->getIndex(), i);
    }
  }
}

TEST(LayerMngr, MoveSwapAndIds) {
  CLayerMngr m(24, 16);
  buildTypes(m, "rrrr");
  const Integer id2 = m.index2id(2);
  // Destination comes first, source second. A destination outside the list is clamped, so 5
  // becomes 3 here and -3 becomes 0 below, while a bad source or a move onto itself gives -1.
  EXPECT_EQ(m.moveLayer(5, 2), 3);
  EXPECT_EQ(m.findLayer(id2), 3);
  EXPECT_EQ(m.getLayer(3)->getIndex(), 3);
  EXPECT_EQ(m.moveLayer(2, 2), -1);
  EXPECT_EQ(m.moveLayer(0, 7), -1);
  EXPECT_EQ(m.moveLayer(-3, 3), 0);
  EXPECT_EQ(m.findLayer(id2), 0);
  EXPECT_EQ(m.findLayer(-77), -1);
  Integer idx = 9;
  // A junk value that is never dereferenced; it shows that a failed search overwrites both
  // outputs.
  CLayerData* ld = reinterpret_cast<CLayerData*>(1);
  EXPECT_FALSE(m.findLayer(-77, idx, ld));
  EXPECT_EQ(idx, -1);
  EXPECT_EQ(ld, nullptr);

  CLayerMngr other(24, 16);
  buildTypes(other, "rr");
  const Integer a = m.index2id(1), b = other.index2id(0);
  // Entries change lists together with their ids, so each id is afterwards found in the other
  // list, and the stored index follows the new position.
  EXPECT_TRUE(m.swapLayer(1, &other, 0, false));
  EXPECT_EQ(m.findLayer(b), 1);
  EXPECT_EQ(other.findLayer(a), 0);
  EXPECT_EQ(m.findLayer(a), -1);
  EXPECT_EQ(m.getLayer(1)->getIndex(), 1);
  EXPECT_FALSE(m.swapLayer(1, &other, 2, true));
  // Both sides may be the same list: the entry with id2 goes from 0 to 3.
  EXPECT_TRUE(m.swapLayer(0, &m, 3, false));
  EXPECT_EQ(m.findLayer(id2), 3);
}

TEST(LayerMngr, ReplaceRepairsLayerSet) {
  CLayerMngr m(24, 16);
  buildTypes(m, "(r)");
  CLayerData* begin = m.getLayer(0);
  auto nend = bare(ltSetEnd);
  CLayerData* np = nend.get();
  // The new end entry arrives without a partner; the replacement has to link it with the begin
  // entry in both directions and give it index 2.
  std::unique_ptr<CLayerData> old = m.__replaceLayerData(2, std::move(nend));
  EXPECT_EQ(begin->LayerSetPair(), np);
  EXPECT_EQ(np->LayerSetPair(), begin);
  EXPECT_EQ(np->getIndex(), 2);
  old->setLayerSetPair(nullptr);
}

TEST(LayerMngr, ReplacedSetEntryLeavesTheSet) {
  // Freeing the entry handed back must neither hide the live set nor reach its partner after
  // the list has freed it.
  std::unique_ptr<CLayerData> old;
  {
    // The inner scope destroys the list while old is still held, so the final reset frees an entry
    // whose former partner no longer exists.
    CLayerMngr m(24, 16);
    buildTypes(m, "(r)");
    m.visAll(true);
    old = m.__replaceLayerData(2, bare(ltSetEnd));
    EXPECT_EQ(old->LayerSetPair(), nullptr);
    std::unique_ptr<CLayerData> other = m.__replaceLayerData(0, bare(ltSetBegin));
    EXPECT_EQ(m.getLayer(2)->LayerSetPair(), m.getLayer(0));
    m.visAll(true);
    // Frees a replaced entry while the list is alive; the digits checked next would show a 0 if
    // that had hidden the set.
    other.reset();
    EXPECT_EQ(visString(m), "111");
  }
  old.reset();
}

TEST(LayerMngr, CopyLayerReportsFailure) {
  CLayerMngr m(24, 16);
  m.SetLayerParamTable(0xC0000);
  m.addLayer(16, 16, LM_STD, false, 255, true);
  m.addLayer(16, 16, LM_STD, false, 255, true);
  m.getLayer(0)->setCaption("src");
  // Destination first, source second; index 5 below is a source that does not exist.
  EXPECT_TRUE(m.copyLayer(1, 0));
  EXPECT_EQ(m.getLayer(1)->Caption(), "src");
  EXPECT_FALSE(m.copyLayer(1, 5));
  // A raster entry without images cannot take a copy.
  m.insertAt(2, bare());
  m.renumberIndex();
  EXPECT_FALSE(m.copyLayer(2, 0));
}

TEST(LayerMngr, DefaultCaptions) {
  CLayerMngr m(24, 16);
  buildTypes(m, "rr");
  EXPECT_TRUE(m.setDefaultCaption(0, 1));
  // The same second argument gives a different number, since the number comes from the list's
  // running total.
  EXPECT_TRUE(m.setDefaultCaption(1, 1));
  EXPECT_EQ(m.getLayer(0)->Caption(), "レイヤー1");
  EXPECT_EQ(m.getLayer(1)->Caption(), "レイヤー2");
  // Only looks ahead: the total is still 2 afterwards, and the failed call below does not use up a
  // number either.
  EXPECT_EQ(m.getNextCaption(), "レイヤー3");
  EXPECT_EQ(m.TotalNumber(), 2);
  EXPECT_FALSE(m.setDefaultCaption(2, 1));
  EXPECT_EQ(m.TotalNumber(), 2);
  EXPECT_TRUE(m.copyCaption(0, 1));
  EXPECT_EQ(m.getLayer(0)->Caption(), "レイヤー2");
}

TEST(LayerMngr, ListViewRows) {
  CLayerMngr m(24, 16);
  buildTypes(m, "r(r)");
  // Expanded: rows 0, 1, 2 are indices 0, 2, 3.
  EXPECT_EQ(m.getListviewableLayerCount(), 3);
  // Row 1 skips the begin entry at 1 and reaches member 2; the end entry at 3 is the row that
  // stands for the set.
  EXPECT_EQ(m.ListviewIndex2LayerIndex(1), 2);
  EXPECT_EQ(m.ListviewIndex2LayerIndex(2), 3);
  EXPECT_EQ(m.LayerIndex2ListviewIndex(3), 2);
  EXPECT_EQ(m.LayerIndex2ListviewIndex(1), 3);  // the begin entry has no row
  // Collapsed.
  m.getLayer(1)->ChangeExpand();
  // Both ends of the set are toggled, so they agree that it is collapsed. Member 2 then loses its
  // row and the end entry moves up to row 1.
  m.getLayer(3)->ChangeExpand();
  EXPECT_EQ(m.getListviewableLayerCount(), 2);
  EXPECT_EQ(m.ListviewIndex2LayerIndex(0), 0);
  EXPECT_EQ(m.ListviewIndex2LayerIndex(1), 3);
  EXPECT_EQ(m.ListviewIndex2LayerIndex(2), 4);  // past the last row
  // Out-of-range input differs by direction: a negative row gives index 0 and a row past the last
  // gives the entry count, while an index past the list gives -1.
  EXPECT_EQ(m.ListviewIndex2LayerIndex(-1), 0);
  EXPECT_EQ(m.LayerIndex2ListviewIndex(2), 2);  // hidden member: the total
  EXPECT_EQ(m.LayerIndex2ListviewIndex(3), 1);
  EXPECT_EQ(m.LayerIndex2ListviewIndex(4), -1);
}

TEST(LayerMngr, VisFlipNestedSets) {
  CLayerMngr m(24, 16);
  // 0 r, 1 (, 2 r, 3 (, 4 r, 5 ), 6 ( , 7 r, 8 ), 9 ), 10 r
  buildTypes(m, "r(r(r)(r))r");
  setVis(m, "11111100010");  // inner set at 6..8 hidden, 7 hidden
  m.getLayer(6)->setVisible(false);
  m.getLayer(8)->setVisible(false);
  EXPECT_TRUE(m.visFlip());
  // outer set visible: member 2 inverted; nested visible set 3..5 keeps its flag, member
  // inverted; nested hidden set 6..8 shown, its member left; top layer 10 inverted.
  EXPECT_EQ(visString(m), "01010110111");

  // A hidden set is shown and its members kept.
  CLayerMngr h(24, 16);
  buildTypes(h, "(rr)");
  // One member shown and one hidden, so that either inverting or overwriting the members would be
  // noticed.
  setVis(h, "0100");
  h.visFlip();
  EXPECT_EQ(visString(h), "1101");
}

TEST(LayerMngr, VisOnly) {
  // 0 r, 1 (, 2 r, 3 (, 4 r, 5 ), 6 ), 7 (, 8 r, 9 ), 10 r
  const std::string spec = "r(r(r))(r)r";
  CLayerMngr m(24, 16);
  buildTypes(m, spec);
  setVis(m, "11111111111");
  EXPECT_TRUE(m.visOnly(4));
  // Enclosing sets end up hidden (their end entries fall under the first rule).
  EXPECT_EQ(visString(m), "00001000100");
  EXPECT_FALSE(m.getLayer(0)->Visible());
  EXPECT_TRUE(m.getLayer(4)->Visible());
  EXPECT_FALSE(m.getLayer(2)->Visible());
  EXPECT_FALSE(m.getLayer(1)->Visible());
  EXPECT_FALSE(m.getLayer(6)->Visible());
  EXPECT_FALSE(m.getLayer(7)->Visible());
  EXPECT_TRUE(m.getLayer(8)->Visible());  // members of other sets untouched
  EXPECT_FALSE(m.getLayer(10)->Visible());

  CLayerMngr e(24, 16);
  buildTypes(e, spec);
  setVis(e, "11111111111");
  // Unlike visOnly, this keeps the enclosing sets 1..6 and 3..5 shown, so entry 4 can really be
  // seen. Sibling 2 and the other set 7..9 are still hidden, and member 8 keeps its flag.
  EXPECT_TRUE(e.visOnlyEx(4));
  EXPECT_EQ(visString(e), "01011110100");

  // Asking for a set itself: the set is shown, its members keep their flags.
  CLayerMngr s(24, 16);
  buildTypes(s, spec);
  // Member 8 starts hidden, so the result shows that asking for its set does not turn it on.
  setVis(s, "10000000001");
  EXPECT_TRUE(s.visOnly(9));
  EXPECT_EQ(visString(s), "00000001010");
  EXPECT_FALSE(s.visOnly(11));
}

TEST(LayerMngr, VisibilityCountsAndBackup) {
  CLayerMngr m(24, 16);
  buildTypes(m, "r(rt)r");
  setVis(m, "101111");
  m.getLayer(1)->setVisible(false);
  m.getLayer(4)->setVisible(false);
  // Counts flags alone: entries 0, 2, 3 and 5 are set, though 2 and 3 lie in a hidden set. The Ex
  // count leaves those two out.
  EXPECT_EQ(m.getVisibleCount(), 4);
  EXPECT_EQ(m.getVisibleCountEx(), 2);  // the hidden set's members are skipped
  std::unique_ptr<Byte[]> buf;
  ASSERT_TRUE(m.makeVisBackup(buf, true));
  const Byte expect[] = {1, 0, 1, 1, 0, 1};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(buf[i], expect[i]);
  // The range is cut at the end of the list, leaving entries 4 and 5; entry 4 counts although it
  // was already hidden.
  EXPECT_EQ(m.changeVis(4, 10, false), 2);
  EXPECT_EQ(m.changeVis(6, 1, false), 0);
  EXPECT_EQ(m.changeVis(0, 0, false), 0);
  // Showing the end entry must show its begin entry as well.
  m.SetLayerVisible(4, true);
  EXPECT_TRUE(m.getLayer(1)->Visible());
  EXPECT_TRUE(m.visAll(false));
  EXPECT_EQ(m.getVisibleCount(), 0);
}

TEST(LayerMngr, HasExtendSizeWalksSets) {
  CLayerMngr m(24, 16);
  m.SetLayerParamTable(0xC0000);
  m.setPaperSize(32, 32);
  for (int i = 0; i < 3; ++i) m.addLayer(32, 32, LM_STD, false, 255, true);
  // Wrap entries 1 and 2 in a set: [r, (, r, r, )]
  auto b = bare(ltSetBegin), e = bare(ltSetEnd);
  // Linked before the moves below, since b and e are empty once the list owns the entries.
  b->setLayerSetPair(e.get());
  e->setLayerSetPair(b.get());
  // Shifts the last two layers to 2 and 3; the end entry is then appended at 4.
  m.insertAt(1, std::move(b));
  m.insertAt(m.getLayerCount(), std::move(e));
  m.renumberIndex();
  EXPECT_FALSE(m.hasExtendSize(4));
  m.getLayer(3)->setViewSize({16, 16});  // the image reaches past the paper
  EXPECT_TRUE(m.hasExtendSize(3));
  // The end entry answers for the members of its set, so it reports layer 3. The begin entry at 1
  // does not, and layer 0 lies outside the set.
  EXPECT_TRUE(m.hasExtendSize(4));
  EXPECT_FALSE(m.hasExtendSize(1));
  EXPECT_FALSE(m.hasExtendSize(0));
  EXPECT_FALSE(m.hasExtendSize(9));
  EXPECT_GT(m.calcMemSize(), 0u);
}

TEST(LayerMngr, PreviewSize) {
  CLayerMngr m(24, 16);
  m.SetLayerParamTable(0xC0000);
  m.addLayer(64, 64, LM_STD, false, 255, true);
  // Replaces the 16 given to the constructor, with a layer already in the list.
  m.setPreviewSize({24, 24});
  EXPECT_EQ(m.PreviewSize().x, 24);
  EXPECT_EQ(m.updatePreviewAll(), 1);
  EXPECT_TRUE(m.resizeLayerPreview(0));
  EXPECT_FALSE(m.resizeLayerPreview(1));
}

}  // namespace
}  // namespace vg
