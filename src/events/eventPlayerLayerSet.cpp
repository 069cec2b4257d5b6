// Replay of the layer-set packets (group 7) and the layer-mask packets (group 8). Each packet
// is read whole and checked (indices, blend modes, mask kinds, the index list against its
// count) before the document's command runs with the record flag clear.
#include <vector>

#include "codec/chunkUtil.h"
#include "events/eventPlayer.h"
#include "layers/layerData.h"
#include "layers/maskMngr.h"

namespace vg {

// Codes 1 and 16 create a set, from nothing or from listed layers; 2 to 5 insert, delete, merge
// and duplicate one. The set index sits in the first two bytes for each of them.
bool CEventPlayer::playLayersetGroup(Byte code) {
  std::vector<Byte> body;
  if (!readPacketBody({7, code}, body)) return false;
  const Byte* p = body.data();
  TPaper& paper = m_paper;
  const Integer idx = fieldAt<Word>(p, 0);
  // Both updates are asked for ahead of the switch, so they stay set even when a case below
  // refuses the packet.
  playUpdt.set(updtRefresh);
  playUpdt.set(updtLayerWin);
  switch (code) {
    case 1:
    case 16: {
      const Byte mode = p[18];
      const Word nameLen = fieldAt<Word>(p, 40);
      // The byte is cast to TLayerMode further down, so it has to be in range before either create
      // call sees it.
      if (mode >= LM_MAX_NUM) return false;
      const std::string caption = packetText(body, 42, nameLen, true);
      if (code == 1) {
        syncTargetLayer();
        if (!paper.eventLayersetCreate(idx, TLayerMode(mode), caption, false)) return false;
        // Bit 1 of the word at offset 20 carries the lock: 3 & 2 gives true, 1 & 2 gives false. It
        // is applied only after the create has succeeded.
        applyCreatedLock((fieldAt<Word>(p, 20) & 2) != 0);
        return true;
      }
      // The indices follow the caption; the packet's length holds both.
      const std::size_t count = fieldAt<Word>(p, 38);
      std::vector<Integer> list;
      list.reserve(count);
      for (std::size_t i = 0; i < count; ++i) {
        // Entries are two bytes each: with a 6-byte caption, entry 2 is read at 42 + 6 + 4 = 52.
        const Integer layer = fieldAt<Word>(p, 42 + std::size_t(nameLen) + 2 * i);
        // One index without a layer refuses the whole packet, before syncTargetLayer or the create
        // has run.
        if (!hasPlayLayer(layer)) return false;
        list.push_back(layer);
      }
      syncTargetLayer();
      return paper.eventLayersetCreateFromSelectedLayers(idx, TLayerMode(mode), caption, list,
                                                         false);
    }
    case 2:
      return paper.eventLayersetInsert(idx, fieldAt<Word>(p, 2), false);
    case 3:
      return paper.eventLayersetDelete(idx, false);
    case 4:
      return paper.eventLayersetMerge(idx, fieldAt<Integer>(p, 4), false);
    case 5:
      paper.eventLayersetDuplicate(idx, fieldAt<Cardinal>(p, 4) != 0, false);
      return true;
    default:
      return false;
  }
}

bool CEventPlayer::playLayerMaskGroup(Byte code) {
  // A mask made from transparency has a writer but is never recorded: it is refused unread.
  if (code == 3) return false;
  std::vector<Byte> body;
  if (!readPacketBody({8, code}, body)) return false;
  const Byte* p = body.data();
  TPaper& paper = m_paper;
  const Integer idx = fieldAt<Word>(p, 0);
  const Word value = fieldAt<Word>(p, 2);
  // The layer is checked once here for every code that follows; value, by contrast, matters only
  // to codes 2, 6, 7, 8 and 16.
  if (!hasPlayLayer(idx)) return false;
  switch (code) {
    case 1:
    case 2: {
      if (p[4] > lmHide) return false;
      playUpdt.set(updtRefresh);
      playUpdt.set(updtLayerWin);
      const TLayerMaskCreateType type = TLayerMaskCreateType(p[4]);
      if (code == 1) return paper.EventLayerMaskCreate(idx, type, false);
      return paper.EventLayerMaskCreateFromSelection(idx, value, type, false);
    }
    case 4:
    case 5:
      playUpdt.set(updtRefresh);
      playUpdt.set(updtLayerWin);
      return code == 4 ? paper.EventLayerMaskDelete(idx, false)
                       : paper.EventLayerMaskMerge(idx, false);
    case 6:
      playUpdt.set(updtLayerWin);
      return paper.EventLayerMaskLink(idx, value != 0, false);
    case 7:
      playUpdt.set(updtLayerWin);
      return paper.EventLayerMaskEnable(idx, value != 0, false);
    case 8:
      // The fill takes a Byte, so a wider value must stop here: 256 would otherwise narrow to 0
      // and fill with the wrong level.
      if (value > 255) return false;
      playUpdt.set(updtLayerWin);
      return paper.EventLayermaskFill(getFlowImage(), idx, Byte(value), false);
    case 16: {
      const CMaskMngr* masks = paper.__getMaskMngr();
      if (masks == nullptr || !masks->chkIndex(value)) return false;
      // The move needs the mask named by value to be current. It is activated only when it is not,
      // and a failed activation ends the packet before any update is asked for.
      if (masks->getCurIndex() != Integer(value) &&
          !paper.eventSelectActivate(getFlowImage(), idx, value, false))
        return false;
      playUpdt.set(updtRefresh);
      playUpdt.set(updtLayerWin);
      return paper.EventLayerMaskMove(idx, fieldAt<Integer>(p, 4), fieldAt<Integer>(p, 8),
                                      fieldAt<Cardinal>(p, 12) != 0, false);
    }
    default:
      return false;
  }
}

}  // namespace vg
