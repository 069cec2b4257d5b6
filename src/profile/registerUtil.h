// Typed values in an INI store (QSettings, one group open). Every value is text: integers as
// decimal text read back as their 32-bit pattern (so "-1" and "4294967295" are the same
// Cardinal), Booleans as 0/1 (any non-zero number reads as True), floats as the shortest
// decimal of the double that gives the Single back exactly, strings as they are.
//
// A read gives False and stores the default when the value is missing or is not of its type
// (a text that is no number where a number is wanted); nothing is raised.
#pragma once

#include <QString>

#include "base/types.h"

class QSettings;

namespace vg {

bool readRegInt(QSettings& store, const QString& name, Integer& value, Integer def);
bool readRegCardinal(QSettings& store, const QString& name, Cardinal& value, Cardinal def);
bool readRegBool(QSettings& store, const QString& name, bool& value, bool def);
bool readRegSingle(QSettings& store, const QString& name, Single& value, Single def);
bool readRegString(QSettings& store, const QString& name, QString& value, const QString& def);

// Writers give False when the store cannot be written; callers may ignore it.
bool writeRegInt(QSettings& store, const QString& name, Integer value);
bool writeRegCardinal(QSettings& store, const QString& name, Cardinal value);
bool writeRegBool(QSettings& store, const QString& name, bool value);
bool writeRegSingle(QSettings& store, const QString& name, Single value);
bool writeRegString(QSettings& store, const QString& name, const QString& value);

// The text forms themselves (also used by tests to spell expected store contents).
QString singleText(Single value);

}  // namespace vg
