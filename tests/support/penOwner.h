// The drawing window of a live document painting with older pens: its tool stroke and its
// version-4 and version-5 renderers. Tests and benchmarks hand it to TPaper as the owner.
#pragma once

#include "brush/penRender.h"
#include "brush/penRender5.h"
#include "brush/stroke.h"
#include "document/paperServices.h"

namespace vg::test {

struct PenOwner final : IPaperOwner {
  TStroke stroke;
  CPenRender pen{&stroke, false};
  CPenRender5 pen5{&stroke, false};
  bool isEventPlaying() const override { return false; }
  eEventType eventType() const override { return evtZVS; }
  TStroke* eventStroke() const override { return const_cast<TStroke*>(&stroke); }
  TStroke* toolStroke() const override { return const_cast<TStroke*>(&stroke); }
  CPenRender* penRender() const override { return const_cast<CPenRender*>(&pen); }
  CPenRender5* penRender5() const override { return const_cast<CPenRender5*>(&pen5); }
};

}  // namespace vg::test
