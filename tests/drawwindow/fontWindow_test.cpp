// The font window over a recording drawing window (headless): what it shows at opening from the
// profile, the calls each control makes, the editor's values shown without echo, the end of the
// edit, the profile kept across windows, the mended profile values, and screenshots.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <string>
#include <vector>

#include "commandFixture.h"
#include "document/paper.h"
#include "drawwindow/fontWindow.h"
#include "drawwindow/textTool.h"
#include "layers/fontList.h"
#include "profile/appProfile.h"
#include "support/fakeFontEngine.h"
#include "text/glyphEngine.h"
#include "text/paperTextEditor.h"
#include "text/fontGlyph.h"
#include "ui/colorPickerDialog.h"
#include "ui/goldenImage.h"
#include "ui/uiTestApp.h"

namespace vg {
namespace {

// Every call the window makes, as text ("changeFontSize 48 1": value, then update).
struct RecordingTarget final : IFontWindowTarget {
  std::vector<std::string>& calls;
  bool editor = true;
  explicit RecordingTarget(std::vector<std::string>& c) : calls(c) {}
  void add(const std::string& s) { calls.push_back(s); }
  static std::string b(bool v) { return v ? "1" : "0"; }
  bool hasEditor() const override { return editor; }
  void changeFaceName(const std::string& f, Integer cs, bool u) override {
    add("changeFaceName " + f + " " + std::to_string(cs) + " " + b(u));
  }
  void changeCharset(Integer cs, bool u) override {
    add("changeCharset " + std::to_string(cs) + " " + b(u));
  }
  void changeFontSize(Integer v, bool u) override {
    add("changeFontSize " + std::to_string(v) + " " + b(u));
  }
  void changeKerning(Integer v, bool u) override {
    add("changeKerning " + std::to_string(v) + " " + b(u));
  }
  void changeLeading(Integer v, bool u) override {
    add("changeLeading " + std::to_string(v) + " " + b(u));
  }
  void changeItalic(bool v, bool u) override { add("changeItalic " + b(v) + " " + b(u)); }
  void changeBold(bool v, bool u) override { add("changeBold " + b(v) + " " + b(u)); }
  void changeVert(bool v, bool u) override { add("changeVert " + b(v) + " " + b(u)); }
  void changeAlign(TTextAlignType a, bool u) override {
    add("changeAlign " + std::to_string(Integer(a)) + " " + b(u));
  }
  void changeColor(Integer r, Integer g, Integer bl, bool u) override {
    add("changeColor " + std::to_string(r) + " " + std::to_string(g) + " " + std::to_string(bl) +
        " " + b(u));
  }
  void redraw() override { add("redraw"); }
  void endTextEdit(bool c) override { add("endTextEdit " + b(c)); }
  void closeImeWindow() override { add("closeImeWindow"); }
  void changeImmCompositionFont(bool v) override { add("changeImmCompositionFont " + b(v)); }
};

using Calls = std::vector<std::string>;

// The profile's font fields as one record, so that each test starts from its own.
struct FontProfile {
  TPoint pos{0, 0};
  QString face;
  Integer point = 12, spacing = 0, leading = 0, charset = -1;
  bool italic = false, bold = false;
  void apply() const {
    CAppProfile& p = appProfile();
    p.fontDlgPos = pos;
    p.fontFace = face;
    p.fontPoint = point;
    p.fontSpacing = spacing;
    p.fontLeading = leading;
    p.fontCharset = charset;
    p.fontItalic = italic;
    p.fontBold = bold;
  }
};

class FontWindowTest : public test::ThemedControlTest<false> {
 protected:
  FontWindowTest() { FontProfile{}.apply(); }
  ~FontWindowTest() override { FontProfile{}.apply(); }

  // A window with the recording target attached.
  std::unique_ptr<TFontWindow2> open(bool attach = true) {
    auto w = std::make_unique<TFontWindow2>();
    if (attach) {
      auto t = std::make_unique<RecordingTarget>(calls);
      target = t.get();
      w->setDrawWindow(std::move(t));
    }
    return w;
  }
  static Calls take(Calls& c) {
    Calls out;
    out.swap(c);
    return out;
  }
  static QString faceOf(const TFontWindow2& w) { return QString::fromStdString(w.faceName()); }
  // A face of the list other than the one shown, with its first charset.
  static int otherFace(const TFontWindow2& w) {
    return w.cmbBoxFaceName->currentIndex() == 0 ? 1 : 0;
  }

  Calls calls;
  RecordingTarget* target = nullptr;
};

std::string nameOfCharset(Integer cs) { return CharsetNames[cs]; }

TEST_F(FontWindowTest, OpeningShowsTheProfilesFontOrTheFallback) {
  const QString fallback = TFontWindow2::fallbackFace();
  ASSERT_FALSE(fallback.isEmpty());
  struct Case {
    QString face;
    Integer charset;
    QString shown;
  };
  const Case cases[] = {
      {QString(), -1, fallback},
      {QStringLiteral("NoSuchFace"), 0, fallback},
      {QStringLiteral("Noto Sans CJK JP"), 128, QStringLiteral("Noto Sans CJK JP")},
  };
  for (const Case& c : cases) {
    FontProfile pr;
    pr.face = c.face;
    pr.charset = c.charset;
    pr.bold = c.face.isEmpty();
    pr.italic = !c.face.isEmpty();
    pr.apply();
    auto w = open(false);
    SCOPED_TRACE(c.face.toStdString());
    EXPECT_EQ(w->cmbBoxFaceName->currentText(), c.shown);
    EXPECT_EQ(faceOf(*w), c.shown);
    ASSERT_GT(w->cmbBoxCharSet->count(), 0);
    EXPECT_EQ(w->cmbBoxCharSet->currentIndex(), 0);
    EXPECT_EQ(Integer(w->charSet()), w->cmbBoxCharSet->itemData(0).toInt());
    EXPECT_EQ(w->cmbBoxCharSet->itemText(0).toStdString(),
              nameOfCharset(w->cmbBoxCharSet->itemData(0).toInt()));
    EXPECT_FALSE(w->cmbBoxCharSet->isVisibleTo(w.get()));
    EXPECT_EQ(w->FBtnBold->Down(), pr.bold);
    EXPECT_EQ(w->FBtnItalic->Down(), pr.italic);
    EXPECT_TRUE(w->FBtnAlignLeft->Down());
    EXPECT_FALSE(w->FBtnAlignCenter->Down());
    EXPECT_FALSE(w->FBtnVert->Down());
    EXPECT_EQ(w->pointNum(), 12);
  }
  // The list is sorted without "@" faces; the Japanese face lists its charsets in Qt's order.
  auto w = open(false);
  QStringList faces;
  for (int i = 0; i < w->cmbBoxFaceName->count(); ++i) faces << w->cmbBoxFaceName->itemText(i);
  QStringList sorted = faces;
  std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) {
    return QString::compare(a, b, Qt::CaseInsensitive) < 0;
  });
  EXPECT_EQ(faces, sorted);
  for (const QString& f : faces) EXPECT_FALSE(f.startsWith(QLatin1Char('@')));
  EXPECT_TRUE(faces.contains(fallback));
}

TEST_F(FontWindowTest, EachControlSendsItsChangeAndRedraws) {
  auto w = open();
  w->show();
  // Choosing a face resets the charset to the face's first, then names the face.
  const int other = otherFace(*w);
  w->cmbBoxFaceName->setCurrentIndex(other);
  emit w->cmbBoxFaceName->activated(other);
  const std::string face = w->cmbBoxFaceName->itemText(other).toStdString();
  const std::string cs = std::to_string(Integer(w->charSet()));
  EXPECT_EQ(take(calls), (Calls{"changeCharset " + cs + " 1", "redraw",
                                "changeFaceName " + face + " " + cs + " 1", "redraw"}));
  w->NumMngrSize.SetValue(30.7f);
  w->NumMngrKerning.SetValue(-7);
  w->NumMngrLeading.SetValue(900);
  EXPECT_EQ(take(calls), (Calls{"changeFontSize 30 1", "redraw", "changeKerning -7 1", "redraw",
                                "changeLeading 500 1", "redraw"}));
  // Toggles follow their state; the alignment already down is sent again.
  QTest::mouseClick(w->FBtnBold, Qt::LeftButton);
  QTest::mouseClick(w->FBtnBold, Qt::LeftButton);
  QTest::mouseClick(w->FBtnItalic, Qt::LeftButton);
  QTest::mouseClick(w->FBtnAlignLeft, Qt::LeftButton);
  QTest::mouseClick(w->FBtnAlignRight, Qt::LeftButton);
  EXPECT_TRUE(w->FBtnAlignRight->Down());
  EXPECT_FALSE(w->FBtnAlignLeft->Down());
  EXPECT_EQ(take(calls),
            (Calls{"changeBold 1 1", "redraw", "changeBold 0 1", "redraw", "changeItalic 1 1",
                   "redraw", "changeAlign 0 1", "redraw", "changeAlign 2 1", "redraw"}));
  // Vertical writing takes the input method along.
  QTest::mouseClick(w->FBtnVert, Qt::LeftButton);
  EXPECT_EQ(take(calls),
            (Calls{"changeVert 1 1", "closeImeWindow", "changeImmCompositionFont 1", "redraw"}));
  // A press on a number field and the face list's drop-down end the composition.
  QTest::mousePress(w->NumKerning, Qt::LeftButton, {}, QPoint(4, 4));
  QTest::mouseRelease(w->NumKerning, Qt::LeftButton, {}, QPoint(4, 4));
  if (QWidget* f = QApplication::focusWidget()) QTest::keyClick(f, Qt::Key_Escape);
  EXPECT_EQ(take(calls), (Calls{"closeImeWindow"}));
  w->cmbBoxFaceName->showPopup();
  EXPECT_EQ(take(calls), (Calls{"closeImeWindow"}));
  w->cmbBoxFaceName->hidePopup();
  // OK and Cancel end the edit.
  QTest::mouseClick(w->ButtonOK, Qt::LeftButton);
  QTest::mouseClick(w->ButtonCancel, Qt::LeftButton);
  EXPECT_EQ(take(calls), (Calls{"endTextEdit 1", "endTextEdit 0"}));
}

TEST_F(FontWindowTest, WithoutAWindowOrAnEditorNothingReachesTheEditor) {
  auto w = open(false);
  const int other = otherFace(*w);
  w->cmbBoxFaceName->setCurrentIndex(other);
  emit w->cmbBoxFaceName->activated(other);
  EXPECT_EQ(faceOf(*w), w->cmbBoxFaceName->itemText(other));
  // The size is kept without a window; kerning and leading are not.
  w->NumMngrSize.SetValue(40);
  w->NumMngrKerning.SetValue(5);
  w->NumMngrLeading.SetValue(6);
  EXPECT_EQ(w->pointNum(), 40);
  EXPECT_EQ(w->spacing(), 0);
  EXPECT_EQ(w->leading(), 0);
  w->initParam();
  // A window without an open edit: the values are kept, no call, no redraw.
  auto t = std::make_unique<RecordingTarget>(calls);
  t->editor = false;
  w->setDrawWindow(std::move(t));
  w->NumMngrKerning.SetValue(8);
  EXPECT_EQ(w->spacing(), 8);
  QTest::mouseClick(w->FBtnBold, Qt::LeftButton);
  w->setColor(ui::RGBToPickerValue({1, 0, 0}));
  w->initParam();
  EXPECT_TRUE(calls.empty());
}

TEST_F(FontWindowTest, InitParamSendsTheShownValuesAsEdits) {
  FontProfile pr;
  pr.point = 20;
  pr.spacing = 3;
  pr.leading = -4;
  pr.bold = true;
  pr.apply();
  auto w = open();
  w->setColor(ui::RGBToPickerValue({0.5f, 0.25f, 1.0f}));
  take(calls);
  QTest::mouseClick(w->FBtnVert, Qt::LeftButton);
  QTest::mouseClick(w->FBtnAlignCenter, Qt::LeftButton);
  take(calls);
  w->initParam();
  const std::string cs = std::to_string(Integer(w->charSet()));
  EXPECT_EQ(calls, (Calls{"changeFaceName " + w->faceName() + " " + cs + " 1",
                          "changeFontSize 20 1", "changeKerning 3 1", "changeLeading -4 1",
                          "changeItalic 0 1", "changeBold 1 1", "changeColor 127 63 255 1"}));
}

TEST_F(FontWindowTest, TheEditorsValuesAreShownWithoutEcho) {
  auto w = open();
  w->setColor(ui::RGBToPickerValue({1, 0, 0}));
  take(calls);
  SFontWinInfo shown;
  shown.faceName = w->faceName();
  shown.charSet = w->charSet();
  shown.pointNum = w->pointNum();
  shown.color = sBGRA{0, 0, 255, 255};
  w->setFonwWinInfo(shown);
  EXPECT_TRUE(calls.empty());
  EXPECT_FALSE(w->updatingInfo());
  // Another size: one current-value change and one redraw.
  SFontWinInfo info = shown;
  info.pointNum = 30;
  w->setFonwWinInfo(info);
  EXPECT_EQ(take(calls), (Calls{"changeFontSize 30 0", "redraw"}));
  // Another face: its charset and name, as current values.
  info.faceName = w->cmbBoxFaceName->itemText(otherFace(*w)).toStdString();
  w->setFonwWinInfo(info);
  const std::string cs = std::to_string(Integer(w->charSet()));
  EXPECT_EQ(take(calls), (Calls{"changeCharset " + cs + " 0", "redraw",
                                "changeFaceName " + info.faceName + " " + cs + " 0", "redraw"}));
  // Styles and alignment are shown and reach no handler.
  info.bold = info.italic = info.vert = true;
  info.align = taRight;
  w->setFonwWinInfo(info);
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(w->FBtnBold->Down() && w->FBtnItalic->Down() && w->FBtnVert->Down());
  EXPECT_TRUE(w->FBtnAlignRight->Down());
  EXPECT_FALSE(w->FBtnAlignLeft->Down());
  // A colour: the cell shows it, the editor takes it as current.
  info.color = sBGRA{30, 20, 10, 255};
  w->setFonwWinInfo(info);
  EXPECT_EQ(take(calls), (Calls{"changeColor 10 20 30 0", "redraw"}));
  // An empty face or one this system lacks: no selection, the face and the editor unchanged.
  const std::string face = w->faceName();
  for (const char* missing : {"", "NoSuchFace"}) {
    info.faceName = missing;
    w->setFonwWinInfo(info);
    EXPECT_EQ(w->cmbBoxFaceName->currentIndex(), -1);
    EXPECT_EQ(w->faceName(), face);
    EXPECT_TRUE(calls.empty()) << missing;
  }
}

TEST_F(FontWindowTest, KeysBelongToTheFaceListOrAnOpenEditUntilTheBackgroundIsClicked) {
  auto w = open();
  w->show();
  w->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
  EXPECT_FALSE(w->IsHandled());
  w->cmbBoxFaceName->setFocus();
  EXPECT_TRUE(w->IsHandled());
  // Typing while the face list is focused changes its selection.
  const int before = w->cmbBoxFaceName->currentIndex();
  QTest::keyClick(w->cmbBoxFaceName, Qt::Key_Down);
  EXPECT_NE(w->cmbBoxFaceName->currentIndex(), before);
  take(calls);
  QTest::mouseClick(w.get(), Qt::LeftButton, {}, QPoint(5, 150));
  EXPECT_FALSE(w->IsHandled());
  // A number field typed in place holds the keys until it closes.
  QTest::mouseClick(w->NumSize, Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_TRUE(w->IsHandled());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  EXPECT_FALSE(w->IsHandled());
  // A colour change gives the keys back too.
  w->cmbBoxFaceName->setFocus();
  w->setColor(ui::RGBToPickerValue({0, 1, 0}));
  EXPECT_FALSE(w->IsHandled());
  // The cell's dialog holds them while it is open.
  bool handledInDialog = false;
  QTimer::singleShot(0, [&] {
    handledInDialog = w->IsHandled();
    if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) d->reject();
  });
  QTest::mouseClick(w->FColorCell, Qt::LeftButton, {}, QPoint(29, 29));
  EXPECT_TRUE(handledInDialog);
  EXPECT_FALSE(w->IsHandled());
}

TEST_F(FontWindowTest, CloseAndReopenRestoresTheFontButNotDirectionOrAlignment) {
  std::string face;
  QRect frame;
  {
    auto w = open();
    w->show();
    w->move(130, 90);
    const int other = otherFace(*w);
    w->cmbBoxFaceName->setCurrentIndex(other);
    emit w->cmbBoxFaceName->activated(other);
    face = w->faceName();
    w->NumMngrSize.SetValue(33);
    w->NumMngrKerning.SetValue(4);
    w->NumMngrLeading.SetValue(-9);
    QTest::mouseClick(w->FBtnBold, Qt::LeftButton);
    QTest::mouseClick(w->FBtnItalic, Qt::LeftButton);
    QTest::mouseClick(w->FBtnVert, Qt::LeftButton);
    QTest::mouseClick(w->FBtnAlignCenter, Qt::LeftButton);
    frame = w->frameGeometry();
    w->close();
  }
  const CAppProfile& p = appProfile();
  EXPECT_EQ(p.fontDlgPos, (TPoint{frame.x(), frame.y()}));
  EXPECT_EQ(p.fontDlgSize, (sSize{frame.width(), frame.height()}));
  auto w = open();
  EXPECT_EQ(w->faceName(), face);
  EXPECT_EQ(w->cmbBoxFaceName->currentText().toStdString(), face);
  EXPECT_EQ(w->pointNum(), 33);
  EXPECT_EQ(w->spacing(), 4);
  EXPECT_EQ(w->leading(), -9);
  EXPECT_EQ(w->NumMngrSize.Value(), 33);
  EXPECT_TRUE(w->FBtnBold->Down());
  EXPECT_TRUE(w->FBtnItalic->Down());
  EXPECT_FALSE(w->FBtnVert->Down());
  EXPECT_TRUE(w->FBtnAlignLeft->Down());
  EXPECT_EQ(w->pos(), frame.topLeft());
  const QFont font = w->getCurFont();
  EXPECT_EQ(font.family().toStdString(), face);
  EXPECT_EQ(font.pointSize(), 33);
  EXPECT_TRUE(font.bold() && font.italic());
  EXPECT_FALSE(font.underline() || font.strikeOut());
}

// A double click on a toggle sends its state as a click does; the alignments take none.
TEST_F(FontWindowTest, ADoubleClickOnAToggleSendsItsState) {
  auto w = open();
  w->show();
  QTest::mouseDClick(w->FBtnItalic, Qt::LeftButton);
  ASSERT_FALSE(calls.empty());
  for (const std::string& c : calls)
    EXPECT_TRUE(c == "redraw" ||
                c == "changeItalic " + std::string(w->FBtnItalic->Down() ? "1" : "0") + " 1")
        << c;
  take(calls);
  QTest::mouseDClick(w->FBtnAlignRight, Qt::LeftButton);
  for (const std::string& c : calls) EXPECT_TRUE(c == "redraw" || c == "changeAlign 2 1") << c;
}

// Stored numbers beyond the models' ranges reach the editor held to them, and a place on a
// screen that is gone is brought back.
TEST_F(FontWindowTest, ProfileValuesAreHeldToTheirRangesAndTheScreen) {
  struct Case {
    Integer point, spacing;
    const char* size;
    const char* kerning;
  };
  const Case cases[] = {{0, 1000, "changeFontSize 1 1", "changeKerning 100 1"},
                        {-3, -1000, "changeFontSize 1 1", "changeKerning -100 1"},
                        {50000, 7, "changeFontSize 999 1", "changeKerning 7 1"}};
  for (const Case& c : cases) {
    FontProfile pr;
    pr.point = c.point;
    pr.spacing = c.spacing;
    pr.leading = 100000;
    pr.pos = {100000, 100000};
    pr.apply();
    auto w = open();
    w->initParam();
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ(calls[1], c.size);
    EXPECT_EQ(calls[2], c.kerning);
    EXPECT_EQ(calls[3], "changeLeading 500 1");
    take(calls);
    w->show();
    const QRect screen = QGuiApplication::primaryScreen()->availableVirtualGeometry();
    EXPECT_TRUE(screen.contains(w->frameGeometry()))
        << w->frameGeometry().x() << "," << w->frameGeometry().y();
  }
}

// The window as it looks, fresh and with bold, vertical and centre down, and its face list open.
TEST_F(FontWindowTest, Screenshots) {
  FontProfile pr;
  pr.face = QStringLiteral("DejaVu Sans");
  pr.charset = 0;
  pr.apply();
  auto w = open();
  w->setColor(ui::RGBToPickerValue({0.8f, 0.1f, 0.1f}));
  w->show();
  test::expectGolden(w->grab().toImage(), "font_window.png");
  QTest::mouseClick(w->FBtnBold, Qt::LeftButton);
  QTest::mouseClick(w->FBtnVert, Qt::LeftButton);
  QTest::mouseClick(w->FBtnAlignCenter, Qt::LeftButton);
  QTest::mouseMove(w.get(), QPoint(5, 150));
  test::expectGolden(w->grab().toImage(), "font_window_styles.png");
  // The list open, over faces every machine of the project has (the system's own list varies).
  w->cmbBoxFaceName->clear();
  w->cmbBoxFaceName->addItems({QStringLiteral("DejaVu Sans"), QStringLiteral("DejaVu Serif"),
                               QStringLiteral("Noto Sans CJK JP"),
                               QStringLiteral("Noto Serif CJK JP")});
  w->cmbBoxFaceName->setCurrentIndex(0);
  w->cmbBoxFaceName->showPopup();
  QWidget* popup = w->cmbBoxFaceName->view()->window();
  ASSERT_TRUE(popup->isVisible());
  test::expectGolden(popup->grab().toImage(), "font_window_faces.png");
  w->cmbBoxFaceName->hidePopup();
}

// A user's session: a face chosen from the list, 48 typed into the size, the kerning popup
// dragged, bold clicked twice, centre, the colour dialog opened and cancelled, then OK.
TEST_F(FontWindowTest, AUserSetsTheFontAndEndsTheEdit) {
  auto w = open();
  w->show();
  w->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
  // The face: the list dropped down, the next item chosen with the keys.
  w->cmbBoxFaceName->setFocus();
  const int first = w->cmbBoxFaceName->currentIndex();
  QTest::keyClick(w->cmbBoxFaceName, Qt::Key_Down);
  const std::string face = w->cmbBoxFaceName->itemText(first + 1).toStdString();
  EXPECT_EQ(w->faceName(), face);
  QTest::mouseClick(w.get(), Qt::LeftButton, {}, QPoint(5, 150));
  // The size typed in place.
  QTest::mouseClick(w->NumSize, Qt::LeftButton, {}, QPoint(10, 10));
  auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  ASSERT_NE(edit, nullptr);
  edit->selectAll();
  QTest::keyClicks(edit, QStringLiteral("48"));
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_EQ(w->pointNum(), 48);
  // The kerning popup's track bar dragged to its top.
  const TRect arrow = w->NumKerning->ButtonRect();
  QTest::mousePress(w->NumKerning, Qt::LeftButton, {},
                    QPoint((arrow.x0 + arrow.x1) / 2, (arrow.y0 + arrow.y1) / 2));
  ui::TTrackPopupForm* popup = w->NumKerning->PopupForm();
  ASSERT_NE(popup, nullptr);
  QWidget* track = popup->TrackBar();
  const QPoint mid(track->width() / 2, track->height() / 2);
  QTest::mousePress(track, Qt::LeftButton, {}, mid);
  QTest::mouseMove(track, QPoint(track->width() - 2, track->height() / 2));
  QTest::mouseMove(track, QPoint(track->width() - 1, track->height() / 2));
  QTest::mouseRelease(track, Qt::LeftButton, {}, QPoint(track->width() - 1, track->height() / 2));
  if (w->NumKerning->IsPopupShown()) QTest::keyClick(popup, Qt::Key_Return);
  EXPECT_NE(w->spacing(), 0);
  QTest::mouseClick(w->FBtnBold, Qt::LeftButton);
  QTest::mouseClick(w->FBtnBold, Qt::LeftButton);
  QTest::mouseClick(w->FBtnAlignCenter, Qt::LeftButton);
  QTimer::singleShot(0, [] {
    if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) d->reject();
  });
  QTest::mouseClick(w->FColorCell, Qt::LeftButton, {}, QPoint(29, 29));
  QTest::mouseClick(w->ButtonOK, Qt::LeftButton);
  // What reached the editor, in order (the size follows each typed digit).
  Calls sizeAndKerning;
  for (const std::string& c : calls)
    if (c.rfind("changeFontSize", 0) == 0 || c.rfind("changeBold", 0) == 0 ||
        c.rfind("changeAlign", 0) == 0 || c.rfind("changeColor", 0) == 0 ||
        c.rfind("endTextEdit", 0) == 0 || c.rfind("changeFaceName", 0) == 0)
      sizeAndKerning.push_back(c);
  const std::string cs = std::to_string(Integer(w->charSet()));
  EXPECT_EQ(sizeAndKerning, (Calls{"changeFaceName " + face + " " + cs + " 1", "changeFontSize 4 1",
                                   "changeFontSize 48 1", "changeBold 1 1", "changeBold 0 1",
                                   "changeAlign 1 1", "endTextEdit 1"}));
  EXPECT_EQ(std::count(calls.begin(), calls.end(),
                       "changeKerning " + std::to_string(w->spacing()) + " 1"),
            1);
}

// ---- The real window over a drawing window's text edit (fake fonts)

// The document's editor over fake fonts and the real font window, for the life of the object.
struct RealFontWindowEdit {
  test::FakeFontEngine fonts;
  TTextGlyphEngine glyphs{&fonts};
  platform::IFontEngine* oldFonts;
  IGlyphEngine* oldGlyphs;
  TCustomTextEditorFactory oldEditor;
  TTextFontWindowFactory oldWindow;
  std::unique_ptr<test::CommandWindow> c;
  RealFontWindowEdit() {
    fonts.families = {"Fake", "NoSuchFace"};
    oldFonts = platform::setFontEngine(&fonts);
    oldGlyphs = setGlyphEngine(&glyphs);
    oldEditor = customTextEditorFactory();
    installPaperTextEditor();
    oldWindow = setTextFontWindowFactory(&makeFontWindow2);
    c = std::make_unique<test::CommandWindow>(120, 90);
    c->t.palette.sub = tskFillText;
    in().updateEventProcs(false);
    const TPoint at = c->t.at(20, 40);
    textLDown(in(), ssLeft, &at);
    textLUp(in(), 0, &at);
  }
  ~RealFontWindowEdit() {
    c.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    setTextFontWindowFactory(oldWindow);
    setCustomTextEditorFactory(oldEditor);
    setGlyphEngine(oldGlyphs);
    platform::setFontEngine(oldFonts);
  }
  TDrawInput& in() { return c->t.in(); }
  TFontTextEditor* ed() { return textEditorOf(in()); }
  static TFontWindow2* form() {
    for (QWidget* t : QApplication::topLevelWidgets())
      if (auto* f = dynamic_cast<TFontWindow2*>(t); f != nullptr && f->isVisible()) return f;
    return nullptr;
  }
  void type(char16_t ch) {
    textKeyPress(in(), Word(ch - u'a' + 'A'), std::u16string(1, ch), false, false, false);
    textKeyRelease(in());
  }
};

class FontWindowEditTest : public test::ThemedControlTest<false> {
 protected:
  FontWindowEditTest() { FontProfile{}.apply(); }
  ~FontWindowEditTest() override { FontProfile{}.apply(); }
};

// The text keeps a face this system lacks: the window shows none and sends nothing, and the
// next character typed still carries it.
TEST_F(FontWindowEditTest, AFaceThisSystemLacksStaysWithTheText) {
  RealFontWindowEdit e;
  ASSERT_NE(e.ed(), nullptr);
  TFontWindow2* f = e.form();
  ASSERT_NE(f, nullptr);
  e.ed()->changeFaceName("NoSuchFace", 1, false);
  SFontWinInfo info;
  info.faceName = "NoSuchFace";
  info.pointNum = f->pointNum();
  e.in().FText.FDlgFont->setFontWinInfo(info);
  EXPECT_EQ(f->cmbBoxFaceName->currentIndex(), -1);
  e.type(u'a');
  ASSERT_EQ(e.ed()->FTextList->count(), 1);
  EXPECT_EQ(e.ed()->FTextList->get(0)->FFontData->FFont->name, "NoSuchFace");
}

// A colour picked in the palette while the text is edited: the window shows it, the text
// takes it.
TEST_F(FontWindowEditTest, APaletteColourReachesTheWindowAndTheText) {
  RealFontWindowEdit e;
  TFontWindow2* f = e.form();
  ASSERT_NE(f, nullptr);
  textFontWindowColor(e.in(), sBGRA{40, 80, 200, 255});
  const ui::TColorPickerValue c = f->FColorCell->SelectColor();
  EXPECT_EQ(ui::PickerValueToColor32(c, 255), (ui::TColor32{40, 80, 200, 255}));
  e.type(u'a');
  ASSERT_EQ(e.ed()->FTextList->count(), 1);
  const sBGRA got = e.ed()->FTextList->get(0)->FStyleData.color;
  EXPECT_EQ(Integer(got.r), 200);
  EXPECT_EQ(Integer(got.g), 80);
  EXPECT_EQ(Integer(got.b), 40);
}

// The window's size reaches the editor, and its OK ends the edit from inside its own click.
TEST_F(FontWindowEditTest, TheSizeReachesTheTextAndOkEndsTheEdit) {
  RealFontWindowEdit e;
  TFontWindow2* f = e.form();
  ASSERT_NE(f, nullptr);
  QPointer<TFontWindow2> alive(f);
  f->NumMngrSize.SetValue(30);
  e.type(u'a');
  ASSERT_EQ(e.ed()->FTextList->count(), 1);
  EXPECT_EQ(e.ed()->FTextList->get(0)->FFontData->FFont->size, 30);
  QTest::mouseClick(f->ButtonOK, Qt::LeftButton);
  EXPECT_EQ(e.ed(), nullptr);
  EXPECT_EQ(e.in().FText.FDlgFont, nullptr);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(alive.isNull());
  EXPECT_EQ(appProfile().fontPoint, 30);
  const CLayerData* l = e.c->paper().getActiveLayerData();
  ASSERT_NE(l, nullptr);
  ASSERT_NE(l->textList(), nullptr);
  EXPECT_EQ(l->textList()->getText(), u"a");
}

}  // namespace
}  // namespace vg
