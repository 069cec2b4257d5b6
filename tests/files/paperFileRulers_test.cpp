// The document's rulers through the document file: every kind, its title, density and
// visibility, and the active ruler come back from a save and a load; saved again, the file is
// the same bytes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../document/paperFixture.h"
#include "../support/hooks.h"
#include "files/paperFile.h"
#include "rulers/circleRuler.h"
#include "rulers/parallelRuler.h"
#include "rulers/radiantRuler.h"
#include "rulers/rulerMngr.h"
#include "rulers/rulerRecords.h"
#include "support/tempFiles.h"

namespace vg::test {
namespace {

using test::fileBytes;

// A document is given six rulers of different kinds with values set apart from one another, saved,
// loaded into an empty paper and compared ruler by ruler. Geometry is compared through the binary
// record of each kind, so a field needs no check of its own here. The ruler factory hook must be
// in place before either paper is made, and the loaded paper is saved once more to compare the two
// files.
constexpr Cardinal kFlags = kPaperFlagLayers | kPaperFlagRulers;

struct RulerLists {
  // The factory installer works on the installed hooks, not on a set passed to it. So h is
  // installed for a moment, the result is copied back into h, and the earlier set is restored
  // before the lambda returns.
  ScopedHooks hooks{[](platform::Hooks& h) {
    const platform::Hooks saved = platform::hooks();
    platform::installHooks(h);
    installRulerListFactory();
    h = platform::hooks();
    platform::installHooks(saved);
  }};
};

std::string tempFile(const std::string& name) {
  return (std::filesystem::temp_directory_path() /
          ("vg_rulers_" + std::to_string(::getpid()) + "_" + name))
      .string();
}

// The kind record a ruler is stored with.
std::vector<Byte> kindRecord(const TRulerData& r) {
  // One buffer serves all kinds through array casts, so the perspective record's size must be at
  // least that of the other three. Starting from zeros keeps bytes a writer leaves alone equal on
  // both sides.
  Byte b[kPersRulerRecordSize] = {};
  switch (r.rulerType()) {
    case typeRulerParallel:
      getParallelRulerRecord(&r, reinterpret_cast<Byte(&)[kParallelRulerRecordSize]>(b));
      return {b, b + kParallelRulerRecordSize};
    case typeRulerRadiation:
      getRadiantRulerRecord(&r, reinterpret_cast<Byte(&)[kRadiantRulerRecordSize]>(b));
      return {b, b + kRadiantRulerRecordSize};
    case typeRulerCircle:
      getCircleRulerRecord(&r, reinterpret_cast<Byte(&)[kCircleRulerRecordSize]>(b));
      return {b, b + kCircleRulerRecordSize};
    // The one, two and three point perspective rulers share this record.
    default:
      getPersRulerRecord(&r, b);
      return {b, b + kPersRulerRecordSize};
  }
}

TEST(PaperFileRulers, EveryKindTheActiveOneAndTitlesRoundTrip) {
  // Declared ahead of the document so that the hooks are there when its ruler list is made, and
  // outlive it.
  RulerLists lists;
  DocBuilder doc(300, 200);
  TRulerMngr& list = *rulerMngrOf(doc.paper->__getRulerMngr());
  ASSERT_EQ(list.getCount(), 0);
  const TRect r{0, 0, 300, 200};
  list.createParallelRuler(false);
  // A newly created ruler becomes the active one; the casts here and below rely on that.
  auto* par = static_cast<TParallelData*>(list.getActiveData());
  par->setAngle(0.6f, false);
  par->setSnapWay(TParallelRulerSnapWay(2), false);
  par->setSpace(37, false);
  list.createRadiantRuler(r, false);
  static_cast<TRadiantData*>(list.getActiveData())->setRulerPos({-40.5f, 120.25f});
  list.createCircleRuler(r, false);
  auto* circ = static_cast<TCircleRulerData*>(list.getActiveData());
  circ->setRadius({80, 35}, true);
  circ->setAngle(1.25f, true);
  circ->endEdit();
  list.createOnePointPers(r, false);
  list.createTwoPointPers(r, false);
  list.createThreePointPers(r, false);
  ASSERT_EQ(list.getCount(), 6);
  // Titles: the list's own names, one of other characters, one empty.
  list.getRulerData(1)->setTitle(u"放射線の定規");
  list.getRulerData(4)->setTitle(u"");
  list.getRulerData(0)->setDens(17);
  list.getRulerData(3)->setVisible(false);
  // Creation left the last ruler, index 5, active. Choosing 2 means that a loader which merely
  // activates the last one it adds would fail.
  list.setActiveIndex(2);

  const std::string path = tempFile("rulers.kxi"), again = tempFile("rulers2.kxi");
  ASSERT_TRUE(savePaperFile(path, *doc.paper, kFlags));
  auto loaded = makePaper();
  ASSERT_EQ(loadPaperFile(path, *loaded), 0);
  const TRulerMngr& back = *rulerMngrOf(loaded->__getRulerMngr());
  ASSERT_EQ(back.getCount(), list.getCount());
  EXPECT_EQ(back.activeIndex(), 2);
  for (Integer i = 0; i < list.getCount(); ++i) {
    SCOPED_TRACE(i);
    const TRulerData& a = *list.getRulerData(i);
    const TRulerData& b = *back.getRulerData(i);
    EXPECT_EQ(b.rulerType(), a.rulerType());
    EXPECT_TRUE(b.title() == a.title());
    EXPECT_EQ(b.dens(), a.dens());
    EXPECT_EQ(b.visible(), a.visible());
    EXPECT_TRUE(kindRecord(b) == kindRecord(a));
  }
  // Fixed kinds at both ends of the list pin the order itself, apart from the comparison between
  // the two lists.
  EXPECT_EQ(back.getRulerData(0)->rulerType(), typeRulerParallel);
  EXPECT_EQ(back.getRulerData(5)->rulerType(), typeRulerPersThree);
  // Nothing of the rulers is lost or added on the way: saved again, the same bytes.
  ASSERT_TRUE(savePaperFile(again, *loaded, kFlags));
  EXPECT_TRUE(fileBytes(again) == fileBytes(path));
  std::filesystem::remove(path);
  std::filesystem::remove(again);
}

}  // namespace
}  // namespace vg::test
