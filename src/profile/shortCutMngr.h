// The keyboard-shortcut table: bindings of Windows virtual-key codes with Shift, Ctrl and Alt to
// command numbers, in list order (every lookup takes the first match). Every menu command,
// tool and further operation has a slot of the command table with its group; the table starts
// from the default bindings, is fitted to the command table after a load, validates the
// bindings the shortcut dialog makes, and tells the palette which tool a repeated key selects
// next. The table is empty until the main window's first activation fills it, so the form's
// own keys are in force before.
#pragma once

#include <QString>

#include <array>
#include <span>
#include <vector>

#include "base/types.h"
#include "core/mode.h"

namespace vg {

enum TShortCutMainType : Byte { smMenu, smTool, smEtc, smOther };

enum TShortCutSubType : Byte {
  sbFile,
  sbEdit,
  sbImage,
  sbLayer,
  sbSelect,
  sbFilter,
  sbView,
  sbRuler,
  sbEvent,
  sbWindow,
  sbHelp,
  sbPencil,
  sbEraser,
  sbWaterColor,
  sbAirBrush,
  sbBlur,
  sbBurn,
  sbFillRect,
  sbFill,
  sbSelectRect,
  sbMagicWand,
  sbMoveLayer,
  sbType,
  sbRulerEdit,
  sbCrop,
  sbSpuit,
  sbHand,
  sbZoom,
  sbExchange,
  sbOther,
};

enum TShortCutErrorType : Byte {
  seNone,
  seNotUseKey,
  seNotMenuCombination,
  seNotToolCombination,
  seDuplication,
  seFixed,
  seSameGroup,
  seToolChange,
};

struct CShortCutObj {
  TShortCutMainType FMainType = smOther;
  TShortCutSubType FSubType = sbOther;
  Word FCommand = 0;
  Word FKey = 0;  // Windows virtual-key code; 0 for no key
  bool FShift = false, FCtrl = false, FAlt = false;
  bool FDeleteFlag = false;
};

// One slot of the command table: the command and its display name.
struct SShortCutSlot {
  Word command;
  const char16_t* name;
};
inline constexpr int kShortCutSlotCount = 267;
// The version the table's files are written in.
inline constexpr float kShortCutVersion = 1.01f;
extern const std::array<SShortCutSlot, kShortCutSlotCount> kShortCutCommandTable;
// The commands of the older (1.0) files, for their migration.
extern const std::array<Word, 255> kShortCutCommandTable10;
// The command of every tool detail, in the tool details' order.
extern const std::array<Word, 47> kToolDetailCommandTable;

struct SDefaultShortCut {
  TShortCutMainType main;
  TShortCutSubType sub;
  Word command;
  Word key;
  bool shift, ctrl, alt;
};
extern const std::array<SDefaultShortCut, 127> kDefaultShortCuts;

// The groups of a slot (slot 0 counts as a menu slot); outside the ranges smOther / sbOther.
TShortCutMainType getMainType(Integer slot);
TShortCutSubType getSubType(Integer slot);
// The slot of a command; -1 for none.
Integer slotOfCommand(Integer command);
// The sub type of a tool kind (pencil ... zoom map onto sbPencil ... sbZoom).
TShortCutSubType toolKindSubType(TToolKind kind);
// The first tool detail whose command it is; 0 for none.
TToolDetail getToolDetail(Integer command);
// The groups' display names ("メニュー", "ファイル", ...).
QString shortCutMainName(TShortCutMainType main);
QString shortCutSubName(TShortCutSubType sub);

class CShortCutMngr {
 public:
  bool empty() const { return FList.empty(); }
  Integer count() const { return Integer(FList.size()); }
  const std::vector<CShortCutObj>& list() const { return FList; }
  void clear() { FList.clear(); }

  // ---- List operations (a bad index gives nil, -1 or false) ----
  const CShortCutObj* getObj(Integer index) const;
  const CShortCutObj* getObjByCommand(Integer command) const;
  Integer appendObj(const CShortCutObj& o);
  Integer insertObj(Integer index, const CShortCutObj& o);
  bool deleteObj(Integer index);
  // A new binding inserted at index (count appends); keys 16 to 18 are refused with -1.
  Integer setData(Integer index, TShortCutMainType main, TShortCutSubType sub, Integer command,
                  Integer key, bool shift, bool ctrl, bool alt, bool deleteFlag);
  // Empties the table and appends copies of the source's bindings (delete flags cleared),
  // leaving out those marked for deletion when skipDeleted is set.
  void copyAll(const CShortCutMngr& source, bool skipDeleted);
  bool setKey(Integer index, Integer key, bool shift, bool ctrl, bool alt);
  bool setDeleteFlag(Integer index, bool flag);
  Integer getIndex(Integer command, Integer key, bool shift, bool ctrl, bool alt) const;
  Integer getIndexOfSameKey(Integer key, bool shift, bool ctrl, bool alt) const;
  // The command bound to the key with exactly these modifiers; 0 for none.
  Integer getCommandFromKey(Integer key, bool shift, bool ctrl, bool alt) const;
  // The number of bindings with that key, any modifiers.
  Integer getCount(Integer key) const;

  // ---- Names and texts ----
  // "Shift+", "Ctrl+" and "Alt+" for the flags set, in that order.
  static QString getShiftStateString(bool shift, bool ctrl, bool alt);
  static QString getKeyNameText(Integer key);
  // The modifiers and the key's name; empty for key 0.
  static QString getKeyString(const CShortCutObj& o);
  QString getKeyString(Integer index) const;
  // The modifiers and the key's name; for Enter, Shift, Ctrl, Alt and Escape the modifiers.
  static QString getShortCutText(Integer key, bool shift, bool ctrl, bool alt);
  // "[group] - [sub group] - [command]" (menus) or "[group] - [command]".
  static QString getDuplicateString(const CShortCutObj& o);
  // The message of an error (empty when the key has no name).
  QString getErrorString(Integer key, bool shift, bool ctrl, bool alt, TShortCutErrorType error,
                         Integer duplicateIndex) const;

  // ---- Groups, validation and tools ----
  // Bindings without a group take their slot's.
  void setType();
  // One entry per binding in slot order, an unbound entry for a command without a binding.
  void makeViewList(CShortCutMngr& target) const;
  // The error of a candidate binding (index: the binding being edited, -1 for none).
  TShortCutErrorType checkError(const CShortCutObj& candidate, Integer index, bool checkFixed,
                                Integer& duplicateIndex) const;
  // The detail a repeated tool key selects after this one.
  TToolDetail getNextTool(TToolKind kind, TToolDetail detail) const;
  // The default bindings in order.
  void initShortCutAll();

  // ---- What the shortcut dialog edits with ----
  // The display name of binding index's command within its group; empty when it has none.
  QString getCommandString(Integer index) const;
  // The command of that display name among the group's slots (a menu group: its sub type's
  // slots); 0 for none.
  static Integer getCommandFromName(const QString& name, TShortCutMainType main,
                                    TShortCutSubType sub);
  // The first binding of the group carrying the named command; -1 for none.
  Integer getIndexFromCommand(const QString& name, TShortCutMainType main,
                              TShortCutSubType sub) const;
  // More than one binding carries the command.
  bool existMultipleKeys(Integer command) const;
  // True when the two combination texts differ.
  static bool checkSameShortCut(const QString& text1, const QString& text2);
  // The last binding of the command with that combination is removed, or with keep keeps its
  // place with no key. False when there is none.
  bool deleteKey(Integer command, Integer key, bool shift, bool ctrl, bool alt, bool keep);
  // Every binding with that combination is removed, or with keep keeps its place with no key.
  void deleteSameKeys(Integer key, bool shift, bool ctrl, bool alt, bool keep);
  // Fits a loaded table to the command table (a 1.0 file first gains its later bindings).
  void migrateShortCuts();

  // ---- The file (shortCutStore.cpp; boxes and dialogs through the installed host) ----
  // The table's own file: its bindings read and fitted to the command table; the default
  // bindings when there is no file.
  void load();
  // Reads the file into the target and reports: a failed read (9) warns and gives the target
  // the default bindings, skipped elements (72) warn and keep what was read. The code.
  Integer load(const QString& path, CShortCutMngr& target);
  // Saves to the table's own file, making its folder first. The code.
  Integer save() const;
  // Saves to the path; a failure warns with its code and leaves the table as it is. The code.
  Integer save(const QString& path) const;
  // The shortcut dialog's import: empties the target, and when a file is chosen reads it into
  // the target and fits it. Whether a file was chosen.
  bool doImport(CShortCutMngr& target);
  // The shortcut dialog's export: saves the table to a chosen file. Whether one was chosen.
  bool doExport() const;

  // The table's own file ("keyConfig.zsl" in the preset folder).
  QString shortCutPath;
  // Set while the shortcut dialog runs.
  bool active = false;
  // The version of the file last read.
  float FVersion = kShortCutVersion;

 private:
  bool validIndex(Integer i) const { return i >= 0 && i < count(); }
  std::vector<CShortCutObj> FList;
};

}  // namespace vg
