// The information packets and the paper events: creation, colour, size, resolution, crop,
// whole-canvas commands, merges and visibility of all layers, and the marks where a recording
// begins and ends.
#include <chrono>
#include <cstring>

#include "events/eventRecorder.h"
#include "layers/fontList.h"

namespace vg {
namespace {

// The civil date of a day count since 1970-01-01 (proleptic Gregorian).
void civilFromDays(std::int64_t z, Integer& y, Integer& m, Integer& d) {
  // Moves day zero from 1970-01-01 to 0000-03-01. With years starting in March the leap day falls
  // last, so month lengths follow one formula. Day 0 becomes 719468.
  z += 719468;
  // An era is 400 years, or 146097 days. C++ division truncates toward zero, so negative values
  // are first lowered by 146096 to round down; doe then stays within 0 to 146096.
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  // Takes the leap days out before dividing by 365, giving a year of 0 to 399 within the era. Day
  // 0 has doe 135080, hence (135080 - 92 + 3 - 0) / 365 = 369.
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Months count from March as 0, and 153 is the number of days in five months running from March.
  // For day 0, doy is 306, so mp is 10, which the lines below turn into day 1 of month 1.
  const std::int64_t mp = (5 * doy + 2) / 153;
  d = Integer(doy - (153 * mp + 2) / 5 + 1);
  m = Integer(mp < 10 ? mp + 3 : mp - 9);
  // January and February close the March-based year, so they belong to the next civil one: 369 + 4
  // * 400 + 1 = 1970.
  y = Integer(yoe + era * 400 + (m <= 2 ? 1 : 0));
}

SEvInfoSysTime utcNow() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::int64_t ms = duration_cast<milliseconds>(now.time_since_epoch()).count();
  // Rounds down for times before 1970 as well: ms = -1 gives day -1 and msOfDay 86399999, so the
  // time fields below never go negative.
  const std::int64_t days = (ms >= 0 ? ms : ms - 86399999) / 86400000;
  const std::int64_t msOfDay = ms - days * 86400000;
  Integer y, m, d;
  civilFromDays(days, y, m, d);
  SEvInfoSysTime t{};
  t.wYear = Word(y);
  t.wMonth = Word(m);
  // days % 7 can be as low as -6, and adding 11 (4 + 7) keeps the sum positive. Day 0 gives 4, and
  // day -1 gives 10 % 7 = 3, a Wednesday.
  t.wDayOfWeek = Word(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday (4)
  t.wDay = Word(d);
  t.wHour = Word(msOfDay / 3600000);
  t.wMinute = Word(msOfDay / 60000 % 60);
  t.wSecond = Word(msOfDay / 1000 % 60);
  t.wMilliseconds = Word(msOfDay % 1000);
  return t;
}

// Appends the raw bytes of the arguments from left to right with no padding between them. Argument
// order and type therefore are the packet layout: callers cast to Word or Byte to set a field's
// width, and a dropped cast would shift all that follows.
template <class... T>
std::vector<Byte> packBytes(const T&... fields) {
  std::vector<Byte> out;
  (
      [&] {
        const auto* p = reinterpret_cast<const Byte*>(&fields);
        out.insert(out.end(), p, p + sizeof fields);
      }(),
      ...);
  return out;
}

}  // namespace

bool CEventRecorder::writeInfoSysTime() {
  // The time is kept in the cache, and the packet is written from that copy, so the two hold the
  // same value.
  cache.infoSysTime = utcNow();
  return writeInfo(17, sizeof cache.infoSysTime, &cache.infoSysTime);
}

bool CEventRecorder::writeInfoAll() {
  // Not recording counts as success here, so a caller chaining with && is not stopped by it.
  if (!canRecord()) return true;
  return writeInfoSysTime();
}

bool CEventRecorder::pushEventBegin() {
  if (!canRecord()) return true;
  // Status and information go ahead of the begin mark, which has no body. The first failure stops
  // the chain, so the mark is not pushed after an incomplete preamble.
  return writeBasicStatus() && writeInfoAll() && pushEvent(kEvGroupPaper, kEvCodeBegin, nullptr, 0);
}

bool CEventRecorder::pushEventFin() {
  if (!canRecord()) return false;
  if (!pushEvent(kEvGroupPaper, kEvCodeFin, nullptr, 0)) return false;
  // The state moves to esEnd only once the closing mark has been pushed; after a failure it stays
  // as it was.
  curStatus = esEnd;
  return true;
}

bool CEventRecorder::pushEventCreatePaper(Integer pw, Integer ph, Integer lw, Integer lh) {
  if (!canRecord()) return true;
  const auto b = packBytes(pw, ph, lw, lh);
  // Creation is preceded by the control status, where the other paper events in these methods use
  // the basic status.
  return writeControlStatus() && pushEvent(kEvGroupPaper, 0, b.data(), Cardinal(b.size()));
}

bool CEventRecorder::pushEventCreatePaperEx(Integer pw, Integer ph, Integer lw, Integer lh,
                                            Integer dpi, bool ctp, bool ltp, Word verRuler) {
  if (!canRecord()) return true;
  // The flag bytes hold 255 for false.
  const Byte canvas = ctp ? 0 : 255, layer = ltp ? 0 : 255;
  const Cardinal zero = 0;
  // Five Integers, two flag bytes, a Word and a zero Cardinal: 20 + 2 + 2 + 4 = 28 bytes.
  const auto b = packBytes(pw, ph, lw, lh, dpi, canvas, layer, verRuler, zero);
  return writeControlStatus() && pushEvent(kEvGroupPaper, 8, b.data(), Cardinal(b.size()));
}

bool CEventRecorder::pushEventPaperColor(Cardinal col) {
  if (!canRecord()) return false;
  return writeBasicStatus() && pushEvent(kEvGroupPaper, 1, &col, 4);
}

bool CEventRecorder::pushEventResize(Integer w, Integer h, Byte place, Integer ver) {
  if (!canRecord()) return false;
  // The version is cut to one byte and follows place, unlike the resolution events, which send it
  // as a leading Word.
  const auto b = packBytes(place, Byte(ver), w, h);
  return writeBasicStatus() && pushEvent(kEvGroupPaper, 37, b.data(), Cardinal(b.size()));
}

bool CEventRecorder::writeResolutionEvent(Integer w, Integer h, Integer ver, Byte code) {
  if (!canRecord()) return false;
  if (!writeBasicStatus()) return false;
  // Every layer that has a text list sends its font attributes under the layer index, then its
  // non-null texts, all ahead of the resolution event. Without an owner paper the event goes out
  // alone; a failed text packet stops before it.
  if (ownerPaper) {
    for (Integer i = 0; i < ownerPaper->getLayerCount(); ++i) {
      const TFontList* list = ownerPaper->getTextList(i);
      if (!list) continue;
      if (!writeFontAttr2(Word(i), *list, 1)) return false;
      for (Integer k = 0; k < list->count(); ++k)
        if (const TEditTextData* t = list->get(k); t && !writeFontText2(*t)) return false;
    }
  }
  const auto b = packBytes(Word(ver), w, h);
  return pushEvent(kEvGroupPaper, code, b.data(), Cardinal(b.size()));
}

// The three resolution methods differ only in the code they send: 3, 9 or 39.
bool CEventRecorder::pushEventResolutionOld(Integer w, Integer h, Integer ver) {
  return writeResolutionEvent(w, h, ver, 3);
}
bool CEventRecorder::pushEventResolutionHQ(Integer w, Integer h, Integer ver) {
  return writeResolutionEvent(w, h, ver, 9);
}
bool CEventRecorder::pushEventResolutionHQ2(Integer w, Integer h, Integer ver) {
  return writeResolutionEvent(w, h, ver, 39);
}

bool CEventRecorder::pushEventGlobalCmd(Byte code) {
  if (!canRecord()) return false;
  return writeBasicStatus() && pushEvent(kEvGroupPaper, code, nullptr, 0);
}

bool CEventRecorder::pushEventGlobalData2(Byte code, Integer idx, Word d0, Cardinal d1,
                                          Cardinal d2) {
  if (!canRecord()) return false;
  const auto b = packBytes(Word(idx), d0, d1, d2);
  return writeBasicStatus() && pushEvent(kEvGroupPaper, code, b.data(), Cardinal(b.size()));
}

bool CEventRecorder::pushEventGlobalVis(Integer idx, Integer dt, Byte code) {
  // ok stays false when not recording, and there is no early return, so the clear below still
  // runs.
  bool ok = false;
  if (canRecord()) {
    const auto b = packBytes(Word(idx), Word(dt));
    ok = writeBasicStatus() && pushEvent(kEvGroupPaper, code, b.data(), Cardinal(b.size()));
  }
  // The next event names its target again.
  evEnbStat.clear(enbTrgtObj);
  return ok;
}

bool CEventRecorder::pushEventCrop(Integer idx, const sBox& bx) {
  if (!canRecord()) return false;
  // Packed field by field this is 18 bytes; a plain struct would normally gain two bytes of
  // padding after the Word.
  const auto b = packBytes(Word(idx), bx.x, bx.y, bx.w, bx.h);
  return writeBasicStatus() && pushEvent(kEvGroupPaper, 6, b.data(), Cardinal(b.size()));
}

bool CEventRecorder::pushEventCropEx(Integer idx, const sBox& bx, Integer ver) {
  if (!canRecord()) return false;
  // Same body as code 6 with the version inserted after the index, 20 bytes in all.
  const auto b = packBytes(Word(idx), Word(ver), bx.x, bx.y, bx.w, bx.h);
  return writeBasicStatus() && pushEvent(kEvGroupPaper, 36, b.data(), Cardinal(b.size()));
}

}  // namespace vg
