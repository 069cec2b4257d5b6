/*
 * Sets up a recent-items list from a constant table with one row for the files, the windows and
 * the materials. configureRecentList() picks the row and copies its settings into the list it is
 * given, so a changed limit or caption width belongs in the table.
 */
#include "app/recentLists.h"

#include "app/appStrings.h"

namespace vg::app {
namespace {

struct RecentListRow {
  RecentList which;
  Byte maximum;
  bool removeOnClick, useSubmenu, insertSeparator;
  const char16_t* submenuName;  // nullptr: not used
  bool autoSave;
  const char* autoSaveName;  // nullptr: not used
  const char* autoSaveKey;
  Integer maxCaptionWidth;
};

constexpr const char* kProgramKey = "Software\\Mistfold\\Verdigrain6";

// clang-format off
constexpr RecentListRow kRecentLists[] = {
  // which                  max removeOnClick submenu separator submenu name        autoSave key          section             width
  {RecentList::Files,       9,  false,        true,   false,    kStrOpenRecentFile, true,    kProgramKey, "fileMRU",          200},
  {RecentList::Windows,     9,  false,        false,  true,     nullptr,            false,   nullptr,     nullptr,            0},
  {RecentList::Materials,   5,  true,         true,   true,     kStrOpenRecentFile, true,    kProgramKey, "MaterialMRUItems", 200},
};
// clang-format on

}  // namespace

void configureRecentList(TMRUFileList& list, RecentList which) {
  // The enum value is the row index, so the rows must keep the order of RecentList. The assertion
  // below holds the count at three but does not check the order.
  const RecentListRow& row = kRecentLists[static_cast<int>(which)];
  static_assert(std::size(kRecentLists) == 3);
  list.setMaximum(row.maximum);
  list.RemoveOnClick = row.removeOnClick;
  list.setUseSubmenu(row.useSubmenu);
  list.setInsertSeparator(row.insertSeparator);
  // A null name, as in the windows row, leaves the list's submenu name as it was.
  if (row.submenuName != nullptr) list.setSubmenuName(QString::fromUtf16(row.submenuName));
  list.AutoSave = row.autoSave;
  // The name decides for both strings, so a row with a name must bring its key too.
  if (row.autoSaveName != nullptr) {
    list.AutoSaveName = QLatin1String(row.autoSaveName);
    list.AutoSaveKey = QLatin1String(row.autoSaveKey);
  }
  list.setMaxCaptionWidth(row.maxCaptionWidth);
}

}  // namespace vg::app
