// The player core: start and its checks, the packet dispatch by group, the grouping of packets
// into steps, point-by-point strokes, stop, and the hand-over to the recorder.
#include "events/eventPlayer.h"

#include <array>
#include <chrono>
#include <exception>
#include <optional>

#include "events/eventData.h"
#include "events/packetTable.h"
#include "events/paperRecorder.h"
#include "layers/layerData.h"
#include "platform/warning.h"

namespace vg {
namespace {

constexpr std::u16string_view kInvalidPacketText = u"イベントパケットが不正です";
constexpr std::u16string_view kAppendFailedText =
    u"イベント追記モードに移行できませんでした\r以降のイベントは記録されません...";

// The function-local static is built on first use, so an installation made from another file's
// static initialiser finds it ready. It starts with the default operations, which lets
// replayOperations() dereference it without a nil test.
std::shared_ptr<IReplayOperations>& replayOpsSlot() {
  static std::shared_ptr<IReplayOperations> ops = std::make_shared<IReplayOperations>();
  return ops;
}

// Value-initialised to nil, with one slot for every Byte value, so a group number needs no range
// check.
std::array<fptrReplayGroup, 256>& replayGroupSlots() {
  static std::array<fptrReplayGroup, 256> slots{};
  return slots;
}

// The steady clock does not jump when the system time is changed. Its start is arbitrary, so the
// value is useful for differences, not as a time of day.
std::uint64_t nowMs() {
  using namespace std::chrono;
  return std::uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// The player's handler of a packet; nullopt for an invalid one.
std::optional<ePacketHandler> packetHandler(SEventHdr hdr) {
  const SPacketRow* row = findPacketRow(hdr);
  if (!row) return std::nullopt;
  return row->handler;
}

}  // namespace

// Nil puts a fresh default object in the slot, which therefore never holds nil. The replaced
// object goes with its last owner, so no reference from replayOperations() may be held across this
// call.
void installReplayOperations(std::shared_ptr<IReplayOperations> ops) {
  replayOpsSlot() = ops != nullptr ? std::move(ops) : std::make_shared<IReplayOperations>();
}

IReplayOperations& replayOperations() { return *replayOpsSlot(); }

void installReplayGroup(Byte group, fptrReplayGroup handler) {
  replayGroupSlots()[group] = handler;
}

fptrReplayGroup replayGroupHandler(Byte group) { return replayGroupSlots()[group]; }

bool IReplayOperations::playGroup(CEventPlayer& player, SEventHdr hdr) {
  switch (hdr.group) {
    case 4:
      return player.playLayerGroup(hdr.code);
    case 7:
      return player.playLayersetGroup(hdr.code);
    case 8:
      return player.playLayerMaskGroup(hdr.code);
    case 12:
      return player.playEventImage(hdr.code);
    case 6:
      return player.playFillGroup(hdr.code);
    case 10:
      return player.playSelectGroup(hdr.code);
    case 13:
      return player.playAlphaGroup(hdr.code);
    case 14:
      return player.playRulerGroup(hdr.code);
    default: {
      const fptrReplayGroup handler = replayGroupHandler(hdr.group);
      return handler != nullptr && handler(player, hdr);
    }
  }
}

// Marks a running step; nested steps, stops and hand-overs wait for it.
class TStepScope {
 public:
  // The destructor lowers the count on every way out of a step, an early return or an exception
  // included. A count left raised would make playEventSingle answer epsWait from then on.
  explicit TStepScope(CEventPlayer& p) : m_p(p) { ++m_p.m_stepDepth; }
  ~TStepScope() { --m_p.m_stepDepth; }
  TStepScope(const TStepScope&) = delete;
  TStepScope& operator=(const TStepScope&) = delete;

 private:
  CEventPlayer& m_p;
};

CEventPlayer::CEventPlayer(TPaper& paper, IEventPaper* source, Cardinal mlen, Cardinal usz)
    : CEventMngr(source, mlen, usz), m_paper(paper) {}

// The renderers among the resources draw with the play stroke, so they are released before it.
// stopPlaying keeps the same order.
CEventPlayer::~CEventPlayer() {
  freeReplayResources();
  freePlayStroke();
}

Single CEventPlayer::getPlayProgress() const {
  if (eventCnt == 0) return 0;
  // The conversion comes before the multiplication, so a large count cannot overflow an integer:
  // 50 events of 200 give 5000 / 200 = 25.
  return Single(playEventCnt) * 100.0f / Single(eventCnt);
}

Byte CEventPlayer::getPlayFileVersion(std::string& ext) const {
  const Byte v = fileVersion;
  // The first bound above the version decides: 0x25 is not below 0x20 but is below 0x30, giving
  // .zv4, while 0x30 to 0x4F give .zv5.
  ext = v < 0x10 ? ".zvs" : v < 0x20 ? ".zv3" : v < 0x30 ? ".zv4" : v < 0x50 ? ".zv5" : ".zv6";
  return v;
}

bool CEventPlayer::isPlayAlphaLocked(Integer layer) const {
  if (!evEnbStat.has(enbAppStat) || getAppVersion() < 207) return false;
  const CLayerData* ld = m_paper.getLayer(layer);
  return ld != nullptr && ld->MaskProtected();
}

Integer CEventPlayer::getAppVersion() const {
  if (!evEnbStat.has(enbAppStat)) return 200;
  // Version 2.07 becomes 2 * 100 + 7 = 207, the form isPlayAlphaLocked compares with.
  return Integer(cache.appStat.verMajor) * 100 + Integer(cache.appStat.verMinor);
}

std::u16string_view CEventPlayer::getStartStatText(eEvStartStat stat) {
  switch (stat) {
    case ersOK:
      return u"イベントファイル再生を開始します";
    case ersErrFile:
      return u"ファイルエラーによりイベント再生の開始に失敗しました";
    case ersErrQuery:
      return u"パケットチェックエラーによりイベント再生の開始に失敗しました";
    case ersErrVersion:
      return u"バージョンエラーによりイベント再生の開始に失敗しました";
    case ersErrProtected:
      return u"保護エラーによりイベント再生の開始に失敗しました";
    default:
      return u"何らかのエラーによりイベント再生の開始に失敗しました";
  }
}

// Running out of memory is turned into false here, because startPlaying has no handler for the
// exception.
bool CEventPlayer::createPlayStroke() {
  try {
    playStroke = std::make_unique<TStroke>();
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// Answers the former state so that a caller can put it back. Without a stroke the answer is false
// as well, the same as for an unchanged one.
bool CEventPlayer::setStrokeChanged(bool sw) {
  if (!playStroke) return false;
  const bool was = playStroke->Changed();
  playStroke->SetChanged(sw);
  return was;
}

bool CEventPlayer::readPayload(void* dst, Cardinal n) {
  if (n == 0) return true;
  if (readDataEx(playTopPos, dst, n) != n) return false;
  playTopPos += n;
  return true;
}

bool CEventPlayer::shrinkBuffer() {
  if (unitLen == 0) return false;
  // Keeps the segment that holds the end of the data. With unitLen 100 a curLength of 250 keeps 3
  // segments; 300 keeps 4, the last one empty and ready for further data. limitLen has to follow
  // the number of segments.
  const std::size_t keep = std::size_t(curLength / unitLen) + 1;
  if (segments.size() > keep) {
    segments.resize(keep);
    limitLen = Cardinal(keep) * unitLen;
  }
  return true;
}

// ---- start ----

eEvStartStat CEventPlayer::startPlaying() {
  if (!createPlayStroke() || !createReplayResources()) return ersErrOther;
  resetReplayState();
  bool query = true;
  if (!setEventProtect(false, query)) {
    showWarning(kInvalidPacketText);
    return ersErrQuery;
  }
  fileProtected = query;
  // Set before the first packet, since playToEventPacket refuses to play in any other state.
  curStatus = esPlaying;
  SEventHdr hdr;
  // The first packet runs as a step of its own, so a stop or hand-over asked for meanwhile sees a
  // running step. The scope ends with the lambda, before the event is committed.
  const eEvPlayStat first = [&] {
    TStepScope step(*this);
    return playNextPacket(hdr);
  }();
  // A recording always begins with a new paper.
  if (first != epsContinue ||
      !(hdr == SEventHdr{kEvGroupPaper, 0} || hdr == SEventHdr{kEvGroupPaper, 8}) ||
      !commitPlayedEvent()) {
    // enbPlaying is not set on this path, so a later stopPlaying(true) does not cut the loaded
    // stream to the few events played.
    curStatus = esNothing;
    return ersErrOther;
  }
  evEnbStat.set(enbPlaying);
  return ersOK;
}

// ---- dispatch ----

bool CEventPlayer::playPacket(SEventHdr& hdr) {
  // The header is only peeked at: playTopPos stays in front of it until the stroke checks below
  // are done. Fewer than two bytes left is a failure, so a stream that breaks off without its end
  // packet ends in epsError.
  if (readData(playTopPos, &hdr, 2) != 2) return false;
  try {
    const SPacketRow* row = findPacketRow(hdr);
    const bool points = row && row->handler == phStrokePoints;
    if (evEnbStat.has(enbPlayStroke)) {
      // Packets of groups 0 and 1 may come between the points of a stroke without ending it. For
      // other kinds the commit must run before playTopPos advances: it takes playTopPos as the
      // start of the next event, and this packet belongs to that event, not to the stroke.
      if (hdr.group > 1 && !points) {
        // A packet of another kind ends the stroke as if its last point had come.
        playStrokeEnd();
        if (!commitPlayedEvent()) return false;
      }
    } else if (points) {
      if (host) host->playTrace("points without a stroke begin");
      // A stroke is opened in place of the missing begin packet, with the pen version of the last
      // stroke, or 6 without one. The points then play in the usual way.
      if (!playStrokeBegin(16, playStroke ? playStroke->m_versionID : 6)) return false;
    }
    playTopPos += 2;
    playLastTime = nowMs();
    // A failure from here on can leave playTopPos inside the packet. playEventTop still marks the
    // end of the last whole event, and stopPlaying cuts there.
    if (!row) return false;
    switch (row->handler) {
      case phStrokeBegin:
        if (row->shape) {
          evEnbStat.set(enbPlayShape);
          applyShapeStroke(row->penVersion == 6   ? PAINT_LEVEL_kX6
                           : row->penVersion == 5 ? PAINT_LEVEL_kX5
                           : row->penVersion == 4 ? PAINT_LEVEL_kX4
                                                  : PAINT_LEVEL_kX2);
        }
        return playStrokeBegin(hdr.code, row->penVersion);
      case phStatus:
        return playStatusPacket(hdr.code);
      case phInfo:
        return playInfoGroup(hdr.code);
      case phPaper:
        return playPaperGroup(hdr.code);
      case phLinkGroup:
        return playGroupPacket(hdr.code);
      case phStrokePoints:
        return playStrokePoints(hdr.code, hdr.group == 18);
      case phOperation:
      case phFilter:
        return replayOperations().playGroup(*this, hdr);
    }
    return false;
  } catch (const std::exception&) {
    // A document method that fails this way ends the step; the document stays usable.
    if (host) host->playTrace("exception in a replayed operation");
    return false;
  }
}

// Puts the engine in use to raw or linear points without smoothing. The branches test the level
// the document reports after the switch, not the one asked for, and rely on the order of the
// ePaintLevel values.
void CEventPlayer::applyShapeStroke(Integer level) {
  if (playStroke) {
    playStroke->m_bRawPoint = true;
    playStroke->m_bDrawShape = true;
  }
  m_paper.switchPaintLevel(level);
  const ePaintLevel now = m_paper.getActPaintLevel();
  if (now == PAINT_LEVEL_kX6) m_paper.SetInterpolateMode(simRaw);
  if (now <= PAINT_LEVEL_kX4) {
    if (CStrokeMngr* m4 = m_paper.strokeEngine4()) m4->setCorrection(corRaw);
  } else if (now == PAINT_LEVEL_kX5) {
    if (CStrokeMngr5* m5 = m_paper.strokeEngine5()) {
      m5->setInterpolateType(iptLinear);
      m5->setSmoothLevel(0);
    }
  }
}

// Plays through the packets of groups 0 and 1 up to and including the first packet of a higher
// group, whose header is left in hdr. No commit happens in between, so these leading packets
// become part of the event they precede. A failing packet ends the loop at once.
bool CEventPlayer::playToEventPacket(SEventHdr& hdr) {
  if (!isActive() || !isPlaying()) return false;
  bool ok;
  do {
    ok = playPacket(hdr);
  } while (ok && hdr.group <= 1);
  return ok;
}

eEvPlayStat CEventPlayer::playNextPacket(SEventHdr& hdr) {
  if (!playToEventPacket(hdr)) return epsError;
  // The flag is taken down as it is reported, so the end is answered once.
  if (evEnbStat.has(enbPlayEnding)) {
    evEnbStat.clear(enbPlayEnding);
    return epsEnd;
  }
  return epsContinue;
}

// ---- steps ----

eEvPlayStat CEventPlayer::playEventSingle() {
  if (isStepRunning()) return epsWait;  // asked for from inside a step: the next tick plays
  if (isPlayPaused()) return epsWait;
  TStepScope step(*this);
  if (evEnbStat.has(enbPlayStroke)) return playStrokeStep();
  if (evEnbStat.has(enbPlayShape)) {
    if (playStroke) {
      playStroke->m_bRawPoint = true;
      playStroke->m_bDrawShape = true;
    }
    if (m_paper.getActPaintLevel() == PAINT_LEVEL_kX6) m_paper.SetInterpolateMode(simRaw);
    evEnbStat.clear(enbPlayShape);
  }
  evEnbStat.clear(enbStroking);
  evEnbStat.clear(enbPlayStroke);
  playUpdt.clear();
  SEventHdr hdr{};
  eEvPlayStat result;
  // A begin packet leaves enbPlayStroke set and the loop goes on through the point packets until
  // the stroke closes, which makes a whole stroke one step. With enbPlayStrokeWait the loop stops
  // after a point packet, and playStrokeStep carries on from the next call.
  for (;;) {
    result = playNextPacket(hdr);
    if (result != epsContinue || !evEnbStat.has(enbPlayStroke)) break;
    // An unknown packet gives nullopt, which equals neither handler below and so ends in the error
    // branch.
    const std::optional<ePacketHandler> handler = packetHandler(hdr);
    if (handler == phStrokePoints) {
      if (evEnbStat.has(enbPlayStrokeWait)) break;
    } else if (handler != phStrokeBegin) {
      if (host) host->playTrace("unexpected packet inside a stroke");
      result = epsError;
      break;
    }
  }
  playEventHdr = hdr;
  // An open stroke is not committed yet: playEventTop stays at its beginning until its last point
  // is played.
  if (result != epsError && !evEnbStat.has(enbPlayStroke) && !commitPlayedEvent())
    result = epsError;
  if (result == epsEnd) {
    if (host) host->playTrace(playEventCnt == eventCnt ? "all events played" : "events left");
    curStatus = esEnd;
  }
  return result;
}

// First plays the points already read, one per call, and reads another packet once they are used
// up. With strokeCnt 3, three calls play points 0, 1 and 2; the third also ends and commits the
// stroke if its closing packet has come, otherwise the fourth call reads on.
eEvPlayStat CEventPlayer::playStrokeStep() {
  if (playStrokeCnt < strokeCnt) {
    playStrokeCnt += playStrokePointRange(playStrokeCnt, 1);
    if (playStrokeCnt >= strokeCnt && evEnbStat.has(enbPlayStrokeEnd)) {
      playStrokeEnd();
      return commitPlayedEvent() ? epsContinue : epsError;
    }
    return epsContinue;
  }
  SEventHdr hdr;
  if (!playPacket(hdr)) return epsError;
  playEventHdr = hdr;
  if (hdr.group == 17) return epsContinue;
  if (hdr.group == 18) {
    // Group 18 carries the closing points. If the stroke is already over it is committed here; if
    // it is still open, its points wait for the calls that follow, and the branch above commits
    // after the last.
    if (!evEnbStat.has(enbPlayStroke)) return commitPlayedEvent() ? epsContinue : epsError;
    return epsContinue;
  }
  if (host) host->playTrace("packet of another kind inside a stroke");
  if (hdr == SEventHdr{kEvGroupPaper, kEvCodeFin}) {
    curStatus = esEnd;
    return epsEnd;
  }
  return epsContinue;
}

// A stream that breaks off inside the stroke gives epsError and leaves the loop. Without an open
// stroke the answer is epsContinue.
eEvPlayStat CEventPlayer::playStrokeToEnd() {
  eEvPlayStat r = epsContinue;
  while (evEnbStat.has(enbPlayStroke)) {
    r = playStrokeStep();
    if (r == epsError || r == epsEnd) break;
  }
  return r;
}

// Enters the start offset of the event just played and moves the start on. With playEventTop 40
// and playTopPos 100 it stores 40, and the next event begins at 100. The first event sets the
// table's value, later ones add to it; on failure the count and the start stay as they were.
bool CEventPlayer::commitPlayedEvent() {
  const bool ok =
      playEventCnt == 0 ? evTopTable->setValue(playEventTop) : evTopTable->addValue(playEventTop);
  if (!ok) return false;
  ++playEventCnt;
  playEventTop = playTopPos;
  return true;
}

// ---- stop ----

bool CEventPlayer::stopPlaying(bool loadedOnly) {
  // A stream that was loaded but never started counts as ended, which gets it past the state check
  // below.
  if (loadedOnly && curStatus == esNothing) curStatus = esEnd;
  if (curStatus != esPlaying && curStatus != esEnd) return false;
  // A stroke cut in two would leave half an event in the stream: finish it first.
  if (curStatus == esPlaying && evEnbStat.has(enbPlayStroke)) playStrokeToEnd();
  if (evEnbStat.has(enbPlaying)) {
    // Cut to the events played whole; an event that failed half-way is dropped.
    curLength = topEventPos = playEventTop;
    eventCnt = playEventCnt;
  }
  // Stopped before its end, the kept part has no end packet, so setting loadedOnly skips
  // removeEventFin. A replay that reached esEnd has committed that packet and goes on to have it
  // removed.
  if (curStatus == esPlaying) {
    shrinkBuffer();
    loadedOnly = true;
  }
  evEnbStat.clearAll();
  fileLoaded = true;
  m_paper.resetStrokeManagers();
  // Takes back the raw mode that a shape stroke may have left in the document.
  if (m_paper.getActPaintLevel() == PAINT_LEVEL_kX6) m_paper.SetInterpolateMode(simBSpline);
  resetReplayState();
  freeReplayResources();
  freePlayStroke();
  if (loadedOnly) return true;
  return removeEventFin();
}

// ---- the document's player ----

TPaperPlayer::TPaperPlayer(TPaper& paper)
    : m_source(std::make_unique<TPaperEventSource>(paper)), m_player(paper, m_source.get()) {}

TPaperPlayer::~TPaperPlayer() = default;

bool TPaperPlayer::startRecording(TStroke*, Integer AUndoDepth, Integer ARedoDepth) {
  return m_player.startRecording(nullptr, nullptr, AUndoDepth, ARedoDepth);
}

Integer TPaperPlayer::loadEventFile(const std::string& APath) {
  // The qualification is needed: the plain name would find this member function, not the free
  // function of the namespace.
  return vg::loadEventFile(APath, &m_player);
}

CEventPlayer* eventPlayerOf(const TPaper& paper) {
  // The cast gives nil both for a document without a player and for a player of another class.
  auto* p = dynamic_cast<TPaperPlayer*>(paper.__getEventPlayer());
  return p != nullptr ? &p->player() : nullptr;
}

eEvPlayStat playEventStep(TPaper& paper) {
  CEventPlayer* p = eventPlayerOf(paper);
  if (p == nullptr) return epsError;
  const eEvPlayStat r = p->playEventSingle();
  // Still inside an outer step: the requests stay pending for the outer call. A pending hand-over
  // goes before a pending stop because it stops the player itself. The step's own result is
  // returned whatever becomes of either.
  if (p->isStepRunning()) return r;
  if (p->pendingAppend) {
    p->pendingAppend = false;
    changeToEventAppendMode(paper, p->pendingLoadedOnly);  // the player is gone afterwards
  } else if (p->pendingStop) {
    p->pendingStop = false;
    p->stopPlaying(false);
  }
  return r;
}

bool changeToEventAppendMode(TPaper& paper, bool loadedOnly) {
  CEventPlayer* player = eventPlayerOf(paper);
  CEventRecorder* rec = eventRecorderOf(paper);
  if (player == nullptr) return false;
  if (player->isStepRunning()) {
    player->pendingAppend = true;
    player->pendingLoadedOnly = loadedOnly;
    return true;
  }
  // The recorder is tested first, so a replay without one is not stopped here. CopyData overwrites
  // the owner pointers, hence the seven saved and restored around it; an owner pointer added to
  // the recorder needs the same.
  if (rec != nullptr && player->stopPlaying(loadedOnly)) {
    // The recorder keeps reading its own document, stroke and tools.
    IEventPaper* paperSrc = rec->ownerPaper;
    const SEvStrokeFields* stroke = rec->ownerStroke;
    const SPenRenderState *r4 = rec->ownerPenRender, *r5 = rec->ownerPenRender5;
    const TStrokeManager* mngr = rec->ownerStrokeMngr;
    const IEventToneSource* tone = rec->ownerToneMngr;
    const IEventTools* tools = rec->ownerTools;
    rec->CopyData(*player);
    rec->ownerPaper = paperSrc;
    rec->ownerStroke = stroke;
    rec->ownerPenRender = r4;
    rec->ownerPenRender5 = r5;
    rec->ownerStrokeMngr = mngr;
    rec->ownerToneMngr = tone;
    rec->ownerTools = tools;
    // The replay's serials named its own images; the recorder sends its nibs and tones anew
    // (after the begin mark that follows, whose replay forgets the serials).
    rec->mapToneObj.clear();
    rec->mapPenShapeObj.clear();
    // The stream is copied by now. player dangles after this line and must not be used.
    paper.DestroyeventPlayer();
    rec->continueRecording();
    return true;
  }
  showWarning(kAppendFailedText);
  if (rec != nullptr) rec->stopRecording();
  return false;
}

Byte appendDocEventData(TPaper& paper, TStream& in, TProgressDlg* dlg) {
  if (!paper.CreateEventPlayer()) {
    paper.DestroyeventPlayer();
    return kEvdNoPlayer;
  }
  const Byte r = readDocEventData(in, eventPlayerOf(paper), dlg);
  if (r != kEvdOk) {
    paper.DestroyeventPlayer();
    return r;
  }
  // The stream was loaded and not played, hence true. A refused hand-over is reported with the
  // same status as a player that could not be made.
  return changeToEventAppendMode(paper, true) ? kEvdOk : kEvdNoPlayer;
}

}  // namespace vg
