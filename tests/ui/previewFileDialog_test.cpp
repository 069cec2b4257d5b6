/*
 * Feeds paths straight to the open dialog's DoSelectionChange and reads back what its side panel
 * shows: the preview pixels, the size and date labels, and the enabled state. The fixture makes a
 * fresh directory for each test and paints pictures whose halves differ in colour, so position and
 * scaling can be told from single pixels. The check box is worked by real mouse clicks, which is
 * why those tests show the dialog first. The switch's stored state passes between dialogs through
 * a setting object that registers itself while it lives.
 */
#include "ui/previewFileDialog.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QtTest/QTest>

#include <cstdint>
#include <filesystem>

#include "support/fileDialogDriver.h"
#include "support/tempFiles.h"
#include "uiTestApp.h"

namespace vg {
namespace {

// The preview switch as the profile keeps it.
struct StoredPreviewSwitch final : IFilePreviewSetting {
  // Registration follows the object's lifetime, so declare it ahead of the dialogs in a test:
  // locals are destroyed in reverse order, and the dialogs then go first.
  StoredPreviewSwitch() { setFilePreviewSetting(this); }
  ~StoredPreviewSwitch() override { setFilePreviewSetting(nullptr); }
  bool useFilePreview() const override { return on; }
  void setUseFilePreview(bool v) override {
    on = v;
    ++stores;
  }
  bool on = true;
  int stores = 0;
};

// CRC-32 as PNG uses it, one bit at a time: the register starts at all ones and is inverted at the
// end. The factor 0u - (c & 1u) is all ones when the low bit is set and zero otherwise, so the
// polynomial is applied without a branch.
std::uint32_t pngCrc(const QByteArray& bytes, int from, int count) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (int i = from; i < from + count; ++i) {
    c ^= std::uint8_t(bytes[i]);
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
  }
  return ~c;
}

// Most significant byte first, the order PNG uses: 60000 (0xEA60) is written as 00 00 EA 60. The
// bytes must already exist, since four are overwritten in place.
void putBig32(QByteArray& b, int at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = char((v >> (24 - 8 * i)) & 0xFF);
}

class PreviewDialogTest : public ::testing::Test {
 protected:
  PreviewDialogTest() { test::uiApp(); }

  QString path(const char* name) const { return QString::fromStdString(dir.file(name)); }

  // A picture: the left half red, the right half blue.
  QString picture(const char* name, int w, int h, const char* format) const {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(QColor(0, 0, 255));
    // Integer halving gives blue the extra column when the width is odd.
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w / 2; ++x) img.setPixel(x, y, qRgb(255, 0, 0));
    const QString p = path(name);
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and cannot
    // stand in a function that returns one.
    EXPECT_TRUE(img.save(p, format));
    return p;
  }

  // Drops the top byte, so comparisons see colour alone: red is 0xFF0000, blue 0x0000FF.
  static Cardinal rgbAt(const CPrevOpenDialog& d, int x, int y) {
    return d.previewImage().getColor(x, y) & 0xFFFFFFu;
  }
  static bool allBlack(const CPrevOpenDialog& d) {
    for (int y = 0; y < kPreviewSide; ++y)
      for (int x = 0; x < kPreviewSide; ++x)
        if (rgbAt(d, x, y) != 0) return false;
    return true;
  }
  // A disabled panel must also be an empty one: the labels are back to their bare captions and the
  // picture is black. The file's path goes into every message, since one loop runs many cases
  // through here.
  static void expectDisabled(const CPrevOpenDialog& d, const QString& what) {
    EXPECT_FALSE(d.previewEnabled()) << what.toStdString();
    EXPECT_FALSE(d.frame()->PaintBox1->isEnabled()) << what.toStdString();
    EXPECT_FALSE(d.frame()->LabelSize->isEnabled()) << what.toStdString();
    EXPECT_EQ(d.frame()->LabelSize->text(), QString::fromUtf8("大きさ:")) << what.toStdString();
    EXPECT_EQ(d.frame()->LabelUpdateTime->text(), QString::fromUtf8("更新日:"))
        << what.toStdString();
    EXPECT_TRUE(allBlack(d)) << what.toStdString();
  }

  test::TempDir dir{"vg-preview"};
};

TEST_F(PreviewDialogTest, TheFrameStartsWithItsControlsInPlace) {
  CPrevOpenDialog d(nullptr);
  const TOpenFrame& f = *d.frame();
  EXPECT_GE(f.minimumWidth(), 140);
  EXPECT_EQ(f.minimumHeight(), 252);
  EXPECT_EQ(f.PaintBox1->geometry(), QRect(0, 5, 128, 128));
  EXPECT_EQ(f.CheckBoxPreview->geometry(), QRect(0, 186, 97, 20));
  EXPECT_EQ(f.CheckBoxPreview->text(), QString::fromUtf8("プレビュー(&P)"));
  EXPECT_TRUE(f.CheckBoxPreview->isChecked());
  EXPECT_FALSE(d.previewEnabled());
  EXPECT_FALSE(f.PaintBox1->isEnabled());
  EXPECT_FALSE(f.LabelSize->isEnabled());
  EXPECT_FALSE(f.LabelUpdateTime->isEnabled());
  EXPECT_TRUE(allBlack(d));
  EXPECT_EQ(d.previewImage().Width(), 126);
  EXPECT_EQ(d.previewImage().Height(), 126);
  EXPECT_TRUE(d.testOption(QFileDialog::DontUseNativeDialog));
}

TEST_F(PreviewDialogTest, ALargePictureShrinksIntoTheMiddleAndASmallOneKeepsItsSize) {
  CPrevOpenDialog d(nullptr);
  const QString png = picture("wide.png", 2000, 1000, "PNG");
  {
    QFile f(png);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // A fixed time makes the label predictable; its 41 seconds are cut off, not rounded, in the
    // expected 07:09. The block closes the file before the dialog reads it.
    ASSERT_TRUE(f.setFileTime(QDateTime(QDate(2024, 3, 5), QTime(7, 9, 41)),
                              QFileDevice::FileModificationTime));
  }
  d.DoSelectionChange(png);
  ASSERT_TRUE(d.previewEnabled());
  EXPECT_EQ(d.previewKind(), frmtPNG);
  EXPECT_TRUE(d.frame()->PaintBox1->isEnabled());
  EXPECT_EQ(d.frame()->LabelSize->text(), QString::fromUtf8("大きさ: 2000 × 1000"));
  EXPECT_EQ(d.frame()->LabelUpdateTime->text(), QString::fromUtf8("更新日: 2024/03/05 07:09"));
  // 126 x 63 in rows 31 to 93: red on the left, blue on the right, black above and below
  // (the shrinking average may leave a full channel a step under 255).
  const auto red = [](Cardinal c) { return (c >> 16) >= 0xF0 && (c & 0xFFFFu) == 0; };
  const auto blue = [](Cardinal c) { return (c & 0xFFu) >= 0xF0 && (c >> 8) == 0; };
  EXPECT_TRUE(red(rgbAt(d, 10, 32)));
  EXPECT_TRUE(blue(rgbAt(d, 115, 92)));
  EXPECT_TRUE(red(rgbAt(d, 0, 62)));
  EXPECT_TRUE(blue(rgbAt(d, 125, 62)));
  EXPECT_GT(rgbAt(d, 10, 31), 0xC00000u);  // the edge rows are covered all but a sliver
  EXPECT_GT(rgbAt(d, 115, 93), 0xC0u);
  // Rows 30 and 94 are the first ones outside the 63-row band, which starts at (126 - 63) / 2 =
  // 31.
  EXPECT_EQ(rgbAt(d, 60, 30), 0u);
  EXPECT_EQ(rgbAt(d, 60, 94), 0u);
  EXPECT_EQ(rgbAt(d, 60, 0), 0u);

  // Offsets are (126 - 50) / 2 = 38 and (126 - 40) / 2 = 43. The black pixels checked just outside
  // were all covered by the wide picture before, so they also prove that the old one was cleared.
  const QString bmp = picture("small.bmp", 50, 40, "BMP");
  d.DoSelectionChange(bmp);
  ASSERT_TRUE(d.previewEnabled());
  EXPECT_EQ(d.frame()->LabelSize->text(), QString::fromUtf8("大きさ: 50 × 40"));
  // At its own size in the middle: columns 38..87, rows 43..82.
  EXPECT_EQ(rgbAt(d, 38, 43), 0xFF0000u);
  EXPECT_EQ(rgbAt(d, 87, 82), 0x0000FFu);
  EXPECT_EQ(rgbAt(d, 37, 60), 0u);
  EXPECT_EQ(rgbAt(d, 88, 60), 0u);
  EXPECT_EQ(rgbAt(d, 60, 42), 0u);
  EXPECT_EQ(rgbAt(d, 60, 83), 0u);
}

TEST_F(PreviewDialogTest, UncheckingBlacksThePictureAndKeepsSizeAndDate) {
  CPrevOpenDialog d(nullptr);
  d.show();
  const QString png = picture("shown.png", 200, 100, "PNG");
  d.DoSelectionChange(png);
  ASSERT_TRUE(d.previewEnabled());
  ASSERT_FALSE(allBlack(d));
  const QString date = d.frame()->LabelUpdateTime->text();
  QCheckBox* box = d.frame()->CheckBoxPreview;
  // Clicks near the left edge, at the box's own mark, and not at the middle of the widget.
  QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(5, box->height() / 2));
  EXPECT_FALSE(box->isChecked());
  EXPECT_TRUE(allBlack(d));
  // Unchecking only hides the picture; the selected file still counts as one with a preview.
  EXPECT_TRUE(d.previewEnabled());
  EXPECT_EQ(d.frame()->LabelSize->text(), QString::fromUtf8("大きさ: 200 × 100"));
  EXPECT_EQ(d.frame()->LabelUpdateTime->text(), date);
  // Checked again, the picture comes back.
  QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(5, box->height() / 2));
  EXPECT_TRUE(box->isChecked());
  EXPECT_EQ(rgbAt(d, 10, 63), 0xFF0000u);
}

TEST_F(PreviewDialogTest, FilesWithoutAPreviewLeaveThePanelDisabled) {
  CPrevOpenDialog d(nullptr);
  const QString good = picture("good.png", 64, 64, "PNG");
  QByteArray bytes;
  {
    QFile f(good);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    bytes = f.readAll();
  }
  // The file is closed when the lambda returns, so the content is complete on disk before the path
  // is used.
  const auto write = [&](const char* name, const QByteArray& content) {
    QFile f(path(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
    return path(name);
  };
  // The IHDR chunk's width and height (at bytes 16 and 20) raised to 60000, its CRC made good.
  QByteArray huge = bytes;
  // After the 8-byte signature come a 4-byte length, the type at 12, 13 data bytes from 16 and the
  // CRC at 29. The CRC covers type and data, 4 + 13 = 17 bytes, so it must be computed after both
  // sizes are set. With a stale CRC the file could be refused as damaged, and its size would go
  // untested.
  putBig32(huge, 16, 60000);
  putBig32(huge, 20, 60000);
  putBig32(huge, 29, pngCrc(huge, 12, 17));
  ASSERT_TRUE(QDir(QString::fromStdString(dir.path)).mkdir(QStringLiteral("x.png")));
  const QString gone = write("gone.png", bytes);
  // Besides missing and damaged content, the list holds a directory named like a picture, and
  // intact PNG bytes under .dud, .jif and .jfi, where only the name can be the reason for no
  // preview.
  const QString cases[] = {
      QString(),
      QString::fromStdString(dir.path),
      path("x.png"),
      write("truncated.png", bytes.left(bytes.size() / 2)),
      write("empty.kxi", {}),
      write("empty.zv6", {}),
      write("huge.png", huge),
      write("older.wpb", "WPB2 and more"),
      write("recording.dud", bytes),
      write("photo.jif", bytes),
      write("photo.jfi", bytes),
      write("notes.txt", "text"),
      gone,
  };
  // Removed only now, so the path once named a good picture but leads nowhere when selected.
  std::filesystem::remove(gone.toStdString());
  for (const QString& c : cases) {
    // Each case follows a good picture, so a leftover shows.
    d.DoSelectionChange(good);
    // Without this, a dialog that never enabled its preview would pass every case.
    ASSERT_TRUE(d.previewEnabled());
    d.DoSelectionChange(c);
    expectDisabled(d, c);
  }
}

TEST_F(PreviewDialogTest, TheBoxStartsAsTheLastDialogLeftIt) {
  StoredPreviewSwitch stored;
  const QString png = picture("kept.png", 20, 20, "PNG");
  {
    CPrevOpenDialog d(nullptr);
    EXPECT_TRUE(d.frame()->CheckBoxPreview->isChecked());
    d.show();
    QTest::mouseClick(d.frame()->CheckBoxPreview, Qt::LeftButton, Qt::NoModifier, QPoint(5, 10));
    d.reject();
    // Checked while the dialog still exists: the change has to be stored once by the time reject()
    // returns, not in the destructor.
    EXPECT_EQ(stored.stores, 1);
    EXPECT_FALSE(stored.on);
  }
  CPrevOpenDialog next(nullptr);
  EXPECT_FALSE(next.frame()->CheckBoxPreview->isChecked());
  // With the switch off from the start, a selection still fills in the size and enables the
  // preview, and only the picture stays black.
  next.DoSelectionChange(png);
  EXPECT_TRUE(next.previewEnabled());
  EXPECT_EQ(next.frame()->LabelSize->text(), QString::fromUtf8("大きさ: 20 × 20"));
  EXPECT_TRUE(allBlack(next));
}

}  // namespace
}  // namespace vg
