// The small modal dialogs the palette's panes open: the new-ruler dialog of the ruler pane, the
// navigator's size dialog and the event log's count dialog. The dialogs library fills the
// runners in at start-up; without them every dialog answers Cancel and changes nothing.
#pragma once

#include <string>

#include "core/types.h"

namespace vg {

// What the new-ruler dialog hands back: the name, the kind (TRulerType) and the opacity byte.
struct SNewRulerParam {
  std::u16string name;
  Integer rulerType = 0;
  Byte opaque = 0;
};

// The modal result the runners answer OK with (the others mean Cancel).
inline constexpr Integer kPaletteDialogOK = 1;

struct SPaletteDialogRunners {
  // Shows the dialog with the proposed name; param is filled whatever the answer.
  Integer (*execNewRulerDialog)(SNewRulerParam& param, const std::u16string& name) = nullptr;
  // On OK the size (16..256 each) goes into width and height; true.
  bool (*execForceSizeDialog)(Integer& width, Integer& height) = nullptr;
  // On OK the count (0..50) goes into count; true.
  bool (*execLogCountDialog)(Integer& count) = nullptr;
};

void installPaletteDialogRunners(const SPaletteDialogRunners& runners);
const SPaletteDialogRunners& paletteDialogRunners();

// The installed runners, or Cancel when there are none.
Integer execNewRulerDialog(SNewRulerParam& param, const std::u16string& name);
bool execForceSizeDialog(Integer& width, Integer& height);
bool execLogCountDialog(Integer& count);

}  // namespace vg
