// Replay of the fill packets (group 6), the selection packets (group 10) and the channel
// results (group 13). Each packet is read whole (its length from the packet table) and checked
// before the document's operation runs with recording and undo off. A channel result is decoded
// into the flow image's alpha plane at its box and the operation applies that coverage, so a
// seed fill, magic wand or colour range replays the recorded result whatever the layer holds.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "codec/chunkUtil.h"
#include "codec/lh5.h"
#include "core/channel.h"
#include "core/vch.h"
#include "document/colorMask.h"
#include "document/filterRecords.h"
#include "document/flowImage.h"
#include "events/eventPlayer.h"
#include "layers/maskData.h"
#include "layers/maskMngr.h"

namespace vg {
namespace {

// clang-format off
constexpr Byte kPlayFillCodes[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 16, 17, 18, 21};
// Codes 29, 30 and 31 are absent, so playable refuses them before their body is read. A code added
// here also needs a branch in one of the four handlers that playSelectGroup chooses from; without
// one it ends in playSelectCmd, whose last default returns false.
constexpr Byte kPlaySelectCodes[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16,
                                     17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 32, 33, 34,
                                     35};
// Code 33 goes to playAlphaPaste and the rest to playAlphaCoverage. The switch there handles 32 as
// its default, so a code added here without a case of its own would be replayed as a colour-range
// commit.
constexpr Byte kPlayAlphaCodes[] = {0, 1, 2, 3, 4, 5, 16, 17, 32, 33};
// clang-format on

// A lowered side limit holds for a grown selection as for every creation: the grow by n makes
// an image of the old one's size or of its used rectangle widened by n on every side, whichever
// is larger. Without a lowered limit (or without an image to grow) the command decides.
bool grownSelectionFits(const CMaskData* md, Integer n, Integer ALimit) {
  if (ALimit >= kMaxPaperSide || !maskHasImage(md)) return true;
  const CBlockVCH* S = md->Image();
  sRect r{};
  // When no used rectangle is found, the whole image counts as used, which gives the larger and so
  // the stricter estimate.
  if (!S->findRect(&r)) r = {0, 0, S->Width(), S->Height()};
  // The sums are made in 64 bits so that a large n cannot wrap. With an image 1000 wide, a used
  // part 900 wide and n = 80, the result is max(1000, 1060) = 1060, which a limit of 1050 refuses;
  // with n = 40 it is max(1000, 980) = 1000, which passes.
  const std::int64_t w = std::max<std::int64_t>(S->Width(), std::int64_t(rectW(r)) + 2 * n);
  const std::int64_t h = std::max<std::int64_t>(S->Height(), std::int64_t(rectH(r)) + 2 * n);
  return w <= ALimit && h <= ALimit;
}

template <std::size_t N>
bool playable(const Byte (&list)[N], Byte code) {
  return std::find(list, list + N, code) != list + N;
}

// Reads x at the offset and y four bytes on, with no bounds check of its own. The caller must know
// that eight bytes are there, either from the packet's fixed length or from the test in
// readPoints.
TPointF pointAt(const Byte* p, std::size_t at) {
  return {fieldAt<Single>(p, at), fieldAt<Single>(p, at + 4)};
}

// n points at offset at of the body; false when the body does not hold them all.
bool readPoints(const std::vector<Byte>& body, std::size_t at, std::size_t n,
                std::vector<TPointF>& out) {
  // The size is tested before the resize, in 64 bits so the product cannot wrap. Three points at
  // offset 4 need 4 + 24 = 28 bytes; a longer body passes and its tail is ignored.
  if (std::uint64_t(at) + std::uint64_t(n) * 8 > body.size()) return false;
  out.resize(n);
  for (std::size_t i = 0; i < n; ++i) out[i] = pointAt(body.data(), at + 8 * i);
  return true;
}

// Must run before a packet byte is cast to eMaskAddType, because the cast itself accepts any
// value. matAnd is the highest mode let through.
bool addTypeOk(Byte mat) { return mat <= matAnd; }

}  // namespace

// ---- group 6 ----

bool CEventPlayer::playFillGroup(Byte code) {
  if (!playable(kPlayFillCodes, code)) return false;
  std::vector<Byte> body;
  // The fixed offsets used below have no check of their own; they rest on the body having the
  // length the packet table gives for this code. The point lists, whose count comes from the
  // packet, are checked by readPoints.
  if (!readPacketBody({6, code}, body)) return false;
  const Byte* p = body.data();
  TPaper& paper = m_paper;
  TFlowImage* flow = getFlowImage();
  const Integer idx = fieldAt<Word>(p, 0);
  if (!hasPlayLayer(idx) || flow == nullptr) return false;
  // The flow image is tied to the packet's layer before any operation runs, so this must stay
  // ahead of both switches.
  paper.SetFlow(flow, idx, false);
  // Code 9 changes the selection, the other codes change pixels, hence the two pairs of flags.
  // They are set before the operation runs, so they stay set even when a case below returns false.
  playUpdt.set(code == 9 ? updtAnts : updtRefresh);
  playUpdt.set(code == 9 ? updtSelectWin : updtPreview);
  switch (code) {
    case 7:
    case 8:
    case 9: {
      TPoint seed{fieldAt<Integer>(p, 2), fieldAt<Integer>(p, 6)};
      // The three codes share this layout, but mat matters to the wand alone, so it is checked in
      // that branch and not for the fills of 7 and 8.
      const Byte target = p[10], limit = p[11], antiAlias = p[12], mat = p[13];
      if (code == 9) {
        if (!addTypeOk(mat)) return false;
        paper.eventMagicWand2(flow, idx, seed, eMaskAddType(mat), antiAlias != 0, false, target,
                              limit);
      } else {
        paper.eventFloodFill(flow, idx, seed, antiAlias != 0, code == 8, false, target, limit);
      }
      return true;
    }
    case 4: {
      std::vector<TPointF> pts;
      // Code 4 has no option bytes: its points start right after the count at byte 2, and
      // antialiasing is fixed to on. Codes 11 and 18 put two option bytes in between, which moves
      // their points to byte 6.
      if (!readPoints(body, 4, fieldAt<Word>(p, 2), pts)) return false;
      return paper.eventFillPolygon(flow, idx, pts.data(), Integer(pts.size()), true, false, false);
    }
    case 11:
    case 18: {
      std::vector<TPointF> pts;
      if (!readPoints(body, 6, fieldAt<Word>(p, 2), pts)) return false;
      const bool aa = p[4] != 0, fixed = p[5] != 0;
      return code == 11 ? paper.eventFillPolygon(flow, idx, pts.data(), Integer(pts.size()), aa,
                                                 fixed, false)
                        : paper.eventMaskFillPolygon(flow, idx, pts.data(), Integer(pts.size()), aa,
                                                     fixed, false);
    }
    default:
      break;
  }
  // The remaining codes share one layout: a value at byte 2, then two points of eight bytes each
  // at 6 and 14. The points end at byte 22, which is where codes 10 and 17 carry their two option
  // bytes.
  const Cardinal col = fieldAt<Cardinal>(p, 2);
  const TPointF p0 = pointAt(p, 6), p1 = pointAt(p, 14);
  switch (code) {
    case 0:
      paper.eventFillAll(flow, idx, col, false, false);
      break;
    case 1:
      paper.eventFillRect(flow, idx, p0, p1, false, false);
      break;
    case 2:
      getPlayGradGroup();
      paper.eventLayerGradation(flow, idx, p0, p1, false, false);
      break;
    case 3:
    case 6:
      // The older ellipse until the version that changed it, and always for code 6.
      paper.eventFillEllipse(flow, idx, code == 6 || getAppVersion() >= 306 ? 1 : 0, p0, p1, true,
                             false, false);
      break;
    case 5:
      paper.eventLayerDeleteWithMask(idx, col, false, false);
      break;
    case 16:
      // Here the value at byte 2 is a mask level and not a colour, so its low byte is taken:
      // 0x00000180 gives 0x80.
      paper.eventMaskFillRect(flow, idx, p0, p1, Byte(col), false);
      break;
    case 10:
    case 17: {
      const bool aa = p[22] != 0, fixed = p[23] != 0;
      if (code == 10)
        paper.eventFillEllipse(flow, idx, 1, p0, p1, aa, fixed, false);
      else
        paper.eventMaskFillEllipse(flow, idx, 1, p0, p1, aa, fixed, false);
      break;
    }
    default:  // 21: nothing
      break;
  }
  return true;
}

// ---- group 10 ----

bool CEventPlayer::playSelectGroup(Byte code) {
  if (!playable(kPlaySelectCodes, code)) return false;
  std::vector<Byte> body;
  if (!readPacketBody({10, code}, body)) return false;
  bool ok = false;
  // Every code that playable lets through has a case in the handler it is sent to. The handlers
  // set just their extra update flags, since the ones common to the group follow below.
  if (code == 12 || code == 15)
    ok = playSelectName(code, body);
  else if (code == 32 || code == 33)
    ok = playSelectTransform(code, body);
  else if ((code >= 16 && code <= 19) || code == 27 || code == 28)
    ok = playSelectShape(code, body);
  else
    ok = playSelectCmd(code, body);
  // Unlike the fill group, the flags wait for the result, so a refused packet does not redraw the
  // selection.
  if (ok) {
    playUpdt.set(updtAnts);
    playUpdt.set(updtSelectWin);
  }
  return ok;
}

// Replays the shapes that carry their own geometry. The combine mode is at byte 4 for each of
// them; from byte 6 on, the polygons hold a count and the other shapes two corner points.
bool CEventPlayer::playSelectShape(Byte code, const std::vector<Byte>& body) {
  const Byte* p = body.data();
  TPaper& paper = m_paper;
  TFlowImage* flow = getFlowImage();
  const Integer idx = fieldAt<Word>(p, 0);
  const Byte mat = p[4];
  if (!addTypeOk(mat) || flow == nullptr) return false;
  if (code == 18 || code == 28) {
    std::vector<TPointF> pts;
    // Code 28 adds an option field at byte 8, so its points start at 10 instead of 8. Four points
    // therefore need 40 bytes in code 18 and 42 in code 28.
    if (!readPoints(body, code == 18 ? 8 : 10, fieldAt<Word>(p, 6), pts)) return false;
    const bool aa = code == 18 || p[8] != 0;
    return paper.eventSelectPolygon(flow, idx, pts.data(), Integer(pts.size()), eMaskAddType(mat),
                                    aa, false);
  }
  const TPointF p0 = pointAt(p, 6), p1 = pointAt(p, 14);
  switch (code) {
    case 16:
      paper.eventSelectRect(flow, idx, p0, p1, eMaskAddType(mat), false);
      break;
    case 17:
    case 19:
      // Code 17 follows the recording's version, so 305 replays with ellipse kind 0 and 306 with
      // kind 1. Code 19 uses kind 1 whatever the version.
      paper.eventSelectEllipse(flow, idx, code == 19 || getAppVersion() >= 306 ? 1 : 0, p0, p1,
                               eMaskAddType(mat), true, false);
      break;
    default:  // 27
      paper.eventSelectEllipse(flow, idx, 1, p0, p1, eMaskAddType(mat), p[22] != 0, false);
      break;
  }
  return true;
}

// Works in two stages. The first switch finishes the commands that need no more than the two
// leading words; the codes that get past it have longer bodies, and bytes 4 to 11 are read for
// those alone.
bool CEventPlayer::playSelectCmd(Byte code, const std::vector<Byte>& body) {
  const Byte* p = body.data();
  TPaper& paper = m_paper;
  TFlowImage* flow = getFlowImage();
  const Integer w0 = fieldAt<Word>(p, 0), w1 = fieldAt<Word>(p, 2);
  switch (code) {
    case 0:
      paper.eventSelectInsert(flow, w0, w1, false);
      return true;
    case 1:
      paper.eventSelectDelete(flow, w0, false);
      return true;
    case 2:
      // The selection to be removed is made the active one first. If 3 is active and the packet
      // names 5, then 5 is activated and removed; if 5 is active already, the extra activation is
      // skipped.
      if (paper.getActiveMaskIndex() != w1) paper.eventSelectActivate(flow, w0, w1, false);
      paper.eventSelectRemove(flow, w0, w1, false);
      return true;
    case 3:
      paper.eventSelectInvert(flow, w0, false);
      return true;
    case 4:
      paper.eventSelectDuplicate(flow, w0, w1, false);
      return true;
    case 5:
      paper.eventSelectActivate(flow, w0, w1, false);
      return true;
    case 6:
      paper.eventSelectCutOutside(flow, w0, w1, false);
      return true;
    case 11:
      // Code 11 carries no options, so it passes 0 and false where code 24 reads them from bytes 4
      // and 6. Both create layer changes, so they add the layer flags to those of the group.
      paper.eventSelectSplitLayer(flow, w0, w1, 0, false, false);
      playUpdt.set(updtRefresh);
      playUpdt.set(updtLayerWin);
      return true;
    case 20:
      paper.eventSelectAll(flow, w0, false);
      return true;
    case 21:
      paper.eventSelectCopyLayerAlphaChannel(flow, w0, w1, false);
      playUpdt.set(updtRefresh);
      playUpdt.set(updtLayerWin);
      return true;
    default:
      break;
  }
  // The commands with two values: d1 at byte 4, d2 at byte 8.
  const Integer d1 = fieldAt<Integer>(p, 4), d2 = fieldAt<Integer>(p, 8);
  // This is the first byte of d2 read as a combine mode. Which reading is meant depends on the
  // code: 9, 22, 23 and 35 use mat, while 8 and 10 use d2.
  const Byte mat = p[8];
  switch (code) {
    case 7:
      paper.eventSelectMove(flow, w0, d1, w1, false);
      return true;
    case 8:
      paper.eventMoveActiveMask({d1, d2}, false);
      return true;
    case 9:
      if (!addTypeOk(mat)) return false;
      paper.eventSelectBind(flow, w0, d1, w1, eMaskAddType(mat), false);
      return true;
    case 10:
      if (d2 != 0)
        paper.eventSelectInflate2(flow, w0, w1, p[4] != 0, false);
      else
        paper.eventSelectInflate(flow, w0, w1, p[4] != 0, false);
      return true;
    case 13:
      paper.eventMaskVisible(p[8] != 0, false);
      return true;
    case 14:
      paper.eventMaskEnable(p[10] != 0, false);
      return true;
    case 22:
    case 23:
      // Both enum bytes are checked before their casts; the conversion accepts 0 and 1.
      if (!addTypeOk(mat) || p[4] > 1) return false;
      if (code == 22)
        paper.eventSelectFromLayerBefore5507(flow, w0, w1, eMaskLayerConv(p[4]), eMaskAddType(mat),
                                             false);
      else
        paper.eventSelectFromLayer(flow, w0, w1, eMaskLayerConv(p[4]), eMaskAddType(mat), false);
      return true;
    case 24:
      paper.eventSelectSplitLayer(flow, w0, w1, fieldAt<Word>(p, 4), p[6] != 0, false);
      playUpdt.set(updtRefresh);
      playUpdt.set(updtLayerWin);
      return true;
    case 25:
      // A growth beyond the lowered side limit is skipped, yet the packet still counts as
      // replayed, so the selection stays as it was and the replay goes on.
      if (grownSelectionFits(paper.getMaskData(w1), fieldAt<Word>(p, 4), sideLimit))
        paper.eventSelectExpand(w1, fieldAt<Word>(p, 4), fieldAt<Word>(p, 6), false);
      return true;
    case 26:
      paper.eventSelectContract(w1, fieldAt<Word>(p, 4), fieldAt<Word>(p, 6), false);
      return true;
    case 34:
      // The value picks the routine that matches the recording: 0 the older one, 1 the newer. Any
      // other value changes nothing and is still reported as success.
      if (d1 == 0)
        paper.eventSelectFromLayersetBefore5504(flow, w0, w1, false);
      else if (d1 == 1)
        paper.eventSelectFromLayerset(flow, w0, w1, false);
      return true;
    case 35:
      if (!addTypeOk(mat)) return false;
      paper.eventSelectFromLayerMask(w0, w1, eMaskAddType(mat), false);
      return true;
    default:
      return false;
  }
}

bool CEventPlayer::playSelectName(Byte code, const std::vector<Byte>& body) {
  // The stated length is cut to what follows the four-byte head: 40 in a body of 24 bytes becomes
  // 20. The subtraction is unsigned, so the body must hold at least those four bytes.
  const std::size_t len = std::min<std::size_t>(fieldAt<Word>(body.data(), 2), body.size() - 4);
  const Byte* text = body.data() + 4;
  const std::u16string name =
      code == 15 ? decodeWideText(text, len) : decodeLegacyText(text, len, "CP932");
  // The packet names a selection but no layer, so the active layer stands in for it.
  return m_paper.eventSelectName(getFlowImage(), m_paper.ActiveLayer(),
                                 fieldAt<Word>(body.data(), 0), name, false);
}

bool CEventPlayer::playSelectTransform(Byte code, const std::vector<Byte>& body) {
  const Byte* p = body.data();
  playUpdt.set(updtRefresh);
  if (code == 32) {
    TPointF corners[4];
    // Four corners of eight bytes fill bytes 0 to 31, which puts the option flag at byte 32.
    for (int i = 0; i < 4; ++i) corners[i] = pointAt(p, std::size_t(8 * i));
    replayOperations().eventFreeTransform(m_paper, corners, p[32] != 0, code);
    return true;
  }
  SReplayTransform t;
  readTransformHead(p, t);
  // The count sits at byte 8 inside the fixed head, and the points start at 14. A list that runs
  // past the body is refused before the operation sees it.
  if (!readPoints(body, 14, fieldAt<Word>(p, 8), t.points)) return false;
  return replayOperations().eventFreeTransformEx(m_paper, code, t);
}

// ---- group 13 ----

bool CEventPlayer::decodeCoverage(const std::vector<Byte>& body, std::size_t head,
                                  std::size_t boxAt, std::size_t countsAt, sBox& box,
                                  std::vector<Byte>& mask) {
  // The box, the raw and packed counts and the data length are checked before anything is
  // allocated: sides positive and within the image limits, raw = w x h, the packed bytes inside
  // the packet.
  const Byte* p = body.data();
  box = fieldAt<sBox>(p, boxAt);
  // The three counts lie in the order data length, raw size, packed size. After a false return box
  // and mask may already have been changed, so a caller must drop both.
  const Cardinal dataLen = fieldAt<Cardinal>(p, countsAt), raw = fieldAt<Cardinal>(p, countsAt + 4),
                 packed = fieldAt<Cardinal>(p, countsAt + 8);
  if (box.w <= 0 || box.h <= 0 || box.w > kMaxLayerSide || box.h > kMaxLayerSide) return false;
  // The sides are known to be positive here, so the unsigned casts are exact. A box of 300 x 200
  // must state a raw size of 60000, one byte for each pixel.
  if (std::uint64_t(box.w) * std::uint64_t(box.h) != raw) return false;
  if (packed == 0 || packed > dataLen || std::uint64_t(head) + dataLen > body.size()) return false;
  // Ties the allocation to the number of packed bytes: a short packet cannot ask for a plane
  // larger than its data could unpack to.
  if (raw > lh5MaxUnpacked(packed)) return false;
  mask.assign(raw, 0);
  return lh5Decompress(p + head, packed, mask.data(), mask.size()) == 0;
}

bool CEventPlayer::placeCoverage(TChannel& target, const sBox& box, const std::vector<Byte>& mask) {
  // The box clipped to the target; an empty overlap places nothing.
  const Integer x0 = std::max(box.x, 0), y0 = std::max(box.y, 0);
  // Added in 64 bits, since x + w can exceed an Integer. With x = -10, w = 50 and a target 30
  // wide, x0 is 0 and x1 is min(40, 30) = 30; each row then copies 30 bytes starting at column 10
  // of the mask.
  const Integer x1 = std::min<std::int64_t>(std::int64_t(box.x) + box.w, target.Width()),
                y1 = std::min<std::int64_t>(std::int64_t(box.y) + box.h, target.Height());
  if (x0 >= x1 || y0 >= y1) return false;
  for (Integer y = y0; y < y1; ++y)
    std::memcpy(target.at(x0, y),
                mask.data() + std::size_t(y - box.y) * std::size_t(box.w) + std::size_t(x0 - box.x),
                std::size_t(x1 - x0));
  return true;
}

bool CEventPlayer::playAlphaGroup(Byte code) {
  if (!playable(kPlayAlphaCodes, code)) return false;
  std::vector<Byte> body;
  if (!readPacketBody({13, code}, body)) return false;
  bool ok = code == 33 ? playAlphaPaste(body) : playAlphaCoverage(code, body);
  if (ok) {
    // These codes end in a selection and need the outline redrawn; the others paint on the layer
    // and need a refresh.
    const bool selection = code == 1 || code == 3 || code == 17 || code == 32 || code == 33;
    playUpdt.set(selection ? updtAnts : updtRefresh);
  }
  return ok;
}

bool CEventPlayer::playAlphaCoverage(Byte code, const std::vector<Byte>& body) {
  // The longer head inserts a size at byte 4 and an offset at 12, which moves the seed from 12 to
  // 20 and the later fields by 18 bytes. In both forms the 16-byte box is followed by twelve bytes
  // of counts and then the data: 26, 42, 54 in the short form and 44, 60, 72 in the long one.
  const bool ex = code == 2 || code == 3 || code == 5;
  const Byte* p = body.data();
  TPaper& paper = m_paper;
  TFlowImage* flow = getFlowImage();
  const Integer idx = fieldAt<Word>(p, 0), midx = fieldAt<Word>(p, 2);
  const TPoint seed = fieldAt<TPoint>(p, ex ? 20 : 12);
  const Byte mat = p[ex ? 37 : 21], antiAlias = p[ex ? 39 : 23];
  sBox box;
  std::vector<Byte> mask;
  if (!addTypeOk(mat) || flow == nullptr ||
      !decodeCoverage(body, ex ? 72 : 54, ex ? 44 : 26, ex ? 60 : 42, box, mask))
    return false;
  // Text shapes go to the active layer; the others to the packet's layer.
  const Integer layer = code == 16 || code == 17 ? paper.ActiveLayer() : idx;
  if (!hasPlayLayer(layer)) return false;
  paper.SetFlow(flow, layer, false);
  TChannel* alpha = flow->getMask(0);
  if (alpha == nullptr) return false;
  // Cleared first because placeCoverage writes inside the box alone; coverage left by an earlier
  // operation would otherwise be applied along with it.
  alpha->PixelFill(0);
  if (!placeCoverage(*alpha, box, mask)) return false;
  switch (code) {
    case 0:
    case 4:
      return paper.__eventSeedFill_Old(flow, idx, seed, antiAlias != 0, code == 4, false);
    case 1:
      return paper.__eventMagicWand_Old(flow, idx, seed, eMaskAddType(mat), antiAlias != 0, false);
    case 2:
    case 5:
    case 3: {
      const TPoint ofs = fieldAt<TPoint>(p, 12);
      const sSize size = fieldAt<sSize>(p, 4);
      return code == 3 ? paper.__eventMagicWandEx(flow, idx, seed, ofs, size, eMaskAddType(mat),
                                                  antiAlias != 0, false)
                       : paper.__eventSeedFillEx(flow, idx, seed, ofs, size, antiAlias != 0,
                                                 code == 5, false);
    }
    case 16:
      // The stroke may be absent. When there is one, it must point at the same layer as the flow
      // image, which for text is the active layer and not the packet's.
      if (playStroke) playStroke->SetDrawLayer(layer);
      replayOperations().eventDrawTextOld(paper, layer, playStroke.get(), box);
      return true;
    case 17:
      if (playStroke) playStroke->SetDrawLayer(layer);
      paper.eventSelectText(flow, layer, &box, false);
      return true;
    default: {  // 32: the colour-range commit
      // The settings must have come first, their count matching their colours.
      if (playColorRange.size() < sizeof(SColorMask)) return false;
      SColorMask cm;
      std::memcpy(&cm, playColorRange.data(), sizeof cm);
      const std::size_t n = (playColorRange.size() - sizeof cm) / sizeof(SPicCol);
      // A negative count is refused before the cast, which would turn it into a huge unsigned
      // number.
      if (cm.cnt < 0 || std::size_t(cm.cnt) != n) return false;
      std::vector<SPicCol> cols(n);
      if (n > 0) std::memcpy(cols.data(), playColorRange.data() + sizeof cm, n * sizeof(SPicCol));
      const bool done =
          replayOperations().applyColorRangeMask(paper, *alpha, idx, midx, cm, cols.data());
      // The settings serve one commit: they are dropped whether or not it succeeded, so the next
      // code 32 needs a new status packet 136. The coverage is wiped as well, so it does not
      // linger in the flow image.
      playColorRange.clear();
      alpha->PixelFill(0);
      return done;
    }
  }
}

bool CEventPlayer::playAlphaPaste(const std::vector<Byte>& body) {
  const Byte* p = body.data();
  const Integer dst = fieldAt<Word>(p, 0);
  const Word titleLen = fieldAt<Word>(p, 28);
  sBox box = fieldAt<sBox>(p, 2);
  // The order differs from the coverage head: raw, packed, then data length. The title starts at
  // byte 50 and the packed data follow it, so a title of 12 bytes puts them at 62.
  const Cardinal raw = fieldAt<Cardinal>(p, 30), packed = fieldAt<Cardinal>(p, 34),
                 dataLen = fieldAt<Cardinal>(p, 38);
  // The same checks as a coverage, on this head's layout: the title, then the data area.
  const std::size_t head = 50 + std::size_t(titleLen);
  if (box.w <= 0 || box.h <= 0 || box.w > kMaxLayerSide || box.h > kMaxLayerSide ||
      std::uint64_t(box.w) * std::uint64_t(box.h) != raw || packed == 0 || packed > dataLen ||
      std::uint64_t(head) + dataLen > body.size() || raw > lh5MaxUnpacked(packed))
    return false;
  std::vector<Byte> mask(raw, 0);
  if (lh5Decompress(p + head, packed, mask.data(), mask.size()) != 0) return false;
  // Decoded after the length checks, which also prove that the title lies inside the body.
  const std::u16string title = decodeWideText(p + 50, titleLen);
  // The channel reaches from the origin to the box's far corner, so the selection keeps the
  // recorded positions.
  if (box.x < 0 || box.y < 0 || std::int64_t(box.x) + box.w > kMaxLayerSide ||
      std::int64_t(box.y) + box.h > kMaxLayerSide)
    return false;
  // A box of 200 x 80 at (100, 50) gives a channel of 300 x 130. The channel is a local object, so
  // the pointer passed on is good for the duration of the call.
  TChannel ch(box.x + box.w, box.y + box.h);
  if (!validChannel(&ch) || !placeCoverage(ch, box, mask)) return false;
  return m_paper.eventPasteMask(dst, &ch, fieldAt<TPoint>(p, 20), title, false);
}

bool IReplayOperations::applyColorRangeMask(TPaper& paper, TChannel& alpha, Integer layer,
                                            Integer select, const SColorMask& cm,
                                            const SPicCol* cols) {
  // The namespace prefix is needed: inside this class the bare name finds the member and hides the
  // free function.
  return vg::applyColorRangeMask(paper, alpha, layer, select, cm, cols, false);
}

}  // namespace vg
