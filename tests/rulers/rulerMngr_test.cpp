// The ruler list: index rules, activation, duplicates, moves, names from the ruler counter and
// the document-wide transforms in place and on copies.
#include "rulers/rulerMngr.h"

#include <gtest/gtest.h>

#include "rulers/parallelRuler.h"
#include "rulers/radiantRuler.h"

namespace vg {
namespace {

// A list of parallel rulers titled A, B, C, ... in order.
void fill(TRulerMngr& m, const std::u16string& titles) {
  for (char16_t t : titles) {
    m.addData(m.totalNum(), std::make_unique<TParallelData>(false));
    m.getRulerData(m.totalNum() - 1)->setTitle(std::u16string(1, t));
  }
}

std::u16string order(const TRulerMngr& m) {
  std::u16string s;
  for (Integer i = 0; i < m.totalNum(); ++i) {
    s += m.getRulerData(i)->title();
    EXPECT_EQ(m.getRulerData(i)->index(), i);
  }
  return s;
}

TEST(RulerList, NewListAndTheFirstCreate) {
  TRulerMngr m;
  EXPECT_EQ(m.getActiveData(), nullptr);
  EXPECT_EQ(m.activeIndex(), -1);
  EXPECT_EQ(m.selectIndex(), -1);
  EXPECT_EQ(m.getRulerData(0), nullptr);
  m.createParallelRuler(false);
  ASSERT_NE(m.getActiveData(), nullptr);
  EXPECT_EQ(m.activeIndex(), 0);
  EXPECT_EQ(m.getActiveData()->index(), 0);
  EXPECT_FALSE(m.getActiveData()->visible());
  EXPECT_EQ(m.getActiveData()->dens(), 153);
  EXPECT_EQ(m.getRulerData(1), nullptr);  // index equal to the count
  // Each create lands right after the active ruler and becomes active.
  m.createRadiantRuler({0, 0, 100, 100}, false);
  m.setActiveIndex(0);
  m.createCircleRuler({0, 0, 100, 100}, false);
  EXPECT_EQ(m.activeIndex(), 1);
  EXPECT_EQ(m.getRulerData(1)->rulerType(), typeRulerCircle);
  EXPECT_EQ(m.getRulerData(2)->rulerType(), typeRulerRadiation);
}

TEST(RulerList, IndexRules) {
  TRulerMngr m;
  fill(m, u"ABC");
  EXPECT_FALSE(m.addData(7, std::make_unique<TParallelData>(false)));
  EXPECT_EQ(m.activeIndex(), 0);
  m.getRulerData(0)->setTitle(u"X");
  EXPECT_EQ(order(m), u"XABC");
  std::unique_ptr<TRulerData> keep = std::make_unique<TParallelData>(false);
  EXPECT_EQ(m.insertData(9, keep), -1);
  EXPECT_NE(keep, nullptr);  // the caller keeps it
  EXPECT_EQ(m.insertData(4, keep), 5);
  EXPECT_EQ(m.activeIndex(), 0);  // insertData activates nothing

  EXPECT_FALSE(m.deleteAt(5));
  EXPECT_TRUE(m.deleteAt(4));
  EXPECT_TRUE(m.deleteAt(3));  // 3 of four: 2 becomes active
  EXPECT_EQ(m.activeIndex(), 2);
  EXPECT_EQ(order(m), u"XAB");
  std::unique_ptr<TRulerData> taken;
  EXPECT_TRUE(m.removeData(0, true, &taken));
  ASSERT_NE(taken, nullptr);
  EXPECT_EQ(taken->title(), u"X");
  EXPECT_EQ(m.activeIndex(), 0);
  EXPECT_TRUE(m.deleteAt(0));
  EXPECT_TRUE(m.deleteAt(0));
  EXPECT_EQ(m.totalNum(), 0);
  EXPECT_EQ(m.activeIndex(), 0);  // index 0 removed: 0, even when empty
  EXPECT_EQ(m.getActiveData(), nullptr);
}

TEST(RulerList, MoveDuplicateAndActiveIndex) {
  TRulerMngr m;
  fill(m, u"ABC");
  EXPECT_TRUE(m.moveData(0, 2));
  EXPECT_EQ(order(m), u"BCA");
  EXPECT_EQ(m.activeIndex(), 2);
  EXPECT_FALSE(m.moveData(0, 3));

  TRulerMngr d;
  fill(d, u"ABC");
  const Integer idB = d.getRulerData(1)->uniqueID();
  EXPECT_TRUE(d.duplicateData(1));
  EXPECT_EQ(order(d), u"ABBC");
  EXPECT_EQ(d.activeIndex(), 2);
  EXPECT_EQ(d.getRulerData(2)->uniqueID(), idB);
  EXPECT_FALSE(d.duplicateData(4));

  TRulerMngr e;
  e.setActiveIndex(5);
  EXPECT_EQ(e.activeIndex(), 5);  // stored unclamped while empty
  e.setSelectIndex(2);
  EXPECT_EQ(e.selectIndex(), -1);
  fill(e, u"ABC");
  e.setActiveIndex(5);
  EXPECT_EQ(e.activeIndex(), 2);
  e.setSelectIndex(-4);
  EXPECT_EQ(e.selectIndex(), -1);
  e.setSelectIndex(9);
  EXPECT_EQ(e.selectIndex(), 2);
}

TEST(RulerList, NamesFollowTheCounter) {
  const Integer at = rulerCounter();
  TRulerMngr m;
  m.createParallelRuler(false);  // takes id `at`; the counter reads at + 1
  const auto expected = [](Integer n) {
    std::u16string s = u"定規";
    for (char c : std::to_string(n)) s.push_back(char16_t(c));
    return s;
  };
  EXPECT_EQ(m.getActiveData()->title(), expected(at + 1 - 5));
  EXPECT_EQ(m.getActiveData()->uniqueID(), at);
  // After six rulers in a fresh process the next is "定規2"; after five "定規1"; fewer than
  // five give zero or a minus sign.
  EXPECT_EQ(expected(6 - 5 + 1), u"定規2");
  EXPECT_EQ(expected(-3), u"定規-3");
}

TEST(RulerList, TransformsInPlaceAndOnCopies) {
  TRulerMngr m;
  m.createRadiantRuler({0, 0, 100, 200}, false);  // centre (50, 100)
  m.createParallelRuler(false);
  auto* radiant = static_cast<TRadiantData*>(m.getRulerData(0));
  radiant->setRulerPos({10, 20});
  const TPointF c{50, 100};

  m.Rotate(c, 45);  // not a quarter: nothing
  EXPECT_EQ(radiant->data().pos, (TPointF{10, 20}));

  std::unique_ptr<TRulerMngr> copy = m.RotateAll(c, 90, true);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(radiant->data().pos, (TPointF{10, 20}));  // the original stays
  EXPECT_EQ(static_cast<TRadiantData*>(copy->getRulerData(0))->data().pos, (TPointF{180, 10}));
  EXPECT_EQ(copy->activeIndex(), m.activeIndex());
  EXPECT_EQ(copy->selectIndex(), -1);
  EXPECT_EQ(copy->getRulerData(1)->uniqueID(), m.getRulerData(1)->uniqueID());

  EXPECT_EQ(m.ChangeSizeAll({2, 3}, false), nullptr);
  EXPECT_EQ(radiant->data().pos, (TPointF{20, 60}));
  const auto* parallel = static_cast<TParallelData*>(m.getRulerData(1));
  EXPECT_EQ(parallel->data().angle, 0);
  EXPECT_EQ(parallel->data().space, 50);
  m.MovePosAll({-5, 4}, false);
  EXPECT_EQ(radiant->data().pos, (TPointF{15, 64}));
}

TEST(RulerList, WhatTheUndoRecordsUse) {
  TRulerMngr m;
  fill(m, u"ABC");
  m.createCircleRuler({0, 0, 40, 40}, false);
  m.createOnePointPers({0, 0, 40, 40}, false);
  EXPECT_EQ(m.kind(0), urkParallel);
  EXPECT_EQ(m.kind(3), urkCircle);
  EXPECT_EQ(m.kind(4), urkPerspective);
  EXPECT_EQ(m.kind(5), urkNone);
  EXPECT_EQ(m.uniqueID(5), -1);
  m.deleteAt(4);
  m.deleteAt(3);

  const Integer idB = m.uniqueID(1);
  TUndoObject b = m.takeOut(1);
  ASSERT_TRUE(b);
  EXPECT_EQ(m.storedUniqueID(b), idB);
  EXPECT_EQ(order(m), u"AC");
  EXPECT_EQ(m.activeIndex(), 0);
  EXPECT_FALSE(m.insert(7, b));  // refused: the handle still holds it
  EXPECT_TRUE(m.insert(1, b));
  EXPECT_EQ(order(m), u"ABC");
  EXPECT_EQ(m.uniqueID(1), idB);

  // A saved copy of B's data, exchanged with the ruler and back.
  auto* rb = static_cast<TParallelData*>(m.getRulerData(1));
  rb->setAngle(1, false);
  rb->setDens(10);
  auto saved = std::make_unique<TParallelData>(*rb);
  saved->setAngle(2, false);
  saved->setDens(20);
  TUndoObject s = TUndoObject::of<TRulerData>(saved.release());
  EXPECT_TRUE(m.exchangeState(1, s, ursParallel));
  EXPECT_EQ(rb->data().angle, 2);
  EXPECT_EQ(rb->dens(), 20);
  EXPECT_EQ(static_cast<TParallelData*>(s.as<TRulerData>())->data().angle, 1);
  EXPECT_FALSE(m.exchangeState(1, s, ursRadiantOrCircle));
  EXPECT_EQ(m.storedUniqueID(s), idB);
  s.free();

  m.setTitle(0, "定規X");
  EXPECT_EQ(m.getRulerData(0)->title(), u"定規X");
  m.setVisible(2, true);
  EXPECT_TRUE(m.visible(2));
  m.setDensity(2, 99);
  EXPECT_EQ(m.getRulerData(2)->dens(), 99);
}

TEST(RulerList, KindNames) {
  EXPECT_EQ(getRulerTypeName(typeRulerPersOne), u"1点透視");
  EXPECT_EQ(getRulerTypeName(typeRulerCircle), u"同心円");
  for (Integer k : {0, 7, 99, -1}) EXPECT_TRUE(getRulerTypeName(k).empty()) << k;
}

}  // namespace
}  // namespace vg
