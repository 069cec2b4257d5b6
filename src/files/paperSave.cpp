// Saving a document into the native file: header, thumbnail, layer records, saved selections,
// rulers and event data into memory, then the target replaced in one step.
#include <cstring>
#include <string>

#include "core/MyStream.h"
#include "document/paper.h"
#include "events/eventData.h"
#include "events/eventSource.h"
#include "files/paperChunks.h"
#include "files/paperFile.h"
#include "files/paperMessages.h"
#include "files/patternRecord.h"
#include "layers/imageChunk.h"
#include "layers/layerData.h"
#include "layers/maskMngr.h"
#include "layers/maskRecords.h"
#include "platform/progress.h"
#include "platform/warning.h"
#include "rulers/rulerMngr.h"
#include "rulers/rulerRecords.h"

namespace vg {

namespace {

// The largest file the 32-bit positions of the format can describe.
constexpr std::int64_t kMaxPaperFileBytes = 0x7FFFFFFF;

// Writes a 40-byte head and then the mask's blocks; a layer without a mask writes nothing and
// counts as success. PaperLoader::readLayerMask reads the fields after the 8-byte chunk head, so
// h[28] here is its b[20].
Byte writeLayerMask(TStream& s, const CLayerData& layer) {
  const CBlockVCH* m = layer.LayerMask();
  if (m == nullptr) return 0;
  // The loader builds its mask levels and its grid with kMaskRunEdge, so blocks of another edge
  // could not be placed again.
  if (m->BLOCK_UNIT != kMaskRunEdge) return 22;
  Byte h[40] = {};
  std::memcpy(h, "ZLYM", 4);
  // The length covers the 32 bytes of fields and not the blocks behind them, so a loader that
  // fails in the blocks resumes at byte 40 of the chunk.
  putLE32(h + 4, 32);
  putLE32(h + 8, static_cast<Cardinal>(layer.getIndex()));
  putLE32(h + 12, static_cast<Cardinal>(layer.MaskViewPos().x));
  putLE32(h + 16, static_cast<Cardinal>(layer.MaskViewPos().y));
  putLE32(h + 20, static_cast<Cardinal>(m->Width()));
  putLE32(h + 24, static_cast<Cardinal>(m->Height()));
  h[28] = layer.EnabledLayerMask() ? 0xFF : 0;
  h[29] = layer.LinkMask() ? 0xFF : 0;
  putLE32(h + 32, layer.DefaultMaskValue());
  if (!s.writeAll(h, sizeof h)) return 8;
  return saveMaskBlocks(s, *m);
}

Byte writeLayerTone(TStream& s, const CLayerData& layer) {
  const CPat8* tone = layer.Tone();
  if (tone == nullptr) return 0;
  Byte h[16] = {};
  std::memcpy(h, "ZLPT", 4);
  // Counts the index word and six zero bytes; the pattern record follows outside this length with
  // a head of its own.
  putLE32(h + 4, 8);
  putLE16(h + 8, static_cast<Word>(layer.getIndex()));
  if (!s.writeAll(h, sizeof h)) return 8;
  return writePatternRecord(s, *tone);
}

}  // namespace

// The order matters to the loader: it reads blocks and text directly after the layer head, while
// mask and tone look the layer up by index and so need it inserted first.
Byte writeLayerRecord(TStream& stream, const CLayerData& layer) {
  const std::int64_t start = stream.position();
  Byte code = 0;
  try {
    code = writeLayerHeader(stream, layer);
    // The loader reads block data for every layer record, so a layer without an image fails
    // instead of leaving the blocks out.
    if (code == 0) code = layer.Image() != nullptr ? writeBlockData(stream, *layer.Image()) : 22;
    if (code == 0 && layer.isTextLayer()) code = writeTextLayerChunks(stream, layer);
    if (code == 0 && layer.LayerType() != ltSetBegin && layer.HasLayerMask())
      code = writeLayerMask(stream, layer);
    if (code == 0) code = writeLayerTone(stream, layer);
  } catch (...) {
    code = 3;
  }
  // Seeking back as well as truncating lets the next layer's record start where this one began.
  if (code != 0) {
    stream.seek(start);
    stream.truncate(start);
  }
  return code;
}

Integer writeLayers(TStream& stream, TPaper& paper, TProgressDlg* dlg) {
  Integer written = 0;
  for (Integer i = 0; i <= paper.MaxLayerIndex(); ++i) {
    const CLayerData* ld = paper.getLayer(i);
    processPendingMessages();
    const std::u16string title = utf8ToUtf16(ld->Caption());
    progressSetMsg2(dlg, formatText(kSavingFmt, {title}));
    const Byte code = writeLayerRecord(stream, *ld);
    if (code != 0)
      showWarning(formatText(kSaveFailedFmt, {kLayerWord, title}, code));
    else
      ++written;
    progressIncStep(dlg, 1);
  }
  return written;
}

bool savePaperFile(const std::string& path, TPaper& paper, Cardinal flags) {
  // The recorder is looked up before the header is written, because the event flag stored there
  // depends on it.
  IPaperEventLink* link = paperEventLink();
  CEventRecorder* rec =
      (flags & kPaperFlagEvents) != 0 && link != nullptr ? link->recorder(paper) : nullptr;
  // Without a recording there is nothing to store: the header claims no event data.
  if (rec == nullptr) flags &= ~kPaperFlagEvents;
  CMaskMngr* masks = paper.__getMaskMngr();
  Integer steps = 0;
  if ((flags & kPaperFlagThumbnail) != 0) ++steps;
  // Matches writeLayers, which advances one step per index even when a layer fails: a highest
  // index of 4 gives 5 steps.
  if ((flags & kPaperFlagLayers) != 0) steps += paper.MaxLayerIndex() + 1;
  if ((flags & kPaperFlagMasks) != 0 && masks != nullptr && masks->findLastIndexMaskImage() >= 0)
    steps += masks->getMaskCount();
  TProgressDlg* dlg =
      showProgressDlg(steps, formatText(kSavingTitleFmt, {kImageWord, fileTitle(path)}), u"");
  bool ok = false;
  try {
    TMemoryStream out;
    ok = writePaperHeader(out, paper, flags) == 0;
    if (ok && (flags & kPaperFlagThumbnail) != 0) {
      progressSetMsg2(dlg, formatText(kSavingFmt, {kThumbnailWord}));
      if (saveThumbnail(out, paper, false) != 0) ok = false;
      progressIncStep(dlg, 1);
    }
    // One failed layer leaves the count short and fails the whole save, though the layers after it
    // are still tried and warned about.
    if (ok && (flags & kPaperFlagLayers) != 0 &&
        writeLayers(out, paper, dlg) != paper.getLayerCount())
      ok = false;
    if (ok && (flags & kPaperFlagMasks) != 0 &&
        saveMasks(out, paper, dlg) != (masks != nullptr ? masks->getMaskCount() : 0))
      ok = false;
    if (ok && (flags & kPaperFlagRulers) != 0) {
      const TRulerMngr* rulers = rulerMngrOf(paper.__getRulerMngr());
      const Integer n = rulers != nullptr ? rulers->getCount() : 0;
      if (saveRulers(out, rulers, dlg) != n || saveRulerInfo(out, rulers) != 1) ok = false;
    }
    if (ok && rec != nullptr) {
      progressSetMsg2(dlg, formatText(kSavingFmt, {kEventWord}));
      if (writeDocEventData(out, *rec, dlg) != 0) ok = false;
    }
    // Checked before the target is touched; exactly 2147483647 bytes still passes.
    if (ok && out.size() > kMaxPaperFileBytes) ok = false;
    if (ok) ok = replaceFileContents(path, out.bytes().data(), out.bytes().size());
  } catch (...) {
    // An exception, such as running out of memory while the buffer grows, becomes a failed save,
    // and the progress dialog below is still closed.
    ok = false;
  }
  closeProgressDlg(dlg);
  return ok;
}

}  // namespace vg
