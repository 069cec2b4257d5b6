/*
 * Converts the shortcut table to and from XML. Loading goes from file to bytes to a stream reader
 * placed on the root element, whose children are appended to the table; saving builds the whole
 * document in memory before the file is touched. Groups and delete flags are not part of the
 * format, so loaded bindings carry smOther and sbOther until the table assigns their groups.
 */
#include "profile/shortCutFile.h"

#include <QFile>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include "profile/boolText.h"

namespace vg {
namespace {

// The version as written: a point, whatever the locale (a comma is read too).
constexpr const char* kVersionText = "1.01";

// Keeps the low 16 bits, the width of the table's fields: 65601 becomes 65. A missing or
// non-numeric attribute gives false and leaves out alone.
bool readNumber(const QXmlStreamAttributes& a, const char* name, Integer& out) {
  const QStringView v = a.value(QLatin1String(name));
  bool ok = false;
  const qlonglong n = v.trimmed().toLongLong(&ok);
  if (!ok) return false;
  out = Integer(n & 0xFFFF);
  return true;
}

bool readBool(const QXmlStreamAttributes& a, const char* name, bool& out) {
  return boolFromText(a.value(QLatin1String(name)), out);
}

// A missing or blank version counts as 1.0, which later makes migrateShortCuts treat the table as
// an old one.
bool readVersion(QStringView text, float& out) {
  if (text.trimmed().isEmpty()) {
    out = 1.0f;
    return true;
  }
  QString t = text.trimmed().toString();
  t.replace(u',', u'.');
  bool ok = false;
  const double v = t.toDouble(&ok);
  if (!ok) return false;
  out = float(v);
  return true;
}

}  // namespace

// The table is not emptied first: bindings are added after those it already holds.
Integer shortCutFileRead(QXmlStreamReader& xml, CShortCutMngr& table) {
  if (!xml.isStartElement()) return kShortCutReadFailed;
  Integer code = 0;
  // "Info" counts only as the very first child; a later one is passed over like any unknown
  // element, without changing the code.
  bool first = true;
  table.FVersion = 1.0f;
  while (xml.readNextStartElement()) {
    const QStringView name = xml.name();
    if (first && name == u"Info") {
      first = false;
      float version = 1.0f;
      if (!readVersion(xml.attributes().value(QLatin1String("ShortCutVersion")), version))
        return kShortCutReadFailed;
      table.FVersion = version;
      xml.skipCurrentElement();
      continue;
    }
    first = false;
    if (name != u"ShortCut") {
      xml.skipCurrentElement();
      continue;
    }
    const QXmlStreamAttributes a = xml.attributes();
    Integer command = 0, key = 0;
    bool shift = false, ctrl = false, alt = false;
    // All five attributes must parse before anything is added, so a bad element leaves no
    // half-filled binding.
    if (readNumber(a, "Command", command) && readNumber(a, "Key", key) &&
        readBool(a, "Shift", shift) && readBool(a, "Ctrl", ctrl) && readBool(a, "Alt", alt))
      table.setData(table.count(), smOther, sbOther, command, key, shift, ctrl, alt, false);
    else
      code = kShortCutReadSkipped;
    xml.skipCurrentElement();
  }
  // A parse error also ends the loop above, so it has to be told apart from the normal end here;
  // it overrides a skipped-element code.
  if (xml.hasError()) return kShortCutReadFailed;
  return code;
}

Integer shortCutFileWrite(QXmlStreamWriter& xml, const CShortCutMngr& table) {
  xml.writeStartElement(QStringLiteral("Info"));
  // The version is a constant, not the table's FVersion, so a table read from a 1.0 file is saved
  // as 1.01.
  xml.writeAttribute(QStringLiteral("ShortCutVersion"), QLatin1String(kVersionText));
  xml.writeEndElement();
  const auto flag = [](bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); };
  for (const CShortCutObj& o : table.list()) {
    xml.writeStartElement(QStringLiteral("ShortCut"));
    xml.writeAttribute(QStringLiteral("Command"), QString::number(o.FCommand));
    xml.writeAttribute(QStringLiteral("Key"), QString::number(o.FKey));
    xml.writeAttribute(QStringLiteral("Shift"), flag(o.FShift));
    xml.writeAttribute(QStringLiteral("Ctrl"), flag(o.FCtrl));
    xml.writeAttribute(QStringLiteral("Alt"), flag(o.FAlt));
    xml.writeEndElement();
  }
  return xml.hasError() ? kShortCutWriteFailed : 0;
}

Integer shortCutTextLoad(const QByteArray& text, CShortCutMngr& table) {
  QXmlStreamReader xml(text);
  // Moves onto the root element, as shortCutFileRead requires; the root's name is not checked.
  if (!xml.readNextStartElement()) return kShortCutReadFailed;
  return shortCutFileRead(xml, table);
}

Integer shortCutFileLoad(const QString& path, CShortCutMngr& table) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return kShortCutReadFailed;
  return shortCutTextLoad(f.readAll(), table);
}

QByteArray shortCutText(const CShortCutMngr& table) {
  QByteArray out;
  QXmlStreamWriter xml(&out);
  xml.setAutoFormatting(true);
  xml.writeStartDocument(QStringLiteral("1.0"));
  xml.writeStartElement(QStringLiteral("ShortCuts"));
  shortCutFileWrite(xml, table);
  xml.writeEndElement();
  xml.writeEndDocument();
  return out;
}

Integer shortCutFileSave(const QString& path, const CShortCutMngr& table) {
  QSaveFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return kShortCutWriteFailed;
  f.write(shortCutText(table));
  // QSaveFile replaces the old file only on a successful commit, and an earlier write error makes
  // commit fail, so a failed save keeps the previous file.
  return f.commit() ? 0 : kShortCutWriteFailed;
}

}  // namespace vg
