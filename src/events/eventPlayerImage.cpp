// Replay of the image packets (group 12): an image pasted into a layer or as a new layer, and a
// picture opened as a document (its bottom layer sized to the picture first). The picture's
// pixels go from the stream straight into the layer's blocks.
#include <algorithm>
#include <memory>
#include <vector>

#include "document/pastedPicture.h"
#include "events/eventPlayer.h"
#include "layers/layerData.h"
#include "layers/layerMngr.h"

namespace vg {

namespace {

// The blocks across a part of a band that a picture is put by: the part's pixels, blocks and
// levels stay in the cache from the put to the flow image's load.
constexpr Integer kPastePartBlocks = 16;
// The bytes at the start of each row of the next part that are asked for while a part is put:
// each row is read in one stretch, which the processor's own prefetching follows once it has
// begun (asking for whole rows ahead kept the core waiting on its own requests).
constexpr Cardinal kRowStartAhead = 256;

// The picture of an image packet, read from the stream as the paste puts it.
class CStreamPicture final : public IPastedPicture {
 public:
  CStreamPicture(CEventPlayer& APlayer, const SPlayImagePacket& APacket)
      : m_player(APlayer), m_size(APacket.size), m_at(APacket.pixelsAt) {}
  sSize size() const override { return m_size; }
  bool putInto(CLayerData& ALayer, Integer w, Integer h, IPastedBands* ABands) override {
    return m_player.readPixelsInto(ALayer, m_at, Cardinal(m_size.x) * 4, w, h, TPoint{0, 0},
                                   ABands);
  }

 private:
  CEventPlayer& m_player;
  sSize m_size;
  Cardinal m_at;
};

}  // namespace

bool CEventPlayer::readPixelsInto(CLayerData& ld, Cardinal at, Cardinal stride, Integer w,
                                  Integer h, TPoint dst, IPastedBands* ABands) {
  // What CLayerData::bltFrom of the whole w x h picture at 255 does, a part of a band of block
  // rows at a time: the parts end where the destination's block rows and block columns end, so
  // every block meets the same piece as in one copy of the whole, and the picture is never held
  // whole. Each part's levels are rebuilt, and the part told, while its blocks are still in the
  // cache (a level block depends on the block above it alone). The rows are copied into the
  // blocks from the stream in place, but for a row that crosses a segment's end, gathered into
  // a row of band first; the starts of the next part's rows are asked for while a part is worked
  // on.
  CBlockVMTC* image = ld.Image();
  if (image == nullptr) return false;
  const Integer unit = image->BLOCK_UNIT;
  const Integer part = unit * kPastePartBlocks;
  TMTC band(std::min(w, part), std::min(h, unit));
  if (!band.isEnable()) return false;
  std::vector<const Byte*> rows(std::size_t(band.Height()));
  for (Integer y0 = 0; y0 < h;) {
    const Integer n = std::min(h - y0, unit - ((dst.y + y0) & image->BLOCK_UNIT_MASK));
    for (Integer x0 = 0; x0 < w;) {
      const Integer pw = std::min(w - x0, part - ((dst.x + x0) & (part - 1)));
      const Cardinal bytes = Cardinal(pw) * 4;
      // The next part: further along these rows, else the start of the next band's rows.
      const Cardinal next = x0 + pw < w ? Cardinal(x0 + pw) * 4 : Cardinal(n) * stride;
      for (Integer y = 0; y < n; ++y) {
        const Cardinal from = at + Cardinal(y0 + y) * stride + Cardinal(x0) * 4;
        const Byte* row = dataSpan(from, bytes);
        if (row == nullptr) {
          auto* gathered = static_cast<Byte*>(band.seek(0, y));
          if (readDataEx(from, gathered, bytes) != bytes) return false;
          row = gathered;
        }
        rows[std::size_t(y)] = row;
        prefetchData(from - Cardinal(x0) * 4 + next, std::min(bytes, kRowStartAhead));
      }
      TPoint d{dst.x + x0, dst.y + y0};
      if (!image->copyFromRows(rows.data(), pw, n, &d)) return false;
      ld.updateMipmapCaches(sBox{d.x, d.y, pw, n}, true);
      if (ABands != nullptr) ABands->piecePut(TRect{d.x, d.y, d.x + pw, d.y + n});
      x0 += pw;
    }
    y0 += n;
  }
  return true;
}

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
  CStreamPicture img(*this, pk);
  if (code == 2 || code == 5) {
    // A picture opened as a document: the bottom layer takes the picture's size.
    const CBlockVMTC* target = paper.getLayer(pk.idx)->Image();
    if (target == nullptr || target->Width() != pk.size.x || target->Height() != pk.size.y) {
      if (paper.CreateLayer(0, pk.size.x, pk.size.y, LM_STD, 255, true) != 0) return false;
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
      return paper.eventLayerPasteA(flow, pk.idx, img, header, pk.caption);
    case 1:
      return paper.eventPasteNewLayerA(flow, img, header, pk.caption);
    case 4:
      return paper.eventPasteNewLayer(flow, img, header, pk.caption);
    case 2:
      return paper.eventLayerPasteA(flow, pk.idx, img, header, pk.caption);
    case 3:
      return paper.eventLayerPaste(flow, pk.idx, img, header, pk.caption);
    default: {
      const bool ok = paper.eventLayerPaste(flow, pk.idx, img, header, pk.caption);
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
