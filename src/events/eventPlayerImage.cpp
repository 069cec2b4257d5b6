// Replay of the image packets (group 12): an image pasted into a layer or as a new layer, and a
// picture opened as a document (its bottom layer sized to the picture first).
#include <memory>

#include "events/eventPlayer.h"
#include "layers/layerData.h"
#include "layers/layerMngr.h"

namespace vg {

bool CEventPlayer::playEventImage(Byte code) {
  SPlayImagePacket pk;
  // A pasted image or an opened picture may be as large as a layer.
  if (!readImagePacket(pk, sideLimit < kMaxPaperSide ? sideLimit : kMaxLayerSide)) return false;
  // The layer header's enumerations are checked before the document reads them.
  if (pk.header && !layerHeaderOk(*pk.header)) return false;
  TPaper& paper = m_paper;
  TFlowImage* flow = getFlowImage();
  const bool intoLayer = code == 0 || code == 2 || code == 3 || code == 5;
  if (code > 5 || (intoLayer && !hasPlayLayer(pk.idx))) return false;
  const TMTC& img = *pk.image;
  if (code == 2 || code == 5) {
    // A picture opened as a document: the bottom layer takes the picture's size.
    const CBlockVMTC* target = paper.getLayer(pk.idx)->Image();
    if (target == nullptr || target->Width() != img.Width() || target->Height() != img.Height()) {
      if (paper.CreateLayer(0, img.Width(), img.Height(), LM_STD, 255, true) != 0) return false;
      paper.__getLayerMngr()->deleteLayer(1);
      if (!hasPlayLayer(pk.idx)) return false;
    }
  }
  if (flow != nullptr) flow->changeSize(false);
  playUpdt.set(updtRefresh);
  playUpdt.set(updtPreview);
  const SZlyHeader* header = pk.header.get();
  switch (code) {
    case 0:
      return paper.eventLayerPasteA(flow, pk.idx, &img, header, pk.caption, false);
    case 1:
      return paper.eventPasteNewLayerA(flow, &img, header, pk.caption, false);
    case 4:
      return paper.eventPasteNewLayer(flow, &img, header, pk.caption, false);
    case 2:
      return paper.eventLayerPasteA(flow, pk.idx, &img, header, pk.caption, false);
    case 3:
      return paper.eventLayerPaste(flow, pk.idx, &img, header, pk.caption, false);
    default: {
      const bool ok = paper.eventLayerPaste(flow, pk.idx, &img, header, pk.caption, false);
      // The versions that made an initial ruler with every new paper did so for an opened
      // picture too, which they then removed.
      if (evEnbStat.has(enbAppStat) && cache.appStat.verMajor == 5 &&
          cache.appStat.verMinor >= 405 && cache.appStat.verMinor <= 521)
        replayOperations().deleteInitialRuler(paper);
      return ok;
    }
  }
}

}  // namespace vg
