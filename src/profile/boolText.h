// Boolean texts as the program's XML files and replies hold them: a whole number (0 false,
// anything else true) or the words true and false in any letter case, blanks around them ignored.
#pragma once

#include <QString>
#include <QStringView>

namespace vg {

// False when the text is neither; out is then unchanged.
inline bool boolFromText(QStringView text, bool& out) {
  const QStringView t = text.trimmed();
  if (t.compare(u"true", Qt::CaseInsensitive) == 0) {
    out = true;
    return true;
  }
  if (t.compare(u"false", Qt::CaseInsensitive) == 0) {
    out = false;
    return true;
  }
  bool ok = false;
  const qlonglong n = t.toLongLong(&ok);
  if (!ok) return false;
  out = n != 0;
  return true;
}

}  // namespace vg
