/*
 * Reads and writes single values of a settings store as text. Each read starts at storedText;
 * integers and Booleans also pass through storedBits, so one parsing and range rule serves all
 * three. The writers turn the value into text first and hand it to put. Nothing is kept between
 * calls: the caller owns the store and selects its group.
 */
#include "profile/registerUtil.h"

#include <QLocale>
#include <QSettings>
#include <QVariant>

#include <optional>

namespace vg {
namespace {

// The stored text of a value; nullopt when missing or not a plain text (a list, a byte array).
std::optional<QString> storedText(QSettings& store, const QString& name) {
  const QVariant v = store.value(name);
  // QSettings returns an INI value with unquoted commas as a string list, which fails this test,
  // so the caller's default applies.
  if (!v.isValid() || v.typeId() != QMetaType::QString) return std::nullopt;
  return v.toString();
}

// Decimal text within the 32-bit range, signed or unsigned, as its 32-bit pattern.
std::optional<Cardinal> storedBits(QSettings& store, const QString& name) {
  const auto text = storedText(store, name);
  if (!text) return std::nullopt;
  bool ok = false;
  const qlonglong v = text->trimmed().toLongLong(&ok, 10);
  // Parsing in 64 bits leaves room for both 32-bit ranges: "-1" and "4294967295" both end as
  // 0xFFFFFFFF, while "4294967296" is refused instead of wrapping to 0.
  if (!ok || v < -2147483648LL || v > 4294967295LL) return std::nullopt;
  return static_cast<Cardinal>(static_cast<std::uint64_t>(v) & 0xFFFFFFFFu);
}

bool put(QSettings& store, const QString& name, const QString& text) {
  if (!store.isWritable()) return false;
  // setValue reports nothing and QSettings may write the file later, so true means accepted, not
  // yet on disk.
  store.setValue(name, text);
  return true;
}

}  // namespace

bool readRegInt(QSettings& store, const QString& name, Integer& value, Integer def) {
  const auto bits = storedBits(store, name);
  value = bits ? static_cast<Integer>(*bits) : def;
  return bits.has_value();
}

bool readRegCardinal(QSettings& store, const QString& name, Cardinal& value, Cardinal def) {
  const auto bits = storedBits(store, name);
  value = bits ? *bits : def;
  return bits.has_value();
}

bool readRegBool(QSettings& store, const QString& name, bool& value, bool def) {
  const auto bits = storedBits(store, name);
  value = bits ? *bits != 0 : def;
  return bits.has_value();
}

bool readRegSingle(QSettings& store, const QString& name, Single& value, Single def) {
  const auto text = storedText(store, name);
  bool ok = false;
  // Without a text, ok stays false and the 0.0 is dropped for the default.
  const double d = text ? text->trimmed().toDouble(&ok) : 0.0;
  value = ok ? static_cast<Single>(d) : def;
  return ok;
}

bool readRegString(QSettings& store, const QString& name, QString& value, const QString& def) {
  const auto text = storedText(store, name);
  value = text ? *text : def;
  return text.has_value();
}

QString singleText(Single value) {
  // The digits are those of the widened double: 0.1f gives 0.10000000149011612.
  return QString::number(static_cast<double>(value), 'g', QLocale::FloatingPointShortest);
}

bool writeRegInt(QSettings& store, const QString& name, Integer value) {
  return put(store, name, QString::number(value));
}

bool writeRegCardinal(QSettings& store, const QString& name, Cardinal value) {
  return put(store, name, QString::number(value));
}

bool writeRegBool(QSettings& store, const QString& name, bool value) {
  return put(store, name, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool writeRegSingle(QSettings& store, const QString& name, Single value) {
  return put(store, name, singleText(value));
}

bool writeRegString(QSettings& store, const QString& name, const QString& value) {
  return put(store, name, value);
}

}  // namespace vg
