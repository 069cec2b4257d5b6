// The shortcut file ("keyConfig.zsl", and the "ShortcutSettings" part of workspace files): an
// "Info" element with the version, then one "ShortCut" element per binding in table order with
// its command, key and modifiers. The reader answers 0, 72 (an element skipped) or 9 (the read
// failed; what was read before stays); the writer 0 or 8.
#pragma once

#include <QString>

#include "profile/shortCutMngr.h"

class QXmlStreamReader;
class QXmlStreamWriter;

namespace vg {

inline constexpr Integer kShortCutReadSkipped = 72;
inline constexpr Integer kShortCutReadFailed = 9;
inline constexpr Integer kShortCutWriteFailed = 8;

// Reads the children of the element the reader stands on (its start) into the table; the
// reader ends after that element's end.
Integer shortCutFileRead(QXmlStreamReader& xml, CShortCutMngr& table);
// Writes "Info" and the "ShortCut" elements into the open element.
Integer shortCutFileWrite(QXmlStreamWriter& xml, const CShortCutMngr& table);
// A whole document: its root element's children.
Integer shortCutTextLoad(const QByteArray& text, CShortCutMngr& table);
Integer shortCutFileLoad(const QString& path, CShortCutMngr& table);
// A document with the root "ShortCuts".
QByteArray shortCutText(const CShortCutMngr& table);
Integer shortCutFileSave(const QString& path, const CShortCutMngr& table);

}  // namespace vg
