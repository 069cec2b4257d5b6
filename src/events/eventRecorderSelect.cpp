// Fill packets (group 6), selection packets (group 10), channel results (group 13) and the
// colour-range settings (0/136). Each operation packet closes its event; fills and channel
// results depend on the colours, tone and gradient and write all status first, selections the
// basic status only.
#include <algorithm>
#include <cstring>
#include <memory>

#include "core/channel.h"
#include "document/filterRecords.h"
#include "events/eventRecorder.h"
#include "layers/maskMngr.h"

namespace vg {
namespace {

#pragma pack(push, 1)
// Used by codes 7 to 9. op holds the four option bytes in parameter order, and the closing zero
// brings the size to 16.
struct SEvFillSeed {
  Word idx;
  TPoint seedpos;
  Byte op[4];
  Word zero;
};
// Both points are always present: one the caller leaves out is sent as zeros, so the packet length
// does not depend on the arguments.
struct SEvFillCmd {
  Word idx;
  Cardinal col;
  TPointF p0, p1;
};
// The two-point layout with two flag bytes added at the end, so the first 22 bytes match
// SEvFillCmd.
struct SEvFillCmdAA {
  SEvFillCmd cmd;
  Byte antiAlias;
  Byte fillWithAlphaFixed;
};
// Followed by n points of 8 bytes. As n is a Word, pointBytes refuses longer lists.
struct SEvFillPoly {
  Word idx;
  Word n;
};
struct SEvFillPolyEx {
  Word idx;
  Word n;
  Byte antiAlias;
  Byte fillWithAlphaFixed;
};
struct SEvSelectCmd {
  Word idx;
  Word midx;
};
// d0 and d1 are passed through as given; what they mean depends on the code.
struct SEvSelectData2 {
  Word idx;
  Word midx;
  Integer d0, d1;
};
struct SEvSelectDraw {
  Word idx;
  Word midx;
  Byte mat;
  Byte zero;
  TPointF p0, p1;
};
struct SEvSelectDrawEx {
  SEvSelectDraw draw;
  Byte antiAlias;
  Byte zero;
};
// The eight-byte head is followed by n points, as in the polygon fills.
struct SEvSelectPoly {
  Word idx;
  Word midx;
  Byte mat;
  Byte zero;
  Word n;
};
struct SEvSelectPolyEx {
  SEvSelectPoly poly;
  Byte antiAlias;
  Byte zero;
};
struct SEvSelectTransform {
  TPointF corner[4];
  Byte simple;
  Byte resv;
};
// Followed by dataLen bytes of packed channel data. box says which part of the channel those bytes
// cover, and raw is their size once unpacked.
struct SEvAlpha {
  Word idx;
  Word midx;
  sSize size;
  TPoint seedpos;
  Byte kind;
  Byte mt;
  Byte op0;
  Byte op2;
  Word op1;
  sBox box;
  Cardinal dataLen;  // packed bytes rounded up to even
  Cardinal raw;      // w x h
  Cardinal packed;
};
// Repeats the fields of SEvAlpha and adds ofspos, eight zero bytes and a zero Word: 54 + 8 + 8 + 2
// = 72.
struct SEvAlphaEx {
  Word idx;
  Word midx;
  sSize size;
  TPoint ofspos;
  TPoint seedpos;
  Byte zero8[8];
  Byte kind;
  Byte mt;
  Byte op0;
  Byte op2;
  Word op1;
  Word zero;
  sBox box;
  Cardinal dataLen;
  Cardinal raw;
  Cardinal packed;
};
// Has no layer index or size, unlike the other two heads. The title's bytes come directly after
// it, ahead of the channel data.
struct SEvAlphaPaste {
  Word midx;
  sBox box;
  Byte kind;
  Byte mt;
  TPoint viewPos;
  Word titleLen;
  Cardinal raw;
  Cardinal packed;
  Cardinal dataLen;  // packed + titleLen, rounded up to even
  Byte zero[8];
};
#pragma pack(pop)
static_assert(sizeof(SEvFillSeed) == 16 && sizeof(SEvFillCmd) == 22 && sizeof(SEvFillCmdAA) == 24);
static_assert(sizeof(SEvFillPoly) == 4 && sizeof(SEvFillPolyEx) == 6);
static_assert(sizeof(SEvSelectCmd) == 4 && sizeof(SEvSelectData2) == 12);
static_assert(sizeof(SEvSelectDraw) == 22 && sizeof(SEvSelectDrawEx) == 24);
static_assert(sizeof(SEvSelectPoly) == 8 && sizeof(SEvSelectPolyEx) == 10);
static_assert(sizeof(SEvSelectTransform) == 34);
static_assert(sizeof(SEvAlpha) == 54 && sizeof(SEvAlphaEx) == 72 && sizeof(SEvAlphaPaste) == 50);

// The codes each writer carries, and the selection codes after which the target is named again.
// clang-format off
constexpr Byte kFillTwoPointCodes[] = {0, 1, 2, 5, 16};
constexpr Byte kSelectCmdCodes[] = {0, 1, 2, 3, 4, 5, 6, 11, 20, 21};
// Must stay a subset of kSelectCmdCodes, since a code missing there is refused before this list is
// read.
constexpr Byte kSelectCmdRetarget[] = {0, 2, 4, 5, 11};
constexpr Byte kSelectData2Codes[] = {7, 8, 9, 10, 13, 14, 23, 24, 25, 26, 34, 35};
// The same rule applies here with respect to kSelectData2Codes.
constexpr Byte kSelectData2Retarget[] = {7, 9, 23, 24, 34, 35};
constexpr Byte kSelectDrawCodes[] = {16, 17, 19};
// Group-13 codes and their kind bytes: the 54-byte head and the 72-byte head.
constexpr Byte kAlphaCodes[][2] = {{0, 0}, {4, 0}, {1, 1}, {16, 2}, {17, 3}, {32, 6}};
// Codes 16 and 17 stand in both tables with the same kinds, so the calling method, not the code,
// decides which head is sent.
constexpr Byte kAlphaExCodes[][2] = {{2, 4}, {5, 4}, {3, 5}, {16, 2}, {17, 3}};
// clang-format on

template <std::size_t N>
bool listed(const Byte (&list)[N], Byte code) {
  return std::find(list, list + N, code) != list + N;
}
// Looks a code up and stores its kind byte. On a miss kind is left untouched and false tells the
// caller to refuse the code.
template <std::size_t N>
bool kindOf(const Byte (&table)[N][2], Byte code, Byte& kind) {
  for (const auto& row : table)
    if (row[0] == code) {
      kind = row[1];
      return true;
    }
  return false;
}

TPointF pointOrZero(const TPointF* p) { return p != nullptr ? *p : TPointF{}; }

// The point list's bytes; false for a count outside a Word or a missing list.
bool pointBytes(Integer n, const TPointF* list, const Byte*& bytes, Cardinal& len) {
  // A null list is accepted when n is 0 and then gives a null pointer with length 0. The upper
  // limit also keeps the byte count small: 65535 points take 524280 bytes.
  if (n < 0 || n > 0xFFFF || (n > 0 && list == nullptr)) return false;
  bytes = reinterpret_cast<const Byte*>(list);
  len = Cardinal(n) * Cardinal(sizeof(TPointF));
  return true;
}

// Adds the lowest bit, so 7 becomes 8 and 8 stays 8.
Cardinal roundEven(Cardinal n) { return n + (n & 1); }

// Packs the channel's used box into data and its box and counts into the (packed) head.
template <class Head>
bool packChannelInto(const TChannel& ch, Head& rec, std::vector<Byte>& data) {
  // packChannel returns its results through references, and fields of a packed head may be
  // misaligned, so aligned locals take them first. The head is changed only when packing succeeds.
  sBox box;
  Cardinal raw = 0, packed = 0;
  if (!CEventRecorder::packChannel(ch, box, data, raw, packed)) return false;
  rec.box = box;
  rec.raw = raw;
  rec.packed = packed;
  return true;
}

// The fields both channel-result heads share.
template <class Head>
void setAlphaFields(Head& rec, Integer idx, Integer midx, const sSize& sz, eMaskAddType mt,
                    Byte op0, Word op1, Byte op2, const std::vector<Byte>& data) {
  rec.idx = Word(idx);
  rec.midx = Word(midx);
  rec.size = sz;
  rec.mt = Byte(mt);
  rec.op0 = op0;
  rec.op2 = op2;
  rec.op1 = op1;
  // Taken from the size of the packed data, so this must run after packChannelInto has filled it.
  rec.dataLen = Cardinal(data.size());
}

}  // namespace

// ---- group 6 ----

bool CEventRecorder::pushEventFillCmd(Integer idx, const TPoint& seedpos, Byte op0, Byte op1,
                                      Byte op2, Byte op3, Byte code) {
  // The code is tested first and status written last, so a refused call leaves no packets behind.
  if (code < 7 || code > 9 || !canRecord() || !writeAllStatus()) return false;
  const SEvFillSeed rec{Word(idx), seedpos, {op0, op1, op2, op3}, 0};
  return pushEvent(6, code, &rec, sizeof rec);
}

bool CEventRecorder::pushEventFillCmd(Integer idx, Cardinal col, const TPointF* p0,
                                      const TPointF* p1, Byte code) {
  if (!listed(kFillTwoPointCodes, code) || !canRecord() || !writeAllStatus()) return false;
  // Code 2 needs the gradient group in addition to the general status. Only a result of 2 stops
  // the event; any other lets it go on.
  if (code == 2 && writeGradGroup(true) == 2) return false;
  const SEvFillCmd rec{Word(idx), col, pointOrZero(p0), pointOrZero(p1)};
  return pushEvent(6, code, &rec, sizeof rec);
}

bool CEventRecorder::pushEventFillCmd(Integer idx, Cardinal col, const TPointF* p0,
                                      const TPointF* p1, bool antiAlias, bool fillWithAlphaFixed,
                                      Byte code) {
  // Codes 10 and 17 are absent from kFillTwoPointCodes, so the overload without flags refuses them
  // and this one refuses its codes.
  if ((code != 10 && code != 17) || !canRecord() || !writeAllStatus()) return false;
  const SEvFillCmdAA rec{{Word(idx), col, pointOrZero(p0), pointOrZero(p1)},
                         Byte(antiAlias ? 1 : 0),
                         Byte(fillWithAlphaFixed ? 1 : 0)};
  return pushEvent(6, code, &rec, sizeof rec);
}

bool CEventRecorder::pushEventFillPoly(Integer idx, Integer n, const TPointF* list, Byte code) {
  const Byte* bytes = nullptr;
  Cardinal len = 0;
  // The list is checked before any status is written. bytes then points into the caller's own
  // array, which must stay valid until pushEvent returns.
  if (code != 4 || !pointBytes(n, list, bytes, len) || !canRecord() || !writeAllStatus())
    return false;
  const SEvFillPoly rec{Word(idx), Word(n)};
  return pushEvent(6, code, &rec, sizeof rec, bytes, len);
}

bool CEventRecorder::pushEventFillPoly(Integer idx, Integer n, const TPointF* list, bool antiAlias,
                                       bool fillWithAlphaFixed, Byte code) {
  const Byte* bytes = nullptr;
  Cardinal len = 0;
  // Same order of checks as code 4; only the accepted codes and the two flag bytes in the head
  // differ.
  if ((code != 11 && code != 18) || !pointBytes(n, list, bytes, len) || !canRecord() ||
      !writeAllStatus())
    return false;
  const SEvFillPolyEx rec{Word(idx), Word(n), Byte(antiAlias ? 1 : 0),
                          Byte(fillWithAlphaFixed ? 1 : 0)};
  return pushEvent(6, code, &rec, sizeof rec, bytes, len);
}

// ---- group 10 ----

bool CEventRecorder::pushEventSelectCmd(Integer idx, Integer midx, Byte code) {
  if (!listed(kSelectCmdCodes, code) || !canRecord() || !writeBasicStatus()) return false;
  const SEvSelectCmd rec{Word(idx), Word(midx)};
  if (!pushEvent(10, code, &rec, sizeof rec)) return false;
  // Cleared only after the event was pushed, and only for listed codes: after code 0 the target is
  // named again, after code 1 it is not.
  if (listed(kSelectCmdRetarget, code)) evEnbStat.clear(enbTrgtObj);
  return true;
}

bool CEventRecorder::pushEventSelectCmdData2(Integer idx, Integer midx, Integer d0, Integer d1,
                                             Byte code) {
  if (!listed(kSelectData2Codes, code) || !canRecord() || !writeBasicStatus()) return false;
  const SEvSelectData2 rec{Word(idx), Word(midx), d0, d1};
  if (!pushEvent(10, code, &rec, sizeof rec)) return false;
  // Codes 7 and 9 clear the flag, while 8 and 10 leave it set.
  if (listed(kSelectData2Retarget, code)) evEnbStat.clear(enbTrgtObj);
  return true;
}

bool CEventRecorder::pushEventSelectDrawCmd(Integer idx, Integer midx, eMaskAddType mat,
                                            const TPointF* p0, const TPointF* p1, Byte code) {
  if (!listed(kSelectDrawCodes, code) || !canRecord() || !writeBasicStatus()) return false;
  const SEvSelectDraw rec{Word(idx), Word(midx), Byte(mat), 0, pointOrZero(p0), pointOrZero(p1)};
  return pushEvent(10, code, &rec, sizeof rec);
}

bool CEventRecorder::pushEventSelectDrawCmd(Integer idx, Integer midx, eMaskAddType mat,
                                            const TPointF* p0, const TPointF* p1, bool antiAlias,
                                            Byte code) {
  if (code != 27 || !canRecord() || !writeBasicStatus()) return false;
  // The inner braces fill the plain 22-byte layout, and the antialias flag and a zero follow it.
  const SEvSelectDrawEx rec{{Word(idx), Word(midx), Byte(mat), 0, pointOrZero(p0), pointOrZero(p1)},
                            Byte(antiAlias ? 1 : 0),
                            0};
  return pushEvent(10, code, &rec, sizeof rec);
}

bool CEventRecorder::pushEventSelectPoly(Integer idx, Integer midx, eMaskAddType mat, Integer n,
                                         const TPointF* list, Byte code) {
  const Byte* bytes = nullptr;
  Cardinal len = 0;
  // As with the fills, a bad list is refused before any status goes out, though here only the
  // basic status is needed.
  if (code != 18 || !pointBytes(n, list, bytes, len) || !canRecord() || !writeBasicStatus())
    return false;
  const SEvSelectPoly rec{Word(idx), Word(midx), Byte(mat), 0, Word(n)};
  return pushEvent(10, code, &rec, sizeof rec, bytes, len);
}

bool CEventRecorder::pushEventSelectPoly(Integer idx, Integer midx, eMaskAddType mat, Integer n,
                                         const TPointF* list, bool antiAlias, Byte code) {
  const Byte* bytes = nullptr;
  Cardinal len = 0;
  if (code != 28 || !pointBytes(n, list, bytes, len) || !canRecord() || !writeBasicStatus())
    return false;
  const SEvSelectPolyEx rec{
      {Word(idx), Word(midx), Byte(mat), 0, Word(n)}, Byte(antiAlias ? 1 : 0), 0};
  return pushEvent(10, code, &rec, sizeof rec, bytes, len);
}

bool CEventRecorder::pushEventSelectFreeTransform(const TPointF& toplft, const TPointF& toprht,
                                                  const TPointF& btmrht, const TPointF& btmlft,
                                                  bool simple, Byte code) {
  if (code != 32 || !canRecord() || !writeBasicStatus()) return false;
  // The corners go round the shape from top left by way of top right and bottom right to bottom
  // left. The packet holds no index.
  const SEvSelectTransform rec{{toplft, toprht, btmrht, btmlft}, Byte(simple ? 1 : 0), 0};
  return pushEvent(10, code, &rec, sizeof rec);
}

// ---- group 13 ----

bool CEventRecorder::packChannel(const TChannel& ch, sBox& box, std::vector<Byte>& out,
                                 Cardinal& raw, Cardinal& packed) {
  sRect r;
  // findRect answers false when the channel has nothing in use, so an empty channel is reported as
  // a failure and not packed as a zero-sized box.
  if (!validChannel(&ch) || !ch.findRect(&r)) return false;
  // The far edges are exclusive: x0 = 2 and x1 = 5 give a width of 3, covering columns 2, 3 and 4.
  box = {r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0};
  // Widened before multiplying, so where size_t has 64 bits a 70000 x 70000 box gives 4900000000
  // without wrapping. The next line then refuses it, because raw is a 32-bit count.
  const std::size_t w = std::size_t(box.w), n = w * std::size_t(box.h);
  if (n > 0xFFFFFFFFu) return false;
  // Every byte is copied in: no zero fill first.
  std::unique_ptr<Byte[]> captured;
  // Turns a failed allocation into a false result, so a very large selection does not throw out of
  // the recorder from here.
  try {
    captured = std::make_unique_for_overwrite<Byte[]>(n);
  } catch (...) {
    return false;
  }
  // Copies row by row, since the box may be narrower than the channel. The result is w x h bytes
  // with no gaps between rows.
  for (Integer y = 0; y < box.h; ++y)
    std::memcpy(captured.get() + std::size_t(y) * w, ch.at(box.x, box.y + y), w);
  raw = Cardinal(n);
  return packImage(captured.get(), n, out, packed);
}

bool CEventRecorder::pushEventAlpha(Integer idx, Integer midx, const sSize& sz,
                                    const TPoint* seedpos, const TChannel& ch, eMaskAddType mt,
                                    Byte op0, Word op1, Byte op2, Byte code) {
  SEvAlpha rec{};
  // kindOf fills rec.kind while it tests the code, so the code table is the only place that ties
  // the two together.
  if (!kindOf(kAlphaCodes, code, rec.kind) || !canRecord() || !writeAllStatus()) return false;
  std::vector<Byte> data;
  if (!packChannelInto(ch, rec, data)) return false;
  setAlphaFields(rec, idx, midx, sz, mt, op0, op1, op2, data);
  // A missing seed point is sent as a value-initialised one, which keeps the head at its fixed
  // size.
  rec.seedpos = seedpos != nullptr ? *seedpos : TPoint{};
  return pushEvent(13, code, &rec, sizeof rec, data.data(), rec.dataLen);
}

bool CEventRecorder::pushEventAlphaEx(Integer idx, Integer midx, const sSize& sz,
                                      const TPoint& ofspos, const TPoint& seedpos,
                                      const TChannel& ch, eMaskAddType mt, Byte op0, Word op1,
                                      Byte op2, Byte code) {
  SEvAlphaEx rec{};
  // Uses the second table, so codes 0, 1, 4 and 32 are refused here although pushEventAlpha takes
  // them.
  if (!kindOf(kAlphaExCodes, code, rec.kind) || !canRecord() || !writeAllStatus()) return false;
  std::vector<Byte> data;
  if (!packChannelInto(ch, rec, data)) return false;
  setAlphaFields(rec, idx, midx, sz, mt, op0, op1, op2, data);
  rec.ofspos = ofspos;
  rec.seedpos = seedpos;
  return pushEvent(13, code, &rec, sizeof rec, data.data(), rec.dataLen);
}

bool CEventRecorder::pushEventAlphaPaste(Integer AMaskIdx, const TChannel& ACh,
                                         eMaskAddType AMatType, const TPoint* AViewPos,
                                         const std::u16string& ATitle, Byte code) {
  SEvAlphaPaste rec{};
  std::vector<Byte> tail;
  Word titleLen = 0;
  // The title is converted before the status is written, so a title that cannot be stored leaves
  // no status behind. titleLen is a local for the same alignment reason as in packChannelInto.
  if (code != 33 || !canRecord() || !appendWideName(ATitle, tail, titleLen) || !writeAllStatus())
    return false;
  rec.titleLen = titleLen;
  std::vector<Byte> data;
  if (!packChannelInto(ACh, rec, data)) return false;
  rec.midx = Word(AMaskIdx);
  rec.kind = 7;
  rec.mt = Byte(AMatType);
  rec.viewPos = AViewPos != nullptr ? *AViewPos : TPoint{};
  // The title's length is counted in here as well: packed = 11 and titleLen = 4 give 15, rounded
  // up to 16.
  rec.dataLen = roundEven(rec.packed + rec.titleLen);
  // The title, then the data area: the packed bytes and zeros to its length.
  data.resize(rec.packed);
  tail.insert(tail.end(), data.begin(), data.end());
  // Zero-fills up to titleLen + dataLen. With the numbers above that is 4 + 16 = 20 bytes: 4 of
  // title, 11 packed and 5 zeros.
  tail.resize(std::size_t(rec.titleLen) + rec.dataLen, 0);
  return pushEvent(13, code, &rec, sizeof rec, tail.data(), Cardinal(tail.size()));
}

bool CEventRecorder::pushEventAlphaFont(Integer idx, Integer midx, const sSize& sz,
                                        const TChannel& ch, eMaskAddType mt, const SEvLogFontW* lf,
                                        Word spac, Word lead, const char16_t* text, Byte code) {
  if ((code != 16 && code != 17) || !canRecord()) return false;
  // The font attributes and the text are written ahead of the channel result, which then closes
  // the event. If either fails, no result is pushed.
  if (!writeFontAttr(lf, spac, lead) || !writeFontText(text)) return false;
  return pushEventAlpha(idx, midx, sz, nullptr, ch, mt, 0, 0, 0, code);
}

bool CEventRecorder::writeColorRange(const SColorMask& cm, const SPicCol* cols) {
  // Refuses a negative or oversized count before it is used in the length below, and a missing
  // list when there are colours to copy.
  if (cm.cnt < 0 || cm.cnt > 0xFFFF || (cm.cnt > 0 && cols == nullptr)) return false;
  const Cardinal n = Cardinal(cm.cnt);
  const Cardinal len = Cardinal(sizeof(SColorMask)) + n * Cardinal(sizeof(SPicCol));
  std::vector<Byte> body(len);
  std::memcpy(body.data(), &cm, sizeof cm);
  if (n > 0) std::memcpy(body.data() + sizeof cm, cols, n * sizeof(SPicCol));
  // The four-byte head is the body's own length. The body is the SColorMask followed by its cnt
  // colours.
  return pushPacket(0, 136, &len, 4, body.data(), len);
}

bool CEventRecorder::pushEventAlphaColorRange(Integer idx, Integer midx, const sSize& sz,
                                              const TChannel& ch, eMaskAddType mt,
                                              const SColorMask& cm, const SPicCol* cols) {
  sRect r;
  // An empty result records nothing, not even the settings.
  if (!canRecord() || !validChannel(&ch) || !ch.findRect(&r)) return false;
  if (!writeColorRange(cm, cols)) return false;
  // Code 32 maps to kind 6 in kAlphaCodes. A colour range has no seed point or options, so those
  // fields are sent as zero.
  return pushEventAlpha(idx, midx, sz, nullptr, ch, mt, 0, 0, 0, 32);
}

}  // namespace vg
