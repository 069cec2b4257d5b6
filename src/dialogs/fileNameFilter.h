// The key filter of file-name edits: the characters a file name may not hold (backslash,
// slash, colon, asterisk, question mark, double quote, less-than, greater-than, vertical bar)
// are dropped from whatever reaches the edit, typed or pasted.
#pragma once

#include <QLineEdit>
#include <QValidator>

namespace vg::dialogs {

class TFileNameValidator final : public QValidator {
 public:
  using QValidator::QValidator;
  State validate(QString& input, int& pos) const override;
};

// The text without the forbidden characters.
QString withoutFileNameMarks(const QString& text);
// Gives the edit the filter.
void setFileNameFilter(QLineEdit* edit);

}  // namespace vg::dialogs
