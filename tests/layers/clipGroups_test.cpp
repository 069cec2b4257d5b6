#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layers/layerMngr.h"

namespace vg {
namespace {

// Builds a list from a string, one character per entry: r raster, c clipped raster, p
// pass-through raster, ( set begin, [ clipped set begin, { pass-through clipped set begin,
// ) set end (which takes its begin entry's clipped flag and mode). Entries carry no images.
std::vector<CLayerData*> buildClipList(CLayerMngr& m, const std::string& spec) {
  std::vector<CLayerData*> all;
  std::vector<CLayerData*> open;
  for (char c : spec) {
    auto ld = std::make_unique<CLayerData>(0, false);
    CLayerData* p = ld.get();
    const bool begin = c == '(' || c == '[' || c == '{';
    p->setLayerType(begin ? ltSetBegin : c == ')' ? ltSetEnd : ltRaster);
    p->setMode(c == 'p' || c == '{' ? LM_PASSTHROUGH : LM_STD);
    p->__setClipped(c == 'c' || c == '[' || c == '{');
    p->setVisible(true);
    m.insertAt(m.getLayerCount(), std::move(ld));
    all.push_back(p);
    if (begin) open.push_back(p);
    if (c == ')') {
      CLayerData* b = open.back();
      open.pop_back();
      p->setMode(b->mode());
      p->__setClipped(b->isClipped());
      p->setLayerSetPair(b);
      b->setLayerSetPair(p);
    }
  }
  m.renumberIndex();
  return all;
}

std::string clipString(const CLayerMngr& m) {
  std::string s;
  for (Integer i = 0; i < m.getLayerCount(); ++i) s += m.getLayer(i)->isClipped() ? '1' : '0';
  return s;
}

void setLinks(CLayerMngr& m, const std::vector<Integer>& v) {
  for (std::size_t i = 0; i < v.size(); ++i)
    m.getLayer(static_cast<Integer>(i))->setLinkIndex(v[i]);
}

std::vector<Integer> links(const CLayerMngr& m) {
  std::vector<Integer> v;
  for (Integer i = 0; i < m.getLayerCount(); ++i) v.push_back(m.getLayer(i)->getLinkIndex());
  return v;
}

// ---------------------------------------------------------------------------------------
// Clipping groups

TEST(ClipGroups, MembersAndBases) {
  struct Case {
    const char* spec;
    std::vector<Integer> members;  // countClipMember per entry
    std::vector<Integer> parent;   // getClipParent per entry
  };
  // clang-format off
  const Case cases[] = {
      {"rccr", {2, 0, 0, 0}, {0, 0, 0, 3}},
      // A clipped set counts whole; the walk down jumps over it.
      {"r[r)cr", {4, 0, 0, 0, 0, 0}, {0, 1, 2, 0, 0, 5}},
      // A clipped pass-through set ends the run and is its own base.
      {"r{r)c", {0, 0, 0, 0, 0}, {0, 1, 2, 3, 3}},
      // A pass-through base has no members even with a clipped entry above.
      {"pc", {0, 0}, {0, 0}},
      // A set as base: from its begin or its end entry; the run stops at the enclosing end.
      {"(r)cc", {2, 0, 2, 0, 0}, {0, 1, 2, 2, 2}},
      {"(rc)c", {1, 1, 0, 1, 0}, {0, 1, 1, 3, 3}},
      // The top entry has no members.
      {"c", {0}, {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spec);
    CLayerMngr m(16, 32);
    buildClipList(m, c.spec);
    for (Integer i = 0; i < m.getLayerCount(); ++i) {
      const auto k = static_cast<std::size_t>(i);
      EXPECT_EQ(m.countClipMember(i), c.members[k]) << "count at " << i;
      EXPECT_EQ(m.getClipParent(i), c.parent[k]) << "parent at " << i;
    }
  }
}
// clang-format on

TEST(ClipGroups, RealGroups) {
  CLayerMngr m(16, 32);
  buildClipList(m, "rccr");
  EXPECT_TRUE(m.isClippingGroup(0));
  EXPECT_TRUE(m.isClippingGroup(1));
  EXPECT_TRUE(m.isClippingGroup(2));
  EXPECT_FALSE(m.isClippingGroup(3));
  EXPECT_FALSE(m.isClippingGroup(4));
  EXPECT_TRUE(m.isClippedLayer(1));
  EXPECT_FALSE(m.isClippedLayer(3));

  // Clipped onto a begin entry from inside the set: not a real group.
  CLayerMngr s(16, 32);
  buildClipList(s, "r(cr)cc");
  EXPECT_EQ(s.getClipParent(2), 1);
  EXPECT_FALSE(s.isClippingGroup(2));
  EXPECT_TRUE(s.isClippingGroup(5));  // clipped onto the set from above
  EXPECT_EQ(s.getClipParent(6), 4);

  // A clipped set at the very bottom has no base at all.
  CLayerMngr b(16, 32);
  buildClipList(b, "[r)r");
  EXPECT_EQ(b.getClipParent(2), -1);
  EXPECT_FALSE(b.isClippingGroup(2));
  EXPECT_FALSE(b.releaseClipGroup(2));
  EXPECT_TRUE(b.isLayerVisible(2));
}

TEST(ClipGroups, ReleaseClearsTheRunAndWholeSets) {
  CLayerMngr m(16, 32);
  buildClipList(m, "rc[c)cr");  // base 0; members 1, the set 2..4 and 5
  EXPECT_TRUE(m.releaseClipGroup(5));
  // The set's two entries are cleared together; the layer clipped inside the set is another
  // group and keeps its flag.
  EXPECT_EQ(clipString(m), "0001000");
  CLayerMngr n(16, 32);
  buildClipList(n, "rc[c)cr");
  EXPECT_TRUE(n.releaseClipGroup(0));
  EXPECT_EQ(clipString(n), "0001000");
  EXPECT_FALSE(n.releaseClipGroup(7));
  EXPECT_FALSE(n.releaseClipGroup(-1));
}

TEST(ClipGroups, ReleaseAboveABeginEntryKeepsItsOldCount) {
  // A layer clipped onto the set's begin entry from inside: the count is that of the layers
  // clipped onto the set from above (2), and the clearing starts just inside the set.
  CLayerMngr m(16, 32);
  buildClipList(m, "r(cc)cc");
  EXPECT_EQ(m.countClipMember(1), 2);
  EXPECT_TRUE(m.releaseClipGroup(2));
  EXPECT_EQ(clipString(m), "0000011");

  // With a single layer above, only one entry inside is cleared.
  CLayerMngr n(16, 32);
  buildClipList(n, "r(cc)c");
  EXPECT_TRUE(n.releaseClipGroup(3));
  EXPECT_EQ(clipString(n), "000101");
}

// ---------------------------------------------------------------------------------------
// Links

TEST(Links, NewLinkIndexIsTheSmallestFree) {
  CLayerMngr m(16, 32);
  buildClipList(m, "rrrr");
  EXPECT_EQ(m.getNewLinkIndex(), 1);
  setLinks(m, {4, 1, 2, 0});
  EXPECT_EQ(m.getNewLinkIndex(), 3);
  setLinks(m, {3, 2, 1, 4});
  EXPECT_EQ(m.getNewLinkIndex(), 5);
  CLayerMngr empty(4, 32);
  EXPECT_EQ(empty.getNewLinkIndex(), 1);
}

TEST(Links, LinkAndUnlink) {
  CLayerMngr m(16, 32);
  buildClipList(m, "rrr(r)");
  EXPECT_FALSE(m.setLinkIndex(9, 1));
  EXPECT_FALSE(m.setLinkIndex(0, -1));
  EXPECT_TRUE(m.setLinkIndex(5, 3));  // an end entry passes it to its begin entry
  EXPECT_EQ(m.getLayer(3)->getLinkIndex(), 3);
  m.getLayer(5)->unlink();
  EXPECT_EQ(m.getLayer(3)->getLinkIndex(), 0);

  // A number that no other entry shares is not a link: both get a fresh one.
  setLinks(m, {5, 0, 0, 0, 0, 0});
  EXPECT_FALSE(m.isLinked(0));
  EXPECT_TRUE(m.linkLayer(0, 1));
  EXPECT_EQ(links(m), (std::vector<Integer>{1, 1, 0, 0, 0, 0}));
  EXPECT_EQ(m.countLinkLayers(0), 1);
  EXPECT_TRUE(m.isLinked(0, 1));
  EXPECT_FALSE(m.isLinked(0, 0));
  EXPECT_FALSE(m.isLinked(0, 2));

  // A linked primary brings the secondary into its group.
  EXPECT_TRUE(m.linkLayer(1, 2));
  EXPECT_EQ(links(m), (std::vector<Integer>{1, 1, 1, 0, 0, 0}));
  EXPECT_EQ(m.countLinkLayers(2), 2);
  EXPECT_FALSE(m.linkLayer(1, 6));

  // Unlinking from a group of three leaves two; from two leaves none.
  EXPECT_TRUE(m.unlinkLayer(0, 2));
  EXPECT_EQ(links(m), (std::vector<Integer>{1, 1, 0, 0, 0, 0}));
  EXPECT_TRUE(m.unlinkLayer(0, 1));
  EXPECT_EQ(links(m), (std::vector<Integer>{0, 0, 0, 0, 0, 0}));
  EXPECT_FALSE(m.unlinkLayer(0, 1));

  // A linked set: both of its entries share the number.
  EXPECT_TRUE(m.linkLayer(5, 0));
  EXPECT_EQ(links(m), (std::vector<Integer>{1, 0, 0, 1, 0, 1}));
}

TEST(Links, Backup) {
  CLayerMngr m(16, 32);
  buildClipList(m, "rrr");
  setLinks(m, {2, 0, 7});
  std::unique_ptr<Integer[]> buf;
  ASSERT_TRUE(m.makeAllLinkBackup(buf));
  EXPECT_EQ(buf[0], 2);
  EXPECT_EQ(buf[1], 0);
  EXPECT_EQ(buf[2], 7);
  CLayerMngr empty(4, 32);
  EXPECT_FALSE(empty.makeAllLinkBackup(buf));
  EXPECT_EQ(buf, nullptr);
}

// Layers as a paste would bring them, each with a link number.
CLayerMngr::TLayerList pasted(const std::vector<Integer>& numbers) {
  CLayerMngr::TLayerList list;
  for (Integer v : numbers) {
    list.push_back(std::make_unique<CLayerData>(0, false));
    list.back()->setLinkIndex(v);
  }
  return list;
}

std::vector<Integer> links(const CLayerMngr::TLayerList& list) {
  std::vector<Integer> v;
  for (const auto& ld : list) v.push_back(ld->getLinkIndex());
  return v;
}

TEST(Links, PastedGroupsKeepTogetherUnderFreeNumbers) {
  CLayerMngr m(16, 32);
  buildClipList(m, "rrr");
  setLinks(m, {1, 1, 0});  // the smallest free number is 2

  auto list = pasted({7, 7, 9});
  m.renumberLinkIndex(&list);
  EXPECT_EQ(links(list), (std::vector<Integer>{2, 2, 0}));  // a group of one is dropped

  // A second pasted group must not take a number the list already uses: 3 is taken here, so
  // the groups get 2 and 4 and neither joins the list's group 3.
  setLinks(m, {1, 3, 3});
  auto two = pasted({5, 5, 6, 0, 6});
  m.renumberLinkIndex(&two);
  EXPECT_EQ(links(two), (std::vector<Integer>{4, 4, 2, 0, 2}));

  std::vector<CLayerData*> raw{two[0].get(), two[1].get(), two[4].get()};
  setLinks(m, {1, 2, 4});
  raw[2]->setLinkIndex(8);
  m.renumberLinkIndex(&raw);
  EXPECT_EQ(raw[0]->getLinkIndex(), 3);
  EXPECT_EQ(raw[1]->getLinkIndex(), 3);
  EXPECT_EQ(raw[2]->getLinkIndex(), 0);

  m.renumberLinkIndex(static_cast<const CLayerMngr::TLayerList*>(nullptr));
}

// ---------------------------------------------------------------------------------------
// Moving together

void giveMask(CLayerData* ld, bool linked) {
  ld->LayerMaskData()->Masks = std::make_unique<TBlockVCHList>();
  ld->setLinkMask(linked);
}

TEST(Links, WhatMovesWithTheActiveEntry) {
  CLayerMngr m(16, 32);
  buildClipList(m, "r(r(r))rr");  // outer 1..6, inner 3..5
  EXPECT_TRUE(m.canMoveTogether(0, 0));
  EXPECT_FALSE(m.canMoveTogether(0, 7));
  EXPECT_FALSE(m.canMoveTogether(0, 9));

  // Linked entries move together; locks and begin entries stop it.
  m.linkLayer(0, 7);
  EXPECT_TRUE(m.canMoveTogether(0, 7));
  m.getLayer(7)->setLocked(true);
  EXPECT_FALSE(m.canMoveTogether(0, 7));
  EXPECT_FALSE(m.canMoveTogether(7, 0));
  m.getLayer(7)->setLocked(false);
  EXPECT_FALSE(m.canMoveTogether(1, 2));
  EXPECT_FALSE(m.canMoveTogether(6, 1));

  // A set moves its members; the set entries themselves only with a linked mask.
  EXPECT_TRUE(m.canMoveTogether(6, 2));
  EXPECT_TRUE(m.canMoveTogether(6, 4));
  EXPECT_FALSE(m.canMoveTogether(6, 5));
  EXPECT_FALSE(m.canMoveTogether(6, 6));
  giveMask(m.getLayer(5), true);
  EXPECT_TRUE(m.canMoveTogether(6, 5));
  EXPECT_FALSE(m.canMoveTogether(6, 7));

  // A member of a set linked to the parent moves along, however deep.
  m.linkLayer(8, 6);
  EXPECT_TRUE(m.canMoveTogether(8, 4));
  EXPECT_TRUE(m.canMoveTogether(8, 2));
  EXPECT_FALSE(m.canMoveTogether(8, 0));
}

TEST(Links, WhatMaskMovesWithTheActiveEntry) {
  CLayerMngr m(16, 32);
  buildClipList(m, "r(r)r");  // set 1..3
  giveMask(m.getLayer(2), false);
  // The same entry is not answered by itself...
  EXPECT_FALSE(m.canMoveMaskTogether(2, 2));
  EXPECT_TRUE(m.canMoveTogether(2, 2));
  // ...but an enclosing set that shares its number brings it along.
  m.linkLayer(2, 3);
  EXPECT_TRUE(m.canMoveMaskTogether(2, 2));

  // Linked layers bring masks only when the mask is linked to its layer.
  CLayerMngr n(16, 32);
  buildClipList(n, "rr");
  n.linkLayer(0, 1);
  EXPECT_FALSE(n.canMoveMaskTogether(0, 1));  // no mask
  giveMask(n.getLayer(1), false);
  EXPECT_FALSE(n.canMoveMaskTogether(0, 1));
  n.getLayer(1)->setLinkMask(true);
  EXPECT_TRUE(n.canMoveMaskTogether(0, 1));
  n.getLayer(1)->setLocked(true);
  EXPECT_FALSE(n.canMoveMaskTogether(0, 1));

  // A set's begin entry answers with its set's mask; a set moves its members' masks.
  CLayerMngr s(16, 32);
  buildClipList(s, "(r)");
  giveMask(s.getLayer(1), false);
  EXPECT_TRUE(s.canMoveMaskTogether(2, 1));
  EXPECT_FALSE(s.canMoveMaskTogether(2, 0));
  giveMask(s.getLayer(2), true);
  EXPECT_TRUE(s.canMoveMaskTogether(2, 0));
  EXPECT_FALSE(s.canMoveMaskTogether(0, 2));
}

}  // namespace
}  // namespace vg
