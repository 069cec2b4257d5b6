// Replay of the information packets (group 1) and the paper packets (group 2): creation,
// colour, size, resolution, rotation, crop, whole-canvas commands, merges and visibility of all
// layers, and the marks where a recording begins and ends.
#include <algorithm>
#include <cstring>

#include "codec/chunkUtil.h"
#include "events/eventPlayer.h"
#include "events/packetTable.h"

namespace vg {
namespace {

// The default stands for code 47 alone, because playPaperGroup lets through just 32 to 35, 40 to
// 42 and 45 to 47. Widening those ranges without adding cases here would turn the new codes into a
// half-turn of everything.
udCmdName allLayerCommand(Byte code) {
  switch (code) {
    case 32:
      return udcnCmdVisFlipLR;
    case 33:
      return udcnCmdVisFlipTB;
    case 34:
      return udcnCmdVisRot180;
    case 35:
      return udcnCmdVisNot;
    case 40:
      return udcnCmdVisFlipLRWithRuler;
    case 41:
      return udcnCmdVisFlipTBWithRuler;
    case 42:
      return udcnCmdVisRot180WithRuler;
    case 45:
      return udcnCmdFlipLRAll;
    case 46:
      return udcnCmdFlipTBAll;
    default:
      return udcnCmdRot180All;
  }
}

// Indexed by code - 16, so the order must follow codes 16 to 19: code 18 picks entry 2,
// udcnCmdVisRot180.
constexpr udCmdName kVisLayerCommands[] = {udcnCmdVisFlipLR, udcnCmdVisFlipTB, udcnCmdVisRot180,
                                           udcnCmdVisNot};

}  // namespace

// An info packet is a four-byte length followed by that many bytes, which lets codes with no
// handling here be stepped over whole.
bool CEventPlayer::playInfoGroup(Byte code) {
  Cardinal len;
  if (readData(playTopPos, &len, 4) != 4) return false;
  // The info must lie within the stream.
  if (std::uint64_t(playTopPos) + 4 + len > curLength) return false;
  // Only a block of exactly the struct's size is copied into the cache; with another length, code
  // 17 is skipped like the rest and still succeeds.
  if (code == 17 && len == sizeof(SEvInfoSysTime)) {
    if (readData(playTopPos + 4, &cache.infoSysTime, sizeof cache.infoSysTime) != len) return false;
  }
  // The bound above is summed in 64 bits, so a length near the 32-bit limit is refused there
  // instead of wrapping and moving the position backwards.
  playTopPos += 4 + len;
  return true;
}

// The packet table gives the fixed size of each code. The bytes are read without moving
// playTopPos, which advances at the end only if the command succeeded.
bool CEventPlayer::playPaperGroup(Byte code) {
  const SPacketRow* row = findPacketRow({2, code});
  // Zero-filled, so a field beyond a short packet's size reads as 0. A table row larger than this
  // buffer is refused before the read.
  Byte p[28] = {};
  if (!row || row->base > sizeof p) return false;
  const Word bytes = row->base;
  if (bytes > 0 && readData(playTopPos, p, Cardinal(bytes)) != Cardinal(bytes)) return false;
  TFlowImage* flow = getFlowImage();
  const Integer paperMax = std::min(sideLimit, kMaxPaperSide);
  // A sideLimit below kMaxPaperSide caps layers as well as paper; otherwise layers may reach
  // kMaxLayerSide, whatever the paper's own cap is.
  const Integer layerMax = sideLimit < kMaxPaperSide ? sideLimit : kMaxLayerSide;
  auto paperSideOk = [&](Integer w, Integer h) {
    return w > 0 && h > 0 && w <= paperMax && h <= paperMax;
  };
  IReplayOperations& ops = replayOperations();
  auto refresh = [&](bool size) {
    playUpdt.set(updtRefresh);
    playUpdt.set(updtPreview);
    playUpdt.set(updtCaption);
    if (size) playUpdt.set(updtSize);
  };
  bool ok = true;
  switch (code) {
    case 0:
    case 8: {
      const Integer pw = fieldAt<Integer>(p, 0), ph = fieldAt<Integer>(p, 4);
      const Integer lw = fieldAt<Integer>(p, 8), lh = fieldAt<Integer>(p, 12);
      if (!paperSideOk(pw, ph) || lw <= 0 || lh <= 0 || lw > layerMax || lh > layerMax)
        return false;
      // The stored bytes are inverted: 0 at offset 20 or 21 means true. Code 0 does not consult
      // them and uses false for ctp and true for ltp.
      const bool ctp = code == 8 && p[20] == 0, ltp = code == 0 || p[21] == 0;
      const Integer dpi = code == 8 ? fieldAt<Integer>(p, 16) : 0;
      if (!m_paper.eventEditCreate("", flow, pw, ph, lw, lh, dpi, ctp, ltp)) return false;
      if (code == 8 && evEnbStat.has(enbAppStat) && cache.appStat.verMajor >= 5 &&
          cache.appStat.verMinor >= 405)
        ops.setInitialRuler(m_paper, fieldAt<Word>(p, 22));
      break;
    }
    case 1:
      // No result is taken from this call, so ok keeps its initial true and the packet counts as
      // played.
      m_paper.EventEditPC(fieldAt<Cardinal>(p, 0), false);
      break;
    case 2:
    case 37: {
      const Integer w = fieldAt<Integer>(p, 2), h = fieldAt<Integer>(p, 6);
      if (!paperSideOk(w, h) || p[0] >= pgtMaxNum) return false;
      ok = ops.eventEditResize(m_paper, code, w, h, pgType(p[0]), p[1]);
      playUpdt.set(updtRulerImage);
      refresh(true);
      break;
    }
    case 3:
    case 9:
    case 12:
    case 38:
    case 39: {
      const Integer w = fieldAt<Integer>(p, 2), h = fieldAt<Integer>(p, 6);
      if (!paperSideOk(w, h)) return false;
      ok = ops.eventEditResolution(m_paper, code, w, h, fieldAt<Word>(p, 0));
      playUpdt.set(updtRulerImage);
      refresh(true);
      break;
    }
    case 4:
    case 5:
    case 43:
    case 44:
    case 48:
    case 49:
      // The last argument picks the direction: true for 4, 43 and 48, false for their partners 5,
      // 44 and 49.
      ok = ops.eventEditRotate(m_paper, code, code == 4 || code == 43 || code == 48);
      refresh(true);
      break;
    case 7:
      ok = ops.eventBindLayerAll(m_paper, 0, 0);
      refresh(false);
      break;
    case 16:
    case 17:
    case 18:
    case 19:
      ok = ops.eventVisLayerCmd(m_paper, kVisLayerCommands[code - 16]);
      refresh(false);
      break;
    case 10:
      ok = ops.eventBindLayerAll(m_paper, p[4], p[5]);
      refresh(false);
      break;
    case 13:
      ok = ops.eventAllVisibleLayerMerge(m_paper, p[2] != 0, fieldAt<Integer>(p, 4));
      refresh(false);
      break;
    case 24:
    case 25:
    case 26:
    case 27: {
      const Word idx = fieldAt<Word>(p, 0);
      // Code 24 goes ahead without a layer behind idx; 25, 26 and 27 need one.
      if (code != 24 && m_paper.getLayer(idx) == nullptr) return false;
      ok = ops.eventLayerVis(m_paper, code, idx, fieldAt<Word>(p, 2) != 0);
      refresh(false);
      break;
    }
    case 6:
    case 11:
    case 36: {
      const Word idx = fieldAt<Word>(p, 0);
      // Code 6 has the box straight after the index, at bytes 2 to 17. Codes 11 and 36 put an
      // extra word at 2, which moves the box to bytes 4 to 19.
      const Cardinal at = code == 6 ? 2 : 4;
      const sBox box{fieldAt<Integer>(p, at), fieldAt<Integer>(p, at + 4),
                     fieldAt<Integer>(p, at + 8), fieldAt<Integer>(p, at + 12)};
      if (m_paper.getLayer(idx) == nullptr) return false;
      ok = ops.eventEditCrop(m_paper, code, idx, box, code == 6 ? 0 : fieldAt<Word>(p, 2));
      // The crop's updates are asked for whether or not it succeeded.
      refresh(true);
      if (code == 36) playUpdt.set(updtRulerImage);
      break;
    }
    case 254:
      resetReplayState();
      break;
    case 255:
      evEnbStat.set(enbPlayEnding);
      break;
    default:
      if ((code >= 32 && code <= 35) || (code >= 40 && code <= 42) || (code >= 45 && code <= 47)) {
        ok = ops.eventAllLayerCmd(m_paper, allLayerCommand(code));
        refresh(false);
        break;
      }
      return false;
  }
  // Cases that return early skip this too, so after a refusal playTopPos still points at the
  // packet's first body byte.
  if (ok) playTopPos += Cardinal(bytes);
  return ok;
}

}  // namespace vg
