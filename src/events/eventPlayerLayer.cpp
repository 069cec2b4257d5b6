// Replay of the layer packets (group 4): creation, the attribute diff, properties, the commands
// on one or two layers, moves, links, clipping groups, names, the visibility of every layer,
// text drawing and the transforms. Each packet is read whole (its length from the packet
// table) and checked, its layer indices and enumerations included, before the document runs
// the recorded command with the record flag clear.
#include <cstring>
#include <vector>

#include "codec/chunkUtil.h"
#include "core/utfText.h"
#include "events/eventPlayer.h"
#include "layers/layerData.h"

namespace vg {
namespace {

// The order is fixed by the packet codes: codes 32 to 35 index it by code - 32 and codes 48 to 51
// by code - 48. Code 34, for example, gives entry 2, udcnCmdRot180, and code 49 gives entry 1,
// udcnCmdFlipTB. Reordering the entries would change what recorded packets do.
constexpr udCmdName kReplayLayerCmds[] = {udcnCmdFlipLR, udcnCmdFlipTB, udcnCmdRot180, udcnCmdNot};

// A recorded mode byte has to pass here before it is cast to TLayerMode. Byte is unsigned, so the
// upper bound is the whole test.
bool replayModeOk(Byte mode) { return mode < LM_MAX_NUM; }

}  // namespace

// Takes one packet's payload off the stream at playTopPos. The position moves on only after a full
// read, so a failed length lookup or a short read leaves it where it was. A payload of zero bytes
// succeeds with an empty body.
bool CEventPlayer::readPacketBody(SEventHdr hdr, std::vector<Byte>& body) {
  const std::int64_t len = getPacketLength(hdr, playTopPos);
  if (len < 0) return false;
  body.assign(static_cast<std::size_t>(len), 0);
  if (len > 0 && readDataEx(playTopPos, body.data(), Cardinal(len)) != Cardinal(len)) return false;
  playTopPos += Cardinal(len);
  return true;
}

// Decodes a text field of n bytes starting at byte at of the payload. Both encodings pass through
// UTF-16 and come back as UTF-8. A start beyond the payload gives an empty string, not an error.
std::string CEventPlayer::packetText(const std::vector<Byte>& body, std::size_t at, std::size_t n,
                                     bool wide) {
  // The stated length is kept inside the payload; the text ends at its first NUL or with its
  // last whole code unit.
  if (at > body.size()) return {};
  // In a body of 50 bytes, a text at 42 with a stated length of 20 is cut to 8 bytes.
  n = std::min(n, body.size() - at);
  const Byte* p = body.data() + at;
  return utf16ToUtf8(wide ? decodeWideText(p, n) : decodeLegacyText(p, n, "CP932"));
}

// The position limits are inclusive: a coordinate of exactly kMaxLayerSide, or its negative,
// passes and one pixel further is refused. The enumerations are compared with their end markers,
// which are themselves refused.
bool CEventPlayer::layerHeaderOk(const SZlyHeader& h) {
  // A layer lies at most a layer's side away from the paper.
  const TPoint view = h.viewPos;
  return h.mode < LM_MAX_NUM && h.layerType < ltMax && view.x >= -kMaxLayerSide &&
         view.x <= kMaxLayerSide && view.y >= -kMaxLayerSide && view.y <= kMaxLayerSide;
}

// Copies bytes 2 to 7 of a transform packet without checking a length, so the caller must hold at
// least eight bytes at p. The counts and lists that follow are left to the caller.
void CEventPlayer::readTransformHead(const Byte* p, SReplayTransform& t) {
  t.method = p[2];
  t.simple = p[3] != 0;
  t.target = p[4];
  t.mapping = p[5];
  t.perspective = p[6];
  t.version = p[7];
}

// An index counts as valid when the paper returns a layer for it. The handlers use this to refuse
// a packet before its command runs.
bool CEventPlayer::hasPlayLayer(Integer idx) const { return m_paper.getLayer(idx) != nullptr; }

// Brings the paper's active layer in line with the target layer held in the cache before a
// creation command runs. If the cached index has no layer, the active layer stays as it is.
void CEventPlayer::syncTargetLayer() {
  const Integer target = cache.trgtObj.layer;
  if (m_paper.ActiveLayer() != target && hasPlayLayer(target))
    m_paper.EventLayerActive(getFlowImage(), target, emLayerImage);
}

// Gives the recorded lock to the stroke player, if there is one, and to whichever layer is active
// now. It must therefore run after the creation command, not before it.
void CEventPlayer::applyCreatedLock(bool lock) {
  if (playStroke) playStroke->switchMaskProtection(lock, true);
  if (CLayerData* ld = m_paper.getLayer(m_paper.ActiveLayer())) ld->setMaskProtected(lock);
}

// Reads the payload first and then dispatches on the code, so the stream already stands behind
// this packet when a check or a command refuses it. Every field offset below counts from the start
// of the payload.
bool CEventPlayer::playLayerGroup(Byte code) {
  std::vector<Byte> body;
  if (!readPacketBody({4, code}, body)) return false;
  const Byte* p = body.data();
  TPaper& paper = m_paper;
  TFlowImage* flow = getFlowImage();
  // A side limit below kMaxPaperSide is a lowered one and applies to layers too. Otherwise layers
  // may reach kMaxLayerSide, whatever the paper limit is.
  const Integer layerMax = sideLimit < kMaxPaperSide ? sideLimit : kMaxLayerSide;
  // Width and height are recorded as signed Integers, so zero and negative sizes have to be
  // refused along with those that are too large.
  auto sizeOk = [&](Integer w, Integer h) {
    return w > 0 && h > 0 && w <= layerMax && h <= layerMax;
  };
  switch (code) {
    case 0:
    case 176: {
      const Integer idx = fieldAt<Word>(p, 0), w = fieldAt<Integer>(p, 2),
                    h = fieldAt<Integer>(p, 6);
      const Byte lm = p[10], trn = p[11];
      const Word flags = fieldAt<Word>(p, 12);
      // The checks stand before syncTargetLayer, so a refused packet leaves the active layer
      // alone.
      if (!replayModeOk(lm) || !sizeOk(w, h)) return false;
      syncTargetLayer();
      playUpdt.set(updtLayerWin);
      const bool ok = code == 0 ? paper.eventLayerAdd(flow, idx, w, h, TLayerMode(lm), trn,
                                                      (flags & 1) != 0, false)
                                : paper.eventLayerAddFast(flow, idx, w, h, TLayerMode(lm), trn,
                                                          (flags & 1) != 0, false);
      // The lock is applied only after a successful creation: after a failed one the active layer
      // would be an older layer, and it would take the lock by mistake.
      if (ok) applyCreatedLock((flags & 2) != 0);
      return ok;
    }
    case 11:
    case 14:
    case 177: {
      // Index and size lie where codes 0 and 176 have them, but mode, opacity byte and flags come
      // eight bytes later, at 18, 19 and 20.
      const Integer idx = fieldAt<Word>(p, 0), w = fieldAt<Integer>(p, 2),
                    h = fieldAt<Integer>(p, 6);
      const Byte lm = p[18], trn = p[19];
      const Word flags = fieldAt<Word>(p, 20);
      const Cardinal col = fieldAt<Cardinal>(p, 22);
      if (!replayModeOk(lm) || !sizeOk(w, h)) return false;
      // The caption's length in bytes is at 40 and its text at 42. Code 11 holds legacy text,
      // while 14 and 177 hold wide text.
      const std::string caption = packetText(body, 42, fieldAt<Word>(p, 40), code != 11);
      syncTargetLayer();
      playUpdt.set(updtLayerWin);
      const bool vis = (flags & 1) != 0;
      const bool ok = code == 177 ? paper.eventLayerAddFastEx(flow, idx, w, h, TLayerMode(lm), trn,
                                                              col, caption, vis, false)
                                  : paper.eventLayerAddEx(flow, idx, w, h, TLayerMode(lm), trn, col,
                                                          caption, vis, false);
      if (ok) applyCreatedLock((flags & 2) != 0);
      return ok;
    }
    case 16:
    case 17:
    case 18:
    case 20:
    case 21:
    case 52:
    case 53:
      return playLayerAttrDiff(code, body);
    case 160:
      return playLayerProperties(body);
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 8:
    case 9:
    case 24:
    case 25:
    case 32:
    case 33:
    case 34:
    case 35:
    case 36:
    case 37:
    case 142:
    case 143: {
      // These codes share one layout, and the second Word means something different to each
      // command that takes it: it is passed as an Integer to the insert and to the cut, and as a
      // Cardinal value to the alpha fill.
      const Integer idx = fieldAt<Word>(p, 0), second = fieldAt<Word>(p, 2);
      if (!hasPlayLayer(idx)) return false;
      playUpdt.set(updtRefresh);
      switch (code) {
        case 1:
          return paper.EventLayerDelete(flow, idx, false);
        case 2:
          return paper.EventLayerClear(flow, idx, false);
        case 3:
          return paper.eventLayerCopy(flow, idx, false);
        case 4:
          return paper.EventLayerInsert(flow, idx, second, false);
        case 5:
          return paper.EventLayerCombLower(flow, idx, false);
        case 8:
          return paper.eventLayerCutOutside(flow, idx, false);
        case 9:
          return paper.eventEditCutLayer(flow, idx, second, false);
        case 24:
          // This command's result is not used here, nor is that of the inversion, the quarter turn
          // or the table commands. Once the layer index has been checked, those codes report
          // success.
          paper.eventLayerAlphaChannelFill(flow, idx, Cardinal(second), false);
          return true;
        case 25:
          paper.eventLayerAlphaChannelNega(flow, idx, false);
          return true;
        case 36:
        case 37:
          paper.eventLayerRotate90(flow, idx, code == 36, false);
          return true;
        case 142:
          return paper.eventLayerCutOutsideEx(flow, idx, false);
        case 143:
          return paper.eventLayerDeleteWithMaskEx(idx, false);
        default:
          // Only codes 32 to 35 get here, which keeps the table index within 0 to 3. A new case
          // label in this group needs its own case above, or it would index past the table.
          paper.eventLayerCmd(flow, idx, kReplayLayerCmds[code - 32], false);
          return true;
      }
    }
    case 10:
    case 38:
    case 39:
    case 40:
    case 41:
    case 48:
    case 49:
    case 50:
    case 51:
    case 85: {
      const Integer idx = fieldAt<Word>(p, 0), midx = fieldAt<Word>(p, 2);
      // Both values are read for the whole group, and each code takes what it needs. The rotations
      // read the four bytes of v0 again as a Single.
      const Cardinal v0 = fieldAt<Cardinal>(p, 4), v1 = fieldAt<Cardinal>(p, 8);
      if (!hasPlayLayer(idx)) return false;
      playUpdt.set(updtRefresh);
      switch (code) {
        case 10:
          return paper.eventLayerBindBelow(flow, idx, Integer(v0), false);
        case 85:
          return paper.eventLayerBindBelowEx(flow, idx, Integer(v0), false);
        case 38:
        case 40: {
          const Single degrees = fieldAt<Single>(p, 4);
          if (code == 38)
            paper.eventLayerRotate(flow, idx, degrees, false);
          else
            paper.eventLayerRotate2(flow, idx, degrees, false);
          return true;
        }
        case 39:
        case 41:
          // A host that lowered the side limit holds zoomed layers to it too.
          if (sideLimit < kMaxPaperSide && (Integer(v0) > sideLimit || Integer(v1) > sideLimit))
            return false;
          if (code == 39)
            paper.eventLayerZoom(flow, idx, Integer(v0), Integer(v1), false);
          else
            paper.eventLayerZoom2(flow, idx, Integer(v0), Integer(v1), false);
          return true;
        default:
          // Only the low byte of v0 makes the flag, so a value of 0x100 counts as false. Codes 48
          // to 51 are the ones left for this branch, giving table entries 0 to 3.
          paper.eventLayerCmdEx(flow, idx, midx, kReplayLayerCmds[code - 48], (v0 & 0xFF) != 0,
                                false);
          return true;
      }
    }
    case 6:
    case 7:
    case 73:
    case 66: {
      // The offsets at 4 and 8 are common to all four moves. Bytes 2 and 3 between the index and
      // them are extra arguments: code 7 uses both, and code 73 uses byte 2 as a flag.
      const Integer idx = fieldAt<Word>(p, 0), dx = fieldAt<Integer>(p, 4),
                    dy = fieldAt<Integer>(p, 8);
      if (!hasPlayLayer(idx)) return false;
      playUpdt.set(updtRefresh);
      if (code == 6) return paper.eventLayerMove(flow, idx, dx, dy, false);
      if (code == 7) return paper.eventLayerMoveEx(flow, idx, p[2], dx, dy, p[3], false);
      if (code == 66) return paper.eventLayerLinkMove(flow, idx, TPoint{dx, dy}, false);
      return paper.eventLayerMoveEx2(flow, idx, dx, dy, p[2] != 0, false);
    }
    case 12:
    case 13:
    case 67:
    case 96: {
      const Integer idx = fieldAt<Word>(p, 0), midx = fieldAt<Word>(p, 2);
      const TPoint ofs{fieldAt<Integer>(p, 4), fieldAt<Integer>(p, 8)};
      if (!hasPlayLayer(idx)) return false;
      playUpdt.set(updtRefresh);
      playUpdt.set(updtAnts);
      if (code == 12) return paper.eventLayerSelectMove(flow, idx, midx, ofs, false);
      if (code == 13)
        return paper.eventLayerSelectMoveEx(flow, idx, midx, fieldAt<Word>(p, 12), ofs, false);
      if (code == 67) return paper.eventLayerLinkSelectMove(flow, idx, midx, ofs, false);
      // Code 96 is what remains here. It reads a whole Cardinal at 12 as a flag, where code 13
      // reads a Word at the same place as a number.
      return replayOperations().eventLayerMoveSelectArea(paper, idx, midx, ofs.x, ofs.y,
                                                         fieldAt<Cardinal>(p, 12) != 0);
    }
    case 81: {
      // One flag per entry of the list: another count is refused before anything changes.
      const Integer count = fieldAt<Word>(p, 2);
      if (count != paper.getLayerCount()) return false;
      // The extra element keeps the array from being empty when the count is 0.
      std::unique_ptr<bool[]> targets(new bool[std::size_t(count) + 1]);
      for (Integer i = 0; i < count; ++i) targets[std::size_t(i)] = p[4 + i] != 0;
      std::unique_ptr<Byte[]> backup;
      paper.EventLayersVisible(fieldAt<Word>(p, 0) != 0, targets.get(), count, backup, false);
      playUpdt.set(updtRefresh);
      return true;
    }
    case 19:
    case 26: {
      const Integer idx = fieldAt<Word>(p, 0);
      if (!hasPlayLayer(idx)) return false;
      // The name's byte length is at 2 and its text at 4. Code 26 stores it wide, code 19 in the
      // legacy encoding.
      return paper.eventLayerName(flow, idx, packetText(body, 4, fieldAt<Word>(p, 2), code == 26),
                                  false);
    }
    case 54:
    case 55:
    case 86: {
      const Integer idx = fieldAt<Word>(p, 0);
      if (!hasPlayLayer(idx)) return false;
      if (code == 54) return paper.eventReleaseClippingGroup(idx, false);
      if (code == 55) return paper.eventBindClippingGroup(idx, false);
      // d0 holds the member count, d1 the version.
      return paper.eventBindClippingGroupEx(idx, fieldAt<Integer>(p, 4), false);
    }
    case 64:
    case 65: {
      // Both codes toggle the link between the two layers.
      const Integer idx = fieldAt<Word>(p, 0), dst = fieldAt<Word>(p, 2);
      // Both ends must exist, or the packet is refused before the link is touched.
      if (!hasPlayLayer(idx) || !hasPlayLayer(dst)) return false;
      return paper.eventLayerLink(idx, dst, false);
    }
    case 68:
    case 71:
      return playLayerDrawText(body);
    case 69: {
      const Integer idx = fieldAt<Word>(p, 0);
      if (!hasPlayLayer(idx)) return false;
      // The fields are packed without padding: the first Integer follows the two-byte index
      // directly, at 2, and the second is at 6.
      return replayOperations().eventTextMove(paper, idx, fieldAt<Integer>(p, 2),
                                              fieldAt<Integer>(p, 6));
    }
    case 70: {
      const Integer idx = fieldAt<Word>(p, 0);
      if (!hasPlayLayer(idx)) return false;
      return replayOperations().eventRasterizeText(paper, idx);
    }
    case 56:
    case 57: {
      // Each corner takes eight bytes, x then y, so corner 2 is read at 16 and 20. The four fill
      // bytes 0 to 31 and the flag follows at 32.
      TPointF corners[4];
      for (int i = 0; i < 4; ++i)
        corners[i] = TPointF{fieldAt<Single>(p, 8 * i), fieldAt<Single>(p, 8 * i + 4)};
      playUpdt.set(updtRefresh);
      playUpdt.set(updtAnts);
      return replayOperations().eventFreeTransform(paper, corners, p[32] != 0, code);
    }
    case 80:
    case 131: {
      SReplayTransform t;
      readTransformHead(p, t);
      const std::size_t points = fieldAt<Word>(p, 8);
      // Only code 131 carries a layer list. For code 80 the count is taken as 0, whatever the Word
      // at 10 holds, and t.layers stays empty.
      const std::size_t layers = code == 131 ? fieldAt<Word>(p, 10) : 0;
      for (std::size_t i = 0; i < layers; ++i) {
        const Integer idx = fieldAt<Word>(p, 14 + 2 * i);
        if (!hasPlayLayer(idx)) return false;
        t.layers.push_back(idx);
      }
      // The points begin right behind the layer indices. With three layers that is 14 + 6 = 20, so
      // point 1 is read at 28; without a list the points start at 14.
      const std::size_t at = 14 + 2 * layers;
      for (std::size_t i = 0; i < points; ++i)
        t.points.push_back(
            TPointF{fieldAt<Single>(p, at + 8 * i), fieldAt<Single>(p, at + 8 * i + 4)});
      playUpdt.set(updtRefresh);
      playUpdt.set(updtAnts);
      return replayOperations().eventFreeTransformEx(paper, code, t);
    }
    case 72:
      return playPasteTextLayer(body);
    case 119:
      return playPasteLayers(body);
    case 112:
    case 113:
    case 114:
    case 115:
    case 116:
    case 117:
    case 118:
    case 120:
    case 132:
    case 133:
    case 134:
    case 135:
    case 136:
    case 138:
    case 140:
    case 144:
    case 145:
    case 146:
    case 147:
    case 148:
    case 149:
    case 150:
      // The codes listed above must match the cases in playLayersCmd, whose default branch runs
      // the command of code 150. A code added here without a case there would rotate the layers.
      return playLayersCmd(code, body);
    case 128:
    case 129:
    case 130:
    case 151: {
      // The list after the fixed part: Words, or (151) a Word and its target byte each.
      const std::size_t n = fieldAt<Word>(p, 12), step = code == 151 ? 4 : 2;
      // The list starts at 22. Three entries of code 151 need 22 + 12 = 34 bytes, while three of
      // the other codes need 28.
      if (body.size() < 22 + step * n) return false;
      const Integer midx = fieldAt<Word>(p, 2);
      const Integer dx = fieldAt<Integer>(p, 4), dy = fieldAt<Integer>(p, 8);
      const bool flag = fieldAt<Cardinal>(p, 14) != 0;
      playUpdt.set(updtRefresh);
      if (code == 151) {
        TPaper::TMoveTargets targets;
        for (std::size_t i = 0; i < n; ++i) {
          const Integer idx = fieldAt<Word>(p, 22 + 4 * i);
          const Byte t = p[22 + 4 * i + 2];
          // A repeated index is refused because the map holds one target per layer, and the later
          // entry would silently replace the earlier one. The targets are collected in full before
          // the command runs, so a bad entry leaves the layers unchanged.
          if (!hasPlayLayer(idx) || t > mtBoth || targets.count(idx) != 0) return false;
          targets[idx] = eMoveTarget(t);
        }
        playUpdt.set(updtAnts);
        return paper.EventMultipleLayersMoveSelectedArea(flow, targets, midx, dx, dy, flag, false);
      }
      std::vector<Integer> list;
      for (std::size_t i = 0; i < n; ++i) list.push_back(fieldAt<Word>(p, 22 + 2 * i));
      if (code == 130) {
        playUpdt.set(updtAnts);
        return paper.EventMultipleLayersMoveSelectedArea(flow, list, midx, dx, dy, flag, false);
      }
      // For codes 128 and 129 the flag decides whether this update is asked for as well; codes 130
      // and 151 ask for it regardless.
      if (flag) playUpdt.set(updtAnts);
      return paper.EventMultipleLayersMove(flow, list, dx, dy, flag, false);
    }
    default:
      // The commands on lists of layers are not replayed here.
      return false;
  }
}

// Runs one command on a list of layers, kept in recorded order. The length check comes before the
// list is read: five layers need 12 + 10 = 22 bytes.
bool CEventPlayer::playLayersCmd(Byte code, const std::vector<Byte>& body) {
  // The destination, the count, a value, then the listed indices (checked by the commands).
  const Byte* p = body.data();
  const std::size_t n = fieldAt<Word>(p, 2);
  if (body.size() < 12 + 2 * n) return false;
  const Integer dst = fieldAt<Word>(p, 0);
  const Cardinal value = fieldAt<Cardinal>(p, 4);
  // The opacity and the on/off commands take the low byte alone, while the flips with a mask take
  // the whole value. A value of 0x180 is thus an opacity of 128 but a mask of 384.
  const Byte low = Byte(value & 0xFF);
  std::vector<Integer> list;
  for (std::size_t i = 0; i < n; ++i) list.push_back(fieldAt<Word>(p, 12 + 2 * i));
  TPaper& paper = m_paper;
  TFlowImage* flow = getFlowImage();
  const Integer mask = Integer(value);
  playUpdt.set(code == 117 || code == 120 ? updtLayerWin : updtRefresh);
  switch (code) {
    case 112:
      return paper.EventMultipleLayersInsert(flow, list, dst, false);
    case 113:
      return paper.EventMultipleLayersDrop(flow, list, dst, false);
    case 114:
      return paper.EventMultipleLayersDelete(flow, list, false);
    case 115:
      return paper.EventMultipleLayersDuplicate(flow, list, false);
    case 116:
      return paper.EventMultipleLayersOpacity(list, low, false);
    case 117:
      return paper.EventMultipleLayersMaskProtect(list, low != 0, false);
    case 118:
      return paper.EventMultipleLayersClipping(list, low != 0, false);
    case 120:
      return paper.EventMultipleLayersLocked(list, low != 0, false);
    case 132:
      // Codes 132 to 140 go to the Before5512 commands and 144 to 150 to their plain counterparts.
      // The two sets must stay apart, since a recording chooses between them by its code.
      return paper.EventMultipleLayersFlipHorizontallyBefore5512(list, false);
    case 133:
      // The odd flip codes, here and at 135, 145 and 147, run the same command as the code before
      // them but pass the mask along.
      return paper.EventMultipleLayersFlipHorizontallyBefore5512(list, mask, false);
    case 134:
      return paper.EventMultipleLayersFlipVerticallyBefore5512(list, false);
    case 135:
      return paper.EventMultipleLayersFlipVerticallyBefore5512(list, mask, false);
    case 136:
      return paper.EventMultipleLayersRotate90Before5512(list, false);
    case 138:
      return paper.EventMultipleLayersRotate180Before5512(list, false);
    case 140:
      return paper.EventMultipleLayersRotate270Before5512(list, false);
    case 144:
      return paper.EventMultipleLayersFlipHorizontally(list, false);
    case 145:
      return paper.EventMultipleLayersFlipHorizontally(list, mask, false);
    case 146:
      return paper.EventMultipleLayersFlipVertically(list, false);
    case 147:
      return paper.EventMultipleLayersFlipVertically(list, mask, false);
    case 148:
      return paper.EventMultipleLayersRotate90(list, false);
    case 149:
      return paper.EventMultipleLayersRotate180(list, false);
    default:
      return paper.EventMultipleLayersRotate270(list, false);
  }
}

// The packet holds the state the layer should end in, not a change. Each attribute is compared
// with the layer's present value and its command runs only where they differ. Apart from code 21,
// which adds the dither fields, the codes are treated alike.
bool CEventPlayer::playLayerAttrDiff(Byte code, const std::vector<Byte>& body) {
  const Byte* p = body.data();
  const Integer idx = fieldAt<Word>(p, 0);
  const Byte mode = p[2], opacity = p[3];
  // Bit 0 is visible, bit 1 locked, bit 2 clipped and bit 4 dithered, the last read for code 21
  // alone. Flags of 0x13 mean visible, locked and dithered, but not clipped.
  const Word flags = fieldAt<Word>(p, 4);
  CLayerData* ld = m_paper.getLayer(idx);
  if (ld == nullptr || !replayModeOk(mode)) return false;
  // The dither packet carries the layer's own kind: another would leave a set entry unpaired.
  if (code == 21 && (p[7] >= ltMax || eLayerType(p[7]) != ld->LayerType())) return false;
  playUpdt.set(updtRefresh);
  if (TLayerMode(mode) != ld->mode()) m_paper.EventLayerMode(idx, TLayerMode(mode), false);
  if (opacity != ld->Opacity()) m_paper.EventLayerTrans(idx, opacity, false);
  const bool vis = (flags & 1) != 0;
  if (vis != ld->Visible()) m_paper.EventLayerVisible(idx, vis, false);
  // The clipping command toggles.
  if (((flags & 4) != 0) != ld->isClipped()) m_paper.eventLayerClipping(idx, false);
  const bool lock = (flags & 2) != 0;
  if (lock != ld->MaskProtected()) m_paper.eventLayerMaskProtected(idx, lock ? 1 : 0, false);
  if (code == 21) {
    const bool enb = (flags & 16) != 0;
    if (enb != ld->ditherEnable()) m_paper.eventLayerDither(idx, enb, p[6], false);
    // The layer is looked up again because commands have run since ld was fetched, and the step is
    // skipped if the index no longer has one.
    if (CLayerData* now = m_paper.getLayer(idx)) {
      // This must follow the dither command, so that the recorded state is what remains whatever
      // the command set.
      now->setDitherState(fieldAt<Cardinal>(p, 8));
      // The type was equal to the layer's own before the commands ran, so this puts it back should
      // one of them have changed it.
      now->setLayerType(eLayerType(p[7]));
    }
  }
  return true;
}

// Fills a whole option value from the packet and hands it over with the recorded bits. The mode
// and sheet colour are range-checked whatever the bits are, because both are cast to enumerations
// here.
bool CEventPlayer::playLayerProperties(const std::vector<Byte>& body) {
  const Byte* p = body.data();
  const Integer idx = fieldAt<Word>(p, 0);
  const Cardinal bits = fieldAt<Word>(p, 2);
  if (!hasPlayLayer(idx) || !replayModeOk(p[5]) || p[9] > lscCustomRGB) return false;
  TLayerOptionValue v;
  v.Crop = p[4] != 0;
  v.LayerMode = TLayerMode(p[5]);
  v.Opaque = p[6];
  v.Dither = p[7] != 0;
  v.DitherDensity = p[8];
  v.SheetColor.SheetColor = TLayerSheetColor(p[9]);
  v.SheetColor.CustomSheetColor = fieldAt<Cardinal>(p, 10);
  // The position is stored in 16 signed bits, so 0xFFFF is read as -1 and the range is -32768 to
  // 32767.
  v.X = fieldAt<SmallInt>(p, 14);
  v.Y = fieldAt<SmallInt>(p, 16);
  const Word nameLen = fieldAt<Word>(p, 18);
  v.Locked = p[20] != 0;
  v.EffectPattern = p[21] != 0;
  // A length of 0 leaves v.Name as it was constructed. The text starts at 22, behind the two flag
  // bytes that follow its length.
  if (nameLen != 0) v.Name = packetText(body, 22, nameLen, true);
  if (bits & 0x200) {
    // The tone pattern follows as a packet of its own.
    v.Pattern = readToneObject();
    // The pattern is read before the property command runs, so a failed read leaves the layer
    // unchanged.
    if (!v.Pattern) return false;
  }
  playUpdt.set(updtRefresh);
  return m_paper.eventLayerProperty(idx, &v, bits, false);
}

// The packet gives just the position and the box. The layer index, and the choice between the
// layer's text and its mask's text, come from cache.textData, which must have been filled before
// this packet is played.
bool CEventPlayer::playLayerDrawText(const std::vector<Byte>& body) {
  const Byte* p = body.data();
  const Integer idx = cache.textData.idx;
  CLayerData* ld = m_paper.getLayer(idx);
  if (ld == nullptr) return false;
  const bool toMask = cache.textData.mask != 0;
  TFontList* list = toMask ? ld->textMaskList().get() : ld->textList().get();
  TPoint pos{fieldAt<Integer>(p, 0), fieldAt<Integer>(p, 4)};
  sBox box{fieldAt<Integer>(p, 8), fieldAt<Integer>(p, 12), fieldAt<Integer>(p, 16),
           fieldAt<Integer>(p, 20)};
  // The destructor runs after eventDrawText has returned, whatever its result, and resets the text
  // parameters for mask text only. It keeps the index and not the layer pointer, so a layer that
  // drawing replaced or removed is looked up afresh.
  struct TextParamReset {
    TPaper& paper;
    Integer idx;
    bool toMask;
    ~TextParamReset() {
      CLayerData* l = paper.getLayer(idx);
      if (toMask && l != nullptr && l->textMaskList()) l->initTextParam(true);
    }
  } reset{m_paper, idx, toMask};
  return m_paper.eventDrawText(idx, list, pos, box, false, false, true);
}

}  // namespace vg
