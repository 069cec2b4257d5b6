// Label edits and the shared in-place editor: accept, cancel, focus loss, shortcuts, clicks.
#include "ui/labelEdit.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QMouseEvent>

#include "uiTestApp.h"

namespace vg::ui {
namespace {

// A widget that counts the presses it receives.
struct Target : QWidget {
  using QWidget::QWidget;
  int presses = 0;
  void mousePressEvent(QMouseEvent*) override { ++presses; }
};

class LabelEdits : public ::testing::Test {
 public:
  static void SetUpTestSuite() { test::uiApp(); }
  static void TearDownTestSuite() { FreeCaptureEditors(); }
  void SetUp() override {
    m_form.resize(200, 100);
    m_label = new TLabelEdit(&m_form);
    m_label->setGeometry(10, 10, 60, 16);
    m_label->setText("abc");
    m_other = new Target(&m_form);
    m_other->setGeometry(100, 50, 50, 30);
    m_form.show();
  }
  void click(QWidget* w) {
    const QPointF local(w->width() / 2, w->height() / 2);
    QMouseEvent e(QEvent::MouseButtonPress, local, QPointF(w->mapToGlobal(local.toPoint())),
                  Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    e.setTimestamp(++m_stamp);
    QCoreApplication::sendEvent(w, &e);
  }
  void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent e(QEvent::KeyPress, k, mods);
    e.setTimestamp(++m_stamp);
    QCoreApplication::sendEvent(CaptureEdit(), &e);
  }
  bool shortcutSwallowed(int k, Qt::KeyboardModifiers mods) {
    QKeyEvent e(QEvent::ShortcutOverride, k, mods);
    e.ignore();
    QCoreApplication::sendEvent(m_other, &e);
    return e.isAccepted();
  }

  QWidget m_form;
  TLabelEdit* m_label = nullptr;
  Target* m_other = nullptr;
  unsigned long m_stamp = 0;
};

TEST_F(LabelEdits, AcceptCancelAndFocusLoss) {
  int changes = 0;
  m_label->SetOnChange([&](QObject*) { ++changes; });
  click(m_label);
  ASSERT_TRUE(m_label->IsEditing());
  CaptureEdit()->setText("xyz");
  key(Qt::Key_Return);
  EXPECT_FALSE(m_label->IsEditing());
  EXPECT_EQ(CaptureEdit()->EditResult(), 1);
  EXPECT_EQ(m_label->text(), "xyz");
  EXPECT_EQ(changes, 1);

  // Edit again and lose the focus: no result, nothing committed.
  click(m_label);
  EXPECT_EQ(CaptureEdit()->EditResult(), 0);
  CaptureEdit()->setText("qqq");
  QFocusEvent out(QEvent::FocusOut);
  QCoreApplication::sendEvent(CaptureEdit(), &out);
  EXPECT_FALSE(m_label->IsEditing());
  EXPECT_EQ(CaptureEdit()->EditResult(), 0);
  EXPECT_EQ(m_label->text(), "xyz");

  click(m_label);
  CaptureEdit()->setText("nope");
  key(Qt::Key_Escape);
  EXPECT_EQ(CaptureEdit()->EditResult(), 2);
  EXPECT_EQ(m_label->text(), "xyz");
  EXPECT_EQ(changes, 1);

  m_label->SetReadOnly(true);
  click(m_label);
  EXPECT_FALSE(m_label->IsEditing());
}

TEST_F(LabelEdits, ShortcutsAndClicksOutside) {
  click(m_label);
  ASSERT_TRUE(m_label->IsEditing());
  EXPECT_TRUE(shortcutSwallowed(Qt::Key_S, Qt::ControlModifier));
  EXPECT_FALSE(shortcutSwallowed(Qt::Key_S, Qt::NoModifier));
  CaptureEdit()->setText("done");
  click(m_other);  // commits, and the press still reaches its target
  EXPECT_FALSE(m_label->IsEditing());
  EXPECT_EQ(m_label->text(), "done");
  EXPECT_EQ(m_other->presses, 1);
  EXPECT_FALSE(shortcutSwallowed(Qt::Key_S, Qt::ControlModifier));  // handlers given back
}

}  // namespace
}  // namespace vg::ui
