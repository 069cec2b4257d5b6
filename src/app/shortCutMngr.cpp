/*
 * Finds the command bound to a key and spells a binding as text. The lookup goes through the
 * bindings in the order they were added, and the text puts the held modifiers before a key name
 * taken from code ranges first and the name table second.
 */
#include "app/shortCutMngr.h"

namespace vg::app {
namespace {

struct SKeyName {
  Integer vk;
  const char* name;
};

// clang-format off
constexpr SKeyName kKeyNames[] = {
  {0x08, "BkSp"}, {0x09, "Tab"}, {0x0D, "Enter"}, {0x1B, "Esc"}, {0x20, "Space"},
  {0x21, "PgUp"}, {0x22, "PgDn"}, {0x23, "End"}, {0x24, "Home"}, {0x25, "Left"},
  {0x26, "Up"}, {0x27, "Right"}, {0x28, "Down"}, {0x2D, "Ins"}, {0x2E, "Del"},
  {0x6A, "Num *"}, {0x6B, "Num +"}, {0x6D, "Num -"}, {0x6E, "Num ."}, {0x6F, "Num /"},
  {0xBA, ";"}, {0xBB, "="}, {0xBC, ","}, {0xBD, "-"}, {0xBE, "."}, {0xBF, "/"}, {0xC0, "`"},
  {0xDB, "["}, {0xDC, "\\"}, {0xDD, "]"}, {0xDE, "'"},
};
// clang-format on

QString keyName(Integer vk) {
  if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z')) return QString(QChar(char16_t(vk)));
  // Number pad digits: 0x65 gives "Num 5".
  if (vk >= 0x60 && vk <= 0x69) return QStringLiteral("Num %1").arg(vk - 0x60);
  // 0x70 gives F1 and 0x87 gives F24.
  if (vk >= 0x70 && vk <= 0x87) return QStringLiteral("F%1").arg(vk - 0x6F);
  for (const SKeyName& k : kKeyNames) {
    if (k.vk == vk) return QString::fromLatin1(k.name);
  }
  return QStringLiteral("#%1").arg(vk);
}

}  // namespace

Integer CShortCutMngr::getCommandFromKey(Integer key, bool shift, bool ctrl, bool alt) const {
  // Unbound entries hold key 0 and would otherwise match.
  if (key == 0) return 0;
  for (const CShortCutObj& o : FList) {
    // With duplicate bindings the first one added wins.
    if (o.key == key && o.shift == shift && o.ctrl == ctrl && o.alt == alt) return o.command;
  }
  return 0;
}

QString CShortCutMngr::getKeyString(const CShortCutObj& o) {
  if (o.key == 0) return {};
  QString s;
  if (o.ctrl) s += QStringLiteral("Ctrl+");
  if (o.shift) s += QStringLiteral("Shift+");
  if (o.alt) s += QStringLiteral("Alt+");
  return s + keyName(o.key);
}

}  // namespace vg::app
