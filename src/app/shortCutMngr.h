// The keyboard-shortcut table in its least form: bindings of Windows virtual-key codes with
// Shift, Ctrl and Alt to command numbers, the lookup from a key to its command and the text of
// a binding's key. The table is empty until its file and dialog exist, so the form's own keys
// are in force.
#pragma once

#include <QString>

#include <vector>

#include "base/types.h"

namespace vg::app {

struct CShortCutObj {
  Integer command = 0;
  Integer key = 0;  // Windows virtual-key code; 0 for no key
  bool shift = false, ctrl = false, alt = false;
};

class CShortCutMngr {
 public:
  bool empty() const { return FList.empty(); }
  const std::vector<CShortCutObj>& list() const { return FList; }
  void add(const CShortCutObj& o) { FList.push_back(o); }
  void clear() { FList.clear(); }
  // The command bound to the key with exactly these modifiers; 0 for none.
  Integer getCommandFromKey(Integer key, bool shift, bool ctrl, bool alt) const;
  // "Ctrl+Shift+N" and the like; empty for key 0.
  static QString getKeyString(const CShortCutObj& o);
  // Set while the shortcut dialog runs.
  bool active = false;

 private:
  std::vector<CShortCutObj> FList;
};

}  // namespace vg::app
