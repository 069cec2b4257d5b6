// Loading a native document file into the empty document of a new window: the header, then
// every chunk handed to its reader; a chunk that fails is warned about and skipped by its
// length, and the rest of the file is still read.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "document/paper.h"
#include "events/eventData.h"
#include "events/eventMngr.h"
#include "events/eventSource.h"
#include "files/paperChunks.h"
#include "files/paperFile.h"
#include "files/paperMessages.h"
#include "files/patternRecord.h"
#include "layers/fontList.h"
#include "layers/layerData.h"
#include "layers/maskLevels.h"
#include "layers/maskMngr.h"
#include "layers/maskRecords.h"
#include "layers/textCharRecord.h"
#include "platform/progress.h"
#include "platform/warning.h"
#include "rulers/rulerMngr.h"
#include "rulers/rulerRecords.h"

namespace vg {

namespace {

// How far from the paper's origin a layer may lie (2^29 pixels either way).
constexpr Integer kLayerPositionLimit = Integer{1} << 29;

// A top-level "ZLCC" is its 242 bytes plus the outline whose size sits at offset 235.
constexpr Integer kCharOutlineSizeAt = 235;

bool isTag(const Byte* h, const char* tag) { return std::memcmp(h, tag, 4) == 0; }

// The tags the chunk loop knows; any other is counted as an unknown data block.
bool isKnownTag(const Byte* h) {
  static constexpr const char* kKnown[] = {"ZLYR", "ZLPT", "ZLYM", "ZMSK", "ZRLR", "ZRLI", "ZEVP",
                                           "ZEVS", "ZLCC", "ZBIM", "ZBMK", "ZLTC", "ZTNL", "ZBEV"};
  for (const char* t : kKnown)
    if (isTag(h, t)) return true;
  return false;
}

class PaperLoader {
 public:
  PaperLoader(TStream& s, TPaper& paper, TProgressDlg* dlg, const SPaperReadContext& ctx)
      : m_s(s), m_paper(paper), m_dlg(dlg), m_ctx(ctx) {}

  Byte readChunks();
  Byte readLayerRecord(Cardinal length);
  // The layer's attributes, title, block data and text from the record h (with its chunk head).
  Byte readLayerBody(CLayerData& ld, const Byte* h, Cardinal length, sSize grid);
  Byte readTextLayerChunks(CLayerData& layer);
  Byte readLayerMask();
  Byte readLayerTone();
  Byte readEventData(std::int64_t chunkStart);
  Byte readSavedSelection(Cardinal length);

 private:
  TStream& m_s;
  TPaper& m_paper;
  TProgressDlg* m_dlg;
  SPaperReadContext m_ctx;
  bool m_badEventBlock = false;
  std::unique_ptr<CEventMngr> m_discard;  // stored events checked and dropped without a link
};

Byte PaperLoader::readChunks() {
  const std::int64_t fileSize = m_s.size();
  Integer unknown = 0;
  char lastUnknown[5] = {};
  Byte code = 0;
  auto skipTo = [&](std::int64_t end) -> Byte {
    if (end > fileSize) return 11;
    if (!m_s.seek(end) || m_s.position() != end) return 10;
    return 0;
  };
  while (m_s.position() < fileSize) {
    processPendingMessages();
    const std::int64_t start = m_s.position();
    Byte h[8];
    if (!m_s.readAll(h, sizeof h)) {
      code = 9;
      break;
    }
    const Cardinal length = getLE32(h + 4);
    std::int64_t end = start + 8 + std::int64_t(length);
    // An unknown block counts even when its length runs past the end of the file.
    if (!isKnownTag(h)) {
      ++unknown;
      std::memcpy(lastUnknown, h, 4);
    }
    // Lengths are checked against the file before any reader allocates by them.
    if (end > fileSize) {
      code = 11;
      break;
    }
    std::u16string_view what;
    bool framingDone = false;
    if (isTag(h, "ZLYR")) {
      code = readLayerRecord(length);
      what = kLayerWord;
    } else if (isTag(h, "ZLPT")) {
      code = readLayerTone();
      what = kLayerWord;
    } else if (isTag(h, "ZLYM")) {
      code = readLayerMask();
      what = kSelectionWord;
    } else if (isTag(h, "ZMSK")) {
      code = readSavedSelection(length);
      what = kSelectionWord;
    } else if (isTag(h, "ZRLR")) {
      std::int64_t resumeAt = end;
      code = loadRulerChunk(m_s, rulerMngrOf(m_paper.__getRulerMngr()), m_paper.PaperSize(), start,
                            length, m_dlg, resumeAt);
      what = kRulerWord;
      // The ruler chunk's own frame ends past its kind record.
      if (code != 0) {
        end = resumeAt;
      }
    } else if (isTag(h, "ZRLI")) {
      code = loadRulerInfo(m_s, rulerMngrOf(m_paper.__getRulerMngr()));
      what = kRulerWord;
    } else if (isTag(h, "ZEVP") || isTag(h, "ZEVS")) {
      code = readEventData(start);
      framingDone = true;
    } else if (isTag(h, "ZLCC")) {
      // Its length leaves the outline out; the outline size says how far it reaches.
      code = 2;
      Byte rest[kCharChunkSize - 8];
      if (m_s.readAll(rest, sizeof rest))
        end = start + kCharChunkSize + getLE16(rest + (kCharOutlineSizeAt - 8));
    } else if (isTag(h, "ZBIM") || isTag(h, "ZBMK") || isTag(h, "ZLTC")) {
      code = 2;
    } else if (isTag(h, "ZTNL")) {
      code = 19;
    } else if (isTag(h, "ZBEV")) {
      code = m_badEventBlock ? 39 : 2;
    } else {
      code = 16;
    }
    if (code != 0 && !what.empty() && !framingDone)
      showWarning(formatText(kReadFailedFmt, {what}, code));
    if (code == 0) continue;
    if (Byte c = skipTo(end); c != 0) {
      code = c;
      break;
    }
  }
  if (unknown > 0) {
    std::u16string tag;
    for (char c : std::string_view(lastUnknown, 4)) tag.push_back(static_cast<char16_t>(Byte(c)));
    showWarning(formatText(kUnknownChunksFmt, {tag}, unknown));
  }
  return code;
}

Byte PaperLoader::readSavedSelection(Cardinal length) {
  // The image size is checked against the load's limit before the record's reader allocates.
  Byte r[72];
  const std::int64_t at = m_s.position();
  if (m_s.readAll(r, sizeof r) && (getLE16(r + 4) & 1) != 0) {
    const Integer w = static_cast<Integer>(getLE32(r + 24)),
                  h = static_cast<Integer>(getLE32(r + 28));
    const Integer side = paperFileSideLimit();
    if (w > side || h > side) return 29;
  }
  m_s.seek(at);
  return loadMask(m_s, m_paper, length, m_ctx, m_dlg);
}

Byte PaperLoader::readLayerRecord(Cardinal length) {
  // A record shorter than its fixed head cannot hold the fields read below.
  if (length < Cardinal(kZlyHeaderSize)) return 17;
  Byte h[8 + kZlyHeaderSize];
  if (!m_s.readAll(h + 8, kZlyHeaderSize)) return 9;
  if (getLE16(h + 62) > 1) return 12;
  const Integer index = static_cast<Integer>(getLE32(h + 8));
  const Word flags = getLE16(h + 12);
  const Byte mode = h[14], trans = h[15], type = h[67], sheet = h[74];
  const sSize grid{static_cast<Integer>(getLE32(h + 24)), static_cast<Integer>(getLE32(h + 28))};
  const sSize img{static_cast<Integer>(getLE32(h + 32)), static_cast<Integer>(getLE32(h + 36))};
  const Integer side = std::min(paperFileSideLimit(), kMaxLayerSide);
  if (mode >= LM_MAX_NUM || type >= ltMax || sheet > lscCustomRGB) return 21;
  if (img.x < 1 || img.y < 1 || img.x > side || img.y > side || index < 0) return 21;
  // The view size sets how many layer pixels each preview pixel averages: a size past the
  // largest layer would make the preview read billions of pixels for each of its own.
  const sSize view{static_cast<Integer>(getLE32(h + 48)), static_cast<Integer>(getLE32(h + 52))};
  if (view.x > side || view.y > side) return 21;
  // The layer's position on the paper: a far one would overflow the reduced levels' origins.
  const TPoint pos{static_cast<Integer>(getLE32(h + 40)), static_cast<Integer>(getLE32(h + 44))};
  if (pos.x < -kLayerPositionLimit || pos.x > kLayerPositionLimit || pos.y < -kLayerPositionLimit ||
      pos.y > kLayerPositionLimit)
    return 21;
  CLayerMngr* lm = m_paper.__getLayerMngr();
  if (!lm->canAddLayer()) return 21;
  const Integer at =
      lm->insertLayer(index, img.x, img.y, static_cast<TLayerMode>(mode),
                      static_cast<eLayerType>(type), false, trans, (flags & 0x1) != 0);
  if (at < 0) return 21;
  CLayerData& ld = *lm->getLayer(at);
  const Byte code = readLayerBody(ld, h, length, grid);
  if (code == 0) {
    lm->resizeLayerPreview(at);
    ld.updatePreview();
  } else {
    // A layer whose data could not be read does not stay: each failed record would otherwise
    // keep an image of its stated size.
    lm->removeAt(at);
  }
  progressIncStep(m_dlg, 1);
  return code;
}

Byte PaperLoader::readLayerBody(CLayerData& ld, const Byte* h, Cardinal length, sSize grid) {
  const Word flags = getLE16(h + 12);
  const Byte type = h[67], sheet = h[74];
  ld.setViewPos({static_cast<Integer>(getLE32(h + 40)), static_cast<Integer>(getLE32(h + 44))});
  ld.setViewSize({static_cast<Integer>(getLE32(h + 48)), static_cast<Integer>(getLE32(h + 52))});
  ld.setMaskProtected((flags & 0x2) != 0);
  ld.setLocked((flags & 0x4) != 0);
  ld.SetEffectTone((flags & 0x100) != 0);
  ld.setLayerType(static_cast<eLayerType>(type));
  if ((flags & 0x80) == 0) ld.ChangeExpand();
  if ((flags & 0x10) != 0) {
    ld.setDitherEnable((flags & 0x20) != 0);
    ld.setDither(h[64]);
    ld.setDitherState(getLE32(h + 68));
  }
  ld.setGroupLevel(h[65]);
  ld.__setClipped(h[66] != 0);
  ld.setLinkIndex(getLE16(h + 72));
  ld.SetSheetColor(static_cast<TLayerSheetColor>(sheet), getLE32(h + 75));
  std::u16string title;
  const std::int64_t area = std::int64_t(length) - kZlyHeaderSize;
  const Byte tc = m_ctx.version > 1 ? readWideText(m_s, area, title)
                                    : readAnsiText(m_s, area, title, m_ctx.legacyCodePage);
  if (tc != 0) return tc;
  ld.setCaption(utf16ToUtf8(title));
  progressSetMsg2(m_dlg, formatText(kLoadingFmt, {title}));
  Byte code = 3;
  try {
    code = readBlockData(m_s, *ld.Image(), grid);
  } catch (...) {
    code = 3;
  }
  if (code == 0) {
    ld.Image()->shrinkMemory(false);
    ld.updateMipmapCaches(true);
  }
  if (ld.isTextLayer()) code = readTextLayerChunks(ld);
  return code;
}

Byte PaperLoader::readTextLayerChunks(CLayerData& layer) {
  Byte h[kTextHeadSize];
  if (!m_s.readAll(h, sizeof h)) return 9;
  if (checkChunkTag(h, "ZLTC") != 0) return 16;
  layer.setTextDstPos(
      {static_cast<Integer>(getLE32(h + 8)), static_cast<Integer>(getLE32(h + 12))});
  layer.setTextBox({static_cast<Integer>(getLE32(h + 16)), static_cast<Integer>(getLE32(h + 20)),
                    static_cast<Integer>(getLE32(h + 24)), static_cast<Integer>(getLE32(h + 28))});
  auto list = std::make_shared<TFontList>();
  const Word align = getLE16(h + 36);
  list->FAlign = align <= taRight ? static_cast<TTextAlignType>(align) : taLeft;
  list->FVert = getLE16(h + 38) != 0;
  layer.setTextList(list);
  const Cardinal count = getLE32(h + 32), ver = getLE32(h + 40);
  if (ver >= 2) {
    const std::int64_t to = m_s.position() + std::int64_t(getLE32(h + 44));
    if (to > m_s.size() || !m_s.seek(to) || m_s.position() != to) return 10;
    return 0;
  }
  const std::size_t recBytes = ver == 0 ? kCharChunkSizeV0 : kCharChunkSize;
  for (Cardinal i = 0; i < count; ++i) {
    Byte rec[kCharChunkSize];
    if (!m_s.readAll(rec, recBytes)) return 9;
    if (checkChunkTag(rec, "ZLCC") != 0) return 16;
    auto e = std::make_unique<TEditTextData>();
    std::size_t outline = 0;
    unpackCharRecord(rec + 8, static_cast<Integer>(ver), *e, outline, m_ctx.legacyCodePage);
    if (std::int64_t(outline) > remaining(m_s)) return 9;
    std::vector<Byte> ob(outline);
    if (!m_s.readAll(ob.data(), outline)) return 9;
    unpackOutline(ob.data(), outline, e->outline);
    list->add(std::move(e));
  }
  // The layer shows its text through its text images: the glyphs are rendered from the stored
  // outlines and drawn at the stored position into images of the stored box, as the edit that
  // made the text left them.
  if (list->count() > 0) {
    renderStoredGlyphs(*list, list->FMask);
    layer.drawTextImages(*list, layer.textDstPos(), layer.textBox());
  }
  return 0;
}

Byte PaperLoader::readLayerMask() {
  Byte b[32];
  if (!m_s.readAll(b, sizeof b)) return 9;
  const Integer index = static_cast<Integer>(getLE32(b));
  const TPoint pos{static_cast<Integer>(getLE32(b + 4)), static_cast<Integer>(getLE32(b + 8))};
  const sSize sz{static_cast<Integer>(getLE32(b + 12)), static_cast<Integer>(getLE32(b + 16))};
  const Byte def = static_cast<Byte>(getLE32(b + 24));
  const Integer side = std::min(paperFileSideLimit(), kMaxLayerSide);
  if (sz.x < 1 || sz.y < 1 || sz.x > side || sz.y > side) return 25;
  // A far position would overflow the reduced levels' origins, as a layer's would.
  if (pos.x < -kLayerPositionLimit || pos.x > kLayerPositionLimit || pos.y < -kLayerPositionLimit ||
      pos.y > kLayerPositionLimit)
    return 25;
  TBlockVCHList levels = makeMaskLevels(sz.x, sz.y, kMaskRunEdge, def);
  if (levels.empty()) return 1;
  const sSize grid{(sz.x + kMaskRunEdge - 1) / kMaskRunEdge,
                   (sz.y + kMaskRunEdge - 1) / kMaskRunEdge};
  if (Byte c = loadMaskBlocks(m_s, *levels[0], grid); c != 0) return c;
  CLayerData* ld = m_paper.getLayer(index);
  if (ld == nullptr || ld->LayerType() == ltSetBegin) return 0;  // no such layer: dropped
  if (ld->HasLayerMask()) {
    TLayerMaskData old;
    ld->DetachLayerMask(&old);
  }
  TLayerMaskData data;
  data.Masks = std::make_unique<TBlockVCHList>(std::move(levels));
  if (const TMTC* pv = ld->Preview())
    data.Preview = std::make_unique<TMTC>(pv->Width(), pv->Height());
  data.ViewPos = pos;
  data.Enabled = b[20] != 0;
  data.Link = b[21] != 0;
  data.DefaultValue = def;
  ld->AttachLayerMask(&data);
  ld->UpdateMaskMipmapCaches();
  ld->UpdateMaskPreview();
  return 0;
}

Byte PaperLoader::readLayerTone() {
  Byte b[16];
  if (!m_s.readAll(b, sizeof b)) return 9;
  const Integer index = getLE16(b);
  std::unique_ptr<CPat8> pattern;
  Byte code = 16;
  if (isTag(b + 8, "ZPAT")) {
    const Cardinal L = getLE32(b + 12);
    if (std::int64_t(L) > remaining(m_s)) return 11;
    code = readPatternRecord(m_s, L, pattern, std::min(paperFileSideLimit(), kPatternMaxSide));
  }
  if (code != 0) pattern.reset();
  if (CLayerData* ld = m_paper.getLayer(index)) ld->SetTone(std::move(pattern));
  return code;
}

Byte PaperLoader::readEventData(std::int64_t chunkStart) {
  progressSetMsg2(m_dlg, formatText(kLoadingFmt, {kEventWord}));
  m_s.seek(chunkStart);
  IPaperEventLink* link = paperEventLink();
  Byte code = 0;
  if (link != nullptr) {
    // The stored events become the document's recording, which goes on after them.
    code = link->appendEventData(m_paper, m_s, m_dlg);
  } else {
    m_discard = std::make_unique<CEventMngr>(nullptr);
    CEventMngr* player = m_discard->start(nullptr, nullptr, 8, 8) ? m_discard.get() : nullptr;
    code = readDocEventData(m_s, player, m_dlg);
  }
  if (code == 0) return 0;
  m_s.seek(chunkStart + 8);
  if (code == kEvdInvalidBlock) {
    showWarning(kInvalidEventBlockText);
    m_badEventBlock = true;
  } else {
    showWarning(kEventReadFailedText);
  }
  if (link != nullptr) link->stopRecording(m_paper);
  return code;
}

}  // namespace

Byte loadPaperStream(TStream& stream, TPaper& paper, const std::string& name) {
  TProgressDlg* dlg = nullptr;
  Byte result = 0;
  try {
    SPaperHeader header;
    SPaperReadContext ctx;
    if (Byte c = readPaperHeader(stream, header, ctx); c != 0) return c;
    const Integer w = header.width(), hgt = header.height();
    // A paper without pixels, or larger than a load may ask for, is refused before the
    // document is touched.
    if (w < 1 || hgt < 1 || w > paperFileSideLimit() || hgt > paperFileSideLimit()) return 13;
    const Byte* r = header.raw;
    const Cardinal flags = getLE32(r + 24);
    Integer steps = 0;
    if ((flags & kPaperFlagLayers) != 0) steps += static_cast<SmallInt>(getLE16(r + 40));
    if ((flags & kPaperFlagMasks) != 0) steps += static_cast<SmallInt>(getLE16(r + 44));
    dlg = showProgressDlg(std::max(steps, 0),
                          formatText(kLoadingTitleFmt, {kImageWord, fileTitle(name)}), u"");
    paper.CreateEventPlayer();
    if (!paper.eventEditCreate(name, paper.FlowImage(), w, hgt, getLE16(r + 36),
                               (flags & kPaperFlagCanvasHidden) != 0, false)) {
      closeProgressDlg(dlg);
      return 1;
    }
    CLayerMngr* lm = paper.__getLayerMngr();
    CMaskMngr* mm = paper.__getMaskMngr();
    lm->deleteAll();
    paper.setVisBGPattern((flags & kPaperFlagPattern) != 0);
    paper.changePaperColor(getLE32(r + 28));
    mm->deleteAll();

    PaperLoader loader(stream, paper, dlg, ctx);
    if (Byte c = loader.readChunks(); c != 0) showWarning(formatText(kLoadErrorFmt, {}, c));

    if ((flags & kPaperFlagLayerFields) != 0)
      lm->setTotalNumber(static_cast<SmallInt>(getLE16(r + 42)));
    if ((flags & kPaperFlagMaskFields) != 0)
      mm->setTotalNumber(static_cast<SmallInt>(getLE16(r + 46)));
    if (lm->getLayerCount() == 0) paper.CreateLayer(0, w, hgt, LM_STD, 255, true);
    if (mm->getMaskCount() == 0) {
      mm->resetTotalNum(0);
      mm->insertMask(0);
      mm->setCurIndex(0);
    } else {
      const Integer cur = static_cast<SmallInt>(getLE16(r + 34));
      mm->setCurIndex(mm->chkIndex(cur) ? cur : 0);
      if ((flags & kPaperFlagSelVisible) != 0) paper.setSelectionVisible(true);
      if ((flags & kPaperFlagSelEnabled) != 0) paper.setSelectionEnabled(true);
    }
    paper.setLayerSetPair();
    const Integer active = static_cast<SmallInt>(getLE16(r + 32));
    paper.EventLayerActive(paper.FlowImage(), lm->chkIndex(active) ? active : 0, emLayerImage);
  } catch (...) {
    result = 3;
  }
  closeProgressDlg(dlg);
  return result;
}

Byte loadPaperFile(const std::string& path, TPaper& paper) {
  if (!fileExists(path)) return 4;
  TFileStream f;
  if (!f.open(path, TFileStream::Mode::Read)) return 6;
  return loadPaperStream(f, paper, path);
}

}  // namespace vg
