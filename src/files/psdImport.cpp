// Importing a layered PSD file: the header, the image resources, the layer records and their
// channels, then the merged image (the only layer of a file without layers, and the extra
// channels as saved selections).
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "codec/chunkUtil.h"
#include "core/utfText.h"
#include "core/vch.h"
#include "core/vtc.h"
#include "document/paper.h"
#include "files/imageFile.h"
#include "files/paperFile.h"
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

// The caption of the single layer made from the merged image of a file without layers.
constexpr std::u16string_view kBackgroundTitle = u"背景";
// Takes the layer word and the zero-based record index, for a record with neither a Unicode nor a
// legacy name.
constexpr std::u16string_view kUnnamedLayerFmt = u"(*%s %d)";
// Takes the selection word and a number counted from 1, unlike the layer format above.
constexpr std::u16string_view kUnnamedChannelFmt = u"(%s %d)";

// The keys of adjustment and fill layers: their pixels arrive hidden.
constexpr const char* kAdjustmentKeys[] = {"SoCo", "GdFl", "PtFl", "brit", "levl", "curv", "expA",
                                           "vibA", "hue ", "hue2", "blnc", "blwh", "phfl", "mixr",
                                           "clrL", "nvrt", "post", "thrs", "grdm", "selc"};

// What the header and the image resources say.
struct SImageLayerAttr {
  SImageAttr attr;
  Integer colorFrmt = 0;
  // Planes that carry colour, 1 for grey and 3 for RGB. Image channels from this index up to
  // channelNum become saved selections.
  Integer colorPlaneNum = 0;
  Integer channelNum = 0;
  // The absolute value of the count in the layer information. Zero sends the import down the
  // merged-image path.
  Integer layerNum = 0;
  // Taken from the file unchecked, so afterwards() tests it against the layer list before using
  // it.
  Integer activeLayer = 0;
  Integer specificID = 0;
  bool hasLayerMask = false;
  // Null when the resource is absent, which differs from an empty list. The Unicode list is
  // preferred as a whole when both exist.
  std::unique_ptr<std::vector<std::u16string>> alphaChannelNames;
  std::unique_ptr<std::vector<std::u16string>> unicodeAlphaChannelNames;
  // One link number for each layer in record order. It may be shorter than the layer list, and the
  // remaining layers then keep their default.
  std::vector<Word> linkID;
};

// One channel entry of a layer record.
struct TPsdChannelEntry {
  TBigEndianSmallInt id;
  TBigEndianInteger Length;
};

// One layer record as read.
struct TLayerRecord {
  TBigEndianInteger Top, Left, Bottom, Right;
  TBigEndianSmallInt channels;
  std::vector<TPsdChannelEntry> ChannelInfo;
  // The record fields below keep the raw file values, and the accessors further down translate
  // them into document terms.
  Byte BlendSignature[4] = {};
  Byte BlendMode[4] = {};
  Byte Opacity = 0, Clipping = 0, Flags = 0, Padding = 0;
  bool isAdjustmentLayer = false;
  TBigEndianInteger dividerType, protectInfo;
  Byte sheetColorInfo[8] = {};
  std::u16string Name, UnicodeName;
  bool HasMask = false;
  TBigEndianInteger MaskTop, MaskLeft, MaskBottom, MaskRight;
  Byte MaskDefaultValue = 0, MaskFlags = 0;
  // A set entry without a partner in the file: read as a raster layer.
  bool unpaired = false;

  // Bit 0 set means that transparency is protected, while bit 1 set means hidden, so the
  // visibility test is inverted.
  bool ProtectTransparency() const { return (Flags & 1) != 0; }
  bool Visible() const { return (Flags & 2) == 0; }
  TLayerMode mode() const { return layerModeOfKey(BlendMode); }
  bool isDither() const { return isDissolveKey(BlendMode); }
  // The file lists a set's type 3 entry first, then its members, then the type 1 or 2 entry that
  // closes it. The answer changes once unpaired is set, so the pairing pass has to finish before
  // layers are created from it.
  eLayerType layerType() const {
    if (unpaired) return ltRaster;
    switch (Integer(dividerType)) {
      case 1:
      case 2:
        return ltSetEnd;
      case 3:
        return ltSetBegin;
      default:
        return ltRaster;
    }
  }
  bool Expand() const { return Integer(dividerType) != 2; }
  // The lock is the top bit of a field held as a signed integer, so it is converted to unsigned
  // before masking.
  bool Lock() const { return (Cardinal(Integer(protectInfo)) & 0x80000000u) != 0; }
  sRect rect() const { return {Left, Top, Right, Bottom}; }
  sRect maskRect() const { return {MaskLeft, MaskTop, MaskRight, MaskBottom}; }
};

// Inverted rectangles count as empty too, so code behind this test can rely on a width and height
// of at least 1.
bool emptyRect(const sRect& r) { return std::int64_t(r.x1) <= r.x0 || std::int64_t(r.y1) <= r.y0; }

// The image area of a rectangle on the paper: the paper when it is empty, else the union of
// both, in 64 bits (a hostile rectangle may reach past 32 bits).
struct SArea {
  std::int64_t x0, y0, x1, y1;
  std::int64_t width() const { return x1 - x0; }
  std::int64_t height() const { return y1 - y0; }
};
// On a paper 100 wide, a layer from x = -10 to 50 gets the area -10 to 100, a width of 110. A
// layer from 20 to 50 gets 0 to 100. The area therefore covers the whole paper, whatever the
// layer's own size.
SArea areaOf(const sRect& r, Integer w, Integer h) {
  if (emptyRect(r)) return {0, 0, w, h};
  return {std::min<std::int64_t>(r.x0, 0), std::min<std::int64_t>(r.y0, 0),
          std::max<std::int64_t>(r.x1, w), std::max<std::int64_t>(r.y1, h)};
}

// Runs one import over one stream. run() takes the sections in file order, and each reader leaves
// the stream where the next one starts. Header and resources only fill m_a, and all layer records
// are read and checked before recreateDocument() touches the paper. With layers, the channels are
// then decoded into them and the merged colour planes are skipped; without layers, those planes
// become the only layer. Extra channels follow in both cases. afterwards() must be called once
// run() has returned or thrown. An object serves a single file, since m_a is never reset.
class PsdImporter {
 public:
  PsdImporter(TStream& s, TPaper& paper, const std::string& name)
      : m_s(s), m_paper(paper), m_name(name) {}
  ~PsdImporter() { closeProgressDlg(m_dlg); }

  Byte run();
  // Once the header was read, whatever happened: previews rebuilt, the file's active layer
  // made active, the progress dialog closed.
  void afterwards();

 private:
  Byte readPsdHeader();
  Byte skipColorModeData();
  Byte readImageResources();
  Byte readResource(Word id, const std::vector<Byte>& data);
  Byte loadLayerMaskInformationSection();
  Byte readLayerRecord(TLayerRecord& rec, std::int64_t infoEnd, std::int64_t& channelBytes);
  Byte readExtraData(TLayerRecord& rec, std::int64_t extraEnd);
  Byte loadLayerChannels(std::vector<std::unique_ptr<TLayerRecord>>& records, Integer widest);
  Byte readLayerChannel(CLayerData& ld, const TLayerRecord& rec, Integer c, std::int64_t length,
                        const SArea& u, const SArea& m);
  Byte readImageData();
  Byte readMergedImage(Word compression);
  Byte readMergedRow(Word compression, const Byte* counts, std::int64_t index);
  void finishDocument();
  bool recreateDocument();
  // The explicit comparison turns a target past the end into a short read, whatever the stream's
  // own seek would accept. A target equal to the size is allowed, as a section may end with the
  // file.
  Byte seekTo(std::int64_t pos) {
    if (pos > m_s.size()) return kPsdShortRead;
    return m_s.seek(pos) ? 0 : kPsdShortRead;
  }

  TStream& m_s;
  TPaper& m_paper;
  std::string m_name;
  SImageLayerAttr m_a;
  TProgressDlg* m_dlg = nullptr;
  // Set once the header is accepted. Until then afterwards() does nothing, so a refused header
  // leaves the paper as it was.
  bool m_opened = false;
  // Scratch buffers for one compressed and one decoded row. The layer pass and the merged-image
  // pass each size them anew before reading.
  std::vector<Byte> m_packed, m_row;
  std::string m_codePage = SPaperReadContext{}.legacyCodePage;
};

Byte PsdImporter::readPsdHeader() {
  Byte b[kPsdHeaderSize];
  if (!m_s.readAll(b, sizeof b)) return kPsdShortRead;
  if (std::memcmp(b, "8BPS", 4) != 0 || getPsd16(b + 4) != 1) return kPsdMalformed;
  const Integer channels = getPsd16(b + 12), depth = getPsd16(b + 22), mode = getPsd16(b + 24);
  const Cardinal h = getPsd32(b + 14), w = getPsd32(b + 18);
  // The lower of the format limit and the adjustable paper limit. Comparing unsigned values means
  // that a size with its top bit set is refused as too large, before the conversion to Integer
  // could make it negative.
  const Cardinal side = Cardinal(std::min(kPsdMaxSide, paperFileSideLimit()));
  if (w < 1 || h < 1 || w > side || h > side) return kPsdMalformed;
  if (channels < 1 || channels > kPsdMaxChannels) return kPsdMalformed;
  // Only grey and RGB files of 8 bits a channel are shown as they are.
  if ((mode != kPsdModeGrey && mode != kPsdModeRgb) || depth != 8) return kPsdMalformed;
  m_a.colorFrmt = mode;
  m_a.colorPlaneNum = colorPlaneCount(mode);
  // An RGB file with only two channels has no complete colour image, so it is refused. This also
  // keeps the later count of extra channels from going negative.
  if (channels < m_a.colorPlaneNum) return kPsdMalformed;
  m_a.channelNum = channels;
  m_a.attr.bpp = depth * m_a.colorPlaneNum;
  m_a.attr.colors = 0;
  m_a.attr.size = {Integer(w), Integer(h)};
  return 0;
}

Byte PsdImporter::skipColorModeData() {
  Cardinal n = 0;
  if (!readBE32(m_s, n)) return kPsdShortRead;
  // The length is compared in 64 bits with the bytes left, so a stated size near 4 GB cannot wrap.
  if (std::int64_t(n) > remaining(m_s)) return kPsdMalformed;
  return seekTo(m_s.position() + n);
}

Byte PsdImporter::readImageResources() {
  Cardinal total = 0;
  if (!readBE32(m_s, total)) return kPsdShortRead;
  if (std::int64_t(total) > remaining(m_s)) return kPsdMalformed;
  const std::int64_t end = m_s.position() + total;
  while (end - m_s.position() > 0) {
    // Signature, identifier and name length take 7 bytes. If they run past the section, the room
    // left turns negative and the checks below refuse the file, since skip is at least 1.
    Byte h[7];
    if (!m_s.readAll(h, sizeof h)) return kPsdShortRead;
    if (std::memcmp(h, "8BIM", 4) != 0) return kPsdMalformed;
    const Word id = getPsd16(h + 4);
    // The name and its length byte take an even number of bytes.
    const Integer skip = h[6] % 2 == 0 ? h[6] + 1 : h[6];
    if (skip > end - m_s.position()) return kPsdMalformed;
    if (const Byte r = seekTo(m_s.position() + skip)) return r;
    Cardinal size = 0;
    if (!readBE32(m_s, size)) return kPsdShortRead;
    if (std::int64_t(size) > end - m_s.position()) return kPsdMalformed;
    // Block data is padded to an even length: a size of 5 moves on by 6. The minimum accepts a
    // last block whose padding byte is missing.
    const std::int64_t blockEnd = std::min(m_s.position() + size + (size & 1), end);
    if (id == 1005 || id == 1006 || id == 1045 || id == 1024 || id == 1044 || id == 1026) {
      // The buffer is allocated only after the size was found to fit in the section, so it cannot
      // exceed the file. Other identifiers are passed over without being loaded.
      std::vector<Byte> data(size);
      if (!m_s.readAll(data.data(), data.size())) return kPsdShortRead;
      if (const Byte r = readResource(id, data)) return r;
    }
    if (const Byte r = seekTo(blockEnd)) return r;
  }
  return 0;
}

// The data of one interpreted resource; a fixed resource shorter than its fields is ignored.
Byte PsdImporter::readResource(Word id, const std::vector<Byte>& d) {
  const std::size_t n = d.size();
  switch (id) {
    case 1005:
      if (n >= 16)
        m_a.attr.dpi = {Integer(getPsd32(d.data()) >> 16), Integer(getPsd32(d.data() + 8) >> 16)};
      break;
    case 1024:
      if (n >= 2) m_a.activeLayer = getPsd16(d.data());
      break;
    case 1044:
      if (n >= 4) m_a.specificID = Integer(getPsd32(d.data()));
      break;
    case 1026:
      // The rounding down ignores an odd last byte.
      m_a.linkID.resize(n / 2);
      for (std::size_t i = 0; i < n / 2; ++i) m_a.linkID[i] = getPsd16(d.data() + 2 * i);
      break;
    case 1006: {
      auto names = std::make_unique<std::vector<std::u16string>>();
      for (std::size_t p = 0; p < n;) {
        const std::size_t len = d[p];
        // p is below n here, so n - p - 1 cannot wrap. A name may fill the rest exactly, and an
        // empty one still takes its place so that later names match their channels.
        if (len > n - p - 1) return kPsdMalformed;
        names->push_back(decodeLegacyText(d.data() + p + 1, len, m_codePage));
        p += 1 + len;
      }
      m_a.alphaChannelNames = std::move(names);
      break;
    }
    case 1045: {
      auto names = std::make_unique<std::vector<std::u16string>>();
      for (std::size_t p = 0; p < n;) {
        if (n - p < 4) return kPsdMalformed;
        const std::size_t count = getPsd32(d.data() + p);
        p += 4;
        // Dividing the room by 2 avoids doubling a count from the file, which could overflow where
        // std::size_t has 32 bits. The string is allocated only after this test.
        if (count > (n - p) / 2) return kPsdMalformed;
        std::u16string s(count, u'\0');
        for (std::size_t i = 0; i < count; ++i) s[i] = char16_t(getPsd16(d.data() + p + 2 * i));
        names->push_back(std::move(s));
        p += 2 * count;
      }
      m_a.unicodeAlphaChannelNames = std::move(names);
      break;
    }
    default:
      break;
  }
  return 0;
}

// Walks the variable part of a layer record: mask data, blending ranges, legacy name, then tagged
// blocks. Each length is tested against the room up to extraEnd before it is used, and the stream
// ends at extraEnd on success even if a part was not understood.
Byte PsdImporter::readExtraData(TLayerRecord& rec, std::int64_t extraEnd) {
  auto room = [&] { return extraEnd - m_s.position(); };
  Cardinal maskLen = 0;
  if (room() < 4) return kPsdMalformed;
  if (!readBE32(m_s, maskLen)) return kPsdShortRead;
  if (std::int64_t(maskLen) > room()) return kPsdMalformed;
  const std::int64_t maskEnd = m_s.position() + maskLen;
  // Mask data shorter than its 18 fixed bytes is treated as no mask. Longer data is accepted, and
  // the seek to maskEnd passes over whatever follows these fields.
  if (maskLen >= 18) {
    Byte m[18];
    if (!m_s.readAll(m, sizeof m)) return kPsdShortRead;
    rec.HasMask = true;
    std::memcpy(rec.MaskTop.raw, m, 4);
    std::memcpy(rec.MaskLeft.raw, m + 4, 4);
    std::memcpy(rec.MaskBottom.raw, m + 8, 4);
    std::memcpy(rec.MaskRight.raw, m + 12, 4);
    rec.MaskDefaultValue = m[16];
    rec.MaskFlags = m[17];
  }
  if (const Byte r = seekTo(maskEnd)) return r;
  Cardinal ranges = 0;
  if (room() < 4) return kPsdMalformed;
  if (!readBE32(m_s, ranges)) return kPsdShortRead;
  if (std::int64_t(ranges) > room()) return kPsdMalformed;
  if (const Byte r = seekTo(m_s.position() + ranges)) return r;
  Byte nameLen = 0;
  if (room() < 1) return kPsdMalformed;
  if (!m_s.readAll(&nameLen, 1)) return kPsdShortRead;
  if (nameLen > room()) return kPsdMalformed;
  // The length is a single byte, at most 255, so this buffer holds any name.
  Byte name[256];
  if (!m_s.readAll(name, nameLen)) return kPsdShortRead;
  rec.Name = decodeLegacyText(name, nameLen, m_codePage);
  // The name field is padded to a multiple of 4 including its length byte. With 5 characters it
  // takes 6 bytes and needs 2 more; with 3 it needs none.
  const Integer pad = (4 - (nameLen + 1) % 4) % 4;
  if (const Byte r = seekTo(m_s.position() + std::min<std::int64_t>(pad, room()))) return r;

  // A block needs 12 bytes for signature, key and length. A shorter rest is taken as padding and
  // skipped by the final seek.
  while (room() >= 12) {
    Byte h[12];
    if (!m_s.readAll(h, sizeof h)) return kPsdShortRead;
    if (std::memcmp(h, "8BIM", 4) != 0 && std::memcmp(h, "8B64", 4) != 0) return kPsdMalformed;
    const Cardinal len = getPsd32(h + 8);
    if (std::int64_t(len) > room()) return kPsdMalformed;
    const std::int64_t blockEnd = m_s.position() + len;
    const Byte* key = h + 4;
    auto isKey = [key](const char* k) { return std::memcmp(key, k, 4) == 0; };
    Byte b[12];
    if (isKey("luni")) {
      Cardinal count = 0;
      if (len < 4 || !readBE32(m_s, count)) return kPsdMalformed;
      // The test above ensures len is at least 4, so the subtraction cannot wrap. A count larger
      // than the block can hold is refused before the name is allocated.
      if (count > (len - 4) / 2) return kPsdMalformed;
      std::vector<Byte> units(std::size_t(count) * 2);
      if (!m_s.readAll(units.data(), units.size())) return kPsdMalformed;
      rec.UnicodeName.resize(count);
      for (Cardinal i = 0; i < count; ++i) rec.UnicodeName[i] = char16_t(getPsd16(&units[2 * i]));
    } else if (isKey("lspf")) {
      if (len >= 4 && m_s.readAll(b, 4)) std::memcpy(rec.protectInfo.raw, b, 4);
    } else if (isKey("lsct")) {
      if (len >= 4 && m_s.readAll(b, 4)) std::memcpy(rec.dividerType.raw, b, 4);
      // The longer form carries a second signature and a blend key. That key replaces the one from
      // the fixed record, which was stored before this method was called, so a set can get a mode
      // such as "pass".
      if (len >= 12) {
        if (!m_s.readAll(b, 8)) return kPsdShortRead;
        if (std::memcmp(b, "8BIM", 4) != 0) return kPsdMalformed;
        std::memcpy(rec.BlendMode, b + 4, 4);
      }
    } else if (isKey("lclr")) {
      if (len >= 8 && m_s.readAll(b, 8)) std::memcpy(rec.sheetColorInfo, b, 8);
    } else {
      // The presence of one of these blocks is enough to mark the layer. Its contents are not
      // interpreted, and the seek below passes over them.
      for (const char* k : kAdjustmentKeys)
        if (isKey(k)) rec.isAdjustmentLayer = true;
    }
    // Seeking to the stated end realigns the stream whether the block was read fully, partly or
    // not at all.
    if (const Byte r = seekTo(blockEnd)) return r;
  }
  return seekTo(extraEnd);
}

// Reads the fixed part of a record and hands the rest to readExtraData(). channelBytes is shared
// by all records of the section, so the limit applies to the sum of their channel lengths and not
// to each record alone.
Byte PsdImporter::readLayerRecord(TLayerRecord& rec, std::int64_t infoEnd,
                                  std::int64_t& channelBytes) {
  Byte b[18];
  if (!m_s.readAll(b, sizeof b)) return kPsdShortRead;
  std::memcpy(rec.Top.raw, b, 4);
  std::memcpy(rec.Left.raw, b + 4, 4);
  std::memcpy(rec.Bottom.raw, b + 8, 4);
  std::memcpy(rec.Right.raw, b + 12, 4);
  std::memcpy(rec.channels.raw, b + 16, 2);
  const Integer n = rec.channels;
  if (n < 1 || n > kPsdMaxChannels) return kPsdMalformed;
  rec.ChannelInfo.resize(std::size_t(n));
  const std::int64_t info = infoEnd;
  for (TPsdChannelEntry& e : rec.ChannelInfo) {
    Byte c[6];
    if (!m_s.readAll(c, sizeof c)) return kPsdShortRead;
    std::memcpy(e.id.raw, c, 2);
    std::memcpy(e.Length.raw, c + 2, 4);
    // Every channel's data lies in the layer information after the records.
    channelBytes += getPsd32(c + 2);
    // The total is compared with what is left after the current entry. Two channels of 600 bytes
    // each pass alone in 1000 remaining bytes, but fail together.
    if (channelBytes > info - m_s.position()) return kPsdMalformed;
  }
  Byte t[16];
  if (!m_s.readAll(t, sizeof t)) return kPsdShortRead;
  std::memcpy(rec.BlendSignature, t, 4);
  if (std::memcmp(rec.BlendSignature, "8BIM", 4) != 0) return kPsdMalformed;
  std::memcpy(rec.BlendMode, t + 4, 4);
  rec.Opacity = t[8];
  rec.Clipping = t[9];
  rec.Flags = t[10];
  rec.Padding = t[11];
  const Cardinal extra = getPsd32(t + 12);
  if (std::int64_t(extra) > infoEnd - m_s.position()) return kPsdMalformed;
  return readExtraData(rec, m_s.position() + extra);
}

// Clears the saved selections and makes a fresh document of the header's size. The horizontal
// resolution is the one passed on. An import gets here once at most, either before the layers are
// created or before the merged image is decoded.
bool PsdImporter::recreateDocument() {
  m_paper.__getMaskMngr()->deleteAll();
  m_paper.CreateEventPlayer();
  if (!m_paper.eventEditCreate(m_name, m_paper.FlowImage(), m_a.attr.size.x, m_a.attr.size.y,
                               m_a.attr.dpi.x, true, true))
    return false;
  return true;
}

// Works in two passes: first every record is read and checked and the set entries are paired, then
// the document is recreated and filled. A bad record is thus refused while the paper is still
// unchanged.
Byte PsdImporter::loadLayerMaskInformationSection() {
  Cardinal sectionLen = 0;
  if (!readBE32(m_s, sectionLen)) return kPsdShortRead;
  if (std::int64_t(sectionLen) > remaining(m_s)) return kPsdMalformed;
  if (sectionLen == 0) return 0;
  const std::int64_t sectionEnd = m_s.position() + sectionLen;
  Cardinal infoLen = 0;
  if (!readBE32(m_s, infoLen)) return kPsdShortRead;
  // The subtraction is done in 64 bits, so a section shorter than this 4-byte field gives a
  // negative limit and is refused.
  if (std::int64_t(infoLen) > std::int64_t(sectionLen) - 4) return kPsdMalformed;
  // No layer information: the merged image makes the document.
  if (infoLen < 2) return seekTo(sectionEnd);
  const std::int64_t infoEnd = m_s.position() + infoLen;
  Word count = 0;
  if (!readBE16(m_s, count)) return kPsdShortRead;
  // The count is signed and its magnitude is the number of layers: 0xFFFD reads as -3 and means 3
  // layers.
  const Integer signedCount = SmallInt(count);
  m_a.layerNum = std::abs(signedCount);
  m_a.hasLayerMask = signedCount < 0;
  if (m_a.layerNum > kPsdMaxLayers) return kPsdNoMemory;
  if (m_a.layerNum == 0) return seekTo(sectionEnd);

  std::vector<std::unique_ptr<TLayerRecord>> records;
  records.reserve(std::size_t(m_a.layerNum));
  const Integer w = m_a.attr.size.x, h = m_a.attr.size.y;
  const std::int64_t sideLimit = std::min(kPsdMaxLayerSide, paperFileSideLimit());
  const std::int64_t budget = psdLayerPixelBudget(std::int64_t(w) * h, m_s.size());
  std::int64_t pixels = 0, channelBytes = 0;
  // Collects the widest layer or mask rectangle, which sizes the row buffer. It starts at 1 so
  // that the buffer is never empty.
  Integer widest = 1;
  for (Integer i = 0; i < m_a.layerNum; ++i) {
    auto rec = std::make_unique<TLayerRecord>();
    if (const Byte r = readLayerRecord(*rec, infoEnd, channelBytes)) return r;
    // Layer and mask areas are checked before any of them is made.
    const SArea u = areaOf(rec->rect(), w, h);
    if (u.width() > sideLimit || u.height() > sideLimit) return kPsdMalformed;
    // An empty layer still costs the paper's area, because areaOf() answers the paper for it. Many
    // tiny records therefore use up the budget too. Both sides were limited just above, so the
    // product fits in 64 bits.
    pixels += u.width() * u.height();
    if (!emptyRect(rec->rect()))
      widest = std::max(widest, Integer(std::int64_t(rec->rect().x1) - rec->rect().x0));
    if (rec->HasMask) {
      const SArea m = areaOf(rec->maskRect(), w, h);
      if (m.width() > sideLimit || m.height() > sideLimit) return kPsdMalformed;
      pixels += m.width() * m.height();
      if (!emptyRect(rec->maskRect()))
        widest = std::max(widest, Integer(std::int64_t(rec->maskRect().x1) - rec->maskRect().x0));
    }
    if (pixels > budget) return kPsdNoMemory;
    records.push_back(std::move(rec));
  }
  // Set entries pair by nesting; an entry left without a partner becomes a raster layer.
  std::vector<TLayerRecord*> open;
  // With the types 1, 3, 0, 2, 3 the first entry finds nothing open and becomes raster, the 3 and
  // the 2 pair around the 0, and the last 3 stays open and becomes raster after the loop.
  for (auto& rec : records) {
    if (rec->layerType() == ltSetBegin) {
      open.push_back(rec.get());
    } else if (rec->layerType() == ltSetEnd) {
      if (open.empty())
        rec->unpaired = true;
      else
        open.pop_back();
    }
  }
  for (TLayerRecord* r : open) r->unpaired = true;

  closeProgressDlg(m_dlg);
  // The dialog from run() had a single step; this one counts the layers.
  m_dlg = showProgressDlg(m_a.layerNum,
                          formatText(kLoadingTitleFmt, {kImageWord, fileTitle(m_name)}), u"");
  if (!recreateDocument()) return kPsdNoMemory;
  // Removes any layers the new document came with, since the loop that follows expects record i to
  // become layer i.
  m_paper.__getLayerMngr()->deleteAll();
  const Byte status = loadLayerChannels(records, widest);
  // The stream moves to the end of the section even after a failure, and the first error takes
  // precedence over that of the seek.
  const Byte moved = seekTo(sectionEnd);
  return status != 0 ? status : moved;
}

// Creates one layer for each record, sets its properties, then decodes its channels. The channel
// data lies in the same order as the records, so the stream must stand at the first channel on
// entry. On a failure the layers made so far stay in the document.
Byte PsdImporter::loadLayerChannels(std::vector<std::unique_ptr<TLayerRecord>>& records,
                                    Integer widest) {
  // A packed row's length is a 16-bit number, so this size holds any row.
  m_packed.assign(std::size_t(kPsdMaxPackedRow), 0);
  m_row.assign(std::size_t(widest), 0);
  const Integer w = m_a.attr.size.x, h = m_a.attr.size.y;
  for (Integer i = 0; i < Integer(records.size()); ++i) {
    const TLayerRecord& rec = *records[std::size_t(i)];
    const SArea u = areaOf(rec.rect(), w, h);
    const eLayerType type = rec.layerType();
    // An answer other than i would mean that records and layers no longer line up, so the import
    // stops.
    if (m_paper.CreateLayer(i, Integer(u.width()), Integer(u.height()), LM_STD, type, 255, true) !=
        i)
      return kPsdNoMemory;
    CLayerData& ld = *m_paper.getLayerData(i);
    ld.setVisible(rec.Visible() && !rec.isAdjustmentLayer);
    // The area may begin left of or above the paper. For an area starting at x = -10 the view
    // position is 10, which places the paper's origin inside the layer.
    ld.setViewPos({Integer(-u.x0), Integer(-u.y0)});
    ld.setOpacity(rec.Opacity);
    ld.setMode(rec.mode());
    ld.setDitherEnable(rec.isDither());
    const Word label = getPsd16(rec.sheetColorInfo);
    // Label numbers beyond the last known colour become no colour, so no value outside the
    // enumeration is stored.
    ld.SetSheetColor(label <= lscGray ? TLayerSheetColor(label) : lscNone, 0);
    if (std::size_t(i) < m_a.linkID.size()) ld.setLinkIndex(m_a.linkID[std::size_t(i)]);
    // A dissolve layer has the normal mode, and its opacity becomes the dither amount. The opacity
    // itself is then set to 255 so that it is not applied twice.
    if (rec.isDither()) {
      ld.setDither(rec.Opacity);
      ld.setOpacity(255);
    }
    // A record with no more channels than colour planes, such as 3 in an RGB file, is taken to
    // have no alpha and starts opaque. An alpha channel that does turn up is written over this.
    if (rec.channels <= m_a.colorPlaneNum) ld.fillAlpha(255);
    ld.setMaskProtected(rec.ProtectTransparency());
    ld.setLocked(rec.Lock());
    ld.ChangeUnderLyrClip(rec.Clipping != 0);
    if (!rec.Expand()) ld.ChangeExpand();
    std::u16string title = !rec.UnicodeName.empty() ? rec.UnicodeName
                           : !rec.Name.empty()      ? rec.Name
                                                    : formatText(kUnnamedLayerFmt, {kLayerWord}, i);
    ld.setCaption(utf16ToUtf8(title));

    SArea m{0, 0, w, h};
    // The entry that begins a set gets no mask. The one that ends it may, and that mask is the
    // only channel read for a set.
    if (rec.HasMask && type != ltSetBegin) {
      m = areaOf(rec.maskRect(), w, h);
      // The area outside the mask's rectangle takes this value, reduced to fully shown or fully
      // hidden.
      const Byte def = rec.MaskDefaultValue == 255 ? 255 : 0;
      if (!ld.CreateLayerMask(Integer(m.width()), Integer(m.height()), def)) return kPsdNoMemory;
      // Both flags state the negative: bit 0 set means unlinked and bit 1 set means disabled.
      ld.setLinkMask((rec.MaskFlags & 1) == 0);
      ld.SetLayerMaskEnabled((rec.MaskFlags & 2) == 0);
      ld.setMaskViewPos({Integer(-m.x0), Integer(-m.y0)});
    }
    progressSetMsg2(m_dlg, formatText(kLoadingFmt, {title}));

    for (const TPsdChannelEntry& e : rec.ChannelInfo) {
      processPendingMessages();
      const std::int64_t length = Cardinal(Integer(e.Length));
      // Fixed before anything is decoded, so the next channel starts at the right byte even if
      // this one is skipped or leaves data unread.
      const std::int64_t channelEnd = m_s.position() + length;
      const Integer c = channelIndexOf(e.id);
      // Skips unknown channel ids, colour in set entries, mask data without a mask to receive it,
      // and lengths too short for the compression word.
      const bool skip = c < 0 || type == ltSetBegin || (type == ltSetEnd && c != 4) ||
                        (c == 4 && !ld.HasLayerMask()) || length < 2;
      if (!skip)
        if (const Byte r = readLayerChannel(ld, rec, c, length, u, m)) return r;
      if (const Byte r = seekTo(channelEnd)) return r;
    }
    // Runs after the last channel, when no more rows will be written to this layer.
    ld.Image()->shrinkMemory(false);
    if (ld.HasLayerMask() && type != ltSetBegin) ld.LayerMask()->shrinkMemory();
    progressIncStep(m_dlg, 1);
  }
  return 0;
}

// Decodes one channel row by row into the layer image or its mask. The caller has checked that the
// length covers the compression word and that the target exists. u and m are the areas the image
// and the mask were created with, and the rectangle's offset inside them gives the target
// position.
Byte PsdImporter::readLayerChannel(CLayerData& ld, const TLayerRecord& rec, Integer c,
                                   std::int64_t length, const SArea& u, const SArea& m) {
  Word compression = 0;
  if (!readBE16(m_s, compression)) return kPsdShortRead;
  std::int64_t left = length - 2;
  const sRect r = c == 4 ? rec.maskRect() : rec.rect();
  if (emptyRect(r)) return 0;
  const Integer w = Integer(std::int64_t(r.x1) - r.x0), rows = Integer(std::int64_t(r.y1) - r.y0);
  const SArea& area = c == 4 ? m : u;
  // For a rectangle starting at x = -10 the area starts there too, giving 0. For one starting at
  // 20 the area starts at 0, giving 20.
  const Integer x0 = Integer(r.x0 - area.x0), y0 = Integer(r.y0 - area.y0);
  // A grey layer's channel goes into blue, green and red alike.
  const bool grey = c <= 2 && (m_a.colorFrmt == kPsdModeGrey || rec.channels <= 2);
  auto store = [&](Integer y) {
    if (c == 4) {
      ld.LayerMask()->copyLine(x0, y0 + y, m_row.data(), w);
    } else if (grey) {
      for (Integer ch = 0; ch < 3; ++ch) ld.Image()->copyLine(x0, y0 + y, ch, m_row.data(), w);
    } else {
      ld.Image()->copyLine(x0, y0 + y, c, m_row.data(), w);
    }
  };
  if (compression == 1) {
    // The table has a 2-byte length for each row and must fit in the channel before it is
    // allocated; 100 rows need 200 bytes.
    if (2 * std::int64_t(rows) > left) return kPsdMalformed;
    std::vector<Byte> counts(std::size_t(rows) * 2);
    if (!m_s.readAll(counts.data(), counts.size())) return kPsdShortRead;
    left -= 2 * std::int64_t(rows);
    // The loop also ends when the channel's bytes run out, and the remaining rows then keep what
    // the new layer or mask held.
    for (Integer y = 0; y < rows && left > 0; ++y) {
      const Integer n = getPsd16(&counts[2 * std::size_t(y)]);
      if (n > left) return kPsdMalformed;
      if (!m_s.readAll(m_packed.data(), std::size_t(n))) return kPsdShortRead;
      left -= n;
      const Integer got = unpackBits(m_packed.data(), n, m_row.data(), w);
      if (got < 0) return kPsdMalformed;
      // A row that unpacks to fewer bytes is completed with zeros. Otherwise the tail of the
      // previous row in the shared buffer would be copied along.
      std::fill(m_row.begin() + got, m_row.begin() + w, Byte(0));
      store(y);
    }
    return 0;
  }
  if (compression == 0) {
    for (Integer y = 0; y < rows && left > 0; ++y) {
      // Uncompressed data may stop between rows but not within one.
      if (w > left) return kPsdMalformed;
      if (!m_s.readAll(m_row.data(), std::size_t(w))) return kPsdShortRead;
      left -= w;
      store(y);
    }
    return 0;
  }
  return kPsdCompression;
}

Byte PsdImporter::readImageData() {
  // A missing merged image is accepted when layers were loaded, as they already hold the picture.
  // Without layers there is nothing to show.
  if (remaining(m_s) == 0) return m_a.layerNum != 0 ? 0 : kPsdShortRead;
  Word compression = 0;
  if (!readBE16(m_s, compression)) return kPsdShortRead;
  if (compression > 1) return kPsdCompression;
  return readMergedImage(compression);
}

// index counts rows across all channels: with a height of 100, row 50 of channel 2 is 250. Rows
// must be requested in file order, because index selects the packed length but does not move the
// stream. counts is not read for uncompressed data.
Byte PsdImporter::readMergedRow(Word compression, const Byte* counts, std::int64_t index) {
  const Integer w = m_a.attr.size.x;
  if (compression == 0) return m_s.readAll(m_row.data(), std::size_t(w)) ? 0 : kPsdShortRead;
  const Integer n = getPsd16(counts + 2 * index);
  // The packed buffer was sized to twice the width, so this limit keeps the read inside it.
  if (n > 2 * w) return kPsdMalformed;
  if (!m_s.readAll(m_packed.data(), std::size_t(n))) return kPsdShortRead;
  const Integer got = unpackBits(m_packed.data(), n, m_row.data(), w);
  if (got < 0) return kPsdMalformed;
  std::fill(m_row.begin() + got, m_row.begin() + w, Byte(0));
  return 0;
}

// Handles the colour planes first and the extra channels after them, the order in which they are
// stored. With layers present the planes are only passed over; otherwise they become the document.
Byte PsdImporter::readMergedImage(Word compression) {
  const Integer w = m_a.attr.size.x, h = m_a.attr.size.y;
  const std::int64_t rows = std::int64_t(h) * m_a.channelNum;
  std::vector<Byte> counts;
  // The lengths of all rows of all channels come before the first row. A 4-channel image 100 high
  // has 400 rows and an 800-byte table.
  if (compression == 1) {
    if (2 * rows > remaining(m_s)) return kPsdShortRead;
    counts.resize(std::size_t(2 * rows));
    if (!m_s.readAll(counts.data(), counts.size())) return kPsdShortRead;
  }
  m_packed.assign(std::size_t(2) * std::size_t(w), 0);
  m_row.assign(std::size_t(w), 0);
  const std::int64_t planeRows = std::int64_t(h) * m_a.colorPlaneNum;
  if (m_a.layerNum != 0) {
    std::int64_t skip = planeRows * w;
    if (compression == 1) {
      skip = 0;
      // Packed rows vary in size, so the distance to the first extra channel is the sum of the
      // colour rows' lengths.
      for (std::int64_t i = 0; i < planeRows; ++i) skip += getPsd16(&counts[2 * std::size_t(i)]);
    }
    if (skip > remaining(m_s)) return kPsdShortRead;
    if (const Byte r = seekTo(m_s.position() + skip)) return r;
  } else {
    // A file without layers: its merged image becomes the only layer.
    const std::int64_t least = compression == 0 ? planeRows * w : 0;
    if (least > remaining(m_s)) return kPsdShortRead;
    if (!recreateDocument()) return kPsdNoMemory;
    CLayerData* ld = m_paper.getLayerData(0);
    if (ld == nullptr) return kPsdNoMemory;
    ld->Image()->setAlphaAll(255);
    ld->setCaption(utf16ToUtf8(std::u16string(kBackgroundTitle)));
    ld->setMaskProtected(true);
    for (std::int64_t i = 0; i < planeRows; ++i) {
      if (const Byte r = readMergedRow(compression, counts.data(), i)) return r;
      // With a height of 100, i = 250 is plane 2, row 50. The plane number serves as the channel
      // id, so plane 2 goes to byte 0, blue.
      const Integer p = Integer(i / h), y = Integer(i % h);
      if (m_a.colorFrmt == kPsdModeGrey) {
        for (Integer ch = 0; ch < 3; ++ch) ld->Image()->copyLine(0, y, ch, m_row.data(), w);
      } else {
        ld->Image()->copyLine(0, y, channelIndexOf(p), m_row.data(), w);
      }
    }
    ld->Image()->shrinkMemory(false);
    ld->updateMipmapCaches(true);
    ld->updatePreview();
  }
  CMaskMngr* mm = m_paper.__getMaskMngr();
  // An RGB file with 5 channels gives k = 3 and 4, which take names 0 and 1 from the list. Each
  // plane has the size of the paper.
  for (Integer k = m_a.colorPlaneNum; k < m_a.channelNum; ++k) {
    const Integer extra = k - m_a.colorPlaneNum;
    auto md = std::make_unique<CMaskData>(mm->getMaskCount(), w, h);
    if (!md->hasMask()) return kPsdNoMemory;
    // The choice is between whole lists. If the Unicode list is too short or has an empty entry,
    // the generated name is used and not the legacy one.
    const auto* names = m_a.unicodeAlphaChannelNames ? m_a.unicodeAlphaChannelNames.get()
                                                     : m_a.alphaChannelNames.get();
    std::u16string title;
    if (names != nullptr && std::size_t(extra) < names->size())
      title = (*names)[std::size_t(extra)];
    if (title.empty()) title = formatText(kUnnamedChannelFmt, {kSelectionWord}, extra + 1);
    progressSetMsg2(m_dlg, formatText(kLoadingFmt, {title}));
    for (Integer y = 0; y < h; ++y) {
      if (const Byte r = readMergedRow(compression, counts.data(), std::int64_t(k) * h + y))
        return r;
      md->Image()->copyLine(0, y, m_row.data(), w);
    }
    md->setCaption(title);
    md->Image()->shrinkMemory();
    md->updateMipmap();
    // The preview is made while md still owns the selection; the insertion below hands it to the
    // manager.
    mm->updatePreview(md.get());
    if (mm->insertAt(mm->getMaskCount(), std::move(md)) < 0) return kPsdNoMemory;
    mm->renumberIndex();
    progressIncStep(m_dlg, 1);
  }
  return 0;
}

// Brings the document's managers in line with the imported content. It runs after the extra
// channels, since the selection count decides how the current selection is set up.
void PsdImporter::finishDocument() {
  m_paper.setLayerSetPair();
  m_paper.eventMaskVisible(true, false);
  m_paper.switchVisCanvasColor(m_paper.isVisCanvasColor(), true, false, true);
  m_paper.EnableSelection();
  // The number stored in the file is used when it is at least 1, otherwise the layer count takes
  // its place.
  m_paper.__getLayerMngr()->setTotalNumber(m_a.specificID >= 1 ? m_a.specificID - 1
                                                               : m_a.layerNum - 1);
  CMaskMngr* mm = m_paper.__getMaskMngr();
  if (mm->getMaskCount() > 0) {
    mm->setTotalNumber(mm->getMaskCount());
    // A further entry is inserted behind the imported selections and made current, so the current
    // index is not left on one of them.
    const Integer at = mm->insertMask(mm->getMaskCount());
    if (at >= 0) mm->setCurIndex(at);
  } else {
    mm->resetTotalNum(0);
    mm->insertMask(0);
    mm->setCurIndex(0);
  }
}

Byte PsdImporter::run() {
  if (const Byte r = readPsdHeader()) return r;
  m_opened = true;
  m_dlg = showProgressDlg(1, formatText(kLoadingTitleFmt, {kImageWord, fileTitle(m_name)}), u"");
  Byte status = skipColorModeData();
  if (status == 0) status = readImageResources();
  if (status == 0) status = loadLayerMaskInformationSection();
  if (status == 0) {
    status = readImageData();
    // Runs even when the merged image failed, because the layers may already be in place. The
    // failure is still reported.
    finishDocument();
  }
  return status;
}

void PsdImporter::afterwards() {
  if (!m_opened) return;
  m_paper.UpdateAllPreview();
  // The stored index can be any 16-bit number, so it is used only if a layer exists there.
  if (m_paper.__getLayerMngr()->chkIndex(m_a.activeLayer))
    m_paper.EventLayerActive(m_paper.FlowImage(), m_a.activeLayer, emLayerImage);
  closeProgressDlg(m_dlg);
  m_dlg = nullptr;
}

}  // namespace

// A 100 x 100 paper and a file of 1000 bytes give 640000 + 64000 = 704000 pixels, enough for 70
// layers of the paper's size. A negative file size counts as 0.
std::int64_t psdLayerPixelBudget(std::int64_t paperArea, std::int64_t fileBytes) {
  return 64 * paperArea + 64 * std::max<std::int64_t>(fileBytes, 0);
}

// Turns exceptions into status codes, so none from run() or afterwards() reaches the caller.
// afterwards() has its own try block because it must follow a failed run as well, and its failure
// is reported only when no earlier status exists.
Byte loadPsdStream(TStream& stream, TPaper& paper, const std::string& name) {
  PsdImporter importer(stream, paper, name);
  Byte status = 0;
  try {
    status = importer.run();
  } catch (const std::bad_alloc&) {
    status = kPsdNoMemory;
  } catch (...) {
    status = kPsdException;
  }
  try {
    importer.afterwards();
  } catch (...) {
    if (status == 0) status = kPsdException;
  }
  return status;
}

// Tests for the file first so that a missing file and one that cannot be opened give different
// codes. The full path is passed as the document's name.
Byte loadPSD(const std::string& path, TPaper& paper) {
  if (!fileExists(path)) return kPsdNoFile;
  TFileStream f;
  if (!f.open(path, TFileStream::Mode::Read)) return kPsdCannotOpen;
  return loadPsdStream(f, paper, path);
}

}  // namespace vg
