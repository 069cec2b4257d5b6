// Replay of the status packets (group 0): the settings an edit depends on, carried from packet
// to packet in the player's caches and applied to the document, the play stroke and the
// version-6 engine.
#include <cstddef>
#include <cstring>

#include "events/eventPlayer.h"
#include "layers/maskMngr.h"
#include "platform/warning.h"

namespace vg {
namespace {

// Puts red in the top of the three bytes and blue in the lowest: b = 0x10, g = 0x20, r = 0x30
// gives 0x302010.
Cardinal rgbOf(const sBGR& c) { return Cardinal(c.b) | Cardinal(c.g) << 8 | Cardinal(c.r) << 16; }

// How a version-6 brush field travels and reaches the engine.
enum eFieldVariant : Byte { fvInteger, fvReal, fvBool, fvSeed };

// One row takes a field through the whole replay: how many bytes to read, where they go in the
// cached parameters, how the engine gets them and which flag marks the field as seen.
struct SBrushReplayRow {
  Byte code;
  Byte offset;  // in TBrushParam
  // Must not exceed 4, because playBrush6Field reads into a four-byte buffer.
  Byte size;
  TBrushParamType type;
  eFieldVariant variant;
  eEvEnb flag;
};

// Offset and size come from the structure itself, so a field travels in the packet at the width it
// has in TBrushParam. The offset is kept in a Byte, so a field must start within the first 256
// bytes. The seed lives outside that structure, which is why its row is written by hand.
#define VG_BR(code, field, type, variant, flag)                                                \
  {                                                                                            \
    code, Byte(offsetof(TBrushParam, field)), Byte(sizeof(TBrushParam::field)), type, variant, \
        flag                                                                                   \
  }
// clang-format off
constexpr SBrushReplayRow kBrushRows[] = {
  VG_BR(144, mode, bptMode, fvInteger, enbBrush6Mode),
  VG_BR(145, diameter, bptDiameter, fvReal, enbBrush6Diameter),
  VG_BR(146, roundness, bptRoundness, fvReal, enbBrush6Roundness),
  VG_BR(147, angle, bptAngle, fvReal, enbBrush6Angle),
  VG_BR(148, hardness, bptHardness, fvReal, enbBrush6Hardness),
  VG_BR(149, minimumDiameter, bptMinimumDiameter, fvReal, enbBrush6MinimumDiameter),
  VG_BR(150, opacity, bptOpacity, fvReal, enbBrush6Opacity),
  VG_BR(151, space, bptSpace, fvReal, enbBrush6Space),
  VG_BR(152, smooth, bptSmooth, fvInteger, enbBrush6Smooth),
  VG_BR(153, antiAlias, bptAntiAlias, fvBool, enbBrush6AntiAlias),
  VG_BR(154, mixColor, bptMixColor, fvBool, enbBrush6MixColor),
  VG_BR(155, colorMixIntensity, bptColorMixIntensity, fvReal, enbBrush6ColorMixIntensity),
  VG_BR(156, colorMixInfluence, bptColorMixInfuluence, fvReal, enbBrush6ColorMixInfuluence),
  VG_BR(157, waterEdgeIntensity, bptWaterEdgeIntensity, fvReal, enbBrush6WaterEdgeIntensity),
  VG_BR(158, effectIntensity, bptEffectIntensity, fvReal, enbBrush6EffectIntensity),
  VG_BR(160, diameterChange, bptDiameterChange, fvBool, enbBrush6DiameterChange),
  VG_BR(161, opacityChange, bptOpacityChange, fvBool, enbBrush6OpacityChange),
  VG_BR(162, autoCalcSpace, bptAutoCalcSpace, fvBool, enbBrush6AutoCalcSpace),
  VG_BR(163, angleDirection, bptAngleDirection, fvBool, enbBrush6AngleDirection),
  VG_BR(164, sprayBiplane, bptSprayBiplane, fvBool, enbBrush6SprayBiplane),
  VG_BR(165, drawPattern, bptDrawPattern, fvBool, enbBrush6DrawPattern),
  VG_BR(166, nibPatternWidth, bptPatternWidth, fvReal, enbBrush6PatternWidth),
  VG_BR(167, nibPatternScale, bptPatternScale, fvReal, enbBrush6PatternScale),
  VG_BR(169, diameterJitter, bptDiameterJitter, fvReal, enbBrush6DiameterJitter),
  VG_BR(170, opacityJitter, bptOpacityJitter, fvReal, enbBrush6OpacityJitter),
  VG_BR(171, roundnessJitter, bptRoundnessJitter, fvReal, enbBrush6RoundnessJitter),
  VG_BR(172, angleJitter, bptAngleJitter, fvReal, enbBrush6AngleJitter),
  VG_BR(173, sprayJitter, bptSprayJitter, fvReal, enbBrush6SprayJitter),
  VG_BR(174, hueJitter, bptHueJitter, fvReal, enbBrush6HueJitter),
  VG_BR(175, saturationJitter, bptSaturationJitter, fvReal, enbBrush6SaturationJitter),
  VG_BR(176, color, bptColor, fvInteger, enbBrush6Color),
  VG_BR(177, bgcolor, bptBGColor, fvInteger, enbBrush6BGColor),
  {178, 0, 4, bptMode, fvSeed, enbBrush6JitterSeed},
};
// clang-format on
#undef VG_BR

const SBrushReplayRow* brushRow(Byte code) {
  for (const SBrushReplayRow& r : kBrushRows)
    if (r.code == code) return &r;
  // Codes 159 and 168 have no row. playStatusPacket accepts 168 before it gets here, while 159 is
  // refused.
  return nullptr;
}

// The layer-bind version of a recording's application version (Words compared unsigned).
Cardinal bindVersionOf(Word major, Word minor) {
  if (major < 5) return 0x30003;
  // The switch points are exact: 5.400 gives 0x30003 and 5.401 gives 0x70000; 6.507 still gives
  // 0x70000 and 6.508 gives 0xC0000.
  if (major == 5) return minor < 401 ? 0x30003 : 0x70000;
  return minor <= 507 ? 0x70000 : 0xC0000;
}

}  // namespace

Cardinal layerBindVersionOfApp(Word major, Word minor) { return bindVersionOf(major, minor); }

// Stores a brush field in the cache first and then offers it to the engine, so the cache is filled
// even when there is no stroke manager.
bool CEventPlayer::playBrush6Field(Byte code) {
  const SBrushReplayRow* row = brushRow(code);
  if (!row) return false;
  // Zeroed so that a one-byte field can be widened: the bytes that were not read must not disturb
  // the integer or the test against zero below.
  Byte raw[4] = {};
  if (!readPayload(raw, row->size)) return false;
  evEnbStat.set(row->flag);
  TStrokeManager* mngr = m_paper.getStrokeMngr6();
  // The seed must leave here. Its row has offset 0, so the copy below would write it over the
  // start of the brush parameters.
  if (row->variant == fvSeed) {
    std::memcpy(&cache.FBrush6JitterSeed, raw, 4);
    if (mngr) mngr->SetJitterSeed(cache.FBrush6JitterSeed);
    return true;
  }
  std::memcpy(reinterpret_cast<Byte*>(&cache.FBrush6Param) + row->offset, raw, row->size);
  TBrushParamValue value;
  Integer i = 0;
  Single f = 0;
  std::memcpy(&i, raw, 4);
  std::memcpy(&f, raw, 4);
  switch (row->variant) {
    case fvInteger:
      // Colours go through Cardinal to stay positive: 0xFF102030 reaches the engine as 4279246896,
      // where a plain Integer would give -15720400. Other four-byte values keep their sign.
      value = row->size == 1                                     ? std::int64_t(raw[0])
              : row->type == bptColor || row->type == bptBGColor ? std::int64_t(Cardinal(i))
                                                                 : std::int64_t(i);
      break;
    case fvReal:
      value = double(f);
      break;
    default:
      value = i != 0;
      break;
  }
  // A value the engine cannot take leaves its field as it was; the replay goes on.
  if (mngr) mngr->SetBrushParam(value, row->type);
  return true;
}

// Makes a layer and a selection the current targets and touches just what differs. The checks come
// before the first change, so a refused target leaves the document as it was. The older record has
// no edit target: it activates with emLayerImage and leaves the edit mode comparison out.
bool CEventPlayer::playTargetObject(const SEvTrgtObjEx& t, bool older) {
  Integer layer = t.layer, select = t.select;
  const TEditMode mode = older ? emLayerImage : TEditMode(t.editTarget);
  CMaskMngr* masks = m_paper.__getMaskMngr();
  const Integer activeSel = masks ? masks->getCurIndex() : 0;
  // 0xFFFF means the current entry, for the layer and the selection alike. It is resolved before
  // the checks, so those see a real index.
  if (layer == 0xFFFF) layer = m_paper.ActiveLayer();
  if (select == 0xFFFF) select = activeSel;
  // Targets name existing entries.
  if (m_paper.getLayer(layer) == nullptr) return false;
  if (masks && !masks->chkIndex(select)) return false;
  if (!older && t.editTarget > emOther) return false;
  // Until a first target has been replayed, layer and selection are set even if they seem to match
  // already. The flag must therefore be read here, before the end of the method sets it.
  const bool known = evEnbStat.has(enbTrgtObj);
  if (!known || m_paper.ActiveLayer() != layer) {
    m_paper.EventLayerActive(getFlowImage(), layer, mode);
    playUpdt.set(updtLayerWin);
  }
  if (!known || activeSel != select) {
    if (masks) masks->setCurIndex(select);
    playUpdt.set(updtSelectWin);
  }
  if (!older && m_paper.EditMode() != mode) {
    m_paper.SetEditMode(mode);
    playUpdt.set(updtLayerWin);
  }
  const CLayerData* ld = m_paper.getLayer(layer);
  if (playStroke) {
    // The stroke takes the mask protection from the layer itself; ld can be used directly because
    // the layer's existence was checked above.
    if (playStroke->switchMaskProtection(ld->MaskProtected(), true)) playUpdt.set(updtLayerWin);
    playStroke->SetDrawLayer(layer);
  }
  if (older) {
    cache.trgtObj = {t.layer, t.select};
  } else {
    cache.trgtObjEx = t;
    // The short form is kept in step with the long one, so cache.trgtObj is current after either
    // packet. Both hold the values as recorded, with 0xFFFF left unresolved.
    cache.trgtObj = {t.layer, t.select};
  }
  evEnbStat.set(enbTrgtObj);
  return true;
}

bool CEventPlayer::playStatusPacket(Byte code) {
  // Many cases below use the stroke without a test of their own, so this check has to stay first.
  if (!playStroke) return false;
  // The version-6 brush fields are table driven. Code 168 is accepted without reading a payload or
  // changing a setting.
  if (code >= 144 && code <= 178) return code == 168 || playBrush6Field(code);
  switch (code) {
    case 0: {
      SEvAppStat v;
      if (!readRec(v)) return false;
      cache.appStat = v;
      evEnbStat.set(enbAppStat);
      // Unknown extension flags make the packet fail, but the record is cached and the layer-bind
      // version is set before the result is returned.
      const bool ok = v.extFlags == 0;
      if (!ok) showWarning(u"eventMngr::readAppStat: extFlags version error!");
      m_paper.SetLayerBindVersion(bindVersionOf(v.verMajor, v.verMinor));
      return ok;
    }
    case 1: {
      SEvPaperStat v;
      if (!readRec(v)) return false;
      cache.paperStatus = v;
      evEnbStat.set(enbPaperStat);
      // This replaces the version derived from the application number in code 0, so the packet
      // that comes later decides.
      m_paper.SetLayerBindVersion(v.layerBindVersion);
      m_paper.SetShapeRendererVersion(v.shapeRenderVersion);
      return true;
    }
    case 2: {
      SEvPaperColor v;
      if (!readRec(v)) return false;
      cache.paperColor = v;
      evEnbStat.set(enbPaperColor);
      m_paper.EventEditPC(rgbOf(v.color), false);
      return true;
    }
    case 3: {
      SEvBgColor v;
      if (!readRec(v)) return false;
      cache.bgColor = v;
      evEnbStat.set(enbBgColor);
      playStroke->setBgCol(rgbOf(v.color));
      // Bit 0 is inverted and bit 1 is not: flags 0 pass true and false, flags 3 pass false and
      // true. The display is marked for update when the call reports a change.
      if (m_paper.switchVisCanvasColor((v.flags & 1) == 0, (v.flags & 2) != 0, true, true)) {
        playUpdt.set(updtRefresh);
        playUpdt.set(updtPreview);
        playUpdt.set(updtBG);
      }
      return true;
    }
    case 4: {
      SEvGradPos v;
      if (!readRec(v)) return false;
      cache.gradPos = v;
      evEnbStat.set(enbGradPos);
      m_paper.setGradationFX(TPoint{v.x0, v.y0}, TPoint{v.x1, v.y1});
      return true;
    }
    case 5: {
      SEvGradType v;
      if (!readRec(v)) return false;
      cache.gradType = v;
      evEnbStat.set(enbGradType);
      m_paper.setGradType(v.kind, v.map, v.rep, v.repCnt);
      return true;
    }
    case 6: {
      SEvMaskColor v;
      if (!readRec(v)) return false;
      cache.maskColor = v;
      evEnbStat.set(enbMaskColor);
      playStroke->SetMaskFGValue(v.FGColor);
      playStroke->SetMaskBGValue(v.BGColor);
      return true;
    }
    case 8:
    case 9: {
      SEvTrgtObjEx t{};
      // Reading the record moves playTopPos on. If the target is then refused, the position is put
      // back, so the packet does not count as consumed.
      const Cardinal start = playTopPos;
      if (code == 8) {
        SEvTrgtObj o;
        if (!readRec(o)) return false;
        t.layer = o.layer;
        t.select = o.select;
      } else if (!readRec(t)) {
        return false;
      }
      if (!playTargetObject(t, code == 8)) {
        playTopPos = start;
        return false;
      }
      return true;
    }
    case 12: {
      SEvFlags v;
      if (!readRec(v)) return false;
      cache.evFlags = v;
      evEnbStat.set(enbEvFlags);
      m_paper.setSelectionEnabled((v.flags & 1) != 0);
      playStroke->switchScreenTone((v.flags & 2) != 0, true);
      playStroke->switchGradation((v.flags & 8) != 0, true);
      // Before version 206 bit 2 of the flags, value 4, carried the mask protection; it is given
      // to the stroke and to the active layer so that the two agree. In later recordings the bit
      // is ignored here and the layer's own setting counts.
      if (getAppVersion() < 206) {
        if (playStroke->switchMaskProtection((v.flags & 4) != 0, true)) playUpdt.set(updtLayerWin);
        if (CLayerData* ld = m_paper.getLayer(m_paper.ActiveLayer()))
          ld->setMaskProtected((v.flags & 4) != 0);
      }
      return true;
    }
    case 13: {
      SEvPenFlags v;
      if (!readRec(v)) return false;
      cache.penFlags = v;
      evEnbStat.set(enbPenFlags);
      playStroke->SetPenIfSize(v.flags & 1);
      playStroke->SetPenIfTrans(v.flags & 2);
      playStroke->SetPenIfEdge(v.flags & 4);
      return true;
    }
    case 16: {
      SEvPenAttr v;
      if (!readRec(v)) return false;
      cache.penAttr = v;
      evEnbStat.set(enbPenAttr);
      playStroke->SetDrawColor(rgbOf(v.color));
      // An unknown mode leaves the stroke's mode alone while the rest of the packet still applies.
      // The cache keeps the value as recorded.
      if (v.mode < DM_MAX_NUM) playStroke->SetDrawMode(TDrawMode(v.mode));
      playStroke->setOpaque(v.opaque);
      return true;
    }
    case 17: {
      SEvPenSize v;
      if (!readRec(v)) return false;
      cache.penSize = v;
      evEnbStat.set(enbPenSize);
      playStroke->SetPenWidth(v.size);
      playStroke->SetPenMin(v.min);
      return true;
    }
    case 18: {
      SEvPenEffect v;
      if (!readRec(v)) return false;
      cache.penEffect = v;
      evEnbStat.set(enbPenEffect);
      playStroke->SetPenEffect(v.effect);
      playStroke->SetPenEnv(v.env);
      playStroke->SetPenSpeed(v.speed);
      playStroke->SetPenGamma(v.gamma);
      playStroke->setPenSpacing(v.space);
      if (v.gradmap < ABMAP_MAX_NUM) playStroke->m_abMap = eAirMap(v.gradmap);
      return true;
    }
    case 32:
      if (!readPayload(cache.fontAttrA.data(), Cardinal(cache.fontAttrA.size()))) return false;
      evEnbStat.set(enbFontAttr);
      return true;
    case 33: {
      Word len;
      if (readData(playTopPos, &len, 2) != 2) return false;
      // The length is in bytes and may be odd: 7 gives three characters, copies 6 bytes and moves
      // the position on by 2 + 7 = 9.
      std::u16string text(len / 2, u'\0');
      std::vector<Byte> bytes(len);
      // Read at an offset, without moving playTopPos; the position and the cached text change once
      // the whole string has arrived.
      if (readDataEx(playTopPos + 2, bytes.data(), len) != len) return false;
      if (!text.empty()) std::memcpy(text.data(), bytes.data(), text.size() * 2);
      playTopPos += 2 + Cardinal(len);
      while (!text.empty() && text.back() == u'\0') text.pop_back();
      cache.fontText = std::move(text);
      evEnbStat.set(enbFontText);
      return true;
    }
    case 34:
      if (!readPayload(cache.fontAttr.data(), Cardinal(cache.fontAttr.size()))) return false;
      // Codes 32 and 34 fill different caches but raise the same flag, so the flag alone does not
      // tell which of them was read.
      evEnbStat.set(enbFontAttr);
      return true;
    case 35: {
#pragma pack(push, 1)
      struct {
        Word idx;
        Integer w, h;
        Byte mode, opacity;
        Word flags;
      } v;
#pragma pack(pop)
      // The fields add up to 2 + 4 + 4 + 1 + 1 + 2 = 14 bytes, which holds just with the packing
      // above; padding would shift the sides and the option bytes.
      static_assert(sizeof v == 14);
      if (readData(playTopPos, &v, sizeof v) != sizeof v) return false;
      // A lowered side limit applies to new text layers too; without one the general layer limit
      // does.
      const Integer most = sideLimit < kMaxPaperSide ? sideLimit : kMaxLayerSide;
      if (v.w <= 0 || v.h <= 0 || v.w > most || v.h > most) return false;
      if (!replayOperations().eventTextLayerAdd(m_paper, v.idx, v.w, v.h, v.mode, v.opacity))
        return false;
      // Moved on after the layer has been added, so a refusal leaves the position at the start of
      // the record.
      playTopPos += sizeof v;
      evEnbStat.set(enbTextLayer);
      return true;
    }
    case 96:
      return playTextRunStatus();
    case 97:
      return playLayerStatus();
    case 46:
      return playTextAttrStatus();
    case 47:
      return playTextCharStatus();
    case 80:
      if (!readPayload(cache.rulerAttr.data(), Cardinal(cache.rulerAttr.size()))) return false;
      evEnbStat.set(enbRulerAttr);
      return true;
    case 128:
    case 129: {
      // Held in a local first, so a failed read keeps the image an earlier packet supplied.
      std::unique_ptr<TMTC> img = readImagePacket();
      if (!img) return false;
      (code == 128 ? playTC0 : playTC1) = std::move(img);
      return true;
    }
    case 136: {
      Integer n;
      // The data are a 20-byte block of settings and 8 bytes for each colour: 44 bytes mean three
      // colours, 45 are refused. A negative length fails the same test.
      if (readData(playTopPos, &n, 4) != 4 || n < 20 || (n - 20) % 8 != 0) return false;
      // The bytes must be in the stream before anything is allocated for them.
      if (std::uint64_t(playTopPos) + 4 + std::uint64_t(n) > curLength) return false;
      std::vector<Byte> range(static_cast<std::size_t>(n));
      if (n > 0 && readDataEx(playTopPos + 4, range.data(), Cardinal(n)) != Cardinal(n))
        return false;
      // The settings' count names exactly the colours that follow them.
      Integer cnt;
      std::memcpy(&cnt, range.data(), 4);
      if (cnt != (n - 20) / 8) return false;
      playTopPos += 4 + Cardinal(n);
      // Kept for the colour-range commit, group 13 code 32, which checks it again and then clears
      // it. A second packet before that commit replaces the first.
      playColorRange = std::move(range);
      return true;
    }
    case 36:
      return playToneObject();
    case 37:
      return playToneReference();
    case 40:
      return playGradGroup();
    case 44:
    case 74:
    case 179:
      return playNibImage(code);
    case 45:
    case 75:
    case 180:
      return playNibReference(code);
    default:
      // Codes 74 and 75 lie in this range but have cases of their own above, so 48 to 73 are what
      // arrives here.
      if (code >= 48 && code <= 75) return playOlderPenStatus(code);
      return false;
  }
}

}  // namespace vg
