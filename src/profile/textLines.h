// Plain text files of one item per line (the workspace list): read with any byte-order mark
// honoured, UTF-8 when the bytes are valid UTF-8, otherwise in the given Windows code page;
// written as UTF-8 without a mark.
#pragma once

#include <QByteArray>
#include <QStringList>

#include "base/types.h"

namespace vg {

// Lines end at CR, LF or CR LF; a break at the very end adds no empty line.
QStringList decodeTextLines(const QByteArray& bytes, Cardinal codePage);
QByteArray encodeTextLines(const QStringList& lines);

}  // namespace vg
