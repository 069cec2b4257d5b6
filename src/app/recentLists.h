// The program's three recent-file lists, configured from one table: the recent documents of
// the File menu, the open drawing windows of the Window menu (memory only) and the recent
// material files of the tool palette.
#pragma once

#include "app/mruFileList.h"

namespace vg::app {

enum class RecentList : Byte { Files, Windows, Materials };

// Sets the list's properties as the program uses them; the owner then calls Loaded().
void configureRecentList(TMRUFileList& list, RecentList which);

}  // namespace vg::app
