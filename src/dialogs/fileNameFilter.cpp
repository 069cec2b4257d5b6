/*
 * Drops forbidden characters from a line edit by rewriting its text in the validator, not by
 * refusing the input.
 */
#include "dialogs/fileNameFilter.h"

#include <QRegularExpression>

namespace vg::dialogs {
namespace {

const QRegularExpression& fileNameMarks() {
  static const QRegularExpression re(QStringLiteral("[\\\\/:*?\"<>|]"));
  return re;
}

}  // namespace

QString withoutFileNameMarks(const QString& text) {
  QString s = text;
  s.remove(fileNameMarks());
  return s;
}

QValidator::State TFileNameValidator::validate(QString& input, int& pos) const {
  // Each character dropped before the cursor moves it one back.
  const QString before = withoutFileNameMarks(input.left(pos));
  const QString cleaned = withoutFileNameMarks(input);
  if (cleaned.size() != input.size()) {
    // With "a:b" and the cursor at 3, the part before it cleans to "ab", so the cursor moves to 2.
    pos = int(before.size());
    input = cleaned;
  }
  return Acceptable;
}

void setFileNameFilter(QLineEdit* edit) { edit->setValidator(new TFileNameValidator(edit)); }

}  // namespace vg::dialogs
