// The version box: memory sizes as text, the memory read from the system's files, the
// latest-version line by the check's status, the link opening the download page and keeping the
// box open, every other press, Enter and Escape closing it, and its picture.
#include <gtest/gtest.h>

#include <QtTest/QTest>

#include "app/aboutDialog.h"
#include "app/versionCheck.h"
#include "appTestSupport.h"
#include "ui/goldenImage.h"

namespace vg::app {
namespace {

// Builds the version box from a fixed memory report and from a profile whose Latest* fields each
// test sets by hand. A test fills the profile first and makes the box afterwards: directly when
// only the labels are read, through shown() when a picture, clicks or keys are needed. The link
// test also puts a recording function in place of the page opener and restores the old one before
// its later cases.
class AboutBoxTest : public ::testing::Test {
 protected:
  void SetUp() override { test::testApp(); }
  // A machine of 16 GiB with 4 GiB free, 2 GiB of swap half used, a process of 1 GiB.
  static SMemoryStatus memory() {
    // The decoys MemFree and VmPeak differ from MemAvailable and VmSize, so reading the wrong line
    // fails the sizes. 16777216 kB is 2^24 * 2^10 bytes, the 16 GiB checked below.
    return parseMemoryStatus(
        "MemTotal:       16777216 kB\nMemFree:  1 kB\nMemAvailable:    4194304 kB\n"
        "SwapTotal:       2097152 kB\nSwapFree:        1048576 kB\n",
        "Name:\tverdigrain\nVmPeak:\t 2000000 kB\nVmSize:\t 1048576 kB\n");
  }
  std::unique_ptr<TFormAbout> shown() {
    auto box = std::make_unique<TFormAbout>(profile, memory());
    box->show();
    // EXPECT, since gtest's ASSERT macros return nothing and cannot stand in a function with a
    // result.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(box.get()));
    return box;
  }
  CAppProfile profile;
};

TEST_F(AboutBoxTest, MemorySizesAreShownInTheLargestUnitReached) {
  // 1023 and 1024 sit on the two sides of a unit change. 3 << 39 bytes is 1.5 TiB and still reads
  // as 1536 GB, since GB is the largest unit.
  const struct {
    std::uint64_t n;
    const char* text;
  } cases[] = {{5, "   5 B"},
               {1023, "1023 B"},
               {1024, "1.00 KB"},
               {1536, "1.50 KB"},
               {std::uint64_t(1) << 20, "1.00 MB"},
               {std::uint64_t(1) << 30, "1.00 GB"},
               {std::uint64_t(3) << 39, "1536.00 GB"}};
  for (const auto& c : cases) EXPECT_EQ(FormatMemorySize(c.n), QString::fromLatin1(c.text));
  const SMemoryStatus m = memory();
  EXPECT_EQ(m.physTotal, std::uint64_t(16) << 30);
  EXPECT_EQ(m.physAvail, std::uint64_t(4) << 30);
  EXPECT_EQ(m.pageTotal - m.pageAvail, std::uint64_t(1) << 30);
  EXPECT_EQ(m.virtualTotal - m.virtualAvail, std::uint64_t(1) << 30);
  // With empty texts the totals are 0 and no process size is taken from the address space.
  const SMemoryStatus none = parseMemoryStatus("", "");
  EXPECT_EQ(none.physTotal, 0u);
  EXPECT_EQ(none.virtualAvail, kUserAddressSpace);
}

TEST_F(AboutBoxTest, TheLatestVersionLineFollowsTheCheck) {
  profile.LatestInfoStatus = 1;
  {
    TFormAbout box(profile, memory());
    // isHidden() rather than isVisible(): the box itself is not shown, so isVisible() would be
    // false for every child.
    EXPECT_TRUE(box.LinkLblLatestVersion->isHidden());
    // Used over total: 16 GiB less the 4 available gives 12.
    EXPECT_EQ(box.LblPhys->text(), QStringLiteral("12.00 GB / 16.00 GB"));
    EXPECT_EQ(box.LblPageFile->text(), QStringLiteral("1.00 GB / 2.00 GB"));
    EXPECT_TRUE(box.LblVersion->text().startsWith(QStringLiteral("Verdigrain ")));
    EXPECT_TRUE(box.LblVersion->text().endsWith(QStringLiteral(" (64bit)")));
  }
  profile.LatestInfoStatus = 0;
  {
    TFormAbout box(profile, memory());
    EXPECT_FALSE(box.LinkLblLatestVersion->isHidden());
    EXPECT_EQ(box.LinkLblLatestVersion->text(),
              QString::fromUtf16(u"お使いのバージョンは最新です"));
  }
  profile.LatestInfoStatus = 3;
  profile.LatestMajorVersion = 6;
  profile.LatestMinorVersion = 3;
  // Build 0 must appear as two digits, hence 6.3.00.
  profile.LatestBuildVersion = 0;
  TFormAbout box(profile, memory());
  EXPECT_TRUE(box.LinkLblLatestVersion->font().bold());
  EXPECT_EQ(box.LinkLblLatestVersion->text(),
            QStringLiteral("<a href=\"%1\">").arg(QLatin1String(kDownloadPageAddress)) +
                QString::fromUtf16(u"バージョン 6.3.00 がリリースされています。</a>"));
}

TEST_F(AboutBoxTest, TheLinkOpensTheDownloadPageAndEverythingElseCloses) {
  profile.LatestInfoStatus = 3;
  profile.LatestMajorVersion = 6;
  profile.LatestMinorVersion = 3;
  QList<QUrl> opened;
  // The function holds a reference to opened, so the old opener has to be back before this test
  // returns.
  const PageOpener old = setPageOpener([&opened](const QUrl& u) {
    opened.push_back(u);
    return true;
  });
  {
    auto box = shown();
    vg::test::expectGolden(box->grab().toImage(), "about_newer.png");
    QLabel* link = box->LinkLblLatestVersion;
    // The default click point is the label's centre; a point near the left edge falls on the
    // link's text.
    QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(8, link->height() / 2));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], QUrl(QLatin1String(kDownloadPageAddress)));
    EXPECT_TRUE(box->isVisible());
    QTest::mouseClick(box->LblVersion, Qt::LeftButton);
    EXPECT_FALSE(box->isVisible());
    EXPECT_EQ(box->result(), 1);
  }
  setPageOpener(old);
  // Escape must leave result 1 as Enter does, not the 0 of QDialog's own reject().
  for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
    auto box = shown();
    QTest::keyClick(box.get(), key);
    EXPECT_FALSE(box->isVisible()) << key;
    EXPECT_EQ(box->result(), 1);
  }
  auto box = shown();
  QTest::mouseClick(box->BoxImage, Qt::LeftButton);
  EXPECT_FALSE(box->isVisible());
}

}  // namespace
}  // namespace vg::app
