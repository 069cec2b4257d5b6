// The stroke packets of every pen generation and the pen, brush and nib status that precedes a
// stroke.
#include <cstddef>
#include <cstring>

#include "brush/strokeManager.h"
#include "core/channel.h"
#include "core/MyStream.h"
#include "events/eventRecorder.h"

namespace vg {
namespace {

// How a version-6 brush field is compared with its cache and stored.
enum eBrushFieldKind : Byte {
  bfkByte,      // byte equality
  bfkFloat,     // float equality: a NaN never equals
  bfkInt,       // integer equality
  bfkBoolNorm,  // truth only; stored as -1 or 0
  bfkBoolRaw,   // truth only; stored as the value found
  bfkColor,     // 32-bit equality
  bfkSeed,      // the stroke seed, integer equality
};

// One offset addresses both the live TBrushParam and the cached copy of it, so the two must keep
// the same layout.
struct SBrushFieldRow {
  Byte code;
  eEvEnb flag;
  // Held in one byte: VG_BF casts the offset to Byte, so a listed field has to start within the
  // first 256 bytes of TBrushParam.
  Byte offset;  // in TBrushParam (unused for the seed)
  eBrushFieldKind kind;
};

#define VG_BF(code, flag, field, kind) \
  { code, flag, Byte(offsetof(TBrushParam, field)), kind }
// The packets of the version-6 brush status, in the order they are written.
// clang-format off
constexpr SBrushFieldRow kBrushFields[] = {
  VG_BF(144, enbBrush6Mode, mode, bfkByte),
  VG_BF(145, enbBrush6Diameter, diameter, bfkFloat),
  VG_BF(146, enbBrush6Roundness, roundness, bfkFloat),
  VG_BF(147, enbBrush6Angle, angle, bfkFloat),
  VG_BF(148, enbBrush6Hardness, hardness, bfkFloat),
  VG_BF(149, enbBrush6MinimumDiameter, minimumDiameter, bfkFloat),
  VG_BF(150, enbBrush6Opacity, opacity, bfkFloat),
  VG_BF(151, enbBrush6Space, space, bfkFloat),
  VG_BF(152, enbBrush6Smooth, smooth, bfkInt),
  VG_BF(153, enbBrush6AntiAlias, antiAlias, bfkBoolNorm),
  VG_BF(154, enbBrush6MixColor, mixColor, bfkBoolRaw),
  VG_BF(155, enbBrush6ColorMixIntensity, colorMixIntensity, bfkFloat),
  VG_BF(156, enbBrush6ColorMixInfuluence, colorMixInfluence, bfkFloat),
  VG_BF(157, enbBrush6WaterEdgeIntensity, waterEdgeIntensity, bfkFloat),
  VG_BF(158, enbBrush6EffectIntensity, effectIntensity, bfkFloat),
  VG_BF(160, enbBrush6DiameterChange, diameterChange, bfkBoolRaw),
  VG_BF(161, enbBrush6OpacityChange, opacityChange, bfkBoolRaw),
  VG_BF(162, enbBrush6AutoCalcSpace, autoCalcSpace, bfkBoolNorm),
  VG_BF(163, enbBrush6AngleDirection, angleDirection, bfkBoolNorm),
  VG_BF(165, enbBrush6DrawPattern, drawPattern, bfkBoolRaw),
  VG_BF(166, enbBrush6PatternWidth, nibPatternWidth, bfkFloat),
  VG_BF(167, enbBrush6PatternScale, nibPatternScale, bfkFloat),
  {178, enbBrush6JitterSeed, 0, bfkSeed},
  VG_BF(169, enbBrush6DiameterJitter, diameterJitter, bfkFloat),
  VG_BF(170, enbBrush6OpacityJitter, opacityJitter, bfkFloat),
  VG_BF(171, enbBrush6RoundnessJitter, roundnessJitter, bfkFloat),
  VG_BF(172, enbBrush6AngleJitter, angleJitter, bfkFloat),
  VG_BF(173, enbBrush6SprayJitter, sprayJitter, bfkFloat),
  VG_BF(174, enbBrush6HueJitter, hueJitter, bfkFloat),
  VG_BF(175, enbBrush6SaturationJitter, saturationJitter, bfkFloat),
  VG_BF(176, enbBrush6Color, color, bfkColor),
  VG_BF(177, enbBrush6BGColor, bgcolor, bfkColor),
};
// clang-format on
#undef VG_BF

// Copies the bytes instead of dereferencing, because the fields are reached through Byte pointers
// and a cast to T could break alignment or aliasing rules.
template <class T>
T load(const void* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// Compares the current value with the cache as the row says; answers the value to store.
bool brushFieldChanged(const SBrushFieldRow& row, const Byte* cur, const Byte* cached,
                       Integer& store) {
  switch (row.kind) {
    case bfkByte:
      // Widened into store; the caller then copies a single byte back out, which is this value on
      // a little-endian machine.
      store = cur[0];
      return cur[0] != cached[0];
    case bfkFloat: {
      const Single a = load<Single>(cur), b = load<Single>(cached);
      // Moves the bit pattern, not the number, so that store can carry a float to the cache and
      // the packet unchanged.
      std::memcpy(&store, &a, 4);
      // Written as a negated equality so that a NaN on either side counts as a change. Positive
      // and negative zero compare equal, so a flip between them does not.
      return !(a == b);
    }
    case bfkBoolNorm:
    case bfkBoolRaw: {
      const Integer a = load<Integer>(cur), b = load<Integer>(cached);
      // With a live value of 5 and a cached 0, bfkBoolNorm stores -1 and bfkBoolRaw stores 5. With
      // a cached 1 both sides are true, so the row reports no change.
      store = row.kind == bfkBoolNorm ? (a != 0 ? -1 : 0) : a;
      return (a != 0) != (b != 0);
    }
    // Serves bfkInt and bfkColor. The seed must not come here: it lies outside TBrushParam, and
    // its offset of 0 would address the block's first bytes.
    default: {
      const Integer a = load<Integer>(cur), b = load<Integer>(cached);
      store = a;
      return a != b;
    }
  }
}

}  // namespace

// ---- strokes ----

bool CEventRecorder::pushEventStrokeBegin(Single x, Single y, Single p) {
  // The status packets go out first, then the group packet naming the layer and mask, then the
  // first point is buffered. A failure at one step stops the steps after it, but packets already
  // pushed are not taken back here.
  if (!canRecord() || !ownerPaper || !ownerStroke) return false;
  const ePaintLevel level = ownerPaper->getPaintLevel();
  bool ok;
  Byte group;
  switch (level) {
    case PAINT_LEVEL_kX2:
      ok = writeBasicStatus() && writePenStatus();
      group = 23;
      break;
    case PAINT_LEVEL_kX4:
      // The int writers answer 0 for nothing to write, 1 for written and 2 for failure, so only 2
      // may stop the stroke. Testing them as plain booleans would treat 0 as an error.
      ok = writeBasicStatus() && writePenAttr() != 2 && writePen4Status() != 2;
      group = 48;
      break;
    case PAINT_LEVEL_kX5:
      ok = writeBasicStatus() && writePenAttr() != 2 && writePen5Status() != 2;
      group = 80;
      break;
    case PAINT_LEVEL_kX6:
      // The pen attribute carries the colour a pencil stroke is drawn in.
      ok = writeBasicStatus() && writePenAttr() != 2 && writeBrush6Status() != 2;
      group = 82;
      break;
    default:
      return false;  // strokes at the first paint level are not recorded
  }
  if (!ok) return false;
  // A shape stroke uses the code after its level's normal one, for example 83 instead of 82 at
  // PAINT_LEVEL_kX6.
  if (ownerStroke->m_bDrawShape) ++group;
  strokeTarget = {Word(ownerStroke->m_drawLayer), Word(ownerPaper->getActiveMaskIndex())};
  if (!pushPacket(group, 0, &strokeTarget, sizeof strokeTarget)) return false;
  // Also drops points left in the buffer by a stroke whose last write failed; they would otherwise
  // be sent as part of this one.
  strokeCnt = strokeTotalCnt = strokePacketCnt = 0;
  if (!addStrokePoint(x, y, p, false)) return false;
  // Set last, so a begin that fails earlier does not mark a stroke as running.
  evEnbStat.set(enbStroking);
  return true;
}

// Needs a successful begin before it: the point joins whatever strokeCnt already counts, and
// enbStroking is not consulted.
bool CEventRecorder::pushEventStrokeAdd(Single x, Single y, Single p) {
  if (!canRecord()) return false;
  return addStrokePoint(x, y, p, false);
}

bool CEventRecorder::pushEventStrokeEnd() {
  if (!canRecord()) return false;
  // Sends what is still buffered as the closing packet. The flag and the totals are reset even
  // when this fails, so the recorder does not stay in the stroking state.
  const bool ok = writeStrokePoints(strokeCnt, true);
  evEnbStat.clear(enbStroking);
  strokeTotalCnt = strokePacketCnt = 0;
  return ok;
}

bool CEventRecorder::addStrokePoint(Single x, Single y, Single p, bool close) {
  if (strokeCnt > strokeList.size()) return false;
  // A full buffer is flushed only when another point arrives, which leaves at least one point for
  // the closing packet. With room for C points, a stroke of C + 1 gives one packet 17 with C
  // points and one packet 18 with the last. If the flush fails, the new point is not taken.
  if (strokeCnt == strokeList.size() && !writeStrokePoints(strokeCnt, false)) return false;
  strokeList[strokeCnt++] = {x, y, p};
  ++strokeTotalCnt;
  return close ? writeStrokePoints(strokeCnt, true) : true;
}

// Sends the first n buffered points and then empties the whole buffer, so a caller passing less
// than strokeCnt would lose the rest. Code 18 closes the stroke and 17 lets it go on.
bool CEventRecorder::writeStrokePoints(Cardinal n, bool close) {
  if (n > strokeCnt) return false;
  // The header has one byte for the count, so strokeList must not hold more than 255 points.
  const SEventHdr hdr{Byte(close ? 18 : 17), Byte(n)};
  const Cardinal len = n * sizeof(SStrokeData);
  const bool ok = close ? pushEventPacket(hdr, strokeList.data(), len)
                        : writePacket(hdr, strokeList.data(), len);
  if (!ok) return false;
  // Reached only after a successful write; on failure the points stay buffered and the counters
  // keep their values.
  strokeCnt = 0;
  ++strokePacketCnt;
  return true;
}

// ---- version-6 brush ----

int CEventRecorder::writeBrush6Status() {
  // Answers 2 on failure, 1 if at least one packet was written and 0 if the recorded status was
  // already current.
  if (!ownerPaper) return 2;
  const TStrokeManager* mngr = ownerPaper->getStrokeMngr6();
  if (!mngr) return 2;
  const TBrushParam& param = mngr->Parameter();
  const Integer seed = mngr->JitterSeed();
  auto* cached = reinterpret_cast<Byte*>(&cache.FBrush6Param);
  const auto* cur = reinterpret_cast<const Byte*>(&param);
  int result = 0;
  for (const SBrushFieldRow& row : kBrushFields) {
    Integer store;
    bool changed;
    Byte* slot;
    // The seed comes from the stroke manager and has a cache member of its own, so it bypasses the
    // offset arithmetic.
    if (row.kind == bfkSeed) {
      changed = seed != cache.FBrush6JitterSeed;
      store = seed;
      slot = reinterpret_cast<Byte*>(&cache.FBrush6JitterSeed);
    } else {
      changed = brushFieldChanged(row, cur + row.offset, cached + row.offset, store);
      slot = cached + row.offset;
    }
    // An unchanged field is skipped only if its flag says it has been recorded. With the flag
    // clear, a value equal to the cache is still sent, because the cache alone does not prove that
    // the stream holds it.
    if (!changed && evEnbStat.has(row.flag)) continue;
    // A bfkByte field must be copied with size 1; four bytes would overwrite its neighbours in the
    // cached block.
    const Cardinal size = row.kind == bfkByte ? 1 : 4;
    // The cache is updated before the push because the slot itself is the packet's payload.
    std::memcpy(slot, &store, size);
    evEnbStat.set(row.flag);
    if (!pushPacket(0, row.code, slot, size)) {
      // The cache already holds the new value here, so the cleared flag is what makes the next
      // call send this field again. Rows handled earlier keep their flags.
      evEnbStat.clear(row.flag);
      return 2;
    }
    result = 1;
  }
  const int nib = writeBrush6Shape();
  // A nib failure outranks everything; otherwise 1 from either part wins. With fields written and
  // no nib change, result 1 and nib 0 give 1.
  return nib == 2 ? 2 : (nib == 1 ? 1 : result);
}

// ---- nibs ----

int CEventRecorder::writeShapeStatus(Byte shortCode, Byte longCode, eEvEnb paramFlag,
                                     SEvPenShapeID& shortCache) {
  const CPenShapeObj* nib = ownerTools ? ownerTools->getSelectPenNib() : nullptr;
  // Without a selected, enabled nib that has an image there is nothing to record, which is not an
  // error.
  if (!nib || !nib->enable || !nib->hasImage()) return 0;
  // The pen versions need their parameter packet on record before the nib. The version-6 brush has
  // no such packet and passes enbNone to skip the test.
  if (paramFlag != enbNone && !evEnbStat.has(paramFlag)) return 2;
  // The first use of a nib, known by its Fid, sends the long form with the image. Later uses send
  // the short form, which refers to the nib by its ID record.
  if (!mapPenShapeObj.contains(Cardinal(nib->Fid)))
    return writeShapeObj(longCode, *nib, shortCache);
  SEvPenShapeID rec;
  makePenShapeID(rec, *nib);
  return writeStatusRec(shortCode, rec, shortCache);
}

int CEventRecorder::writePen4Shape() {
  return writeShapeStatus(45, 44, enbPen4Param, cache.pen4ShapeID);
}
int CEventRecorder::writePen5Shape() {
  return writeShapeStatus(75, 74, enbPen5Param, cache.pen5ShapeID);
}
int CEventRecorder::writeBrush6Shape() {
  return writeShapeStatus(180, 179, enbNone, cache.FBrush6ShapeId);
}
// This and the two wrappers below write the long form even if the nib is already in
// mapPenShapeObj; the map entry then moves to the new packet.
int CEventRecorder::writePen4ShapeObj(const CPenShapeObj& obj) {
  return writeShapeObj(44, obj, cache.pen4ShapeID);
}
int CEventRecorder::writePen5ShapeObj(const CPenShapeObj& obj) {
  return writeShapeObj(74, obj, cache.pen5ShapeID);
}
int CEventRecorder::writeBrush6ShapeObj(const CPenShapeObj& obj) {
  return writeShapeObj(179, obj, cache.FBrush6ShapeId);
}

// The long form: the nib's record and its LH5-packed image. Only an image nib has one.
int CEventRecorder::writeShapeObj(Byte longCode, const CPenShapeObj& obj,
                                  SEvPenShapeID& shortCache) {
  if (obj.shapeType != pstImage || !obj.hasImage()) return 2;
  const sSize size = obj.imageSize();
  // Widened before multiplying, so the product is not computed in the 32-bit type of the sides.
  const std::size_t raw = std::size_t(size.x) * std::size_t(size.y);
  std::vector<Byte> image;
  Cardinal packed = 0;
  // The channel's rows lie bottom row first, as the stream carries them.
  if (!packImage(obj.shapeCH->Buffer(), raw, image, packed)) return 2;
  // Bytes not filled below, such as 6 to 7 and 12 to 19, stay zero. The offsets are the stream
  // layout and must not move.
  Byte fixed[40] = {};
  const Word zoom = Word(obj.zoomRate), zMin = Word(obj.zoomRng.min), zMax = Word(obj.zoomRng.max);
  const Cardinal rawBytes = Cardinal(raw), varLen = Cardinal(image.size());
  std::memcpy(fixed, &obj.Fid, 4);
  std::memcpy(fixed + 4, &zoom, 2);
  std::memcpy(fixed + 8, &zMin, 2);
  std::memcpy(fixed + 10, &zMax, 2);
  std::memcpy(fixed + 20, &size.x, 4);
  std::memcpy(fixed + 24, &size.y, 4);
  std::memcpy(fixed + 28, &rawBytes, 4);
  // The packed size without padding, while varLen counts the bytes that follow. For 101 packed
  // bytes these are 101 and 102, since packImage pads to an even length.
  std::memcpy(fixed + 32, &packed, 4);
  std::memcpy(fixed + 36, &varLen, 4);
  const eEvEnb flag = longCode == 44   ? enbPen4ShapeID
                      : longCode == 74 ? enbPen5ShapeID
                                       : enbBrush6ShapeID;
  // Taken before the push, so the map gets the position where this packet starts.
  const Cardinal start = curLength;
  // Cleared first, so a failed push leaves the nib ID marked as not recorded; the map and the
  // short cache are then untouched too.
  evEnbStat.clear(flag);
  if (!pushPacket(0, longCode, fixed, sizeof fixed, image.data(), varLen)) return 2;
  mapPenShapeObj[Cardinal(obj.Fid)] = start;
  makePenShapeID(shortCache, obj);
  evEnbStat.set(flag);
  return 1;
}

// ---- version-4 and version-5 pens ----

int CEventRecorder::writePen4Status() { return writePenRenderStatus(PAINT_LEVEL_kX4); }
int CEventRecorder::writePen5Status() { return writePenRenderStatus(PAINT_LEVEL_kX5); }

int CEventRecorder::writePenRenderStatus(ePaintLevel level) {
  const bool v5 = level == PAINT_LEVEL_kX5;
  const SPenRenderState* r = v5 ? ownerPenRender5 : ownerPenRender;
  // A missing render state, paper or stroke is a failure here, not an empty status, so the begin
  // of the stroke is refused.
  if (!r || !ownerPaper || !ownerStroke) return 2;
  const Byte base = v5 ? 64 : 48;  // map code; the others follow at fixed distances
  int result = 0;
  // Folds each writer's answer into the total: 1 is remembered, 0 changes nothing and 2 ends the
  // sequence. Packets written before a 2 remain written.
  auto step = [&](int w) {
    if (w == 1) result = 1;
    return w != 2;
  };
  const SEvPenMap map{Word(r->grade.mapType), Word(r->grade.flatRate), Word(r->grade.addRate), 0};
  if (!step(writeStatusRec(base, map, v5 ? cache.pen5Map : cache.pen4Map))) return 2;
  // Only version 5 has a separate colour packet.
  if (v5) {
    const SEvPen5Color col{r->color.fgCol.word(), r->color.bgCol.word()};
    if (!step(writeStatusRec(65, col, cache.pen5Color))) return 2;
  }
  const CPenShapeObj* nib = ownerTools ? ownerTools->getSelectPenNib() : nullptr;
  // Must stay ahead of the nib packet, because writeShapeStatus answers 2 while the parameter flag
  // is clear. Without a selected nib the shape type is sent as 0.
  const SEvPenParam param{Word(r->pen.radius),
                          Word(r->pen.radiusMin),
                          Word(r->pen.flatRate),
                          Word(r->pen.degree),
                          Byte(nib ? nib->shapeType : 0),
                          0,
                          0};
  if (!step(writeStatusRec(Byte(v5 ? 66 : 52), param, v5 ? cache.pen5Param : cache.pen4Param)))
    return 2;
  const SEvPenAttrEx attr{r->attr.antiOff, 0, 0, 0, 0};
  if (!step(writeStatusRec(Byte(v5 ? 67 : 53), attr, v5 ? cache.pen5Attr : cache.pen4Attr)))
    return 2;
  if (!step(v5 ? writePen5Shape() : writePen4Shape())) return 2;
  // The first byte carries the render type (the flow-alpha switch of pencils).
  const SEvPenRenderMode mode{r->render.renderType,
                              r->render.renderMode,
                              r->render.subRenderMode,
                              r->render.shapeMode,
                              0,
                              0};
  if (!step(writeStatusRec(Byte(v5 ? 68 : 56), mode,
                           v5 ? cache.pen5RenderMode : cache.pen4RenderMode)))
    return 2;
  const SEvPenRenderParam rp{Cardinal(r->render.param1.all), Cardinal(r->render.param2.all),
                             Cardinal(r->render.param3.all), 0};
  if (!step(writeStatusRec(Byte(v5 ? 69 : 57), rp,
                           v5 ? cache.pen5RenderParam : cache.pen4RenderParam)))
    return 2;
  // Bit 0 is gradation and bit 1 is tone, so a stroke using both sends 3.
  const SEvPenRenderOpt opt{
      Word((ownerStroke->m_bUseGradation ? 1 : 0) | (ownerStroke->m_bUseTone ? 2 : 0)), 0};
  if (!step(
          writeStatusRec(Byte(v5 ? 70 : 58), opt, v5 ? cache.pen5RenderOpt : cache.pen4RenderOpt)))
    return 2;
  const SStrokeParam sp = ownerPaper->getStrokeParam(level);
  // Pressure on the radius sets bit 0 and on the opacity bit 1; opacity alone gives 2.
  const Word flags = Word((sp.enbPrsRadius ? 1 : 0) | (sp.enbPrsOpaque ? 2 : 0));
  if (v5) {
    const SEvPen5StrokeParam rec{flags,
                                 Word(sp.opaque),
                                 Word(sp.strokeVersion),
                                 Word(sp.prsGamma),
                                 Word(sp.spacing),
                                 Word(sp.everyFreqR),
                                 Word(sp.highDensityR),
                                 Byte(sp.smooth),
                                 sp.interpolateType,
                                 0,
                                 0,
                                 0,
                                 0};
    if (!step(writeStatusRec(71, rec, cache.pen5StrokeParam))) return 2;
  } else {
    // The version-4 record has no stroke version, smoothing or interpolation; zero stands where
    // version 5 puts the stroke version.
    const SEvPen4StrokeParam rec{flags,
                                 Word(sp.opaque),
                                 0,
                                 Word(sp.prsGamma),
                                 Word(sp.spacing),
                                 Word(sp.everyFreqR),
                                 Word(sp.highDensityR),
                                 0};
    if (!step(writeStatusRec(60, rec, cache.pen4StrokeParam))) return 2;
  }
  return result;
}

}  // namespace vg
