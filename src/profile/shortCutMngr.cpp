/*
 * Keeps the list of key bindings and answers what a key does, whether a new binding is allowed and
 * what to show for it. A command's position in the command table, its slot, decides its main and
 * sub group through two range tables. Bindings from a file arrive without groups: migrateShortCuts
 * first fits them to the command table, then setType or makeViewList fills the groups in. The
 * group-based lookups and getNextTool depend on that having happened. Lookups scan from the front,
 * so list order decides which of several equal bindings wins.
 */
#include "profile/shortCutMngr.h"

namespace vg {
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

// The slot ranges of the groups: first, last, main type, sub type.
struct SSlotRange {
  Integer first, last;
  TShortCutMainType main;
  TShortCutSubType sub;
};
// The ranges cover slots 1 to 228 without gaps or overlaps; slot 0 and slots 229 to 266 fall
// through to sbOther.
constexpr SSlotRange kSubRanges[] = {
  {1, 15, smMenu, sbFile},      {16, 29, smMenu, sbEdit},      {30, 39, smMenu, sbImage},
  {40, 79, smMenu, sbLayer},    {80, 95, smMenu, sbSelect},    {96, 133, smMenu, sbFilter},
  {134, 152, smMenu, sbView},   {153, 160, smMenu, sbRuler},   {161, 171, smMenu, sbEvent},
  {172, 194, smMenu, sbWindow}, {195, 197, smMenu, sbHelp},
  {198, 198, smTool, sbPencil}, {199, 200, smTool, sbEraser},  {201, 201, smTool, sbWaterColor},
  {202, 202, smTool, sbAirBrush}, {203, 205, smTool, sbBlur},  {206, 207, smTool, sbBurn},
  {208, 211, smTool, sbFillRect}, {212, 213, smTool, sbFill},  {214, 217, smTool, sbSelectRect},
  {218, 218, smTool, sbMagicWand}, {219, 220, smTool, sbMoveLayer}, {221, 222, smTool, sbType},
  {223, 223, smTool, sbRulerEdit}, {224, 224, smTool, sbCrop}, {225, 225, smTool, sbSpuit},
  {226, 226, smTool, sbHand},   {227, 227, smTool, sbZoom},    {228, 228, smTool, sbExchange},
};
constexpr SSlotRange kMainRanges[] = {
  {0, 197, smMenu, sbOther}, {198, 229, smTool, sbOther}, {230, 266, smEtc, sbOther},
};

// Indexed directly by the enum values, here and in kSubNames, so the order must follow
// TShortCutMainType and TShortCutSubType, with the empty text last for the "other" value.
constexpr const char16_t* kMainNames[] = {u"メニュー", u"ツール", u"その他", u""};
constexpr const char16_t* kSubNames[] = {
  u"ファイル", u"編集", u"画像", u"レイヤー", u"選択範囲", u"フィルタ", u"表示", u"定規",
  u"イベント", u"ウィンドウ", u"ヘルプ", u"鉛筆グループ", u"消しゴムグループ",
  u"透明水彩グループ", u"エアーブラシグループ", u"ぼかしグループ", u"焼き込みグループ",
  u"図形塗りつぶしグループ", u"塗りつぶしグループ", u"選択グループ", u"自動選択",
  u"レイヤー移動グループ", u"文字グループ", u"定規編集", u"切り抜き", u"スポイト", u"手のひら",
  u"虫めがね", u"前景色・背景色の切り替え", u"",
};

constexpr const char16_t* kStrNotUseKey = u"押されたキーはショートカットとして使用できません。";  // 64396
constexpr const char16_t* kStrNotMenuCombination =
    u"%1 は無効です。\r\nこのキーには Ctrl / Shift / Alt が必要です。\r\nまた、このショートカットにはファンクションキー / Insert / Delete が使用できます。";  // 64397
constexpr const char16_t* kStrNotToolCombination =
    u"%1 は無効です。\r\nツールのショートカットはA～Zのみ使用可能です。";  // 64398
constexpr const char16_t* kStrDuplication = u"%1 は既に使用されています。\r\n\r\n重複先：\r\n%2";  // 64399
constexpr const char16_t* kStrFixed = u"このショートカットキーは変更できません。";  // 64368
constexpr const char16_t* kStrSameGroup = u"%1 は同じコマンドで既に使用されています。";  // 64369
constexpr const char16_t* kStrToolChange = u"Shift + A-Z はツール切り替えで使用されています。";  // 64370
// clang-format on

constexpr bool isModifierKey(Integer key) { return key >= 16 && key <= 18; }
// Enter, the modifiers and Escape pass the combination and duplicate checks.
constexpr bool isPassKey(Integer key) { return key == 13 || isModifierKey(key) || key == 27; }

// Having a name in kKeyNames does not make a key usable: Tab (9), Space (32) and the arrows (37 to
// 40) are refused here, and so is 0. The range 111 to 123 takes in "Num /" and F1 to F12; F13 and
// above are refused.
bool isUsableKey(Integer k) {
  return k == 8 || k == 13 || isModifierKey(k) || k == 27 || (k >= 33 && k <= 36) || k == 45 ||
         k == 46 || (k >= 48 && k <= 57) || (k >= 65 && k <= 90) || (k >= 96 && k <= 107) ||
         k == 109 || (k >= 111 && k <= 123) || (k >= 186 && k <= 226);
}

// Modifiers must match exactly. Entries without a key also equal each other, all having key 0 and
// no modifiers.
bool sameKey(const CShortCutObj& o, Integer key, bool shift, bool ctrl, bool alt) {
  return o.FKey == key && o.FShift == shift && o.FCtrl == ctrl && o.FAlt == alt;
}

// The display name of a command within its group's slots (empty when the group has none).
QString commandName(const CShortCutObj& o) {
  for (Integer s = 1; s < kShortCutSlotCount; ++s) {
    if (kShortCutCommandTable[s].command != o.FCommand) continue;
    // A binding without a group takes the first slot with its command; otherwise the slot must lie
    // in the binding's main group, and for menus in its sub group too.
    if (o.FMainType != smOther && getMainType(s) != o.FMainType) continue;
    if (o.FMainType == smMenu && getSubType(s) != o.FSubType) continue;
    return QString::fromUtf16(kShortCutCommandTable[s].name);
  }
  return {};
}

}  // namespace

TShortCutMainType getMainType(Integer slot) {
  for (const SSlotRange& r : kMainRanges) {
    if (slot >= r.first && slot <= r.last) return r.main;
  }
  return smOther;
}

TShortCutSubType getSubType(Integer slot) {
  for (const SSlotRange& r : kSubRanges) {
    if (slot >= r.first && slot <= r.last) return r.sub;
  }
  return sbOther;
}

// Unlike the scans that begin at slot 1, this one includes slot 0, so the command there counts as
// known and survives migrateShortCuts.
Integer slotOfCommand(Integer command) {
  for (Integer s = 0; s < kShortCutSlotCount; ++s) {
    if (kShortCutCommandTable[s].command == command) return s;
  }
  return -1;
}

TShortCutSubType toolKindSubType(TToolKind kind) {
  // Relies on both enums running in the same order: sbPencil is 11, so kind 3 gives 14,
  // sbAirBrush. Kinds after tkZoom have no sub group here.
  return Integer(kind) <= Integer(tkZoom) ? TShortCutSubType(sbPencil + Integer(kind)) : sbOther;
}

TToolDetail getToolDetail(Integer command) {
  for (std::size_t i = 0; i < kToolDetailCommandTable.size(); ++i) {
    if (kToolDetailCommandTable[i] == command) return TToolDetail(i);
  }
  // The same value as a match on the first entry, so callers cannot tell an unknown command from
  // that one.
  return TToolDetail(0);
}

QString shortCutMainName(TShortCutMainType main) {
  return main <= smOther ? QString::fromUtf16(kMainNames[main]) : QString();
}

QString shortCutSubName(TShortCutSubType sub) {
  return sub <= sbOther ? QString::fromUtf16(kSubNames[sub]) : QString();
}

// ---- List operations ----

const CShortCutObj* CShortCutMngr::getObj(Integer index) const {
  // The pointer goes into FList and is valid only until the list is next changed.
  return validIndex(index) ? &FList[std::size_t(index)] : nullptr;
}

const CShortCutObj* CShortCutMngr::getObjByCommand(Integer command) const {
  for (const CShortCutObj& o : FList) {
    if (o.FCommand == command) return &o;
  }
  return nullptr;
}

Integer CShortCutMngr::appendObj(const CShortCutObj& o) {
  FList.push_back(o);
  return count() - 1;
}

Integer CShortCutMngr::insertObj(Integer index, const CShortCutObj& o) {
  // An index equal to count() is allowed and appends.
  if (index < 0 || index > count()) return -1;
  FList.insert(FList.begin() + index, o);
  return index;
}

bool CShortCutMngr::deleteObj(Integer index) {
  if (!validIndex(index)) return false;
  FList.erase(FList.begin() + index);
  return true;
}

Integer CShortCutMngr::setData(Integer index, TShortCutMainType main, TShortCutSubType sub,
                               Integer command, Integer key, bool shift, bool ctrl, bool alt,
                               bool deleteFlag) {
  if (isModifierKey(key)) return -1;
  // Command and key are cut to 16 bits by the Word casts.
  return insertObj(index, {main, sub, Word(command), Word(key), shift, ctrl, alt, deleteFlag});
}

void CShortCutMngr::copyAll(const CShortCutMngr& source, bool skipDeleted) {
  // Building a separate list first lets a table be copied onto itself, for instance to drop its
  // marked bindings. Each binding is a copy, so the source's flags stay as they are.
  std::vector<CShortCutObj> list;
  for (CShortCutObj o : source.FList) {
    if (skipDeleted && o.FDeleteFlag) continue;
    o.FDeleteFlag = false;
    list.push_back(o);
  }
  FList = std::move(list);
}

// Key 0 is accepted and leaves the binding without a key. A new key also takes back a pending
// deletion mark.
bool CShortCutMngr::setKey(Integer index, Integer key, bool shift, bool ctrl, bool alt) {
  if (!validIndex(index) || isModifierKey(key)) return false;
  CShortCutObj& o = FList[std::size_t(index)];
  o.FKey = Word(key);
  o.FShift = shift;
  o.FCtrl = ctrl;
  o.FAlt = alt;
  o.FDeleteFlag = false;
  return true;
}

bool CShortCutMngr::setDeleteFlag(Integer index, bool flag) {
  if (!validIndex(index)) return false;
  FList[std::size_t(index)].FDeleteFlag = flag;
  return true;
}

Integer CShortCutMngr::getIndex(Integer command, Integer key, bool shift, bool ctrl,
                                bool alt) const {
  for (Integer i = 0; i < count(); ++i) {
    const CShortCutObj& o = FList[std::size_t(i)];
    if (o.FCommand == command && sameKey(o, key, shift, ctrl, alt)) return i;
  }
  return -1;
}

Integer CShortCutMngr::getIndexOfSameKey(Integer key, bool shift, bool ctrl, bool alt) const {
  for (Integer i = 0; i < count(); ++i) {
    if (sameKey(FList[std::size_t(i)], key, shift, ctrl, alt)) return i;
  }
  return -1;
}

Integer CShortCutMngr::getCommandFromKey(Integer key, bool shift, bool ctrl, bool alt) const {
  // Without this test, key 0 would match the first entry that has no key and return its command.
  if (key == 0) return 0;
  const Integer i = getIndexOfSameKey(key, shift, ctrl, alt);
  return i < 0 ? 0 : FList[std::size_t(i)].FCommand;
}

Integer CShortCutMngr::getCount(Integer key) const {
  Integer n = 0;
  for (const CShortCutObj& o : FList) n += o.FKey == key ? 1 : 0;
  return n;
}

// ---- Names and texts ----

QString CShortCutMngr::getShiftStateString(bool shift, bool ctrl, bool alt) {
  QString s;
  if (shift) s += QStringLiteral("Shift+");
  if (ctrl) s += QStringLiteral("Ctrl+");
  if (alt) s += QStringLiteral("Alt+");
  return s;
}

QString CShortCutMngr::getKeyNameText(Integer vk) {
  // Virtual-key codes of digits and letters equal their character codes, so the code is the name.
  if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z')) return QString(QChar(char16_t(vk)));
  if (vk >= 0x60 && vk <= 0x69) return QStringLiteral("Num %1").arg(vk - 0x60);
  // Subtracting 0x6F makes 0x70 "F1" and 0x87 "F24".
  if (vk >= 0x70 && vk <= 0x87) return QStringLiteral("F%1").arg(vk - 0x6F);
  for (const SKeyName& k : kKeyNames) {
    if (k.vk == vk) return QString::fromLatin1(k.name);
  }
  return {};
}

QString CShortCutMngr::getKeyString(const CShortCutObj& o) {
  if (o.FKey == 0) return {};
  return getShiftStateString(o.FShift, o.FCtrl, o.FAlt) + getKeyNameText(o.FKey);
}

QString CShortCutMngr::getKeyString(Integer index) const {
  const CShortCutObj* o = getObj(index);
  return o != nullptr ? getKeyString(*o) : QString();
}

QString CShortCutMngr::getShortCutText(Integer key, bool shift, bool ctrl, bool alt) {
  const QString mods = getShiftStateString(shift, ctrl, alt);
  // Gives "Ctrl+" for Ctrl with Enter, where getKeyString gives "Ctrl+Enter".
  if (key == 13 || isModifierKey(key) || key == 27) return mods;
  return mods + getKeyNameText(key);
}

// The group names are looked up without a range check, so both types must be valid enum values.
// For a binding still in smOther the first bracket is empty.
QString CShortCutMngr::getDuplicateString(const CShortCutObj& o) {
  const auto bracket = [](const QString& s) { return u'[' + s + u']'; };
  QString s = bracket(QString::fromUtf16(kMainNames[o.FMainType])) + QStringLiteral(" - ");
  if (o.FMainType == smMenu)
    s += bracket(QString::fromUtf16(kSubNames[o.FSubType])) + QStringLiteral(" - ");
  return s + bracket(commandName(o));
}

QString CShortCutMngr::getErrorString(Integer key, bool shift, bool ctrl, bool alt,
                                      TShortCutErrorType error, Integer duplicateIndex) const {
  // A nameless key gives no message even when checkError reports an error: key 0 yields
  // seNotUseKey but an empty text.
  if (getKeyNameText(key).isEmpty() && !isPassKey(key)) return {};
  const QString mk = getShortCutText(key, shift, ctrl, alt);
  switch (error) {
    case seNone:
      return {};
    case seNotUseKey:
      return QString::fromUtf16(kStrNotUseKey);
    case seNotMenuCombination:
      return QString::fromUtf16(kStrNotMenuCombination).arg(mk);
    case seNotToolCombination:
      return QString::fromUtf16(kStrNotToolCombination).arg(mk);
    case seDuplication: {
      const CShortCutObj* o = getObj(duplicateIndex);
      // Both texts go in through one arg call, so a percent sign in the first cannot be taken for
      // a place marker.
      return QString::fromUtf16(kStrDuplication)
          .arg(mk, o != nullptr ? getDuplicateString(*o) : QString());
    }
    case seFixed:
      return QString::fromUtf16(kStrFixed);
    case seSameGroup:
      return QString::fromUtf16(kStrSameGroup).arg(mk);
    case seToolChange:
      return QString::fromUtf16(kStrToolChange);
  }
  return {};
}

// ---- Groups, validation and tools ----

void CShortCutMngr::setType() {
  for (Integer s = 1; s < kShortCutSlotCount; ++s) {
    for (CShortCutObj& o : FList) {
      if (o.FCommand != kShortCutCommandTable[s].command) continue;
      // If either group is missing, both are replaced. Once both are set, later slots with the
      // same command leave the binding alone; slots from 229 on give sbOther again.
      if (o.FMainType == smOther || o.FSubType == sbOther) {
        o.FMainType = getMainType(s);
        o.FSubType = getSubType(s);
      }
    }
  }
}

void CShortCutMngr::makeViewList(CShortCutMngr& target) const {
  // The target must be a different table, since it is emptied before this one is read. Bindings
  // whose command has no slot from 1 on do not reach it.
  target.FList.clear();
  for (Integer s = 1; s < kShortCutSlotCount; ++s) {
    const Word command = kShortCutCommandTable[s].command;
    bool any = false;
    for (CShortCutObj o : FList) {
      if (o.FCommand != command) continue;
      any = true;
      // Groups are filled in on the copy only; this table keeps its own.
      if (o.FMainType == smOther || o.FSubType == sbOther) {
        o.FMainType = getMainType(s);
        o.FSubType = getSubType(s);
      }
      o.FDeleteFlag = false;
      target.FList.push_back(o);
    }
    // Gives each slot's command at least one row, so a command without a key can still be shown.
    if (!any) target.FList.push_back({getMainType(s), getSubType(s), command, 0});
  }
}

// Tests run from the fixed key through key and modifier rules to duplicates, and the first failure
// is returned. The index serves the fixed-key test only; the duplicate scan does not leave that
// binding out, so an unchanged menu binding such as Ctrl+S comes back as seSameGroup.
TShortCutErrorType CShortCutMngr::checkError(const CShortCutObj& c, Integer index, bool checkFixed,
                                             Integer& duplicateIndex) const {
  // 0 is also a real index, so the value means something only with seDuplication or seSameGroup.
  duplicateIndex = 0;
  if (checkFixed) {
    // A binding that currently sits on Enter, with or without modifiers, may not be changed.
    if (const CShortCutObj* edited = getObj(index); edited != nullptr && edited->FKey == 13)
      return seFixed;
  }
  if (!isUsableKey(c.FKey)) return seNotUseKey;
  if (!isPassKey(c.FKey)) {
    const bool letter = c.FKey >= 65 && c.FKey <= 90;
    if (c.FMainType == smTool) {
      // Tools take a bare letter only. For other groups a letter with Shift alone is reserved:
      // Shift+A gives seToolChange, while Ctrl+A goes on to the duplicate scan.
      if (!letter || c.FShift || c.FCtrl || c.FAlt) return seNotToolCombination;
    } else if (letter && c.FShift && !c.FCtrl && !c.FAlt) {
      return seToolChange;
    }
    for (Integer i = 0; i < count(); ++i) {
      const CShortCutObj& o = FList[std::size_t(i)];
      // Only bindings with the same delete mark compete, so an unmarked candidate may take the key
      // of a binding marked for deletion.
      if (!sameKey(o, c.FKey, c.FShift, c.FCtrl, c.FAlt) || o.FDeleteFlag != c.FDeleteFlag)
        continue;
      duplicateIndex = i;
      // Tools of one group may share a key.
      if (c.FMainType == smTool && o.FMainType == smTool && o.FSubType == c.FSubType) continue;
      return o.FCommand == c.FCommand ? seSameGroup : seDuplication;
    }
  }
  return seNone;
}

// ---- What the shortcut dialog edits with ----

QString CShortCutMngr::getCommandString(Integer index) const {
  const CShortCutObj* o = getObj(index);
  return o != nullptr ? commandName(*o) : QString();
}

// The group is part of the search, so equal display names in different groups stay apart. No slot
// from 1 on belongs to smOther, so that group always gives 0.
Integer CShortCutMngr::getCommandFromName(const QString& name, TShortCutMainType main,
                                          TShortCutSubType sub) {
  for (Integer s = 1; s < kShortCutSlotCount; ++s) {
    if (getMainType(s) != main || (main == smMenu && getSubType(s) != sub)) continue;
    if (name == QString::fromUtf16(kShortCutCommandTable[s].name))
      return kShortCutCommandTable[s].command;
  }
  return 0;
}

Integer CShortCutMngr::getIndexFromCommand(const QString& name, TShortCutMainType main,
                                           TShortCutSubType sub) const {
  const Integer command = getCommandFromName(name, main, sub);
  if (command == 0) return -1;
  for (Integer i = 0; i < count(); ++i) {
    const CShortCutObj& o = FList[std::size_t(i)];
    // The binding must already carry its group; one fresh from a file is not found before setType
    // has run.
    if (o.FCommand == command && o.FMainType == main && (main != smMenu || o.FSubType == sub))
      return i;
  }
  return -1;
}

bool CShortCutMngr::existMultipleKeys(Integer command) const {
  Integer n = 0;
  // Entries without a key are counted as well.
  for (const CShortCutObj& o : FList) n += o.FCommand == command ? 1 : 0;
  return n > 1;
}

bool CShortCutMngr::checkSameShortCut(const QString& text1, const QString& text2) {
  return text1 != text2;
}

bool CShortCutMngr::deleteKey(Integer command, Integer key, bool shift, bool ctrl, bool alt,
                              bool keep) {
  for (Integer i = count() - 1; i >= 0; --i) {
    CShortCutObj& o = FList[std::size_t(i)];
    if (o.FCommand != command || !sameKey(o, key, shift, ctrl, alt)) continue;
    if (keep) {
      // Key and modifiers are cleared together, so the entry looks like any other unbound one.
      o.FKey = 0;
      o.FShift = o.FCtrl = o.FAlt = false;
    } else {
      deleteObj(i);
    }
    // Return at once: after an erase the reference o must not be used again.
    return true;
  }
  return false;
}

void CShortCutMngr::deleteSameKeys(Integer key, bool shift, bool ctrl, bool alt, bool keep) {
  // Runs backwards so that erasing an entry does not shift the ones still to be visited.
  for (Integer i = count() - 1; i >= 0; --i) {
    CShortCutObj& o = FList[std::size_t(i)];
    if (!sameKey(o, key, shift, ctrl, alt)) continue;
    if (keep) {
      o.FKey = 0;
      o.FShift = o.FCtrl = o.FAlt = false;
    } else {
      deleteObj(i);
    }
  }
}

// Steps through the tools of one group that share the current tool's key, wrapping at the end. The
// group's bindings must have their sub type set and stand next to each other, since the span is
// worked out from the first index and the number of entries. The detail comes back unchanged when
// there is nothing to switch to.
TToolDetail CShortCutMngr::getNextTool(TToolKind kind, TToolDetail detail) const {
  if (empty() || std::size_t(detail) >= kToolDetailCommandTable.size()) return detail;
  const TShortCutSubType sub = toolKindSubType(kind);
  const CShortCutObj* c = getObjByCommand(kToolDetailCommandTable[detail]);
  Integer first = -1, n = 0;
  for (Integer i = 0; i < count(); ++i) {
    if (FList[std::size_t(i)].FSubType != sub) continue;
    if (first < 0) first = i;
    ++n;
  }
  if (first < 0 || c == nullptr) return detail;
  const Integer last = std::min(first + n - 1, count() - 1);
  Integer sameKeys = 0;
  for (Integer i = first; i <= last; ++i) sameKeys += FList[std::size_t(i)].FKey == c->FKey ? 1 : 0;
  // A group with one entry, or a key that no other entry shares, has no next tool.
  if (first == last || sameKeys < 2) return detail;
  Integer current = -1;
  std::vector<Integer> keyed;
  for (Integer i = first; i <= last; ++i) {
    const CShortCutObj& o = FList[std::size_t(i)];
    if (o.FCommand == c->FCommand) current = i;
    // Only the key is compared, not the modifiers.
    if (o.FKey == c->FKey) keyed.push_back(i);
  }
  std::size_t pos = 0;
  for (std::size_t k = 0; k < keyed.size(); ++k) {
    if (keyed[k] == current) pos = k;
  }
  // With the same key at indexes 10 and 12 and another at 11, keyed is {10, 12}: from 10 the next
  // is 12, and from 12, (1 + 1) % 2 = 0 leads back to 10.
  const Integer next = keyed[(pos + 1) % keyed.size()];
  return getToolDetail(FList[std::size_t(next)].FCommand);
}

// FVersion is left as it was.
void CShortCutMngr::initShortCutAll() {
  FList.clear();
  for (const SDefaultShortCut& d : kDefaultShortCuts)
    setData(count(), d.main, d.sub, d.command, d.key, d.shift, d.ctrl, d.alt, false);
}

void CShortCutMngr::migrateShortCuts() {
  const auto unbound = [this](Word command) { FList.push_back({smOther, sbOther, command, 0}); };
  // An exact comparison works because 1.0 has an exact float form and the reader stores it for
  // files without a version.
  if (FVersion == 1.0f) {
    for (const Word command : kShortCutCommandTable10) {
      // A command the old table knew but the file lacks gets an entry without a key, so the last
      // step finds it and does not give it a default key.
      if (getObjByCommand(command) == nullptr) unbound(command);
    }
    // Goes at the end, so a loaded binding on the same key wins in the first-match lookups.
    FList.push_back({smOther, sbOther, 55, 8});
  }
  // Comes after the 1.0 additions so that those are checked against the command table too; runs
  // backwards because of the erasing.
  for (Integer i = count() - 1; i >= 0; --i) {
    if (slotOfCommand(FList[std::size_t(i)].FCommand) < 0) deleteObj(i);
  }
  for (const SShortCutSlot& slot : kShortCutCommandTable) {
    if (getObjByCommand(slot.command) != nullptr) continue;
    const SDefaultShortCut* def = nullptr;
    for (const SDefaultShortCut& d : kDefaultShortCuts) {
      if (d.command == slot.command) {
        def = &d;
        // Only a command's first default is considered, even if it has several.
        break;
      }
    }
    // A default key already in the list, whether loaded or added earlier in this loop, is not
    // taken away: the command is then added without a key.
    if (def == nullptr || getIndexOfSameKey(def->key, def->shift, def->ctrl, def->alt) >= 0)
      unbound(slot.command);
    else
      FList.push_back({smOther, sbOther, slot.command, def->key, def->shift, def->ctrl, def->alt});
  }
}

}  // namespace vg
