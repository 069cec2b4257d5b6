// The document file's event link over the event library: the document's recorder for a save,
// the player's append mode for a load.
#include "files/paperEventLink.h"

#include "document/paper.h"
#include "events/eventPlayer.h"
#include "events/paperRecorder.h"
#include "files/paperFile.h"

namespace vg {

namespace {

class TPaperEventLink final : public IPaperEventLink {
 public:
  CEventRecorder* recorder(TPaper& paper) override { return eventRecorderOf(paper); }
  Byte appendEventData(TPaper& paper, TStream& stream, TProgressDlg* dlg) override {
    return appendDocEventData(paper, stream, dlg);
  }
  void stopRecording(TPaper& paper) override {
    paper.DestroyeventPlayer();
    if (CEventRecorder* rec = eventRecorderOf(paper)) rec->stopRecording();
  }
};

}  // namespace

void installPaperEventLink() {
  static TPaperEventLink link;
  setPaperEventLink(&link);
}

}  // namespace vg
