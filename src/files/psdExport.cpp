// Exporting a document as a layered PSD: the header, the image resources (resolution, the
// selections' names, the active layer, the caption counter, the link groups and a JPEG
// thumbnail), the layer records with their channels, and the merged image with one channel
// for each saved selection that holds an image.
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "codec/chunkUtil.h"
#include "core/MyStream.h"
#include "core/utfText.h"
#include "core/vch.h"
#include "core/vtc.h"
#include "document/paper.h"
#include "files/imageFile.h"
#include "files/paperMessages.h"
#include "files/psdFile.h"
#include "files/psdFormat.h"
#include "layers/layerData.h"
#include "layers/layerMngr.h"
#include "layers/maskData.h"
#include "layers/maskMngr.h"
#include "platform/progress.h"

namespace vg {

namespace {

constexpr Integer kThumbnailBox = 128;
// The largest file the 32-bit lengths of the format can describe.
constexpr std::int64_t kMaxPsdFileBytes = 0xFFFFFFFFll;

// The writer's record of one layer: where its record starts, its rectangles and the lengths of
// its channels (slot 0 the layer mask, 1 to 4 transparency, red, green, blue), patched into the
// record once the channels are written.
struct TPsdLayerChannels {
  // Stream position of the record's first byte, from which patchChannelLengths finds the length
  // fields.
  std::int64_t offset = 0;
  sRect layerRect{};
  sRect maskRect{};
  Integer channels = 4;
  bool hasLayerMask = false;
  // Each length includes the 2-byte compression tag in front of the channel's data, so an empty
  // channel has length 2.
  Cardinal channelDataSize[6] = {};
};

// The raster copy of the text layer at index that the export writes in its place (the
// document's own, fitted to the paper); nil when it cannot be made.
std::unique_ptr<CLayerData> rasterTextLayer(TPaper& paper, Integer index) {
  std::unique_ptr<CLayerData> copy;
  if (!paper.getText2RasterizeLayer(paper.getLayer(index), copy)) return nullptr;
  return copy;
}

bool rectEmpty(const sRect& r) { return r.x1 <= r.x0 || r.y1 <= r.y0; }

// Buffers one channel's row byte counts and packed rows.
class PackedChannel {
 public:
  // The buffers are sized for at least one pixel, so an empty layer still gets valid pointers.
  // m_packed has room for the worst case of packBits.
  explicit PackedChannel(Integer width)
      : m_row(std::size_t(std::max(width, 1))),
        m_packed(std::size_t(packBitsBound(std::max(width, 1)))) {}
  Byte* row() { return m_row.data(); }
  void clearRow() { std::fill(m_row.begin(), m_row.end(), Byte(0)); }
  // Packs the row the caller has placed in row(). The byte count is kept big-endian, so 300
  // becomes 1 and 44. Counts and rows are gathered apart because the format puts the counts of all
  // rows before the first packed row.
  void addRow(Integer width) {
    const Integer n = packBits(m_row.data(), m_packed.data(), width);
    const Byte count[2] = {Byte(n >> 8), Byte(n)};
    m_counts.insert(m_counts.end(), count, count + 2);
    m_rows.insert(m_rows.end(), m_packed.begin(), m_packed.begin() + n);
  }
  // Empties the output and keeps the row buffers, so one object can serve several channels of the
  // same width.
  void reset() {
    m_counts.clear();
    m_rows.clear();
  }
  std::size_t size() const { return m_counts.size() + m_rows.size(); }
  bool writeTo(TStream& s) const {
    return s.writeAll(m_counts.data(), m_counts.size()) && s.writeAll(m_rows.data(), m_rows.size());
  }

 private:
  std::vector<Byte> m_row, m_packed, m_counts, m_rows;
};

// Byte ch of a row of the image from (x, y), len pixels; pixels outside the image read 0.
void imageRow(const CBlockVMTC& img, Integer x, Integer y, Integer ch, Byte* dst, Integer len) {
  for (Integer i = 0; i < len; ++i) {
    const Integer px = x + i;
    dst[i] = px >= 0 && px < img.Width() && y >= 0 && y < img.Height()
                 ? Byte(img.getColor(px, y) >> (8 * ch))
                 : 0;
  }
}

// Like imageRow, but pixels beyond the mask take the value outside: the default mask value for a
// layer mask, 0 for a saved selection.
void maskRow(const CBlockVCH& mask, Integer x, Integer y, Byte outside, Byte* dst, Integer len) {
  for (Integer i = 0; i < len; ++i) {
    const Integer px = x + i;
    dst[i] = px >= 0 && px < mask.Width() && y >= 0 && y < mask.Height()
                 ? Byte(mask.getColor(px, y))
                 : outside;
  }
}

// Writes the sections in file order through run. The stream must be able to seek, since lengths
// are written as zeros and patched later. m_selections is fixed in the constructor and drives the
// channel count of the header, the name resources and the extra channels of the merged image, so
// these three agree. m_layers is filled by writeLayerRecords, completed by writeLayerChannels and
// read by patchChannelLengths.
class PsdExporter {
 public:
  PsdExporter(TStream& s, TPaper& paper) : m_s(s), m_paper(paper) {
    CMaskMngr* mm = paper.__getMaskMngr();
    // Selections without an image are passed over, and so are those beyond the format's limit of
    // extra channels. The manager's order is kept.
    for (Integer i = 0; mm != nullptr && i < mm->getMaskCount(); ++i)
      if (maskHasImage(mm->getMask(i)) && Integer(m_selections.size()) < kPsdMaxExtraChannels)
        m_selections.push_back(mm->getMask(i));
  }

  Byte run(TProgressDlg* dlg);

 private:
  Byte writePsdHeader();
  Byte writeImageResources();
  Byte writeLayerAndMaskSection();
  Byte writeLayerInfo();
  Byte writeLayerRecords();
  Byte writeLayerExtraData(const CLayerData& ld, TPsdLayerChannels& info);
  Byte writeAllLayerChannels();
  // The pixels of one layer (a text layer's raster copy) and the mask of its owner.
  Byte writeLayerChannels(const CLayerData& ld, const CLayerData& owner, TPsdLayerChannels& info);
  Byte patchChannelLengths();
  Byte writeMergedImage();
  // Writes a 4-byte placeholder; fill() puts the bytes written since into it.
  struct Placeholder {
    std::int64_t at;
  };
  Placeholder placeholder() {
    const Placeholder p{m_s.position()};
    m_ok = m_ok && writeBE32(m_s, 0);
    return p;
  }
  // The length leaves out the placeholder's own 4 bytes: one at 100 with the stream at 350
  // receives 246. The stream is put back at the end so that writing can go on, which also means it
  // must stand at the end when fill is called.
  void fill(Placeholder p) {
    const std::int64_t end = m_s.position();
    m_ok = m_ok && m_s.seek(p.at) && writeBE32(m_s, Cardinal(end - p.at - 4)) && m_s.seek(end);
  }

  TStream& m_s;
  TPaper& m_paper;
  TProgressDlg* m_dlg = nullptr;
  // Borrowed from the paper's mask manager, which must keep them alive during the export.
  std::vector<const CMaskData*> m_selections;
  std::vector<TPsdLayerChannels> m_layers;
  // Gathers the results of placeholder and fill, and once false it stays false. The other writers
  // return a status code instead.
  bool m_ok = true;
};

Byte PsdExporter::writePsdHeader() {
  // The bytes not named here stay 0, which covers the reserved field after the version. Height
  // goes before width.
  Byte h[kPsdHeaderSize] = {'8', 'B', 'P', 'S', 0, 1};
  putPsd16(h + 12, Word(3 + m_selections.size()));
  putPsd32(h + 14, Cardinal(m_paper.PaperSize().y));
  putPsd32(h + 18, Cardinal(m_paper.PaperSize().x));
  putPsd16(h + 22, 8);
  putPsd16(h + 24, Word(kPsdModeRgb));
  // The extra zero is the length of the colour mode data section, which is empty for an RGB image.
  return m_s.writeAll(h, sizeof h) && writeBE32(m_s, 0) ? 0 : kPsdShortWrite;
}

// The thumbnail: the merged image over white, scaled into the thumbnail's size.
std::unique_ptr<TMTC> makePsdThumbnail(TPaper& paper) {
  try {
    const TMTC* src = paper.MergedImage(0);
    if (src == nullptr || src->Width() < 1 || src->Height() < 1) return nullptr;
    const sSize ts = psdThumbnailSize(src->Width(), src->Height());
    auto thumb = std::make_unique<TMTC>(ts.x, ts.y);
    if (!thumb->isEnable()) return nullptr;
    std::unique_ptr<TMTC> scaled;
    const TMTC* from = src;
    // The filter is used when the target is no larger than the source on both sides and differs on
    // one. Rounding the width up to a multiple of 4 can make it larger: a 50 by 40 image gets a 52
    // by 40 thumbnail, which is sampled straight from the source.
    if (ts.x <= src->Width() && ts.y <= src->Height() &&
        (ts.x != src->Width() || ts.y != src->Height())) {
      scaled = std::make_unique<TMTC>(ts.x, ts.y);
      if (!scaled->isEnable()) return nullptr;
      src->FilterSmallenHQ(scaled.get());
      from = scaled.get();
    }
    for (Integer y = 0; y < ts.y; ++y) {
      // Picks the nearest source row. After the filter both heights are equal, and y maps to
      // itself.
      const Integer sy = Integer(std::int64_t(y) * from->Height() / ts.y);
      const sBGRA* row = from->seekPixel(0, sy);
      sBGRA* out = thumb->seekPixel(0, y);
      for (Integer x = 0; x < ts.x; ++x) {
        const sBGRA p = row[std::int64_t(x) * from->Width() / ts.x];
        // Blends over white, with 127 added to round to the nearest value: black at alpha 128
        // gives (0 + 32385 + 127) / 255 = 127.
        auto over = [a = p.a](Byte c) { return Byte((c * a + 255 * (255 - a) + 127) / 255); };
        out[x] = sBGRA{over(p.b), over(p.g), over(p.r), 255};
      }
    }
    return thumb;
  } catch (...) {
    return nullptr;
  }
}

// Appends one resource block. The two zero bytes after the id are an empty name with its padding.
// The size field holds the true size and the pad byte is not counted: 3 bytes of data are stored
// as size 3 followed by 4 bytes.
void putResource(std::vector<Byte>& out, Word id, const std::vector<Byte>& data) {
  const Byte head[8] = {'8', 'B', 'I', 'M', Byte(id >> 8), Byte(id), 0, 0};
  out.insert(out.end(), head, head + 8);
  Byte size[4];
  putPsd32(size, Cardinal(data.size()));
  out.insert(out.end(), size, size + 4);
  out.insert(out.end(), data.begin(), data.end());
  if (data.size() % 2 != 0) out.push_back(0);
}

void append32(std::vector<Byte>& v, Cardinal x) {
  Byte b[4];
  putPsd32(b, x);
  v.insert(v.end(), b, b + 4);
}
void append16(std::vector<Byte>& v, Word x) {
  v.push_back(Byte(x >> 8));
  v.push_back(Byte(x));
}

// A title as a counted legacy string of at most 255 bytes.
std::string legacyName(const std::u16string& title) {
  // The cut keeps the length within the single count byte that callers write before the name.
  std::string s = encodeLegacyText(title, SPaperReadContext{}.legacyCodePage);
  if (s.size() > 255) s.resize(255);
  return s;
}

// The count is in UTF-16 units, not bytes: a title of two units writes 2 and then 4 bytes.
void appendUnicode(std::vector<Byte>& v, const std::u16string& s) {
  append32(v, Cardinal(s.size()));
  for (char16_t c : s) append16(v, Word(c));
}

Byte PsdExporter::writeImageResources() {
  std::vector<Byte> res, d;
  // The resolution is a 16.16 fixed-point number: 300 dpi is stored as 300 * 65536 = 19660800.
  const Cardinal dpi = Cardinal(m_paper.PaperDPI()) << 16;
  append32(d, dpi);
  append16(d, 1);
  append16(d, 1);
  append32(d, dpi);
  append16(d, 1);
  append16(d, 1);
  putResource(res, 1005, d);
  d.clear();
  // The names of the selections; without any the two resources are left out (other readers
  // refuse a file holding resources without data).
  if (!m_selections.empty()) {
    // Both name lists follow the order of m_selections. It must match the order in which
    // writeMergedImage writes the extra channels, since names and channels are paired by position.
    for (const CMaskData* md : m_selections) {
      const std::string name = legacyName(md->Caption());
      d.push_back(Byte(name.size()));
      d.insert(d.end(), name.begin(), name.end());
    }
    putResource(res, 1006, d);
    d.clear();
    for (const CMaskData* md : m_selections) appendUnicode(d, md->Caption());
    putResource(res, 1045, d);
    d.clear();
  }
  append16(d, Word(m_paper.ActiveLayer()));
  putResource(res, 1024, d);
  d.clear();
  // The counter of the next caption: the import makes it the stored value minus 1.
  append32(d, Cardinal(m_paper.__getLayerMngr()->TotalNumber() + 1));
  putResource(res, 1044, d);
  d.clear();
  // One word for each layer, in the order of the layer records.
  for (Integer i = 0; i < m_paper.getLayerCount(); ++i)
    append16(d, Word(m_paper.getLayer(i)->getLinkIndex()));
  putResource(res, 1026, d);
  d.clear();

  const std::unique_ptr<TMTC> thumb = makePsdThumbnail(m_paper);
  // A thumbnail that cannot be made or encoded ends the whole export with an error.
  if (!thumb) return kPsdShortWrite;
  BITMAPINFOHEADER bi{};
  bi.biSize = 40;
  bi.biWidth = thumb->Width();
  bi.biHeight = thumb->Height();
  bi.biPlanes = 1;
  bi.biBitCount = 32;
  std::vector<Byte> px(std::size_t(thumb->Width()) * thumb->Height() * 4);
  // A positive biHeight means the rows are stored bottom up, so row 0 of the thumbnail goes to the
  // end of the buffer.
  for (Integer y = 0; y < thumb->Height(); ++y)
    std::memcpy(px.data() + std::size_t(thumb->Height() - 1 - y) * thumb->Width() * 4,
                thumb->seekPixel(0, y), std::size_t(thumb->Width()) * 4);
  std::vector<Byte> jpeg;
  if (encodeJpegData(&bi, px.data(), SJpegSaveOptions{}, jpeg) != kImgOk) return kPsdShortWrite;
  // Bytes in a 24-bit row rounded up to a multiple of 4: a width of 128 gives 3103 / 32 = 96,
  // times 4 = 384.
  const Cardinal wb = Cardinal((thumb->Width() * 24 + 31) / 32 * 4);
  append32(d, 1);
  append32(d, Cardinal(thumb->Width()));
  append32(d, Cardinal(thumb->Height()));
  append32(d, wb);
  append32(d, wb * Cardinal(thumb->Height()));
  append32(d, Cardinal(jpeg.size()));
  append16(d, 24);
  append16(d, 1);
  d.insert(d.end(), jpeg.begin(), jpeg.end());
  putResource(res, 1036, d);

  return writeBE32(m_s, Cardinal(res.size())) && m_s.writeAll(res.data(), res.size())
             ? 0
             : kPsdShortWrite;
}

// The rectangle a layer's record gives, in document coordinates.
sRect layerRectOf(CLayerData& ld) {
  // Image coordinates become document coordinates by subtracting ViewPos: pixels from x 30 to 50
  // with a view position of 10 give 20 to 40. A text layer's box is used as it is. If findRect
  // finds nothing the rectangle is empty, and the layer is written without pixel rows.
  const TPoint v = ld.ViewPos();
  if (ld.isTextLayer()) {
    const sBox b = ld.textBox();
    return {b.x, b.y, b.x + b.w, b.y + b.h};
  }
  if (ld.IsExpand()) return {-v.x, -v.y, ld.Image()->Width() - v.x, ld.Image()->Height() - v.y};
  sRect r{};
  if (!ld.findRect(&r)) return {0, 0, 0, 0};
  return {r.x0 - v.x, r.y0 - v.y, r.x1 - v.x, r.y1 - v.y};
}

// The begin entry of a set writes no mask channel, even if it reports a mask.
bool writesMask(const CLayerData& ld) { return ld.LayerType() != ltSetBegin && ld.HasLayerMask(); }

Byte PsdExporter::writeLayerRecords() {
  for (Integer i = 0; i < m_paper.getLayerCount(); ++i) {
    CLayerData& ld = *m_paper.getLayer(i);
    TPsdLayerChannels info;
    info.offset = m_s.position();
    info.layerRect = layerRectOf(ld);
    info.hasLayerMask = writesMask(ld);
    info.channels = info.hasLayerMask ? 5 : 4;
    std::vector<Byte> r;
    append32(r, Cardinal(info.layerRect.y0));
    append32(r, Cardinal(info.layerRect.x0));
    append32(r, Cardinal(info.layerRect.y1));
    append32(r, Cardinal(info.layerRect.x1));
    append16(r, Word(info.channels));
    // The channel table: an id and a zero length for each channel, patched later. The mask's id -2
    // comes last and is left out when there is no mask, in step with info.channels.
    for (SmallInt id : {-1, 0, 1, 2, -2}) {
      if (id == -2 && !info.hasLayerMask) break;
      append16(r, Word(id));
      append32(r, 0);
    }
    const std::string_view key = layerModeKey(ld.mode());
    r.insert(r.end(), {'8', 'B', 'I', 'M'});
    r.insert(r.end(), key.begin(), key.end());
    r.push_back(ld.Opacity());
    r.push_back(ld.isClipped() ? 1 : 0);
    // Bit 0 marks protected transparency. Bit 1 means hidden, so it is set when the layer is not
    // visible.
    r.push_back(Byte((ld.MaskProtected() ? 1 : 0) | (ld.Visible() ? 0 : 2)));
    r.push_back(0);
    if (!m_s.writeAll(r.data(), r.size())) return kPsdShortWrite;
    // This call also fills info.maskRect, so info is copied into m_layers only afterwards.
    if (const Byte e = writeLayerExtraData(ld, info)) return e;
    m_layers.push_back(info);
  }
  return 0;
}

Byte PsdExporter::writeLayerExtraData(const CLayerData& ld, TPsdLayerChannels& info) {
  std::vector<Byte> x;
  if (info.hasLayerMask) {
    sRect m{};
    // A mask with no rectangle to report keeps the zero rectangle, and its channel is then written
    // without rows.
    if (ld.findMaskRect(&m)) {
      const TPoint v = ld.MaskViewPos();
      info.maskRect = {m.x0 - v.x, m.y0 - v.y, m.x1 - v.x, m.y1 - v.y};
    }
    // The 20 bytes are the rectangle (16), the default value, the flags and two bytes of padding.
    append32(x, 20);
    append32(x, Cardinal(info.maskRect.y0));
    append32(x, Cardinal(info.maskRect.x0));
    append32(x, Cardinal(info.maskRect.y1));
    append32(x, Cardinal(info.maskRect.x1));
    x.push_back(ld.DefaultMaskValue());
    x.push_back(Byte((ld.LinkMask() ? 0 : 1) | (ld.EnabledLayerMask() ? 0 : 2)));
    append16(x, 0);
  } else {
    append32(x, 0);
  }
  // A set's begin entry answers for its end entry's mask.
  const CLayerData* asked =
      ld.LayerType() == ltSetBegin && ld.LayerSetPair() != nullptr ? ld.LayerSetPair() : &ld;
  // Each range is 8 bytes that leave source and destination open from 0 to 255. There are five of
  // them, or six with a mask, so the block is 40 or 48 bytes long.
  const Integer ranges = asked->HasLayerMask() ? 6 : 5;
  append32(x, Cardinal(8 * ranges));
  for (Integer i = 0; i < ranges; ++i) x.insert(x.end(), {0, 0, 0xFF, 0xFF, 0, 0, 0xFF, 0xFF});
  const std::u16string title = utf8ToUtf16(ld.Caption());
  const std::string name = legacyName(title);
  x.push_back(Byte(name.size()));
  x.insert(x.end(), name.begin(), name.end());
  // Pads the count byte and the name together to a multiple of 4: a 4-byte name takes 5 bytes and
  // gets 3 zeros, a 3-byte name gets none.
  for (std::size_t k = (name.size() + 1) % 4; k != 0 && k < 4; ++k) x.push_back(0);
  auto block = [&x](const char* key, const std::vector<Byte>& d) {
    x.insert(x.end(), {'8', 'B', 'I', 'M'});
    x.insert(x.end(), key, key + 4);
    append32(x, Cardinal(d.size()));
    x.insert(x.end(), d.begin(), d.end());
  };
  std::vector<Byte> d;
  appendUnicode(d, title);
  block("luni", d);
  d.clear();
  append32(d, Cardinal(ld.getUniqueID()));
  block("lyid", d);
  d.clear();
  // A full lock takes precedence, so the flag for protected transparency is stored only for a
  // layer that is not locked.
  append32(d, ld.Locked() ? 0x80000000u : ld.MaskProtected() ? 1u : 0u);
  block("lspf", d);
  d.clear();
  // The section type: 3 is the hidden divider that bounds a group, 1 an open folder, 2 a closed
  // one and 0 an ordinary layer.
  const Cardinal section = ld.LayerType() == ltSetBegin ? 3
                           : ld.LayerType() == ltSetEnd ? (ld.IsExpand() ? 1 : 2)
                                                        : 0;
  append32(d, section);
  block("lsct", d);
  d.clear();
  append16(d, Word(ld.SheetColor()));
  d.insert(d.end(), 6, 0);
  block("lclr", d);
  return writeBE32(m_s, Cardinal(x.size())) && m_s.writeAll(x.data(), x.size()) ? 0
                                                                                : kPsdShortWrite;
}

Byte PsdExporter::writeLayerChannels(const CLayerData& ld, const CLayerData& owner,
                                     TPsdLayerChannels& info) {
  const sRect& r = info.layerRect;
  const bool empty = rectEmpty(r);
  // An empty rectangle gives no rows. Its channels are marked as raw data (0) instead of packed
  // (1) and consist of the tag alone.
  const Integer w = empty ? 0 : r.x1 - r.x0, h = empty ? 0 : r.y1 - r.y0;
  const TPoint v = ld.ViewPos();
  PackedChannel ch(w);
  const SmallInt ids[] = {-1, 0, 1, 2};
  for (Integer k = 0; k < 4; ++k) {
    processPendingMessages();
    if (!writeBE16(m_s, empty ? 0 : 1)) return kPsdShortWrite;
    ch.reset();
    for (Integer y = 0; y < h; ++y) {
      // Adding ViewPos takes document coordinates back to image coordinates, the reverse of
      // layerRectOf. For a text layer it is the raster copy's position that counts.
      imageRow(*ld.Image(), r.x0 + v.x, r.y0 + y + v.y, channelIndexOf(ids[k]), ch.row(), w);
      ch.addRow(w);
    }
    // Slot 0 belongs to the mask, so channel k goes to slot k + 1.
    info.channelDataSize[k + 1] = Cardinal(ch.size() + 2);
    if (!ch.writeTo(m_s)) return kPsdShortWrite;
  }
  if (info.hasLayerMask) {
    const sRect& m = info.maskRect;
    const bool none = rectEmpty(m);
    const Integer mw = none ? 0 : m.x1 - m.x0, mh = none ? 0 : m.y1 - m.y0;
    // Must be the same offset that writeLayerExtraData subtracted, or the mask would be read from
    // the wrong place.
    const TPoint mv = owner.MaskViewPos();
    PackedChannel mc(mw);
    processPendingMessages();
    if (!writeBE16(m_s, none ? 0 : 1)) return kPsdShortWrite;
    for (Integer y = 0; y < mh; ++y) {
      maskRow(*owner.LayerMask(), m.x0 + mv.x, m.y0 + y + mv.y, owner.DefaultMaskValue(), mc.row(),
              mw);
      mc.addRow(mw);
    }
    info.channelDataSize[0] = Cardinal(mc.size() + 2);
    if (!mc.writeTo(m_s)) return kPsdShortWrite;
  }
  return 0;
}

// Follows the same layer order as writeLayerRecords, which must have run before, as m_layers is
// indexed by layer number here. A text layer's raster copy lives for one turn of the loop, so at
// most one is in memory.
Byte PsdExporter::writeAllLayerChannels() {
  for (Integer i = 0; i < m_paper.getLayerCount(); ++i) {
    const CLayerData& ld = *m_paper.getLayer(i);
    progressSetMsg2(m_dlg, formatText(kSavingFmt, {utf8ToUtf16(ld.Caption())}));
    std::unique_ptr<CLayerData> copy;
    if (ld.isTextLayer()) {
      copy = rasterTextLayer(m_paper, i);
      if (!copy) return kPsdShortWrite;
    }
    if (const Byte e = writeLayerChannels(copy ? *copy : ld, ld, m_layers[std::size_t(i)]))
      return e;
    progressIncStep(m_dlg, 1);
  }
  return 0;
}

Byte PsdExporter::patchChannelLengths() {
  const std::int64_t end = m_s.position();
  for (const TPsdLayerChannels& info : m_layers) {
    for (Integer k = 0; k < info.channels; ++k) {
      // Turns the table order into slots: entries 0 to 3 are in slots 1 to 4, and entry 4, the
      // mask, is in slot 0.
      const Cardinal len = info.channelDataSize[k < 4 ? k + 1 : 0];
      // The first length lies after the rectangle (16), the channel count (2) and the first id
      // (2), and each further one 6 bytes on: for k = 2 it is at 20 + 12 = 32.
      if (!m_s.seek(info.offset + 20 + 6 * k) || !writeBE32(m_s, len)) return kPsdShortWrite;
    }
  }
  // Back to the end, because the fill that follows takes the current position as the end of its
  // data.
  return m_s.seek(end) ? 0 : kPsdShortWrite;
}

// All layer records come before the first channel's pixels, so the channel lengths are unknown
// while the records are written and have to be patched in afterwards.
Byte PsdExporter::writeLayerInfo() {
  const Placeholder info = placeholder();
  m_ok = m_ok && writeBE16(m_s, Word(m_paper.getLayerCount()));
  if (!m_ok) return kPsdShortWrite;
  if (const Byte e = writeLayerRecords()) return e;
  if (const Byte e = writeAllLayerChannels()) return e;
  if (const Byte e = patchChannelLengths()) return e;
  fill(info);
  return m_ok ? 0 : kPsdShortWrite;
}

// This length encloses the one of writeLayerInfo, so the inner placeholder is filled first.
Byte PsdExporter::writeLayerAndMaskSection() {
  const Placeholder section = placeholder();
  if (!m_ok) return kPsdShortWrite;
  if (const Byte e = writeLayerInfo()) return e;
  fill(section);
  return m_ok ? 0 : kPsdShortWrite;
}

Byte PsdExporter::writeMergedImage() {
  if (!writeBE16(m_s, 1)) return kPsdShortWrite;
  const Integer w = m_paper.PaperSize().x, h = m_paper.PaperSize().y;
  const TMTC* vram = m_paper.MergedImage(0);
  if (vram == nullptr) return kPsdShortWrite;
  // The merged image has one compression tag for all its channels, and the row counts of all
  // channels precede the packed rows. One object therefore gathers everything without a reset: 5
  // channels of 100 rows begin with 1000 bytes of counts.
  PackedChannel all(w);
  for (Integer id = 0; id < 3; ++id) {
    const Integer c = channelIndexOf(id);
    for (Integer y = 0; y < h; ++y) {
      // Cleared for each row so that pixels beyond the merged image are 0 and not left over from
      // the row before.
      all.clearRow();
      if (y < vram->Height()) {
        const Byte* p = reinterpret_cast<const Byte*>(vram->seekPixel(0, y));
        for (Integer x = 0; x < std::min(w, vram->Width()); ++x) all.row()[x] = p[4 * x + c];
      }
      all.addRow(w);
    }
  }
  CMaskMngr* mm = m_paper.__getMaskMngr();
  // Goes through all masks so that the progress moves for each one, but writes just those in
  // m_selections. Their order is the constructor's.
  for (Integer i = 0; mm != nullptr && i < mm->getMaskCount(); ++i) {
    const CMaskData* md = mm->getMask(i);
    progressSetMsg2(m_dlg, formatText(kSavingFmt, {md->Caption()}));
    if (std::find(m_selections.begin(), m_selections.end(), md) != m_selections.end()) {
      const TPoint v = md->viewPos();
      for (Integer y = 0; y < h; ++y) {
        maskRow(*md->Image(), v.x, y + v.y, 0, all.row(), w);
        all.addRow(w);
      }
    }
    progressIncStep(m_dlg, 1);
  }
  return all.writeTo(m_s) ? 0 : kPsdShortWrite;
}

Byte PsdExporter::run(TProgressDlg* dlg) {
  m_dlg = dlg;
  if (const Byte e = writePsdHeader()) return e;
  if (const Byte e = writeImageResources()) return e;
  if (const Byte e = writeLayerAndMaskSection()) return e;
  return writeMergedImage();
}

}  // namespace

// Shrinks the longer side to 128 and keeps the other at 1 or more, then rounds the width up to a
// multiple of 4. An image of 300 by 1000 gives 38 by 128 and ends as 40 by 128. One that already
// fits is not enlarged apart from this rounding.
sSize psdThumbnailSize(Integer w, Integer h) {
  sSize s{w, h};
  if (w > kThumbnailBox || h > kThumbnailBox) {
    if (w >= h)
      s = {kThumbnailBox, Integer(std::max<std::int64_t>(1, std::int64_t(h) * kThumbnailBox / w))};
    else
      s = {Integer(std::max<std::int64_t>(1, std::int64_t(w) * kThumbnailBox / h)), kThumbnailBox};
  }
  s.x = (s.x + 3) / 4 * 4;
  return s;
}

Byte savePsdStream(TStream& stream, TPaper& paper, const std::string& name) {
  const Integer steps = paper.MaxLayerIndex() + paper.getMaskCount() + 1;
  TProgressDlg* dlg =
      showProgressDlg(steps, formatText(kSavingTitleFmt, {kImageWord, fileTitle(name)}), u"");
  Byte status = 0;
  // Exceptions become status codes here, so the progress dialog is closed on failure as well.
  try {
    PsdExporter exporter(stream, paper);
    status = exporter.run(dlg);
  } catch (const std::bad_alloc&) {
    status = kPsdNoMemory;
  } catch (...) {
    status = kPsdException;
  }
  closeProgressDlg(dlg);
  return status;
}

// Builds the whole file in memory first: an export that fails leaves the file at path untouched,
// and the length patching can seek freely.
Byte savePSD(const std::string& path, TPaper& paper) {
  TMemoryStream out;
  if (const Byte e = savePsdStream(out, paper, path)) return e;
  if (out.size() > kMaxPsdFileBytes) return kPsdShortWrite;
  if (replaceFileContents(path, out.bytes().data(), out.bytes().size())) return 0;
  // Asked after the failure to choose the code: a folder without write permission gives
  // kPsdCannotCreate, another cause kPsdShortWrite. A bare file name has no parent path, so the
  // current folder is tested.
  const std::filesystem::path dir = std::filesystem::path(path).parent_path();
  const std::string folder = dir.empty() ? std::string(".") : dir.string();
  return ::access(folder.c_str(), W_OK) != 0 ? kPsdCannotCreate : kPsdShortWrite;
}

}  // namespace vg
