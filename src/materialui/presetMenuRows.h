// The layout items of the preset lists' set menus: each item's object name, caption and the
// list layout it switches to, in menu order.
#pragma once

#include <array>

#include "ui/listViewTypes.h"

namespace vg::ui {

struct SPresetDispRow {
  const char* name;
  const char* caption;
  TListViewType type;
};

// clang-format off
inline constexpr std::array<SPresetDispRow, 7> kPresetDispRows = {{
    {"MenuDispText",  "テキストを表示(&1)",     lvText},
    {"MenuDispIconS", "アイコン(小)を表示(&2)", lvIconS},
    {"MenuDispIconM", "アイコンを表示(&3)",     lvIconM},
    {"MenuDispIconL", "アイコン(大)を表示(&4)", lvIconL},
    {"MenuDispListS", "リスト(小)を表示(&5)",   lvListS},
    {"MenuDispListM", "リストを表示(&6)",       lvListM},
    {"MenuDispListL", "リスト(大)を表示(&7)",   lvListL},
}};
// clang-format on

}  // namespace vg::ui
