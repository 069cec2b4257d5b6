// The lighting and floor commands: the repeat record from the values of the last OK (whole
// degrees, kept file textures, textures from the working rectangle), one recorded step each,
// and a cancelled dialog that records nothing.
#include <gtest/gtest.h>

#include <cmath>

#include "filterFixture.h"
#include "filters/filterCommands.h"
#include "filters/floorFilters.h"
#include "filters/lightingFilters.h"

namespace vg {
namespace {

using test::FakeFilterWindow;
using test::FilterDoc;

// No test sets this to true, so a command that reaches its dialog here gets a cancel.
bool gLightingFloorDialogOk = false;
Integer gLightingFloorDialogLen = 0;
// Replaces the dialog runner: it keeps only the length of the record it was offered, which tells a
// test what kind of record the command had prepared, and leaves the record untouched.
bool cancellingDialog(const SFilterRow&, IFilterWindow&, CFlt4Core&, void*, Integer len) {
  gLightingFloorDialogLen = len;
  return gLightingFloorDialogOk;
}

// The last values and the dialog runner are globals shared with other tests. Member initialisers
// copy them before a test body runs and TearDown writes them back, so values set in one test do
// not leak into the next.
class LightingFloorCommands : public ::testing::Test {
 protected:
  FilterDoc doc{80, 60, 3};
  FakeFilterWindow window{doc.paper.get()};
  // The setter returns the runner it replaces, so this one line installs the stub and keeps what
  // TearDown has to put back.
  FilterDialogRunner saved = setFilterDialogRunner(&cancellingDialog);
  SLighting4Last lighting = gLastLighting4;
  SFloor4Last floor = gLastFloor4;
  void SetUp() override { resetLastFilter(); }
  void TearDown() override {
    setFilterDialogRunner(saved);
    resetLastFilter();
    gLastLighting4 = lighting;
    gLastFloor4 = floor;
  }
};

TEST_F(LightingFloorCommands, CancelledDialogsRecordNothing) {
  const auto before = doc.pixels();
  EXPECT_FALSE(filterLighting(&window, doc.flow(), 0, false));
  EXPECT_EQ(gLightingFloorDialogLen, Integer(sizeof(sFltObjComplex)));
  EXPECT_FALSE(filterFloor(&window, doc.flow(), 0, false));
  EXPECT_EQ(gLightingFloorDialogLen, kFltLenFloor);
  EXPECT_TRUE(test::sameImage(*doc.pixels(), *before));
  EXPECT_TRUE(doc.log().empty());
  EXPECT_FALSE(canRepeatFilter(&window, doc.flow()));
}

// Passing true skips the dialog, so both commands run on the values set here. They share one
// document: the floor step is the second log entry, and repeating it adds the third.
TEST_F(LightingFloorCommands, RepeatsUseTheLastValues) {
  gLastLighting4.kind = flkSpot;
  gLastLighting4.heading = -120;
  gLastLighting4.tilt = 30;
  gLastLighting4.diffuse = 40;
  EXPECT_TRUE(filterLighting(&window, doc.flow(), 0, true));
  ASSERT_EQ(doc.log().size(), 1u);
  EXPECT_EQ(doc.log()[0].rfind("filter 38/74 0 ", 0), 0u) << doc.log()[0];
  // The colour is logged as a signed number: 0xFFFFFEC7 prints as -313.
  EXPECT_NE(doc.log()[0].find(" 1x56 " + std::to_string(Integer(0xFFFFFEC7u)) + " 0"),
            std::string::npos)
      << doc.log()[0];
  std::string name;
  getLastFilterName(name);
  EXPECT_EQ(name, "照明");
  EXPECT_EQ(gLastLighting4Light.kind, flkSpot);
  EXPECT_EQ(gLastLighting4Light.wide, 40);

  const auto lit = doc.pixels();
  gLastFloor4.heading = 33;
  gLastFloor4.ceilingOn = true;
  gLastFloor4.floorOn = false;
  EXPECT_TRUE(filterFloor(&window, doc.flow(), 0, true));
  ASSERT_EQ(doc.log().size(), 2u);
  EXPECT_EQ(doc.log()[1].rfind("filter 38/99 0 ", 0), 0u) << doc.log()[1];
  EXPECT_EQ(doc.log()[1].substr(doc.log()[1].size() - 8), " floor 3");
  EXPECT_FALSE(test::sameImage(*doc.pixels(), *lit));
  getLastFilterName(name);
  EXPECT_EQ(name, "床");
  EXPECT_TRUE(repeatLastFilter(&window, doc.flow(), 0, true));
  EXPECT_EQ(doc.log().size(), 3u);
}

TEST_F(LightingFloorCommands, FloorRepeatRecordFromKeptAndLayerTextures) {
  CFlt4Core core(doc.paper.get(), doc.flow(), 0, &kernelFloor, false);
  ASSERT_TRUE(core.CheckParams());
  TMTC t0(0, 0), t1(0, 0);
  SFltFloor r;
  initFltFloor(r);
  r.stex[0].tc = &t0;
  r.stex[1].tc = &t1;
  gLastFloor4 = SFloor4Last{};
  gLastFloor4.y = 100;
  gLastFloor4.skyheight = 150;
  gLastFloor4.heading = 45;
  gLastFloor4.floorFromFile = true;
  keptFloorTexture().seekPixel(3, 4)->setWord(0xFF123456u);
  gKeptFloorSize[0] = 640;
  gKeptFloorSize[1] = 480;
  // Slot 0 is filled from the 80 x 60 layer, slot 1 from the kept file texture with its recorded
  // 640 x 480. Both enable bits give 3, while the type flag of 2 marks slot 1 alone.
  ASSERT_TRUE(lastFloor4Param(r, core));
  const SFltFloorParam& f = r.sfloor;
  EXPECT_EQ(f.y, 150.0f);  // on the floor
  EXPECT_EQ(f.head, Single(45 * 3.14159265358979323846 / 180));
  EXPECT_EQ(f.x, 50);
  EXPECT_EQ(Integer(f.texEnbFlag), 3);
  EXPECT_EQ(Integer(f.texTypeFlag), 2);
  EXPECT_EQ(Integer(f.version), 3);
  EXPECT_EQ(Integer(f.tex0w), 80);
  EXPECT_EQ(Integer(f.tex0h), 60);
  EXPECT_EQ(Integer(f.tex1w), 640);
  EXPECT_EQ(Integer(f.tex1h), 480);
  EXPECT_EQ(t0.Width(), 256);
  EXPECT_EQ(t1.getColor(3, 4), 0xFF123456u);
  EXPECT_EQ(r.stex[0].dpi, doc.paper->PaperDPI());
  EXPECT_TRUE(r.stex[1].path.empty());
  // The fixture does not save the kept texture or its size, so the test resets them itself.
  keptFloorTexture().seekPixel(3, 4)->setWord(0);
  gKeptFloorSize[0] = gKeptFloorSize[1] = 256;
}

}  // namespace
}  // namespace vg
