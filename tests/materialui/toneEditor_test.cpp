// The tone editor over a tone set of generated tones and plain patterns.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest/QTest>

#include "materials/toneMngr.h"
#include "materialui/toneEditorForm.h"
#include "materialui/toneListView.h"
#include "presetEditorTest.h"
#include "support/hooks.h"
#include "ui/numEdit.h"
#include "ui/trackBar.h"

namespace vg::ui {
namespace {

// Spacing is stored only as the ratio dpi / line: a spacing of 8 becomes 320 / 40. With genName
// set, the tone takes its name from its attributes.
SToneAttr toneAttrOf(Integer pattern, Single spacing, Single percent, Single degree, Integer band) {
  SToneAttr a;
  a.pattern = pattern;
  a.dpi = spacing * 40;
  a.line = 40;
  a.percent = percent;
  a.degree = degree;
  a.band = band;
  a.genName = true;
  return a;
}

// A 64 x 64 plain pattern whose left half is set.
std::unique_ptr<TChannel> halfPattern() {
  // Only columns 0 to 31 are written; the right half keeps what a new channel starts with, which
  // the preview test expects to show white.
  auto ch = std::make_unique<TChannel>(64, 64);
  for (Integer y = 0; y < 64; ++y)
    for (Integer x = 0; x < 32; ++x) *ch->at(x, y) = 255;
  return ch;
}

// Each test starts with two items, a generated tone at 0, which is current, and a plain pattern at
// 1. The two kinds switch the editor between its tone controls and its bitmap controls.
class ToneEditorTest : public mltest::MaterialListTest {
 protected:
  void SetUp() override {
    ASSERT_GE(m_tones.appendTone(toneAttrOf(tptRound, 8, 10, 45, 10), true, nullptr), 0);
    // The channel is freed when SetUp returns, so the set has to work from its own copy of the
    // pixels.
    const auto ch = halfPattern();
    ASSERT_GE(m_tones.appendPattern(ch.get(), 100, nullptr), 0);
    m_tones.setCurPat(0);
    // Appending and selecting are part of the setup, so the flag is reset for tests that check
    // Modified().
    m_tones.setModified(false);
    m_app.tones = &m_tones;
  }
  // Declared before m_app, which points to it, so the host is destroyed first.
  CToneMngr m_tones;
  struct Host : edtest::FakeEditorHost {
    CToneMngr* tones = nullptr;
    CToneMngr* ToneSet() const override { return tones; }
    std::string DocumentName() const override { return "picture"; }
  } m_app;
};

TEST_F(ToneEditorTest, ATonesControlsAndGeneratedName) {
  TFormToneEditor f(nullptr, &m_tones);
  EXPECT_TRUE(f.IsPat8Tone());
  // The combo box lists the patterns in the order of their constants, so index and constant are
  // the same number.
  EXPECT_EQ(f.CmbType->currentIndex(), int(tptRound));
  EXPECT_FLOAT_EQ(f.LineWidth.Value(), 8);
  EXPECT_FLOAT_EQ(f.Degree.Value(), 45);
  EXPECT_TRUE(f.ChkAutoName->isChecked());
  EXPECT_EQ(f.GeneratedName(), QString::fromUtf8("円(網) 8px 45° 10, 10%"));
  EXPECT_EQ(f.EdtName->text(), f.GeneratedName());
  // Spacing 8: scales 43 .. 200.
  EXPECT_FLOAT_EQ(f.Scale.Num.ValueMin(), 43);
  EXPECT_FLOAT_EQ(f.Scale.Num.ValueMax(), 200);
  EXPECT_FALSE(f.ButtonOK->isEnabled());
  EXPECT_FALSE(f.BtnShapeRemove->isEnabled());
  EXPECT_FALSE(f.BtnShapeCreate->isEnabled());  // no document

  // Typing a name unchecks the automatic name; checking it again regenerates.
  QTest::keyClicks(f.EdtName, QStringLiteral("x"));
  EXPECT_FALSE(f.ChkAutoName->isChecked());
  EXPECT_TRUE(f.ButtonOK->isEnabled());
  // With the automatic name off, a changed density must leave the typed name alone.
  f.Density.Edit->setText(QStringLiteral("30"));
  EXPECT_TRUE(f.EdtName->text().endsWith(u'x'));
  f.ChkAutoName->setChecked(true);
  // The name is rebuilt from the current density of 30, not from the 10 it was last generated
  // with.
  EXPECT_EQ(f.EdtName->text(), QString::fromUtf8("円(網) 8px 45° 30, 10%"));
  const auto* tone = dynamic_cast<const CPat8Tone*>(f.Candidate());
  ASSERT_NE(tone, nullptr);
  EXPECT_FLOAT_EQ(tone->toneAttr.percent, 30);
  EXPECT_FLOAT_EQ(tone->toneAttr.dpi / tone->toneAttr.line, 8);
}

TEST_F(ToneEditorTest, APlainPatternsRangesAndAStoredLineOfZero) {
  TFormToneEditor f(nullptr, &m_tones);
  f.ToneList()->SelectItem(1, true);
  EXPECT_FALSE(f.IsPat8Tone());
  EXPECT_FALSE(f.CmbType->isEnabled());
  EXPECT_TRUE(f.BtnShapeRemove->isEnabled());
  // The quotient is 15.6 and the limit is its whole part.
  EXPECT_FLOAT_EQ(f.Scale.Num.ValueMin(), 15);  // 1000 / 64
  EXPECT_FLOAT_EQ(f.Scale.Num.ValueMax(), 200);
  EXPECT_FLOAT_EQ(f.Left.Num.ValueMax(), 64);
  EXPECT_FALSE(f.ChkAutoName->isChecked());
  // The bitmap preview: the set half (high values) shows dark.
  const TMTC& shown = f.BitmapPreview();
  ASSERT_TRUE(shown.isEnable());
  // The 64-pixel pattern is centred in the preview, so ox and oy are its top left corner. Column 2
  // then lies in the set half and column 60 in the other.
  const Integer ox = (shown.Width() - 64) / 2, oy = (shown.Height() - 64) / 2;
  EXPECT_EQ(shown.getColor(ox + 2, oy + 2), 0xFF000000u);
  EXPECT_EQ(shown.getColor(ox + 60, oy + 2), 0xFFFFFFFFu);

  // A stored tone whose line reads 0.
  auto lineless = m_tones.createTone(toneAttrOf(tptLine, 12, 20, 0, 5), true, nullptr);
  ASSERT_NE(lineless, nullptr);
  // The tone is built with a line of 40 and zeroed only afterwards, so the zero is first met when
  // the editor loads the item.
  lineless->toneAttr.line = 0;
  f.ToneList()->AppendItem(std::move(lineless), true);
  f.ToneList()->SelectItem(2, true);
  // A spacing cannot be had from 480 / 0; the field shows 8, not the 12 the tone was made with.
  EXPECT_FLOAT_EQ(f.LineWidth.Value(), 8);
}

TEST_F(ToneEditorTest, ApplyReplacesTheSelectedItemAndKeepsALastOne) {
  {
    TFormToneEditor f(nullptr, &m_tones);
    f.Degree.Edit->setText(QStringLiteral("30"));
    ASSERT_TRUE(f.ButtonOK->isEnabled());
    // With two items in the set, Apply replaces the selected one: the count stays 2, and the
    // button goes grey because nothing is pending any more.
    f.ButtonOK->click();
    EXPECT_FALSE(f.ButtonOK->isEnabled());
    EXPECT_EQ(m_tones.count(), 2);
    const CPat8Tone* first = m_tones.getToneObj(0);
    ASSERT_NE(first, nullptr);
    EXPECT_FLOAT_EQ(first->toneAttr.degree, 30);
    EXPECT_TRUE(m_tones.Modified());
  }
  CToneMngr one;
  ASSERT_GE(one.appendTone(toneAttrOf(tptRound, 8, 10, 0, 10), true, nullptr), 0);
  one.setCurPat(0);
  TFormToneEditor f(nullptr, &one);
  f.Density.Edit->setText(QStringLiteral("50"));
  f.ButtonOK->click();
  // With a single item Apply inserts instead: the edited tone of density 50 sits at 0 and the old
  // one of density 10 moves to 1.
  ASSERT_EQ(one.count(), 2);
  EXPECT_FLOAT_EQ(one.getToneObj(0)->toneAttr.percent, 50);
  EXPECT_FLOAT_EQ(one.getToneObj(1)->toneAttr.percent, 10);
}

// A candidate that cannot be built keeps the one before it, and Apply inserts that.
TEST_F(ToneEditorTest, AFailedToneKeepsThePreviousCandidate) {
  TFormToneEditor f(nullptr, &m_tones);
  f.Density.Edit->setText(QStringLiteral("40"));
  const CPat8* before = f.Candidate();
  ASSERT_NE(before, nullptr);
  // Returning null stands for a tone that cannot be built. It is installed after the density of 40
  // has produced a good candidate.
  f.SetToneFactory([](const SToneAttr&) { return nullptr; });
  f.Density.Bar->SetPosition(0.9f);
  f.Density.Num.SetPosition(0.9f);  // the slider's step
  // The same pointer, so the earlier candidate was neither rebuilt nor dropped.
  EXPECT_EQ(f.Candidate(), before);
  f.ButtonOK->click();
  // The stored density is that of the last tone that could be built, not the one the slider now
  // shows.
  EXPECT_FLOAT_EQ(m_tones.getToneObj(0)->toneAttr.percent, 40);
}

TEST_F(ToneEditorTest, ImportedPicturesAndTheirRelease) {
  TFormToneEditor f(nullptr, &m_tones);
  const CPat8* before = f.Candidate();
  test::WarningCapture warnings;
  m_app.chosenFile = "/nonexistent/tone.png";
  f.BtnShapeLoadClick();
  ASSERT_EQ(warnings.count(), 1);
  EXPECT_NE(warnings.warnings()[0].find(u"/nonexistent/tone.png"), std::u16string::npos);
  // A failed load warns once, naming the file, and leaves the candidate untouched.
  EXPECT_EQ(f.Candidate(), before);

  TMTC doc(20, 10);
  doc.fillAll(0xFF000000);
  m_app.document = &doc;
  // A second editor is opened once the host has a document, since the first one was built without
  // any.
  TFormToneEditor g(nullptr, &m_tones);
  ASSERT_TRUE(g.BtnShapeCreate->isEnabled());
  g.BtnShapeCreateClick();
  EXPECT_EQ(m_app.reads, 1);
  EXPECT_FALSE(g.IsPat8Tone());
  ASSERT_NE(g.Candidate(), nullptr);
  EXPECT_EQ(g.Candidate()->size.x, 20);
  EXPECT_EQ(*g.Candidate()->FPattern->at(3, 3), 255);  // black becomes a high value
  EXPECT_EQ(g.EdtName->text(), QStringLiteral("picture"));
  EXPECT_TRUE(g.ButtonOK->isEnabled());
  EXPECT_TRUE(g.BtnShapeRemove->isEnabled());
  EXPECT_FALSE(g.CmbType->isEnabled());

  // Released with the name unchecked: the name is generated and the candidate is a tone.
  g.ChkAutoName->setChecked(false);
  // Giving up the bitmap goes back to a generated tone and switches the automatic name on again,
  // although it was unchecked just before.
  g.BtnShapeRemoveClick();
  EXPECT_TRUE(g.ChkAutoName->isChecked());
  EXPECT_TRUE(g.IsPat8Tone());
  EXPECT_NE(dynamic_cast<const CPat8Tone*>(g.Candidate()), nullptr);
  EXPECT_EQ(g.EdtName->text(), g.GeneratedName());
}

TEST(ToneBitmapPreview, ShrinksKeepingProportionsAndAveragesSixteenSamples) {
  // A 200 x 100 image in a 50 x 50 area: 50 x 25, centred; a stripe pattern of period 2
  // averages to the middle grey.
  TChannel image(200, 100);
  for (Integer y = 0; y < 100; ++y)
    for (Integer x = 0; x < 200; ++x) *image.at(x, y) = (x % 2 == 0) ? 255 : 0;
  TMTC work(50, 50);
  drawToneBitmapPreview(work, image, 0xFF808080);
  EXPECT_EQ(work.getColor(10, 5), 0xFF808080u);  // above the picture
  // The image shrinks by 4, the larger of 200 / 50 and 100 / 50, so one preview pixel stands for 4
  // x 4 source pixels. Half of the sixteen samples are 255, giving 127, which shows inverted as
  // 128.
  EXPECT_EQ(work.getColor(10, 20) & 0xFFu, 255u - (255u * 8 / 16));
  EXPECT_EQ(work.getColor(10, 37), 0xFF808080u);  // below it (rows 12 .. 36)
}

}  // namespace
}  // namespace vg::ui
