// Replay of the ruler packets (group 14). Most packets act on the ruler the attribute status
// (0/80) named before them; creation takes its kind from there too. Every index, from the
// packet or the status, must name a ruler (an insertion point may also be the count) before the
// document's ruler operation runs with undo off.
#include <cstring>
#include <vector>

#include "codec/chunkUtil.h"
#include "core/exUtils.h"
#include "events/eventPlayer.h"
#include "platform/platform.h"

namespace vg {
namespace {

// clang-format off
constexpr Byte kPlayRulerCodes[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 16, 17, 18, 19, 33, 34, 35, 36,
                                    37, 38, 39, 40};
// clang-format on

bool rulerCodeListed(Byte code) {
  for (Byte c : kPlayRulerCodes)
    if (c == code) return true;
  return false;
}

// A point takes eight bytes: x as a Single, then y.
TPointF rulerPointAt(const Byte* p, std::size_t at) {
  return {fieldAt<Single>(p, at), fieldAt<Single>(p, at + 4)};
}

}  // namespace

bool CEventPlayer::playRulerGroup(Byte code) {
  if (!rulerCodeListed(code)) return false;
  TPaper& paper = m_paper;
  SEvRulerAttr attr;
  // The status is cached as raw bytes; copying it out gives a properly aligned record that later
  // changes to the cache cannot affect.
  std::memcpy(&attr, cache.rulerAttr.data(), sizeof attr);
  const Integer count = paper.getRulerCount();
  const Integer target = attr.index;
  const bool targetOk = target < count;
  // Code 18 without its ruler is refused before its payload is read.
  if (code == 18 && !targetOk) return false;
  std::vector<Byte> body;
  if (!readPacketBody({14, code}, body)) return false;
  const Byte* p = body.data();
  // Duplicating, moving in the list and renaming leave the drawn rulers' picture as it is. Code 3
  // thus refreshes only the window, code 2 window and image, and code 16 only the image.
  const bool image = code != 1 && code != 3 && code != 5;
  playUpdt.set(code <= 9 ? updtRulerWin : updtRulerImage);
  if (code <= 9 && image) playUpdt.set(updtRulerImage);
  const auto name = [&](std::size_t at, std::size_t len) {
    // Cuts the stated length to what the body holds: with 30 bytes, a title at 22 claiming 20 gets
    // 8. A start beyond the end gives length 0 instead of a wrapped difference.
    len = std::min(len, body.size() - std::min(body.size(), at));
    return decodeWideText(p + at, len);
  };
  switch (code) {
    case 0:
    case 9: {
      const sRect r = fieldAt<sRect>(p, 0);
      const TRect& rect = r;
      const std::u16string title = name(22, fieldAt<Word>(p, 16));
      if (code == 9) {
        // Equal to the count is allowed, because this is an insertion point and the new ruler may
        // go at the end.
        if (target > count) return false;
        return paper.eventRulerAddFast(target, title, Byte(attr.rulerType), attr.dens, rect, false);
      }
      bool made = false;
      switch (attr.rulerType) {
        case 1:
          made = paper.eventCreateOnePointPers(rect, false);
          break;
        case 2:
          made = paper.eventCreateTwoPointPers(rect, false);
          break;
        case 3:
          made = paper.eventCreateThreePointPers(rect, false);
          break;
        case 4:
          made = paper.eventCreateParallelRuler(false);
          break;
        case 5:
          made = paper.eventCreateRadiantRuler(rect, false);
          break;
        case 6:
          made = paper.eventCreateCircleRuler(rect, false);
          break;
        default:
          break;
      }
      // The title goes to the active ruler, also when no kind matched.
      const Integer active = paper.getActiveRulerIndex();
      if (active >= 0 && active < paper.getRulerCount())
        paper.eventRulerChangeName(active, title, false);
      return made;
    }
    case 1:
    case 2:
    case 4:
    case 7: {
      const Integer idx = fieldAt<Word>(p, 0);
      // These four carry their own index in the packet, so the ruler named by the attribute status
      // plays no part.
      if (idx >= count) return false;
      const bool visible = p[5] != 0;
      if (code == 1) paper.eventRulerDuplicate(idx, false);
      if (code == 2) paper.eventRulerRemove(idx, false);
      if (code == 4) paper.eventRulerActivate(idx, visible, false);
      if (code == 7) paper.eventRulerVisible(idx, visible, false);
      return true;
    }
    case 3: {
      const Integer first = fieldAt<Word>(p, 0), second = fieldAt<Word>(p, 2);
      // Both positions must be existing rulers; unlike the insertions, a move does not accept the
      // count.
      if (first >= count || second >= count) return false;
      paper.eventRulerMove(first, second, false);
      return true;
    }
    case 5:
      if (!targetOk) return false;
      paper.eventRulerChangeName(target, name(2, fieldAt<Word>(p, 0)), false);
      return true;
    case 6: {
      const Integer idx = fieldAt<Word>(p, 0);
      if (idx >= count) return false;
      // Only the low byte of the recorded word is used: 0x0180 becomes 0x80.
      paper.eventRulerChangeDens(idx, Byte(fieldAt<Word>(p, 2)), false);
      return true;
    }
    case 8: {
      const std::size_t titleLen = fieldAt<Word>(p, 0), recLen = fieldAt<Word>(p, 2);
      // The body is eight fixed bytes, the title, then the ruler record. Each length is at most
      // 65535 and is widened before adding, so the sum cannot wrap, and the record pointer passed
      // on stays within the body.
      if (target > count || 8 + titleLen + recLen > body.size()) return false;
      IRulerOperations* ops = platform::hooks().rulerOperations;
      return ops != nullptr &&
             ops->eventPasteRulerRecord(paper, target, attr.rulerType, p + 8 + titleLen, recLen,
                                        name(8, titleLen), attr.dens, attr.visible != 0);
    }
    default:
      break;
  }
  // From here on, each code edits the ruler named by the status, so one test covers them all.
  if (!targetOk) return false;
  switch (code) {
    case 16:
      // The two words are passed in reverse order: the one at byte 2 comes first, then the one at
      // byte 0.
      paper.eventPersMove(target, fieldAt<Word>(p, 2), fieldAt<Word>(p, 0), rulerPointAt(p, 4),
                          false);
      return true;
    case 17: {
      TPointF floor[4];
      // Four corners of eight bytes each after the leading word, at 2, 10, 18 and 26, so the
      // payload is read up to byte 34.
      for (int i = 0; i < 4; ++i) floor[i] = rulerPointAt(p, 2 + 8 * std::size_t(i));
      paper.eventPersMoveFloor(target, fieldAt<Word>(p, 0), floor, false);
      return true;
    }
    case 18: {
      IRulerOperations* ops = platform::hooks().rulerOperations;
      return ops != nullptr && ops->eventPersRotAt(paper, target, fieldAt<Single>(p, 2));
    }
    case 19: {
      IRulerOperations* ops = platform::hooks().rulerOperations;
      // The option packet applies only to the perspective kinds, which are types 1 to 3 in the
      // creation switch above. Without the platform's ruler operations it is refused.
      if (attr.rulerType < 1 || attr.rulerType > 3 || ops == nullptr) return false;
      ops->eventPersOptionPacket(paper, target, p);
      return true;
    }
    case 33:
      paper.eventParallelRulerEdit(target, fieldAt<Single>(p, 0), false);
      return true;
    case 37:
      paper.eventParallelChangeSnapWay(target, p[0], false);
      return true;
    case 34:
      // The density is recorded as a word but passed as a byte, so only its low half counts.
      paper.eventParallelChangeOption(target, fieldAt<Cardinal>(p, 0), Byte(fieldAt<Word>(p, 4)),
                                      fieldAt<Word>(p, 6), false);
      return true;
    case 35:
      paper.eventRadiantRulerMove(target, rulerPointAt(p, 0), false);
      return true;
    case 36:
      paper.eventRadiantChangeOption(target, fieldAt<Cardinal>(p, 0), Byte(fieldAt<Word>(p, 4)),
                                     fieldAt<Word>(p, 6), false);
      return true;
    case 38:
      paper.eventCircleRulerEditMove(target, fieldAt<Word>(p, 0), rulerPointAt(p, 2), false);
      return true;
    case 39:
      paper.eventCircleRulerEditOpt(target, fieldAt<Single>(p, 0), fieldAt<sFSize>(p, 4), false);
      return true;
    default: {  // 40: the density in the colour's top byte
      const Cardinal color = fieldAt<Cardinal>(p, 0);
      // A colour of 0x80FF0000 gives a density of 0x80. The colour itself is passed with its top
      // byte still in place.
      paper.eventCircleRulerChangeOption(target, color, Byte(color >> 24), fieldAt<sFSize>(p, 4),
                                         false);
      return true;
    }
  }
}

}  // namespace vg
