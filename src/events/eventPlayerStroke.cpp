// Stroke replay: a stroke-begin packet, packets of up to sixteen points, and the end the last
// of them implies, turned back into the document's stroke methods of the recorded pen
// generation.
#include <cmath>

#include "events/eventPlayer.h"

namespace vg {

// Opens a stroke for the pen generation in version. Code 0 carries its own target and moves
// playTopPos past it only once the layer is found; code 16 reads nothing and takes the active
// layer. Other codes, a short read or an absent layer return false. The document's begin method
// runs later, at the first point.
bool CEventPlayer::playStrokeBegin(Byte code, Integer version) {
  strokeCnt = 0;
  playStrokeCnt = 0;
  if (!playStroke) return false;
  playStroke->m_versionID = version;
  if (code == 0) {
    SEvStrokeTarget target;
    if (readData(playTopPos, &target, sizeof target) != sizeof target) return false;
    // A stroke names a layer that exists.
    if (m_paper.getLayer(target.layer) == nullptr) return false;
    playTopPos += sizeof target;
    evEnbStat.set(enbPlayStroke);
    playStroke->SetDrawLayer(target.layer);
  } else if (code == 16) {
    if (m_paper.getLayer(m_paper.ActiveLayer()) == nullptr) return false;
    evEnbStat.set(enbPlayStroke);
    playStroke->SetDrawLayer(m_paper.ActiveLayer());
  } else {
    return false;
  }
  // The pacing is copied once per stroke, so a later change of enbPlayWait does not alter it;
  // playStrokeEnd clears the copy.
  evEnbStat.has(enbPlayWait) ? evEnbStat.set(enbPlayStrokeWait)
                             : evEnbStat.clear(enbPlayStrokeWait);
  return true;
}

// Replaces the buffered points with the next n, from 1 to 16. A short read or a value that is not
// finite returns false before playTopPos, strokeList or strokeCnt change.
bool CEventPlayer::playStrokePoints(Cardinal n, bool closing) {
  if (n < 1 || n > strokeList.size()) return false;
  std::array<SStrokeData, 16> points;
  const Cardinal bytes = n * Cardinal(sizeof(SStrokeData));
  if (readData(playTopPos, points.data(), bytes) != bytes) return false;
  for (Cardinal i = 0; i < n; ++i)
    if (!std::isfinite(points[i].x) || !std::isfinite(points[i].y) || !std::isfinite(points[i].p))
      return false;
  playTopPos += bytes;
  strokeList = points;
  strokeCnt = n;
  playStrokeCnt = 0;
  // When waiting, only the first point is played here: a closing packet of 16 leaves playStrokeCnt
  // at 1 and 15 points buffered, so the end is only flagged. Ending at once would zero strokeCnt
  // and lose them.
  if (evEnbStat.has(enbPlayStrokeWait)) {
    playStrokeCnt += playStrokePointRange(0, 1);
    if (closing) {
      if (n == 1)
        playStrokeEnd();
      else
        evEnbStat.set(enbPlayStrokeEnd);
    }
  } else {
    playStrokeCnt += playStrokePointRange(0, n);
    if (closing) playStrokeEnd();
  }
  return true;
}

// Returns how many points were played; the range is cut at strokeCnt, so 4 points from index 14 of
// 16 play 2. While enbStroking is clear a point begins the stroke, afterwards points are added to
// it.
Cardinal CEventPlayer::playStrokePointRange(Cardinal first, Cardinal count) {
  Cardinal played = 0;
  const Integer version = playStroke->m_versionID;
  for (Cardinal i = first; i < first + count && i < strokeCnt; ++i) {
    if (host) host->processPlayEvents();
    const SStrokeData& sd = strokeList[i];
    sBox box{};
    if (evEnbStat.has(enbStroking)) {
      if (version >= 6) {
        TStrokePacket pk{};
        // From generation 6 a pressure of exactly 0 marks the packet as the stroke's end.
        pk.info = sd.p == 0 ? siEndStroke : siStroking;
        pk.x = sd.x;
        pk.y = sd.y;
        pk.pressure = sd.p;
        m_paper.eventStrokeAdd6(playStroke.get(), pk, false);
      } else if (version == 5) {
        m_paper.eventStrokeAdd5(m_paper.FlowImage(), playStroke.get(), sd.x, sd.y, sd.p, false);
      } else if (version == 4) {
        m_paper.eventStrokeAdd4(m_paper.FlowImage(), playStroke.get(), sd.x, sd.y, sd.p, false);
      } else if (version < 4) {
        m_paper.EventStrokeAdd2(m_paper.FlowImage(), playStroke.get(), sd.x, sd.y, sd.p, false,
                                nullptr);
      }
      m_paper.getLastUpdateBox(playStroke.get(), box);
      m_paper.SetLastUpdateRect(boxToRect(box));
      playUpdt.set(updtRefresh);
    } else {
      if (version >= 6) {
        // The paint level is switched before the stroke begins; playStrokeEnd later reads it to
        // choose which engine's settings to reset.
        m_paper.switchPaintLevel(PAINT_LEVEL_kX6);
        TStrokePacket pk{};
        pk.info = siBeginStroke;
        pk.x = sd.x;
        pk.y = sd.y;
        pk.pressure = sd.p;
        m_paper.eventStrokeBegin6(playStroke.get(), pk, false);
      } else if (version == 4) {
        m_paper.switchPaintLevel(PAINT_LEVEL_kX4);
        // The replay's nib goes to its renderer, which the document's manager takes up.
        if (m_playPenRender)
          m_playPenRender->setPenShapeObj(const_cast<CPenShapeObj*>(getPlayPenShapeObj()), false,
                                          false, false);
        // True from file version 0x22 upwards; 0x21 itself still gives false.
        m_paper.SetInfluenceOpaqueStroke4(fileVersion > 0x21);
        m_paper.eventStrokeBegin4(m_paper.FlowImage(), playStroke.get(), sd.x, sd.y, sd.p, false);
      } else if (version < 4) {
        // Pen versions 0 and 1, and recordings of application versions up to 2.22, begin as
        // the first generation did.
        m_paper.switchPaintLevel(PAINT_LEVEL_kX2);
        if (version < 2 || getAppVersion() <= 222)
          m_paper.EventStrokeBegin(m_paper.FlowImage(), playStroke.get(), sd.x, sd.y, sd.p, false);
        else
          m_paper.eventStrokeBegin2(m_paper.FlowImage(), playStroke.get(), sd.x, sd.y, sd.p, false);
      } else {
        m_paper.switchPaintLevel(PAINT_LEVEL_kX5);
        if (m_playPenRender5)
          m_playPenRender5->setPenShapeObj(const_cast<CPenShapeObj*>(getPlayPenShapeObj()), false,
                                           false, false);
        m_paper.eventStrokeBegin5(m_paper.FlowImage(), playStroke.get(), sd.x, sd.y, sd.p, false);
      }
      m_paper.setUseFlowImage(true);
      evEnbStat.set(enbStroking);
    }
    // From generation 5 a point without pressure uses the document's last rectangle. After an
    // added point that was just set from the stroke's box, so the choice matters for a first
    // point.
    if (sd.p != 0 || version < 5)
      m_paper.getLastUpdateBox(playStroke.get(), box);
    else
      box = rectToBox(m_paper.LastUpdateRect());
    if (box.w > 0 && box.h > 0) {
      m_paper.UpdateMergedImages(&box);
      if (host) host->updateView(box);
    }
    ++played;
  }
  return played;
}

// Resets the shape settings and the stroke flags, then calls the end method of the recorded
// generation. Without a playStroke no end method runs and box stays empty, but the flags are still
// cleared.
void CEventPlayer::playStrokeEnd() {
  strokeCnt = 0;
  if (evEnbStat.has(enbPlayShape)) {
    evEnbStat.clear(enbPlayShape);
    if (playStroke) {
      playStroke->m_bRawPoint = false;
      playStroke->m_bDrawShape = false;
    }
    if (m_paper.getActPaintLevel() != PAINT_LEVEL_kX5) {
      if (CStrokeMngr* m4 = m_paper.strokeEngine4()) m4->setCorrection(corAvr);
    } else if (CStrokeMngr5* m5 = m_paper.strokeEngine5()) {
      m5->setInterpolateType(iptBSpline);
    }
  }
  if (m_paper.getActPaintLevel() == PAINT_LEVEL_kX6) m_paper.SetInterpolateMode(simBSpline);
  evEnbStat.clear(enbStroking);
  evEnbStat.clear(enbPlayStroke);
  evEnbStat.clear(enbPlayStrokeWait);
  evEnbStat.clear(enbPlayStrokeEnd);
  sBox box{};
  if (playStroke && playStroke->m_versionID >= 6)
    m_paper.eventStrokeEnd6(playStroke.get(), box, false);
  else if (playStroke && playStroke->m_versionID == 5)
    m_paper.eventStrokeEnd5(m_paper.FlowImage(), playStroke.get(), box, false);
  else if (playStroke && playStroke->m_versionID == 4)
    m_paper.eventStrokeEnd4(m_paper.FlowImage(), playStroke.get(), box, false);
  else if (playStroke && playStroke->m_versionID < 4)
    m_paper.EventStrokeEnd(m_paper.FlowImage(), playStroke.get(), box, false);
  if (box.w > 0 && box.h > 0) m_paper.UpdateMergedImages(&box);
  m_paper.SetLastUpdateRect(boxToRect(box));
  playUpdt.set(updtRefresh);
  // Pairs with the setUseFlowImage(true) made when the first point began the stroke.
  m_paper.setUseFlowImage(false);
}

}  // namespace vg
