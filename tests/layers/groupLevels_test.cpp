/*
 * Checks how a layer manager reads and changes nesting that is stored as a plain level number on
 * each layer. Index 0 is the bottom of the list; an entry's members are the higher-level entries
 * that follow it, and its parent is the nearest lower-level entry before it. Regrouping and moving
 * must keep that order meaningful, so the tests compare whole level lists as well as return
 * values.
 */
#include "layers/groupLevels.h"

#include <gtest/gtest.h>

#include <vector>

#include "layers/layerMngr.h"

namespace vg {
namespace {

// Each layer goes in at the current count, so levels[i] ends up at index i; the indices are
// renumbered once, after the last insertion.
void buildLevels(CLayerMngr& m, const std::vector<Integer>& levels) {
  for (Integer lv : levels) {
    auto ld = std::make_unique<CLayerData>(0, false);
    ld->setGroupLevel(lv);
    ld->setVisible(true);
    m.insertAt(m.getLayerCount(), std::move(ld));
  }
  m.renumberIndex();
}

std::vector<Integer> levelsOf(const CLayerMngr& m) {
  std::vector<Integer> v;
  for (Integer i = 0; i < m.getLayerCount(); ++i) v.push_back(m.getLayer(i)->getGroupLevel());
  return v;
}

TEST(GroupLevels, CountsAndParents) {
  CLayerMngr m(24, 16);
  buildLevels(m, {0, 1, 2, 1, 0});
  EXPECT_EQ(m.getMaxGroupLevel(), 2);
  // Counting stops at the first entry whose level is not above the starting one: from index 0 it
  // takes 1, 2 and 3 and stops at 4. An index past the end gives -1, unlike a valid entry without
  // members, which gives 0.
  EXPECT_EQ(m.countGroupMember(0, true), 3);
  EXPECT_EQ(m.countGroupMember(1, false), 1);
  EXPECT_EQ(m.countGroupMember(2, false), 0);
  EXPECT_EQ(m.countGroupMember(3, false), 0);
  EXPECT_EQ(m.countGroupMember(4, false), 0);
  EXPECT_EQ(m.countGroupMember(5, false), -1);
  Integer lvlmax = -1;
  EXPECT_EQ(m.findGroupParent(2, &lvlmax, true), 1);
  EXPECT_EQ(lvlmax, 2);
  // Going back from 3 (level 1), entries 2 and 1 are not lower, so 0 is the parent; the maximum is
  // 2 because of entry 2 on the way. Without a parent the output is left alone, hence the -7
  // below.
  EXPECT_EQ(m.findGroupParent(3, &lvlmax, false), 0);
  EXPECT_EQ(lvlmax, 2);
  lvlmax = -7;
  EXPECT_EQ(m.findGroupParent(0, &lvlmax, false), -1);
  EXPECT_EQ(lvlmax, -7);
  EXPECT_EQ(m.findGroupParent(4, nullptr, false), -1);

  // Visible parents: hide 1, so 2's nearest visible parent is 0.
  m.getLayer(1)->setVisible(false);
  EXPECT_EQ(m.findGroupVisibleParent(2, true), 0);
  // False although entry 0 is visible, because the hidden entry 1 stands between them.
  EXPECT_FALSE(m.isTopParentVis(2, true));
  EXPECT_TRUE(m.isTopParentVis(3, true));
  EXPECT_FALSE(m.isTopParentVis(0, true));
  EXPECT_FALSE(m.isTopParentVis(4, true));  // no parent
}

TEST(GroupLevels, ArrayNeedsStorage) {
  CLayerMngr m(24, 16);
  EXPECT_FALSE(m.initGroupAry(true));  // empty list
  EXPECT_EQ(m.getMaxGroupLevel(), -1);
  EXPECT_EQ(m.countGroupMember(0, false), -1);
  EXPECT_EQ(m.findGroupParent(0, nullptr, false), -1);
  EXPECT_FALSE(m.canGroupIn(0, false));
  EXPECT_EQ(m.modifyGroup(0, 1, 1, false), 0);
}

TEST(GroupLevels, GroupInAndOut) {
  CLayerMngr m(24, 16);
  buildLevels(m, {0, 0});
  EXPECT_FALSE(m.canGroupIn(0, true));
  EXPECT_TRUE(m.canGroupIn(1, true));
  EXPECT_TRUE(m.doGroup(1, true, true));
  EXPECT_EQ(levelsOf(m), (std::vector<Integer>{0, 1}));

  CLayerMngr o(24, 16);
  buildLevels(o, {0, 1, 2});
  EXPECT_FALSE(o.canGroupOut(0, true));
  // The second argument picks the direction: true groups in, false groups out. Entry 2 follows its
  // parent, from level 2 to 1.
  EXPECT_TRUE(o.doGroup(1, false, true));
  EXPECT_EQ(levelsOf(o), (std::vector<Integer>{0, 0, 1}));
  EXPECT_FALSE(o.doGroup(0, false, true));

  // The entry directly below is the parent of a lower level: grouping in is refused.
  CLayerMngr p(24, 16);
  buildLevels(p, {0, 1, 1, 2});
  EXPECT_FALSE(p.canGroupIn(1, true));
  EXPECT_TRUE(p.canGroupIn(2, true));
  EXPECT_TRUE(p.doGroup(2, true, true));  // takes its member along
  EXPECT_EQ(levelsOf(p), (std::vector<Integer>{0, 1, 2, 3}));

  // Once any level reaches 249 nothing can be grouped in.
  CLayerMngr h(24, 16);
  buildLevels(h, {0, 0, 249});
  EXPECT_FALSE(h.canGroupIn(1, true));
  h.getLayer(2)->setGroupLevel(248);
  EXPECT_TRUE(h.canGroupIn(1, true));
}

TEST(GroupLevels, ModifyAndChange) {
  CLayerMngr m(24, 16);
  buildLevels(m, {0, 3});
  EXPECT_EQ(m.modifyGroup(0, 1, -1, true), 1);
  EXPECT_EQ(m.getLayer(0)->getGroupLevel(), 250);  // 255 limited to 250
  EXPECT_EQ(m.modifyGroup(1, 5, 2, true), 1);
  EXPECT_EQ(m.getLayer(1)->getGroupLevel(), 5);
  EXPECT_EQ(m.modifyGroup(2, 1, 1, true), 0);
  const Byte tbl[] = {7, 8};
  EXPECT_FALSE(m.changeGroupLevel(nullptr, 0, 2));
  EXPECT_FALSE(m.changeGroupLevel(tbl, 0, 0));
  // The count of 9 is cut to the two layers, so the two-entry table is not read past its end.
  EXPECT_TRUE(m.changeGroupLevel(tbl, 0, 9));
  EXPECT_EQ(levelsOf(m), (std::vector<Integer>{7, 8}));
}

TEST(GroupLevels, MoveLayers) {
  // The group at 3..4 (levels 0, 1) onto the parent at index 0 that has members.
  CLayerMngr m(24, 16);
  buildLevels(m, {0, 1, 0, 0, 1});
  const Integer a = m.index2id(3), b = m.index2id(4);
  EXPECT_TRUE(m.canMoveLayers(1, 3, 2, true));
  // Index 0 has a member, so position 1 lies inside its group and the moved levels 0 and 1 become
  // 1 and 2.
  EXPECT_EQ(m.moveLayers(1, 3, 2), 1);
  EXPECT_EQ(m.findLayer(a), 1);
  EXPECT_EQ(m.findLayer(b), 2);
  EXPECT_EQ(levelsOf(m), (std::vector<Integer>{0, 1, 2, 1, 0}));
  for (Integer i = 0; i < 5; ++i) EXPECT_EQ(m.getLayer(i)->getIndex(), i);

  // A count that is not the group's size changes nothing.
  CLayerMngr n(24, 16);
  buildLevels(n, {0, 1, 0, 0, 1});
  EXPECT_EQ(n.moveLayers(1, 3, 1), -1);
  EXPECT_EQ(n.moveLayers(4, 3, 2), -1);  // into itself
  EXPECT_EQ(levelsOf(n), (std::vector<Integer>{0, 1, 0, 0, 1}));

  // Upward: the group at 0..1 to the top, onto an entry without members.
  const Integer p = n.index2id(0), q = n.index2id(1);
  // Target 5 is counted before the pair is taken out, so the pair lands at 5 - 2 = 3.
  EXPECT_EQ(n.moveLayers(5, 0, 2), 3);
  EXPECT_EQ(n.findLayer(p), 3);
  EXPECT_EQ(n.findLayer(q), 4);
  EXPECT_EQ(levelsOf(n), (std::vector<Integer>{0, 0, 1, 1, 2}));
}

}  // namespace
}  // namespace vg
