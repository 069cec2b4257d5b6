// The layer-status packets a paste of layers or of a text layer collects before its own packet:
// text characters (0/96) into the pending text list, and pasted layers (0/97) into the pending
// layer list; and the text-layer paste (4/72) that takes the text list over.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "codec/chunkUtil.h"
#include "document/flowImage.h"
#include "events/eventPlayer.h"
#include "layers/fontList.h"
#include "layers/layerData.h"
#include "layers/layerMngr.h"
#include "layers/textCharRecord.h"

namespace vg {

void CEventPlayer::clearLayerListStat() {
  m_layerListStat.clear();
  cache.layerListStat = nullptr;
}

void CEventPlayer::clearTextListStat() {
  m_textListStat.reset();
  cache.textListStat = nullptr;
}

bool CEventPlayer::readTextRun(SEventHdr hdr, std::unique_ptr<TEditTextData>& entry) {
  std::vector<Byte> body;
  const Cardinal start = playTopPos;
  if (!readPacketBody(hdr, body) || body.size() < kCharRecordBytes) return false;
  auto e = std::make_unique<TEditTextData>();
  std::size_t outline = 0;
  unpackCharRecord(body.data(), 1, *e, outline, "CP932");
  // The outline is read whole, exactly as the record counts it.
  if (outline != body.size() - kCharRecordBytes || outline % kOutlineSegmentBytes != 0) {
    playTopPos = start;
    return false;
  }
  unpackOutline(body.data() + kCharRecordBytes, outline, e->outline);
  entry = std::move(e);
  return true;
}

bool CEventPlayer::playTextRunStatus() {
  std::unique_ptr<TEditTextData> e;
  if (!readTextRun({0, 96}, e)) return false;
  if (!m_textListStat) m_textListStat = std::make_unique<TFontList>();
  m_textListStat->add(std::move(e));
  cache.textListStat = m_textListStat.get();
  evEnbStat.set(enbFontText);
  return true;
}

bool CEventPlayer::playTextAttrStatus() {
  SEvTextData t;
  if (readData(playTopPos, &t, sizeof t) != sizeof t) return false;
  CLayerData* ld = m_paper.getLayer(t.idx);
  if (ld == nullptr || t.align > taRight) return false;
  const bool mask = t.mask != 0;
  // Version 1 keeps the position and box the layer had.
  const TPoint pos = ld->textDstPos();
  const sBox box = ld->textBox();
  m_paper.initTextParam(t.idx, mask);
  std::shared_ptr<TFontList> list = mask ? ld->textMaskList() : ld->textList();
  if (list == nullptr) {
    list = std::make_shared<TFontList>();
    if (mask)
      ld->setTextMaskList(list);
    else
      ld->setTextList(list);
  }
  list->FAlign = TTextAlignType(t.align);
  list->FVert = t.vert != 0;
  list->FMask = mask;
  if (t.resv2 == 1) {
    ld->setTextDstPos(pos);
    ld->setTextBox(box);
  }
  playTopPos += sizeof t;
  cache.textData = t;
  evEnbStat.set(enbFontAttr);
  return true;
}

bool CEventPlayer::playTextCharStatus() {
  const Cardinal start = playTopPos;
  std::unique_ptr<TEditTextData> e;
  if (!readTextRun({0, 47}, e)) return false;
  if (!m_paper.eventAddText(cache.textData.idx, std::move(e), cache.textData.mask != 0)) {
    playTopPos = start;
    return false;
  }
  evEnbStat.set(enbFontText);
  playUpdt.set(updtRefresh);
  return true;
}

bool CEventPlayer::playLayerStatus() {
  const Cardinal start = playTopPos;
  const std::int64_t len = getPacketLength({0, 97}, start);
  if (len < 0) return false;
  auto fail = [&] {
    playTopPos = start;
    return false;
  };
  // The fixed 72-byte head comes first: a shorter packet is refused before any field is read.
  // Only the head, name and text block are read into memory here; the pixels go from the
  // stream straight into the layer's blocks.
  if (len < 72) return fail();
  std::vector<Byte> body(72);
  if (readDataEx(start, body.data(), 72) != 72) return fail();
  const Byte* p = body.data();
  const Integer w = fieldAt<Integer>(p, 2), h = fieldAt<Integer>(p, 6);
  const Word nameLen = fieldAt<Word>(p, 16);
  const Cardinal imageBytes = fieldAt<Cardinal>(p, 18);
  const sSize size{fieldAt<Integer>(p, 22), fieldAt<Integer>(p, 26)};
  const TPoint at{fieldAt<Integer>(p, 30), fieldAt<Integer>(p, 34)};
  const TPoint view{fieldAt<Integer>(p, 38), fieldAt<Integer>(p, 42)};
  const Byte mode = p[56], opacity = p[57];
  const Word flags = fieldAt<Word>(p, 58);
  const Byte dither = p[60], type = p[61];
  const Cardinal ditherState = fieldAt<Cardinal>(p, 62);
  const Integer link = fieldAt<Integer>(p, 66);
  const Integer layerMax = sideLimit < kMaxPaperSide ? sideLimit : kMaxLayerSide;
  if (p[11] != 1 || mode >= LM_MAX_NUM || type >= ltMax) return fail();
  if (size.x <= 0 || size.y <= 0 || size.x > layerMax || size.y > layerMax) return fail();
  if (view.x < -kMaxLayerSide || view.x > kMaxLayerSide || view.y < -kMaxLayerSide ||
      view.y > kMaxLayerSide)
    return fail();
  const std::size_t textBytes = type == ltText ? 40 : 0;
  // Every part inside the payload, and the copied rectangle inside the layer image.
  const std::uint64_t need = 72 + std::uint64_t(nameLen) + textBytes + imageBytes;
  if (need > std::uint64_t(len)) return fail();
  const Cardinal headBytes = Cardinal(72 + nameLen + textBytes);
  body.resize(headBytes);
  if (readDataEx(start + 72, body.data() + 72, headBytes - 72) != headBytes - 72) return fail();
  p = body.data();
  if (imageBytes != 0) {
    if (w <= 0 || h <= 0 || std::uint64_t(w) * std::uint64_t(h) * 4 != imageBytes) return fail();
    if (at.x < 0 || at.y < 0 || std::int64_t(at.x) + w > size.x || std::int64_t(at.y) + h > size.y)
      return fail();
  }
  CLayerMngr* lm = m_paper.__getLayerMngr();
  const sSize preview = lm != nullptr ? lm->PreviewSize() : sSize{64, 64};
  auto ld = std::make_unique<CLayerData>(Integer(m_layerListStat.size()), false);
  if (!ld->createLayer(size.x, size.y, std::max(preview.x, preview.y), TLayerMode(mode),
                       eLayerType(type)))
    return fail();
  // The first layer collected is the one the paste makes active (the top one): a raster layer
  // with pixels that the document's flow image takes, while no stroke uses the flow image, is
  // loaded into it as its pixels come in; the paste then only binds it when it comes in the
  // same event (playPasteLayers).
  TFlowImage* flow = m_paper.FlowImage();
  if (m_layerListStat.empty() && flow != nullptr) flow->endLoad(nullptr);
  std::optional<TFlowBandLoader> loader;
  if (m_layerListStat.empty() && flow != nullptr && imageBytes != 0 && type == ltRaster &&
      !m_paper.UseFlowImage() && flow->takesLayer(ld->Image())) {
    flow->beginLoad();
    loader.emplace(*flow, *ld);
  }
  if (imageBytes != 0 && !readPixelsInto(*ld, start + headBytes, Cardinal(w) * 4, w, h, at,
                                         loader ? &*loader : nullptr))
    return fail();
  if (loader) {
    loader->finish();
    flow->endLoad(ld->Image());
    m_flowLoadEvent = playEventCnt;
  }
  ld->setViewPos(view);
  ld->setViewSize(m_paper.PaperSize());
  ld->setOpacity(opacity);
  ld->setVisible((flags & 1) != 0);
  ld->__setClipped((flags & 4) != 0);
  ld->setMaskProtected((flags & 2) != 0);
  ld->setDitherEnable((flags & 16) != 0);
  ld->setDither(dither);
  ld->setDitherState(ditherState);
  ld->setCaption(packetText(body, 72, nameLen, true));
  ld->setLinkIndex(link);
  if (type == ltText) {
    const Byte* t = p + 72 + nameLen;
    ld->setTextDstPos(TPoint{fieldAt<Integer>(t, 0), fieldAt<Integer>(t, 4)});
    ld->setTextBox(sBox{fieldAt<Integer>(t, 8), fieldAt<Integer>(t, 12), fieldAt<Integer>(t, 16),
                        fieldAt<Integer>(t, 20)});
    // The text runs collected before go to this layer.
    std::shared_ptr<TFontList> list(std::move(m_textListStat));
    if (!list) list = std::make_shared<TFontList>();
    const Byte* td = t + 28;
    list->FAlign = td[4] <= taRight ? TTextAlignType(td[4]) : taLeft;
    list->FVert = td[5] != 0;
    list->FMask = td[6] != 0;
    ld->setTextList(std::move(list));
    clearTextListStat();
  }
  // Pixels copied in have rebuilt their blocks' levels; the rest of a new layer's levels are
  // clear already, so the pass over the whole layer is needed only for a layer without pixels.
  if (imageBytes == 0) ld->updateMipmapCaches(true);
  // The preview is left as made: the paste that takes the collected layers sizes every
  // preview afresh (which clears it) and draws it from the settled levels.
  m_layerListStat.push_back(std::move(ld));
  cache.layerListStat = &m_layerListStat;
  evEnbStat.set(enbPasteLayers);
  playTopPos = start + Cardinal(len);
  return true;
}

bool CEventPlayer::playPasteTextLayer(const std::vector<Byte>& body) {
  // Eight bytes replay does not use, the layer header, the text block, the caption.
  if (body.size() < 8 + sizeof(SZlyHeader) + sizeof(SBlkTextData)) return false;
  SZlyHeader header;
  SBlkTextData text;
  std::memcpy(&header, body.data() + 8, sizeof header);
  std::memcpy(&text, body.data() + 8 + sizeof header, sizeof text);
  if (!layerHeaderOk(header)) return false;
  const std::size_t at = 8 + sizeof header + sizeof text;
  const std::string caption = packetText(body, at, body.size() - at, true);
  std::unique_ptr<TFontList> list = std::move(m_textListStat);
  clearTextListStat();
  playUpdt.set(updtRefresh);
  // The document owns the text list from here on.
  return m_paper.eventPasteNewTextLayer(&header, caption, &text, std::move(list), false);
}

bool CEventPlayer::playPasteLayers(const std::vector<Byte>& body) {
  const Integer dst = fieldAt<Word>(body.data(), 0);
  const std::size_t count = fieldAt<Word>(body.data(), 2);
  // The collected list is this packet's whatever happens to it.
  CLayerMngr::TLayerList layers = std::move(m_layerListStat);
  clearLayerListStat();
  if (layers.empty() || layers.size() != count) return false;
  // Each begin entry pairs with the nearest end entry before it not yet paired; a lone begin
  // or end entry refuses the paste before anything is pasted.
  std::vector<CLayerData*> ends;
  for (const auto& ld : layers) {
    if (ld->LayerType() == ltSetEnd) {
      ends.push_back(ld.get());
    } else if (ld->LayerType() == ltSetBegin) {
      if (ends.empty()) return false;
      ld->setLayerSetPair(ends.back());
      ends.back()->setLayerSetPair(ld.get());
      ends.pop_back();
    }
  }
  if (!ends.empty()) return false;
  // A flow image loaded in an earlier event may have been drawn on since.
  if (TFlowImage* flow = m_paper.FlowImage(); flow != nullptr && m_flowLoadEvent != playEventCnt)
    flow->endLoad(nullptr);
  playUpdt.set(updtRefresh);
  playUpdt.set(updtPreview);
  return replayOperations().EventPasteLayers(m_paper, layers, dst);
}

}  // namespace vg
