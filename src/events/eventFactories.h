// Start-up of the event library: fills the hook table so that every new document gets the
// event recorder, and TPaper::CreateEventPlayer the event player. The other hooks stay.
// (A header of its own, free of engine types, so that the Qt shell can include it.)
#pragma once

namespace vg {

class IEventTools;

void installEventFactories();

// The tool palette's nib and gradient as every recorder made from now on reads them (nil:
// none). The object outlives those recorders.
void installEventTools(const IEventTools* ATools);
const IEventTools* installedEventTools();

}  // namespace vg
