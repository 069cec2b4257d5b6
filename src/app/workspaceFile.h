// The workspace file (.zws): the tool palette's layout records of the profile and the shortcut
// table, as one XML document under the root "VerdigrainWorkspace". Layout values are the text
// of child elements (integers in decimal, Booleans "-1" and "0"); the shortcuts are the shortcut
// file's own elements under "ShortcutSettings".
#pragma once

#include <QByteArray>
#include <QString>

#include "profile/shortCutMngr.h"

namespace vg {
class CAppProfile;
}

namespace vg::app {

// The document of the profile's layout records and the table.
QByteArray workspaceText(const CAppProfile& profile, const CShortCutMngr& table);

struct SWorkspaceRead {
  enum Outcome : Byte {
    Read,       // the root was ours; palette and shortcuts tell how far the reading got
    WrongRoot,  // a well-formed document under another root: nothing read
    Broken,     // not XML, or a field that is no number or Boolean: error tells
  };
  Outcome outcome = Broken;
  // Every layout record was there and read.
  bool palette = false;
  // Read only after a complete layout: the shortcut part was there and every binding read.
  bool shortcuts = false;
  QString error;
};

// Reads the layout records into the profile (what was read stays there, also when a later
// field fails) and the bindings into table (which should start empty; the caller takes them
// over only when shortcuts is true). At most 16 form and 16 pane records are read, whatever
// the file's counts say.
SWorkspaceRead readWorkspaceText(const QByteArray& text, CAppProfile& profile,
                                 CShortCutMngr& table);

}  // namespace vg::app
