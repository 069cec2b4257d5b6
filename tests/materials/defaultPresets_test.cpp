// The default sets shipped in data/preset are what the writers make of the built-in sets.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "materials/gradMngr.h"
#include "materials/gradSetFile.h"
#include "materials/penMethodMngr.h"
#include "materials/penShapeMngr.h"
#include "materials/paletteFile.h"
#include "materials/presetFiles.h"
#include "materials/swatchMngr.h"
#include "materials/toneMngr.h"
#include "materials/toneSetFile.h"
#include "support/tempFiles.h"

namespace vg {
namespace {

// Makes the five built-in sets afresh, writes each to a memory stream and compares the bytes with
// the files under data/preset. A change to a built-in set or to a writer therefore fails here
// until the shipped files are made again to match. The brush file is also loaded from disk through
// its manager, which covers the reading side.
std::string shippedPreset(const std::string& name) {
  // The test data folder of this folder need not exist: the path is resolved by its text.
  const std::filesystem::path dir =
      std::filesystem::path(VG_TEST_DATA_DIR) / "../../../data/preset";
  return (dir.lexically_normal() / name).string();
}

TEST(DefaultPresets, ShippedFilesAreAFreshWriteOfTheBuiltInSets) {
  CPenShapeMngr nibs;
  CPenMethodMngr brushes;
  CToneMngr tones;
  CGradMngr gradients;
  TSwatchMngr swatches;
  ASSERT_TRUE(nibs.makeDefault());
  ASSERT_TRUE(brushes.makeDefault());
  ASSERT_TRUE(tones.makeDefault());
  ASSERT_TRUE(gradients.makeDefault());
  ASSERT_TRUE(swatches.MakeDefault());
  TMemoryStream psh, pmt, zts, zgs, zpl;
  ASSERT_EQ(writePenShapeSet(psh, nibs), 0);
  ASSERT_EQ(writePenMethodSet(pmt, brushes), 0);
  ASSERT_EQ(writeToneSet(zts, tones), 0);
  ASSERT_EQ(writeGradSet(zgs, gradients), 0);
  std::vector<Cardinal> colors;
  // The palette writer takes a plain array of colour words, so the swatches are copied out in
  // order first; the item and repeat sizes go beside them because the file stores the layout too.
  for (Integer i = 0; i < swatches.ItemCount(); ++i) colors.push_back(swatches.GetColor(i));
  ASSERT_TRUE(writeNativePalette(zpl, colors.data(), swatches.ItemCount(), swatches.ItemSize(),
                                 swatches.RepeatSize()));
  EXPECT_EQ(psh.bytes(), test::fileBytes(shippedPreset("default.psh")));
  EXPECT_EQ(pmt.bytes(), test::fileBytes(shippedPreset("default.pmt")));
  EXPECT_EQ(zts.bytes(), test::fileBytes(shippedPreset("default.zts")));
  EXPECT_EQ(zgs.bytes(), test::fileBytes(shippedPreset("default.zgs")));
  EXPECT_EQ(zpl.bytes(), test::fileBytes(shippedPreset("default.zpl")));
  // And they load whole.
  CPenMethodMngr back;
  // A load into an empty set must bring all nine brushes and leave the set unmodified.
  EXPECT_TRUE(back.load(shippedPreset("default.pmt"), false));
  EXPECT_EQ(back.count(), 9);
  EXPECT_FALSE(back.Modified());
}

}  // namespace
}  // namespace vg
