/*
 * Turns the bytes of a text file into lines and back. The encoding is settled once for the whole
 * buffer, by mark, then by a full UTF-8 pass, then by code page, before the text is cut at its
 * breaks.
 */
#include "profile/textLines.h"

#include <QStringDecoder>

namespace vg {
namespace {

const char* codePageName(Cardinal codePage) {
  switch (codePage) {
    case 932:
      return "Shift_JIS";
    case 949:
      return "windows-949";
    default:
      return "windows-1252";
  }
}

QString decode(const QByteArray& bytes, Cardinal codePage) {
  if (auto enc = QStringConverter::encodingForData(bytes)) {
    QStringDecoder byMark(*enc);  // removes the mark itself
    return byMark(bytes);
  }
  QStringDecoder utf8(QStringConverter::Utf8);
  QString text = utf8(bytes);
  // The error state is known only after the whole buffer has been decoded, so a single malformed
  // sequence sends all of it to the code page.
  if (!utf8.hasError()) return text;
  QStringDecoder local(codePageName(codePage));
  if (local.isValid()) return local(bytes);
  return QString::fromLatin1(bytes);
}

}  // namespace

QStringList decodeTextLines(const QByteArray& bytes, Cardinal codePage) {
  const QString text = decode(bytes, codePage);
  QStringList lines;
  qsizetype start = 0;
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = text[i];
    if (c != u'\r' && c != u'\n') continue;
    lines << text.mid(start, i - start);
    // Skips the LF of a CR LF pair, which would otherwise add an empty line.
    if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  if (start < n) lines << text.mid(start);
  return lines;
}

QByteArray encodeTextLines(const QStringList& lines) {
  QByteArray out;
  for (const QString& line : lines) {
    out += line.toUtf8();
    out += '\n';
  }
  return out;
}

}  // namespace vg
