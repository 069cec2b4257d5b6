// Replay resources: the materials a recording sends once and refers to by serial afterwards
// (gradient colours, tones and patterns, nib images with their pyramids), the settings of the
// older pen generations, the image packets of the floor textures, and the first-generation
// layer groups.
#include <cmath>
#include <cstddef>
#include <cstring>

#include "core/channel.h"
#include "core/patternHeader.h"
#include "events/eventPlayer.h"
#include "codec/chunkUtil.h"
#include "codec/lh5.h"

namespace vg {
namespace {

// Images from packets: positive sides within these, and pixel counts within the last.
constexpr Integer kMaxReplayImageSide = 8192;
// 2^26 is exactly 8192 times 8192, so within the side limit above it cannot be exceeded. It takes
// effect in readImagePacket, where the caller chooses the side limit: 16384 by 8192 would be 2^27
// pixels and is refused.
constexpr std::uint64_t kMaxReplayImagePixels = std::uint64_t(1) << 26;
// Zoom of a tone or pattern, in percent.
constexpr Integer kMaxPatternZoom = 10000;

// Fixed part of a tone event: serial at byte 0, pattern header from 12, name from 84, and the raw,
// packed and stored lengths at 148, 152 and 156. The image data follows it.
constexpr Cardinal kTonePacketBytes = 160;
// Fixed part of a nib event: serial at 0, zoom at 4, sides at 20 and 24, then the raw, packed and
// stored lengths, which end at byte 40.
constexpr Cardinal kNibPacketBytes = 40;

// The parameter nib a replay starts from: a standard nib of radius 10 with anti-aliasing.
std::unique_ptr<CPenShapeObj> defaultNib() {
  auto nib = std::make_unique<CPenShapeObj>();
  nib->enable = true;
  return nib;
}

// The signs are tested before the casts, so a negative side never turns into a huge unsigned one,
// and the product is formed in 64 bits so that it cannot wrap.
bool imageSizeOk(Integer w, Integer h) {
  return w > 0 && h > 0 && w <= kMaxReplayImageSide && h <= kMaxReplayImageSide &&
         std::uint64_t(w) * std::uint64_t(h) <= kMaxReplayImagePixels;
}

}  // namespace

// ---- lifetime ----

bool CEventPlayer::createReplayResources() {
  // Freeing first lets this be called again for a new replay: the engines are detached from the
  // old renderers before new ones replace them.
  freeReplayResources();
  try {
    m_penShapeObj = defaultNib();
    // Both renderers receive the raw pointer playStroke holds at this moment; giving playStroke
    // another object later does not by itself reach them.
    m_playPenRender = std::make_unique<CPenRender>(playStroke.get(), false);
    m_playPenRender5 = std::make_unique<CPenRender5>(playStroke.get(), false);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// Detaches the engines first and frees afterwards, because the comparisons below need the player's
// nibs and renderers still alive.
void CEventPlayer::freeReplayResources() {
  // The engine must not keep a pyramid the player frees.
  if (TStrokeManager* mngr = m_paper.getStrokeMngr6()) {
    // Only a pyramid that belongs to one of the player's own nibs is withdrawn; one that the
    // engine got from elsewhere stays in place.
    for (const auto& [serial, nib] : m_nibObjs)
      if (mngr->Parameter().nibPatternRipmap == nib->GetImageRipmap())
        mngr->SetBrushNibRipmap(nullptr);
  }
  // Nor a manager a renderer the player frees.
  if (CStrokeMngr* m4 = m_paper.strokeEngine4(); m4 && m4->getRender() == m_playPenRender.get())
    m4->setRender(nullptr);
  if (CStrokeMngr5* m5 = m_paper.strokeEngine5(); m5 && m5->getRender() == m_playPenRender5.get())
    m5->setRender(nullptr);
  m_playPenRender.reset();
  m_playPenRender5.reset();
  m_penShapeImg.reset();
  m_penShapeImages.clear();
  // The index holds positions in m_penShapeImages, so the two have to be emptied together; the
  // same goes for m_toneIndex and m_tones.
  m_nibIndex.clear();
  m_nibObjs.clear();
  m_tones.clear();
  m_toneIndex.clear();
  // -1 stands for no current tone; any other value is a position in m_tones, which is now empty.
  m_curTone = -1;
  freeFloorTextures();
  playColorRange.clear();
}

// Forgets which serial means what but keeps the objects. m_tones is left alone, so m_curTone still
// points at a pattern, and tones of the next replay get positions after the old ones because
// playToneObject counts from m_tones.size().
void CEventPlayer::resetReplayState() {
  // Serials are valid for one replay.
  m_toneIndex.clear();
  m_nibIndex.clear();
  mapToneObj.clear();
  mapPenShapeObj.clear();
  m_penShapeImages.clear();
}

// Looks the pyramid up in m_nibObjs rather than in m_penShapeImg, since makeImageNib replaces the
// latter with each nib event. The result is null when no image nib is current or when its serial
// was never handed to the engine.
const TNibRipmap* CEventPlayer::playNibRipmap() const {
  if (!m_penShapeImg) return nullptr;
  const auto it = m_nibObjs.find(Cardinal(m_penShapeImg->Fid));
  return it != m_nibObjs.end() ? it->second->GetImageRipmap() : nullptr;
}

// ---- images ----

bool CEventPlayer::decodeImage8(Cardinal packed, Cardinal stored, Integer w, Integer h,
                                std::vector<Byte>& pixels) {
  // The stream holds stored bytes, of which the first packed are compressed data. The caller must
  // have put playTopPos on the first of them, and it also does the skipping: nothing here moves
  // the position.
  if (!imageSizeOk(w, h) || packed == 0 || packed > stored) return false;
  if (std::uint64_t(playTopPos) + stored > curLength) return false;
  std::vector<Byte> src(packed);
  if (readDataEx(playTopPos, src.data(), packed) != packed) return false;
  // The output is sized from the checked sides, one byte per pixel, and that size is also the
  // limit given to the decoder, whatever raw length the packet states.
  pixels.assign(std::size_t(w) * std::size_t(h), 0);
  return lh5Decompress(src.data(), src.size(), pixels.data(), pixels.size()) == 0;
}

// Checks a packet and reads all but its pixels, for which it only reports the stream position. The
// play position moves past the packet on success and stays where it was on failure.
bool CEventPlayer::readImagePacket(SPlayImagePacket& out, Integer maxSide) {
  Byte head[22];
  if (readData(playTopPos, head, sizeof head) != sizeof head) return false;
  const Integer w = fieldAt<Integer>(head, 2), h = fieldAt<Integer>(head, 6);
  const Byte kind = head[11];
  const Cardinal dataLen = fieldAt<Cardinal>(head, 12);
  const Word nameLen = fieldAt<Word>(head, 16);
  const Cardinal pixelBytes = fieldAt<Cardinal>(head, 18);
  if (kind > 1 || w <= 0 || h <= 0 || w > maxSide || h > maxSide ||
      std::uint64_t(w) * std::uint64_t(h) > kMaxReplayImagePixels)
    return false;
  // Packets of kind 1 carry an SZlyHeader ahead of the caption; in kind 0 the caption comes first.
  // The pixels are last in both.
  const Cardinal headerBytes = kind == 1 ? Cardinal(sizeof(SZlyHeader)) : 0;
  // Summed in 64 bits: pixelBytes comes from the stream and may be near 2^32, where a 32-bit sum
  // would wrap to a small number and pass the test below.
  const std::uint64_t inner = std::uint64_t(headerBytes) + nameLen + pixelBytes;
  // The parts must lie within the data length, and the data within the stream.
  if (inner > dataLen || std::uint64_t(playTopPos) + sizeof head + dataLen > curLength)
    return false;
  // Four bytes per pixel, so an image of 100 by 50 needs at least 20000. A larger pixelBytes is
  // accepted and the surplus is not used.
  if (pixelBytes < std::uint64_t(w) * std::uint64_t(h) * 4) return false;
  const Cardinal at = playTopPos + sizeof head;
  std::unique_ptr<SZlyHeader> header;
  if (kind == 1) {
    header = std::make_unique<SZlyHeader>();
    if (readDataEx(at, header.get(), headerBytes) != headerBytes) return false;
  }
  std::vector<Byte> name(nameLen);
  if (nameLen > 0 && readDataEx(at + headerBytes, name.data(), nameLen) != nameLen) return false;
  // Skips by the stated data length, not by the sum of the parts, so bytes left over after the
  // pixels are passed over as well.
  playTopPos += sizeof head + dataLen;
  out.idx = fieldAt<Word>(head, 0);
  out.size = {w, h};
  out.pixelsAt = at + headerBytes + nameLen;
  out.header = std::move(header);
  out.caption = packetText(name, 0, name.size(), true);
  return true;
}

// Reads a whole packet into a new image that the caller owns. The overload above has already moved
// past the packet, so a failure while copying rows has to put the position back.
std::unique_ptr<TMTC> CEventPlayer::readImagePacket() {
  const Cardinal start = playTopPos;
  SPlayImagePacket pk;
  if (!readImagePacket(pk, kMaxReplayImageSide)) return nullptr;
  auto img = std::make_unique<TMTC>(pk.size.x, pk.size.y);
  // Rows lie in the stream without padding. With at most 2^26 pixels the largest row offset stays
  // below 2^28, so the 32-bit arithmetic in the loop cannot overflow.
  const Cardinal rowBytes = Cardinal(pk.size.x) * 4;
  bool ok = img->isEnable();
  for (Integer y = 0; ok && y < pk.size.y; ++y)
    ok = readDataEx(pk.pixelsAt + Cardinal(y) * rowBytes, img->seek(0, y), rowBytes) == rowBytes;
  if (!ok) {
    playTopPos = start;
    return nullptr;
  }
  return img;
}

// ---- nibs ----

bool CEventPlayer::makeImageNib(Cardinal serial, Integer zoom, const TChannel& image) {
  // The image nib inherits map, parameters and attributes from the parameter nib, so that one must
  // exist, with the settings wanted, before the copy is made.
  if (!m_penShapeObj) m_penShapeObj = defaultNib();
  auto nib = std::make_unique<CPenShapeObj>(*m_penShapeObj);
  if (!nib->setImage(&image, false)) return false;
  nib->enable = true;
  nib->changeZoom(zoom);
  // The serial becomes the nib's identity: handNibToEngine and playNibRipmap use Fid as the key
  // into m_nibObjs.
  nib->__setID(Integer(serial));
  // Replaced only now, so an image that cannot be set leaves the previous nib current.
  m_penShapeImg = std::move(nib);
  return true;
}

// Registers an image under a new serial and makes it the current nib. Codes 44 and 74 belong to
// the version-4 and version-5 pens; other codes take the brush path, which also passes the nib to
// the engine.
bool CEventPlayer::playNibImage(Byte code) {
  Byte head[kNibPacketBytes];
  if (readData(playTopPos, head, sizeof head) != sizeof head) return false;
  const Cardinal start = playTopPos;
  const Cardinal serial = fieldAt<Cardinal>(head, 0);
  const Word zoom = fieldAt<Word>(head, 4);
  const Integer w = fieldAt<Integer>(head, 20), h = fieldAt<Integer>(head, 24);
  const Cardinal raw = fieldAt<Cardinal>(head, 28), packed = fieldAt<Cardinal>(head, 32),
                 stored = fieldAt<Cardinal>(head, 36);
  // The size test comes first and bounds the sides, so the 32-bit product on its right is at most
  // 2^26.
  if (!imageSizeOk(w, h) || raw < Cardinal(w) * Cardinal(h)) return false;
  // decodeImage8 reads at the play position, so the fixed part has to be skipped before the call;
  // the failure paths below go back to start.
  playTopPos += sizeof head;
  std::vector<Byte> pixels;
  // A serial may be defined once per replay. The lookup stands first so that a repeated one is
  // refused without decoding its image.
  if (m_nibIndex.contains(serial) || !decodeImage8(packed, stored, w, h, pixels)) {
    playTopPos = start;
    return false;
  }
  auto image = std::make_unique<TChannel>(w, h);
  if (!image->isEnable()) {
    playTopPos = start;
    return false;
  }
  std::memcpy(image->Buffer(), pixels.data(), pixels.size());
  playTopPos += stored;
  // Taken before the push_back, when the size is still the position the image is about to get.
  m_nibIndex[serial] = Cardinal(m_penShapeImages.size());
  // The position of the event itself: the two-byte event header lies before the payload. A payload
  // at 1002 is recorded as 1000.
  mapPenShapeObj[serial] = start - 2;
  m_penShapeImages.push_back(std::move(image));
  // A brush nib starts from the defaults, so settings that older pen records left in the parameter
  // nib do not carry over into it.
  if (code == 179) m_penShapeObj = defaultNib();
  if (!makeImageNib(serial, zoom, *m_penShapeImages.back())) return false;
  if (code == 44) {
    makePenShapeID(cache.pen4ShapeID, serial, zoom, {w, h});
    evEnbStat.set(enbPen4ShapeID);
  } else if (code == 74) {
    evEnbStat.set(enbPen5ShapeID);
  } else {
    makePenShapeID(cache.FBrush6ShapeId, serial, zoom, {w, h});
    if (!handNibToEngine()) return false;
    evEnbStat.set(enbBrush6ShapeID);
  }
  playUpdt.set(updtPenShpWin);
  return true;
}

// Selects an image that playNibImage registered earlier, with the zoom of this record. The record
// is stored and the position moved only once the serial is known, so an unknown one changes
// nothing.
bool CEventPlayer::playNibReference(Byte code) {
  SEvPenShapeID rec;
  if (readData(playTopPos, &rec, sizeof rec) != sizeof rec) return false;
  const auto it = m_nibIndex.find(rec.serial);
  if (it == m_nibIndex.end()) return false;
  playTopPos += sizeof rec;
  (code == 45 ? cache.pen4ShapeID : code == 75 ? cache.pen5ShapeID : cache.FBrush6ShapeId) = rec;
  evEnbStat.set(code == 45 ? enbPen4ShapeID : code == 75 ? enbPen5ShapeID : enbBrush6ShapeID);
  if (code == 180) m_penShapeObj = defaultNib();
  // The nib is built anew from the kept image at each reference, so it picks up the parameter
  // nib's settings of this moment.
  if (!makeImageNib(rec.serial, rec.zoom, *m_penShapeImages[it->second])) return false;
  if (code == 180 && !handNibToEngine()) return false;
  playUpdt.set(updtPenShpWin);
  return true;
}

bool CEventPlayer::handNibToEngine() {
  if (!m_penShapeImg) return false;
  auto& nib = m_nibObjs[Cardinal(m_penShapeImg->Fid)];
  // The engine is given a bare pointer, so the pyramid must outlive m_penShapeImg. The first nib
  // of a serial is copied here and reused by later events, and it stays until freeReplayResources
  // has withdrawn it from the engine.
  if (!nib) nib = std::make_unique<CPenShapeObj>(*m_penShapeImg);
  const TNibRipmap* pyramid = nib->GetImageRipmap();
  if (!pyramid) return false;
  // A document without this manager is no failure: the nib is kept and the call still succeeds.
  if (TStrokeManager* mngr = m_paper.getStrokeMngr6()) {
    mngr->SetBrushNibRipmap(pyramid);
    mngr->SetBrushParam(TBrushParamValue(double(nib->imageSize().x)), bptPatternWidth);
  }
  return true;
}

const CPenShapeObj* CEventPlayer::getPlayPenShapeObj() const {
  const ePaintLevel level = m_paper.getActPaintLevel();
  // The image counts only when a parameter record has arrived for the document's level and selects
  // a shape type other than 0. In all other cases, including a missing or disabled image, the
  // parameter nib is returned, which may be null.
  const bool image =
      (level == PAINT_LEVEL_kX4 && evEnbStat.has(enbPen4Param) && cache.pen4Param.shapeType != 0) ||
      (level == PAINT_LEVEL_kX5 && evEnbStat.has(enbPen5Param) && cache.pen5Param.shapeType != 0);
  if (image && m_penShapeImg && m_penShapeImg->enable && m_penShapeImg->hasImage())
    return m_penShapeImg.get();
  return m_penShapeObj.get();
}

bool CEventPlayer::GetPaintParam(SGradeMapParam& map, const CPenShapeObj*& shp,
                                 SPenRenderAttr& attr, SStrokeParam& prm) {
  const ePaintLevel level = m_paper.getActPaintLevel();
  if ((level != PAINT_LEVEL_kX4 && level != PAINT_LEVEL_kX5) || !m_playPenRender ||
      !m_playPenRender5)
    return false;
  // The palette reads the version-4 renderer's grade map; at kX5 it holds the version-5
  // renderer's parameters for the call.
  struct SRestore {
    // Puts the version-4 grade map back when the function is left, after the palette has read it.
    CPenRender& render;
    SGradeMapParam kept;
    ~SRestore() { render.changeGradeParam(kept); }
  } restore{*m_playPenRender, {}};
  // Fetched before anything else can happen, because the destructor writes kept back whatever it
  // contains.
  m_playPenRender->getGradeParam(restore.kept);
  map = restore.kept;
  if (level == PAINT_LEVEL_kX5) {
    m_playPenRender5->getGradeParam(map);
    m_playPenRender->changeGradeParam(map);
  }
  shp = getPlayPenShapeObj();
  if (level == PAINT_LEVEL_kX4)
    m_playPenRender->getRenderAttr(attr);
  else
    m_playPenRender5->getRenderAttr(attr);
  // Cleared first, so the caller gets zeros rather than old values when the document has no stroke
  // manager for its level.
  prm = SStrokeParam{};
  if (level == PAINT_LEVEL_kX4) {
    if (const CStrokeMngr* m4 = m_paper.strokeEngine4()) m4->getParam(prm);
  } else if (const CStrokeMngr5* m5 = m_paper.strokeEngine5()) {
    m5->getParam(prm);
  }
  if (palette != nullptr)
    palette->SetPlayPenMtd(m_playPenRender->GradeMap(), shp, attr, prm,
                           playStroke && playStroke->isGradationON(),
                           playStroke && playStroke->isScreenToneON());
  return true;
}

// ---- older pens: their settings are kept and given to their renderers ----

namespace {

enum ePenRecord { prMap, prParam, prAttr, prMode, prRenderParam };

// The replay's pen records of one generation.
struct SPenRecords {
  // References into the player's cache: building this copies nothing, and it must not outlive the
  // call it is made for.
  const SEvPenMap& map;
  const SEvPenParam& param;
  const SEvPenAttrEx& attr;
  const SEvPenRenderMode& mode;
  const SEvPenRenderParam& renderParam;
};

// Applies one record to the renderer of its generation and the data of the replay's nibs.
template <class Render>
void applyPenRecord(Render* pen, ePenRecord which, const SPenRecords& rec, CPenShapeObj* nib,
                    CPenShapeObj* imageNib) {
  // Settings go to both nibs, so switching between the parameter nib and the image nib does not
  // lose them. Either may be absent.
  auto nibs = [&](auto&& fn) {
    if (nib) fn(*nib);
    if (imageNib) fn(*imageNib);
  };
  switch (which) {
    case prMap: {
      const SGradeMapParam map{eGradeMap(Byte(rec.map.mapType)), Integer(rec.map.flatRate),
                               Integer(rec.map.addRate)};
      nibs([&](CPenShapeObj& n) { n.gradMap = map; });
      if (pen) pen->changeGradeParam(map);
      break;
    }
    case prParam: {
      const SPenParam prm{Integer(rec.param.radius), Integer(rec.param.flatRate),
                          Integer(rec.param.degree), Integer(rec.param.radiusMin)};
      nibs([&](CPenShapeObj& n) { n.penParam = prm; });
      if (pen) pen->changePenParam(prm);
      break;
    }
    case prAttr: {
      const SPenAttr attr{rec.attr.antiOff};
      nibs([&](CPenShapeObj& n) { n.penAttr = attr; });
      if (pen) pen->changePenAttr(attr);
      break;
    }
    case prMode:
      if (pen)
        pen->changeMode(rec.mode.renderMode, rec.mode.shapeMode, rec.mode.subRenderMode,
                        rec.mode.renderType);
      break;
    case prRenderParam: {
      SPenRenderAttr r;
      // Only three fields are recorded, so the rest of the structure is given its defaults before
      // it goes to the renderer.
      initPenRenderAttr(r);
      const Cardinal params[3] = {rec.renderParam.param1, rec.renderParam.param2,
                                  rec.renderParam.param3};
      // Writes twelve bytes starting at param1, which relies on param1, param2 and param3 being
      // adjacent 32-bit fields in that order.
      std::memcpy(reinterpret_cast<Byte*>(&r) + offsetof(SPenRenderAttr, param1), params,
                  sizeof params);
      if (pen) pen->changeRenderParam(r, 7);
      break;
    }
  }
}

// The stroke parameters both generations record (flags, opacity, gamma, spacing, densities).
SStrokeParam strokeParamOf(Word flags, Word opaque, Word prsGamma, Word spacing, Word everyFreqR,
                           Word highDensityR) {
  // Zeroed first, so fields without an argument here are 0 until the caller sets them, as the
  // version-5 path does for smoothing, interpolation and version.
  SStrokeParam sp{};
  // Bit 0 switches pressure on radius and bit 1 pressure on opacity: flags of 2 give 0 and 1,
  // flags of 3 give 1 and 1.
  sp.enbPrsRadius = Byte(flags & 1);
  sp.enbPrsOpaque = Byte((flags >> 1) & 1);
  sp.opaque = opaque;
  sp.prsGamma = prsGamma;
  sp.spacing = spacing;
  sp.everyFreqR = everyFreqR;
  sp.highDensityR = highDensityR;
  return sp;
}

}  // namespace

// Works from the cache, so the record has to be stored there before the call. Codes 50 and 58
// reach the default branch: they are kept in the cache but change no renderer.
void CEventPlayer::applyPen4Status(Byte code) {
  const SPenRecords rec{cache.pen4Map, cache.pen4Param, cache.pen4Attr, cache.pen4RenderMode,
                        cache.pen4RenderParam};
  auto apply = [&](ePenRecord which) {
    applyPenRecord(m_playPenRender.get(), which, rec, m_penShapeObj.get(), m_penShapeImg.get());
  };
  switch (code) {
    case 48:
      return apply(prMap);
    case 52:
      return apply(prParam);
    case 53:
      return apply(prAttr);
    case 56:
      return apply(prMode);
    case 57:
      return apply(prRenderParam);
    case 60: {
      const SEvPen4StrokeParam& r = cache.pen4StrokeParam;
      // The document's version-4 manager, whatever level the document is at.
      if (CStrokeMngr* m4 = m_paper.strokeEngine4())
        m4->setParam(
            strokeParamOf(r.flags, r.opaque, r.prsGamma, r.spacing, r.everyFreqR, r.highDensityR));
      return;
    }
    default:
      return;
  }
}

void CEventPlayer::applyPen5Status(Byte code) {
  const SPenRecords rec{cache.pen5Map, cache.pen5Param, cache.pen5Attr, cache.pen5RenderMode,
                        cache.pen5RenderParam};
  auto apply = [&](ePenRecord which) {
    applyPenRecord(m_playPenRender5.get(), which, rec, m_penShapeObj.get(), m_penShapeImg.get());
  };
  switch (code) {
    case 64:
      return apply(prMap);
    case 66:
      return apply(prParam);
    case 67:
      return apply(prAttr);
    case 68:
      return apply(prMode);
    case 69:
      return apply(prRenderParam);
    case 71: {
      const SEvPen5StrokeParam& r = cache.pen5StrokeParam;
      SStrokeParam sp =
          strokeParamOf(r.flags, r.opaque, r.prsGamma, r.spacing, r.everyFreqR, r.highDensityR);
      sp.smooth = r.smooth;
      // Any recorded value other than linear is taken as B-spline, so an unknown number cannot
      // reach the manager.
      sp.interpolateType = r.interpolateType == iptLinear ? iptLinear : iptBSpline;
      sp.strokeVersion = r.version;
      if (CStrokeMngr5* m5 = m_paper.strokeEngine5()) m5->setParam(sp);
      return;
    }
    default:
      return;
  }
}

bool CEventPlayer::playOlderPenStatus(Byte code) {
  auto keep = [&](auto& rec, eEvEnb flag, eEvPlayUpdtFlag updt) {
    // The record lands in the cache here, and the apply functions read it from there, so this has
    // to come first. A failed read sets no flag and applies nothing.
    if (!readRec(rec)) return false;
    evEnbStat.set(flag);
    playUpdt.set(updt);
    // The codes of the two generations do not overlap: version 4 uses 48 to 60 and version 5 uses
    // 64 to 71.
    if (code < 64)
      applyPen4Status(code);
    else
      applyPen5Status(code);
    return true;
  };
  switch (code) {
    case 48:
      return keep(cache.pen4Map, enbPen4Map, updtPenShpWin);
    case 50:
      return keep(cache.pen4Color, enbPen4Color, updtPenShpWin);
    case 52:
      return keep(cache.pen4Param, enbPen4Param, updtPenShpWin);
    case 53:
      return keep(cache.pen4Attr, enbPen4Attr, updtPenShpWin);
    case 56:
      return keep(cache.pen4RenderMode, enbPen4RenderMode, updtPenMtdWin);
    case 57:
      return keep(cache.pen4RenderParam, enbPen4RenderParam, updtPenMtdWin);
    case 58:
      return keep(cache.pen4RenderOpt, enbPen4RenderOpt, updtPenMtdWin);
    case 60:
      return keep(cache.pen4StrokeParam, enbPen4StrokeParam, updtPenMtdWin);
    case 64:
      return keep(cache.pen5Map, enbPen5Map, updtPenShpWin);
    case 65:
      return keep(cache.pen5Color, enbPen5Color, updtPenShpWin);
    case 66:
      return keep(cache.pen5Param, enbPen5Param, updtPenShpWin);
    case 67:
      return keep(cache.pen5Attr, enbPen5Attr, updtPenShpWin);
    case 68:
      return keep(cache.pen5RenderMode, enbPen5RenderMode, updtPenMtdWin);
    case 69:
      return keep(cache.pen5RenderParam, enbPen5RenderParam, updtPenMtdWin);
    case 70:
      return keep(cache.pen5RenderOpt, enbPen5RenderOpt, updtPenMtdWin);
    case 71:
      return keep(cache.pen5StrokeParam, enbPen5StrokeParam, updtPenMtdWin);
    default:
      return false;
  }
}

// ---- gradient colours ----

bool CEventPlayer::playGradGroup() {
  SEvGradType hdr;
  if (readData(playTopPos, &hdr, sizeof hdr) != sizeof hdr) return false;
  constexpr Cardinal kSlot = sizeof(sCRSlot);
  const Cardinal n = hdr.slotlen / kSlot;
  // The length must be a whole number of slots, at least one and at most kMaxColorSlots; the upper
  // limit also bounds the allocation that follows.
  if (hdr.slotlen == 0 || hdr.slotlen % kSlot != 0 || n > Cardinal(kMaxColorSlots)) return false;
  std::vector<Byte> image(hdr.slotlen);
  if (readDataEx(playTopPos + sizeof hdr, image.data(), hdr.slotlen) != hdr.slotlen) return false;
  playTopPos += sizeof hdr + hdr.slotlen;
  // The group is laid out at once: the gradient reads it as it is.
  if (!curGradGroup.setSlotImage(image.data(), image.size())) return false;
  evEnbStat.set(enbGradGroup);
  return true;
}

CColorSlotGroup* CEventPlayer::getPlayGradGroup() {
  const Integer v = getAppVersion();
  if ((v < 282 || v == 298 || v == 299) && playStroke) {
    // Older recordings drew their gradient from the stroke's background to its draw colour
    // (stored with red and blue exchanged).
    curGradGroup.reset(16);
    // The low 24 bits are kept and the top byte is forced to 255: 0x00123456 becomes 0xFF123456.
    // For these versions each call rebuilds the group and so overwrites colours that playGradGroup
    // had read.
    curGradGroup.setColor(0, (playStroke->m_bgCol & 0xFFFFFFu) | 0xFF000000u, 0x10000, 255);
    curGradGroup.setColor(1, (playStroke->m_drawColor & 0xFFFFFFu) | 0xFF000000u, 0x10000, 255);
    curGradGroup.refresh();
  }
  return &curGradGroup;
}

// ---- tones and patterns ----

namespace {

// The pattern of a 160-byte tone record and its image; nil when the record is unusable.
std::unique_ptr<CPat8> buildPattern(const Byte* rec, const std::vector<Byte>& pixels) {
  SPatternHeader hdr;
  std::memcpy(&hdr, rec + 12, sizeof hdr);
  if (hdr.zoom <= 0 || hdr.zoom > kMaxPatternZoom) return nullptr;
  std::unique_ptr<CPat8> pat;
  if (hdr.patKind == 1) {
    SToneAttr attr;
    initToneAttr(attr);
    getToneAttrFromHeader(hdr, attr);
    // The finite tests are needed because a NaN would slip through the comparisons. The line count
    // is known to be positive before it divides: 600 dpi at 60 lines gives 10 and passes, 10000 at
    // 10 gives 1000 and is refused.
    if (!std::isfinite(attr.dpi) || !std::isfinite(attr.line) || !std::isfinite(attr.percent) ||
        !std::isfinite(attr.degree) || attr.dpi <= 0 || attr.line <= 0 || attr.dpi > 10000 ||
        attr.dpi / attr.line > 512 || attr.percent < 0 || attr.percent > 100 || attr.band < 0 ||
        attr.band > 100)
      return nullptr;
    auto tone = std::make_unique<CPat8Tone>();
    if (!tone->build(&attr, nullptr, true, nullptr)) return nullptr;
    pat = std::move(tone);
  } else if (hdr.patKind == 0) {
    // A record without image data arrives with an empty pixel vector and fails the size comparison
    // here, whereas a tone is computed from its attributes and needs no pixels.
    if (!imageSizeOk(hdr.sizeX, hdr.sizeY) ||
        pixels.size() != std::size_t(hdr.sizeX) * std::size_t(hdr.sizeY))
      return nullptr;
    TChannel ch(hdr.sizeX, hdr.sizeY);
    if (!ch.isEnable()) return nullptr;
    std::memcpy(ch.Buffer(), pixels.data(), pixels.size());
    pat = std::make_unique<CPat8>(hdr.sizeX, hdr.sizeY, 0);
    if (!pat->update(&ch)) return nullptr;
    pat->setEnable(true);
  } else {
    return nullptr;
  }
  pat->zoom = hdr.zoom;
  pat->ofs = {hdr.ofsX, hdr.ofsY};
  pat->Fnega = (hdr.flags & kPatFlagNega) != 0;
  // At most 64 bytes, which from byte 84 end at 148, just where the length fields begin.
  const Word nameLen = std::min<Word>(hdr.nameLen, 64);
  std::u16string name;
  // Joins two bytes at a time, low byte first. The bound i + 1 drops an odd last byte: a length of
  // 5 gives two characters.
  for (Word i = 0; i + 1 < nameLen; i += 2)
    name.push_back(char16_t(rec[84 + i] | rec[84 + i + 1] << 8));
  std::string utf8;
  // Characters outside ASCII become question marks, one for each UTF-16 unit, so a surrogate pair
  // yields two.
  for (char16_t c : name) utf8.push_back(c < 0x80 ? char(c) : '?');
  pat->Fname = utf8;
  return pat;
}

}  // namespace

bool CEventPlayer::readTonePayload(std::vector<Byte>& rec, std::vector<Byte>& pixels) {
  rec.resize(kTonePacketBytes);
  if (readData(playTopPos, rec.data(), kTonePacketBytes) != kTonePacketBytes) return false;
  SPatternHeader hdr;
  std::memcpy(&hdr, rec.data() + 12, sizeof hdr);
  const Cardinal raw = fieldAt<Cardinal>(rec.data(), 148),
                 packed = fieldAt<Cardinal>(rec.data(), 152),
                 stored = fieldAt<Cardinal>(rec.data(), 156);
  const Cardinal start = playTopPos;
  playTopPos += kTonePacketBytes;
  // A packed length of 0 means no image. pixels is then left untouched, and only the stored length
  // is checked, since it is skipped either way.
  if (packed != 0) {
    if (!imageSizeOk(hdr.sizeX, hdr.sizeY) || raw < Cardinal(hdr.sizeX) * Cardinal(hdr.sizeY) ||
        !decodeImage8(packed, stored, hdr.sizeX, hdr.sizeY, pixels)) {
      playTopPos = start;
      return false;
    }
  } else if (std::uint64_t(playTopPos) + stored > curLength) {
    playTopPos = start;
    return false;
  }
  playTopPos += stored;
  return true;
}

bool CEventPlayer::playToneObject() {
  const Cardinal start = playTopPos;
  std::vector<Byte> rec, pixels;
  if (!readTonePayload(rec, pixels)) return false;
  const Cardinal serial = fieldAt<Cardinal>(rec.data(), 0);
  // A serial already in use gives a null pattern without building one, so it shares the rewind
  // below with unusable records.
  std::unique_ptr<CPat8> pat =
      m_toneIndex.contains(serial) ? nullptr : buildPattern(rec.data(), pixels);
  if (!pat) {
    playTopPos = start;
    return false;
  }
  // Index, current tone and cache are all set before the push_back: the size is still the new
  // position, and pat is still there for makeToneID to read.
  m_toneIndex[serial] = Cardinal(m_tones.size());
  mapToneObj[serial] = start - 2;
  m_curTone = Integer(m_tones.size());
  makeToneID(cache.toneCache, *pat);
  cache.toneCache.serial = serial;
  m_tones.push_back(std::move(pat));
  evEnbStat.set(enbToneObj);
  return true;
}

bool CEventPlayer::playToneReference() {
  SEvToneID rec;
  if (readData(playTopPos, &rec, sizeof rec) != sizeof rec) return false;
  const auto it = m_toneIndex.find(rec.serial);
  if (it == m_toneIndex.end()) return false;
  if (rec.zoom == 0 || rec.zoom > kMaxPatternZoom) return false;
  playTopPos += sizeof rec;
  cache.toneCache = rec;
  evEnbStat.set(enbToneObj);
  // Changes the stored pattern itself, not a copy, so offset, zoom and inversion stay with it
  // until another reference sets them.
  CPat8& pat = *m_tones[it->second];
  pat.ofs = {rec.ofsX, rec.ofsY};
  pat.zoom = rec.zoom;
  pat.Fnega = (rec.flags & 1) != 0;
  m_curTone = Integer(it->second);
  return true;
}

// Reads a complete tone event, header included, and gives the pattern to the caller. Nothing is
// registered under its serial, and on failure the position returns to the header.
std::unique_ptr<CPat8> CEventPlayer::readToneObject() {
  const Cardinal start = playTopPos;
  SEventHdr hdr;
  if (readData(playTopPos, &hdr, 2) != 2 || !(hdr == SEventHdr{0, 38})) return nullptr;
  playTopPos += 2;
  std::vector<Byte> rec, pixels;
  std::unique_ptr<CPat8> pat;
  if (readTonePayload(rec, pixels)) pat = buildPattern(rec.data(), pixels);
  if (!pat) playTopPos = start;
  return pat;
}

// ---- first-generation layer groups (group 5) ----

bool CEventPlayer::playGroupPacket(Byte code) {
  const std::int64_t len = getPacketLength({5, code}, playTopPos);
  if (len < 0) return false;
  std::vector<Byte> payload(static_cast<std::size_t>(len));
  if (len > 0 && readDataEx(playTopPos, payload.data(), Cardinal(len)) != len) return false;
  bool ok;
  if (code == 0 || code == 1) {
    const Word idx = fieldAt<Word>(payload.data(), 0), count = fieldAt<Word>(payload.data(), 2);
    const Cardinal dataLen = fieldAt<Cardinal>(payload.data(), 12);
    // The list holds two bytes per entry, so a count of 3 requires a data length of 6. The layer
    // must exist before the document is asked to act on it.
    if (payload[6] != 1 || payload[7] != 2 || dataLen % 2 != 0 || dataLen != Cardinal(count) * 2 ||
        m_paper.getLayer(idx) == nullptr)
      return false;
    ok = m_paper.eventLayerGroup(getFlowImage(), idx, code == 0, false);
    playUpdt.set(updtRefresh);
    playUpdt.set(updtLayerWin);
  } else {
    if (m_paper.getLayer(fieldAt<Word>(payload.data(), 0)) == nullptr) return false;
    ok = replayOperations().layerGroupPacket(m_paper, code, payload);
    playUpdt.set(updtRefresh);
    playUpdt.set(updtPreview);
    if (code == 10) playUpdt.set(updtAnts);
  }
  // The position moves only when the operation succeeded, so after a failure it still stands at
  // the payload.
  if (ok) playTopPos += Cardinal(len);
  return ok;
}

}  // namespace vg
