/*
 * Shows a TNumMngr's value as formatted text and carries edited text back into it. Each text
 * change runs TextChanged, which passes the edit itself as sender, so typing isn't rewritten under
 * the caret. Stepping, pasting and losing the focus go through SetString instead, which names no
 * sender, so the edit is refreshed when the stored value changes. m_showingValue marks text that
 * UpdateValues writes, to tell it from typing. The label shares FormatNumber but never writes to
 * the model.
 */
#include "ui/numEdit.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLocale>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QWheelEvent>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace vg::ui {
namespace {

QChar& separatorOverride() {
  static QChar c;
  return c;
}

std::u16string toU16(const QString& s) { return s.toStdU16String(); }

}  // namespace

QChar uiDecimalSeparator() {
  if (!separatorOverride().isNull()) return separatorOverride();
  const QString point = QLocale().decimalPoint();
  return point.isEmpty() ? QChar('.') : point.at(0);
}

void setUiDecimalSeparator(QChar separator) { separatorOverride() = separator; }

QString FormatNumber(const QString& pattern, Single value) {
  // One floating-point conversion and no other '%': anything else could read past the argument.
  static const QRegularExpression valid(
      QStringLiteral("^[^%]*%[-+ 0#]*[0-9]*(\\.[0-9]+)?[fFgGeE][^%]*$"));
  if (!valid.match(pattern).hasMatch()) return QStringLiteral("0");
  char buf[512];
  const QByteArray fmt = pattern.toUtf8();
  const int n = std::snprintf(buf, sizeof buf, fmt.constData(), double(value));
  if (n < 0) return QStringLiteral("0");
  // snprintf returns the length the whole text needs, so a wide pattern such as "%600f" gives 600
  // while buf holds 511 characters.
  QString s = QString::fromUtf8(buf, std::min(n, int(sizeof buf) - 1));
  const QChar sep = uiDecimalSeparator();
  if (sep != QChar('.')) s.replace(QChar('.'), sep);
  return s;
}

TCustomNumEdit::TCustomNumEdit(QWidget* parent) : QLineEdit(parent) {
  resize(40, height());
  setMaxLength(16);
  setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  setText(QStringLiteral("0"));
  connect(this, &QLineEdit::textChanged, this, [this] { TextChanged(); });
}

TCustomNumEdit::~TCustomNumEdit() {
  // Leave the model before the edit's own parts go.
  SetAssociate(nullptr);
}

void TCustomNumEdit::SetFormatString(const QString& pattern) {
  if (pattern == FFormatString) return;
  FFormatString = pattern;
  UpdateValues();
}

// With "%1.0f" a model at 2.6 shows "3", and TextChanged then stores 3 unless FKeepsFraction is
// set. QLineEdit signals a change only when the text differs, so an edit already showing "3"
// leaves 2.6 alone.
void TCustomNumEdit::UpdateValues() {
  // Read back, this text rounds the model's value to the digits the pattern shows.
  const QScopedValueRollback showing(m_showingValue, true);
  setText(Associate() != nullptr ? FormatNumber(FFormatString, Associate()->Value())
                                 : QStringLiteral("0"));
}

bool TCustomNumEdit::minusAllowed() const {
  return Associate() == nullptr || Associate()->IsSigned();
}

void TCustomNumEdit::TextChanged() {
  TNumMngr* m = Associate();
  if (m == nullptr || (m_showingValue && FKeepsFraction)) return;
  Single v = 0;
  try {
    if (strToNumber(v, toU16(text()), m->IsSigned(), 10, uiDecimalSeparator().unicode())) {
      // Typed numbers are clamped before SetNumber, so they stop at the ends even when the model
      // wraps: 300 in 0..255 stores 255 while the edit still reads "300". The inner max keeps
      // clamp's bounds in order, as it requires.
      m->SetNumber(this, std::clamp(v, m->ValueMin(), std::max(m->ValueMin(), m->ValueMax())));
    }
  } catch (const std::overflow_error&) {
    m->ForceValueMax(this);
  }
}

void TCustomNumEdit::StepUpFromText(bool isShift) {
  if (TNumMngr* m = Associate()) {
    // The step starts from the text, not from the stored fraction: 2.6 shown as "3" goes to 4 with
    // a step of 1.
    m->SetString(this, toU16(text()), 10, uiDecimalSeparator().unicode());
    m->Increment(this, isShift);
  }
}

void TCustomNumEdit::StepDownFromText(bool isShift) {
  if (TNumMngr* m = Associate()) {
    m->SetString(this, toU16(text()), 10, uiDecimalSeparator().unicode());
    m->Decrement(this, isShift);
  }
}

void TCustomNumEdit::keyPressEvent(QKeyEvent* event) {
  const bool shift = event->modifiers() & Qt::ShiftModifier;
  if (event->key() == Qt::Key_Up) {
    StepUpFromText(shift);
  } else if (event->key() == Qt::Key_Down) {
    StepDownFromText(shift);
  }
  if (event->matches(QKeySequence::Cut)) {
    QLineEdit::keyPressEvent(event);
    if (Associate() != nullptr) Associate()->Reset(this);
    return;
  }
  if (event->matches(QKeySequence::Paste)) {
    QLineEdit::keyPressEvent(event);
    if (Associate() != nullptr) {
      // Pasted text bypasses the character filter below; strToNumber picks the number out, so
      // "12a" gives 12.
      Associate()->SetString(this, toU16(text()), 10, uiDecimalSeparator().unicode());
    }
    return;
  }
  const QString typed = event->text();
  // Control codes below 32, such as Backspace, go on to QLineEdit unfiltered.
  if (typed.size() == 1 && typed.at(0).unicode() >= 32) {
    const QChar ch = typed.at(0);
    const QChar sep = uiDecimalSeparator();
    const bool accepted = ch.isDigit() || (ch == QChar('-') && minusAllowed()) ||
                          (ch == sep && !text().contains(sep));
    if (!accepted) return;  // discarded
  }
  QLineEdit::keyPressEvent(event);
}

void TCustomNumEdit::wheelEvent(QWheelEvent* event) {
  const int delta = event->angleDelta().y();
  const bool tenfold = event->buttons() & Qt::LeftButton;  // the left button, not Shift
  if (delta > 0) {
    StepUpFromText(tenfold);
  } else if (delta < 0) {
    StepDownFromText(tenfold);
  }
  // Accepted even without a vertical turn, so the wheel doesn't also scroll a parent.
  event->accept();
}

void TCustomNumEdit::focusOutEvent(QFocusEvent* event) {
  if (TNumMngr* m = Associate()) {
    // Unfinished text is settled here: an empty edit converts to nothing, the model keeps its
    // value and UpdateValues writes it back.
    if (text() != FormatNumber(FFormatString, m->Value())) {
      m->SetString(this, toU16(text()), 10, uiDecimalSeparator().unicode());
      // An unchanged value refreshes no one: the edit still shows what the model holds.
      if (text() != FormatNumber(FFormatString, m->Value())) UpdateValues();
    }
  }
  QLineEdit::focusOutEvent(event);
}

TCustomNumLabel::TCustomNumLabel(QWidget* parent) : QLabel(parent) {
  setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  resize(36, 16);
  setText(QStringLiteral("0"));
}

TCustomNumLabel::~TCustomNumLabel() { SetAssociate(nullptr); }

void TCustomNumLabel::UpdateValues() {
  setText(Associate() != nullptr ? FormatNumber(FFormatString, Associate()->Value())
                                 : QStringLiteral("0"));
}

}  // namespace vg::ui
