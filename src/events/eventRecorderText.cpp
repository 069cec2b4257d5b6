// Text-layer packets: creation of a text layer (35), the font and text of the older text tool
// (34, 33), and the character list of the current one (46, then one 47 or 96 per character).
#include <cstring>

#include "events/eventRecorder.h"
#include "layers/fontList.h"
#include "layers/textCharRecord.h"

namespace vg {

bool CEventRecorder::writeCreateTextLayer(Integer idx, Integer w, Integer h, Byte lm, Byte trn) {
  if (!canRecord()) return false;
  // Index at 0, width at 2, height at 6, then lm and trn; the last two bytes stay zero. The sizes
  // fall on unaligned offsets, hence memcpy.
  Byte rec[14] = {};
  const Word i = Word(idx);
  std::memcpy(rec, &i, 2);
  std::memcpy(rec + 2, &w, 4);
  std::memcpy(rec + 6, &h, 4);
  rec[10] = lm;
  rec[11] = trn;
  // Held only while the packet is pushed, and cleared again whether or not that succeeds.
  evEnbStat.set(enbTextLayer);
  const bool ok = pushPacket(0, 35, rec, sizeof rec);
  evEnbStat.clear(enbTextLayer);
  return ok;
}

bool CEventRecorder::writeFontAttr(const SEvLogFontW* lf, Word spac, Word lead) {
  if (!canRecord() || !lf) return false;
  SEvFontAttr rec{};
  rec.lfont = *lf;
  rec.spacing = spac;
  rec.leading = lead;
  // Cleared before the push and set after it, so a failure leaves the font marked as not recorded
  // and the cache keeps its old content.
  evEnbStat.clear(enbFontAttr);
  if (!pushPacket(0, 34, &rec, sizeof rec)) return false;
  std::memcpy(cache.fontAttr.data(), &rec, sizeof rec);
  evEnbStat.set(enbFontAttr);
  return true;
}

bool CEventRecorder::writeFontText(const char16_t* text) {
  if (!canRecord()) return false;
  // A null pointer is recorded as empty text, whose variable part is just the two zero bytes.
  std::u16string s = text ? std::u16string(text) : std::u16string();
  // The byte length with its terminating zero must fit the 16-bit length field.
  const std::size_t bytes = 2 * s.size() + 2;
  // 32766 code units need 65534 bytes and pass; 32767 need 65536 and are refused.
  if (bytes > 0xFFFF) return false;
  // Zero-filled, so the last two bytes are already the terminator. The loop writes low byte first
  // whatever the machine's byte order.
  std::vector<Byte> var(bytes, 0);
  for (std::size_t i = 0; i < s.size(); ++i) {
    var[2 * i] = Byte(s[i]);
    var[2 * i + 1] = Byte(s[i] >> 8);
  }
  const Word len = Word(bytes);
  evEnbStat.clear(enbFontText);
  if (!pushPacket(0, 33, &len, sizeof len, var.data(), Cardinal(bytes))) return false;
  cache.fontText = std::move(s);
  evEnbStat.set(enbFontText);
  return true;
}

bool CEventRecorder::writeFontAttr2(Word idx, Word length, Byte align, Byte vert, Byte mask) {
  if (!canRecord()) return false;
  SEvTextData rec{};
  rec.idx = idx;
  rec.length = length;
  rec.align = align;
  rec.vert = vert;
  rec.mask = mask;
  return pushPacket(0, 46, &rec, sizeof rec);
}

void CEventRecorder::makeFontAttr2(SEvTextData& rec, Word idx, const TFontList& list,
                                   Byte initVer) {
  rec = SEvTextData{};
  rec.idx = idx;
  // Keeps the low 16 bits of the count, so callers must limit the list themselves, as
  // pushEventLayerDrawText does.
  rec.length = Word(list.count());
  rec.align = Byte(list.FAlign);
  rec.vert = list.FVert ? 1 : 0;
  rec.mask = list.FMask ? 1 : 0;
  rec.resv2 = initVer;
}

bool CEventRecorder::writeFontAttr2(Word idx, const TFontList& list, Byte initVer) {
  if (!canRecord()) return false;
  SEvTextData rec;
  makeFontAttr2(rec, idx, list, initVer);
  return pushPacket(0, 46, &rec, sizeof rec);
}

bool CEventRecorder::pushEventLayerDrawText(Integer idx, Integer w, Integer h, TPoint dstPos,
                                            const sBox& box, const TFontList& text, bool vert,
                                            bool isNewLayer, bool isTargetMask) {
  // The sequence is an optional layer creation, the list header, one packet per character and the
  // closing event. The header's count has 16 bits: 65536 characters would be announced as 0.
  if (!canRecord() || text.count() > 0xFFFF) return false;
  if (isNewLayer && !writeCreateTextLayer(idx, w, h, LM_STD, 255)) return false;
  if (!writeFontAttr2(Word(idx), Word(text.count()), Byte(text.FAlign), vert ? 1 : 0,
                      isTargetMask ? 1 : 0))
    return false;
  for (Integer k = 0; k < text.count(); ++k)
    if (!writeFontText2(*text.get(k), 47)) return false;
  // Position in the first 8 bytes and box in the next 16; the last four stay zero.
  Byte rec[28] = {};
  std::memcpy(rec, &dstPos, 8);
  std::memcpy(rec + 8, &box, 16);
  return pushEvent(4, isTargetMask ? 71 : 68, rec, sizeof rec);
}

Integer CEventRecorder::getFontText2DataLength(const TEditTextData* data) {
  if (!data) return 0;
  // Must match the size makeFontText2 allocates: the fixed record plus one fixed-size entry per
  // outline segment.
  return Integer(kCharRecordBytes + data->outline.size() * kOutlineSegmentBytes);
}

bool CEventRecorder::makeFontText2(std::vector<Byte>& dyn, const TEditTextData& data,
                                   const std::string& codePage) {
  const std::int64_t outline = charOutlineBytes(data);
  if (outline < 0) return false;  // the 16-bit count cannot tell this outline's length
  try {
    dyn.assign(kCharRecordBytes + std::size_t(outline), 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  // The outline goes directly behind the fixed record; writeFontText2 splits the buffer at that
  // same offset.
  if (!packCharRecord(data, dyn.data(), codePage)) return false;
  packOutline(data.outline, dyn.data() + kCharRecordBytes);
  return true;
}

bool CEventRecorder::writeFontText2(const TEditTextData& obj, Integer code) {
  if (!canRecord()) return false;
  std::vector<Byte> dyn;
  if (!makeFontText2(dyn, obj, legacyCodePage)) return false;
  // A character without an outline still sends its record, with a variable part of length zero.
  return pushPacket(0, Byte(code), dyn.data(), Cardinal(kCharRecordBytes),
                    dyn.data() + kCharRecordBytes, Cardinal(dyn.size() - kCharRecordBytes));
}

}  // namespace vg
