// The layered PSD export: the header and resources, every layer record's fields and channels,
// the merged image with the selections, the thumbnail's size, the save replacing the old file
// in one step; a round trip through the import; and files other programs read and write.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "../document/paperFixture.h"
#include "../support/psdBuilder.h"
#include "../support/tempFiles.h"
#include "codec/stream.h"
#include "core/utfText.h"
#include "document/paper.h"
#include "files/psdFile.h"
#include "files/psdFormat.h"
#include "files/psdPicture.h"
#include "layers/layerData.h"
#include "layers/layerMngr.h"
#include "layers/maskData.h"
#include "layers/maskMngr.h"

namespace vg {
namespace {

using test::DocBuilder;

// What the tests read back of a written file.
struct ParsedLayer {
  // Kept in the order the record stores them. Right and bottom are exclusive, so right - left is
  // the width, and an empty layer has equal edges.
  Integer top, left, bottom, right;
  std::vector<std::pair<Integer, Cardinal>> channels;  // id, length
  std::string key;
  Byte opacity, clipping, flags;
  // Stays 0 for a layer without a mask; the mask fields below then keep their defaults because
  // parse() reads nothing into them.
  Cardinal maskLength = 0;
  Integer maskTop = 0, maskLeft = 0, maskBottom = 0, maskRight = 0;
  Byte maskDefault = 0, maskFlags = 0;
  Cardinal rangesLength = 0;
  std::string name;
  std::map<std::string, std::vector<Byte>> blocks;
  // Each entry still starts with its two-byte compression field, because the lengths in channels
  // count it; a channel without pixels is therefore the two bytes {0, 0}.
  std::vector<std::vector<Byte>> channelData;  // each after its compression field... whole
};

struct ParsedPsd {
  Integer channels = 0, width = 0, height = 0, depth = 0, mode = 0;
  // A repeated id would overwrite its entry here, while resourceOrder would list it twice, so
  // comparing the order also catches duplicates.
  std::map<Integer, std::vector<Byte>> resources;
  std::vector<Integer> resourceOrder;
  std::vector<ParsedLayer> layers;
  Integer count = 0;
  std::size_t imageData = 0;  // offset of the merged image's compression field
};

// A read position over bytes it does not own, so the vector must outlive it. Every read moves p
// past what it took, which makes the order of calls the file's layout.
struct Cursor {
  const std::vector<Byte>& b;
  std::size_t p = 0;
  Cardinal u32() {
    // at() checks the last of the four bytes, so a truncated file throws here; stepping back by 3
    // then gives the address of the first.
    const Cardinal v = getPsd32(&b.at(p + 3) - 3);
    p += 4;
    return v;
  }
  Word u16() {
    const Word v = getPsd16(&b.at(p + 1) - 1);
    p += 2;
    return v;
  }
  Byte u8() { return b.at(p++); }
  std::string text(std::size_t n) {
    std::string s(b.begin() + std::ptrdiff_t(p), b.begin() + std::ptrdiff_t(p + n));
    p += n;
    return s;
  }
};

// Walks the file once from front to back, each position following from the lengths before it. The
// checks are EXPECTs because gtest's ASSERTs need a function returning void; after a mismatch the
// walk goes on, and later failures may only echo the first.
ParsedPsd parse(const std::vector<Byte>& bytes) {
  ParsedPsd f;
  Cursor c{bytes};
  EXPECT_EQ(c.text(4), "8BPS");
  EXPECT_EQ(c.u16(), 1);
  c.p += 6;
  f.channels = c.u16();
  f.height = Integer(c.u32());
  f.width = Integer(c.u32());
  f.depth = c.u16();
  f.mode = c.u16();
  // The right side is evaluated first in C++17, so p has already passed the length field when the
  // length is added to it.
  c.p += c.u32();
  const std::size_t resEnd = c.u32() + c.p;
  while (c.p < resEnd) {
    EXPECT_EQ(c.text(4), "8BIM");
    const Integer id = c.u16();
    const Byte n = c.u8();
    // The name and its length byte together take an even number of bytes: an empty name skips 1
    // more, a 3-byte name 3, a 4-byte name 5.
    c.p += n % 2 == 0 ? n + 1 : n;
    const Cardinal size = c.u32();
    f.resources[id] = std::vector<Byte>(bytes.begin() + std::ptrdiff_t(c.p),
                                        bytes.begin() + std::ptrdiff_t(c.p + size));
    f.resourceOrder.push_back(id);
    // The stored size leaves out the pad byte, so 3 bytes of data advance p by 4.
    c.p += size + (size & 1);
  }
  const std::size_t sectionEnd = c.u32() + c.p;
  const std::size_t infoEnd = c.u32() + c.p;
  // Nothing may follow the layer info inside its section, so both lengths must lead to the same
  // end.
  EXPECT_EQ(infoEnd, sectionEnd);
  // The count is a signed 16-bit field. A negative value would skip the loop and leave layers
  // empty, which the tests notice when they compare count.
  f.count = SmallInt(c.u16());
  for (Integer i = 0; i < f.count; ++i) {
    ParsedLayer L;
    L.top = Integer(c.u32());
    L.left = Integer(c.u32());
    L.bottom = Integer(c.u32());
    L.right = Integer(c.u32());
    const Integer n = c.u16();
    for (Integer k = 0; k < n; ++k) {
      // Ids are signed as well: 0 to 2 are the colour channels and -1 is transparency, which would
      // read as 65535 without the cast.
      const Integer id = SmallInt(c.u16());
      L.channels.emplace_back(id, c.u32());
    }
    EXPECT_EQ(c.text(4), "8BIM");
    L.key = c.text(4);
    L.opacity = c.u8();
    L.clipping = c.u8();
    L.flags = c.u8();
    c.u8();
    const std::size_t extraEnd = c.u32() + c.p;
    L.maskLength = c.u32();
    // A mask is expected in its 20-byte form: four edges of 4 bytes, the default value, the flags
    // and 2 bytes of padding. Another length would put every later read of this record out of
    // step.
    if (L.maskLength) {
      L.maskTop = Integer(c.u32());
      L.maskLeft = Integer(c.u32());
      L.maskBottom = Integer(c.u32());
      L.maskRight = Integer(c.u32());
      L.maskDefault = c.u8();
      L.maskFlags = c.u8();
      c.p += 2;
    }
    L.rangesLength = c.u32();
    c.p += L.rangesLength;
    const Byte nl = c.u8();
    L.name = c.text(nl);
    EXPECT_EQ((nl + 1 + (4 - (nl + 1) % 4) % 4) % 4, 0);
    // The length byte counts towards the multiple of four: 7 characters need no padding, 4
    // characters need 3 bytes. The outer % 4 turns a pad of 4 into 0.
    c.p += (4 - (nl + 1) % 4) % 4;
    while (c.p < extraEnd) {
      EXPECT_EQ(c.text(4), "8BIM");
      const std::string key = c.text(4);
      const Cardinal len = c.u32();
      L.blocks[key] = std::vector<Byte>(bytes.begin() + std::ptrdiff_t(c.p),
                                        bytes.begin() + std::ptrdiff_t(c.p + len));
      // No padding is added here, so a block's length has to include any the export wrote;
      // otherwise the next signature or the check of extraEnd fails.
      c.p += len;
    }
    EXPECT_EQ(c.p, extraEnd);
    f.layers.push_back(L);
  }
  // Pixel data comes after all the records, layer by layer in the same order, so it needs a second
  // pass with the lengths gathered in the first.
  for (ParsedLayer& L : f.layers)
    for (auto& [id, len] : L.channels) {
      L.channelData.emplace_back(bytes.begin() + std::ptrdiff_t(c.p),
                                 bytes.begin() + std::ptrdiff_t(c.p + len));
      c.p += len;
    }
  // The channel lengths must add up to exactly the rest of the section; the merged image starts
  // right behind it.
  EXPECT_EQ(c.p, sectionEnd);
  f.imageData = c.p;
  return f;
}

// Composes the merged image first so that the saved one shows the layers as the test left them.
// Saving returns 0 on success.
std::vector<Byte> exported(TPaper& paper) {
  paper.makeMergedImage();
  TMemoryStream s;
  EXPECT_EQ(savePsdStream(s, paper, "t.psd"), 0);
  return s.bytes();
}

// The offset counts bytes, not values, and d must hold at least at + 4 of them.
Cardinal be32(const std::vector<Byte>& d, std::size_t at = 0) { return getPsd32(d.data() + at); }

TEST(PsdExport, HeaderResourcesAndThumbnail) {
  DocBuilder b(300, 100);
  b.paper->setPaperDPI(144);
  b.raster(LM_STD);
  b.paper->__getLayerMngr()->setTotalNumber(9);
  const ParsedPsd f = parse(exported(*b.paper));
  EXPECT_EQ(f.channels, 3);
  EXPECT_EQ(f.width, 300);
  EXPECT_EQ(f.height, 100);
  EXPECT_EQ(f.depth, 8);
  EXPECT_EQ(f.mode, 3);
  // Without selections the name resources are left out.
  EXPECT_EQ(f.resourceOrder, (std::vector<Integer>{1005, 1024, 1044, 1026, 1036}));
  // Resolutions are 16.16 fixed point, so 144 dpi is 144 << 16. The horizontal value is at offset
  // 0 and the vertical at 8, behind two 2-byte unit fields.
  EXPECT_EQ(be32(f.resources.at(1005)), 144u << 16);
  EXPECT_EQ(be32(f.resources.at(1005), 8), 144u << 16);
  EXPECT_EQ(be32(f.resources.at(1044)), 10u);  // the counter + 1
  // Two bytes for each layer: the one DocBuilder starts with and the raster added above.
  EXPECT_EQ(f.resources.at(1026).size(), 4u);
  const auto& t = f.resources.at(1036);
  EXPECT_EQ(be32(t), 1u);
  EXPECT_EQ(be32(t, 4), 128u);
  // 300 x 100 is scaled to a width of 128: 100 * 128 / 300 is 42.67, cut to 42. A row then takes
  // 128 * 3 = 384 bytes.
  EXPECT_EQ(be32(t, 8), 42u);
  EXPECT_EQ(be32(t, 12), 384u);
  // The size of the compressed picture, which is everything after the 28-byte header.
  EXPECT_EQ(be32(t, 20), t.size() - 28);
  // The flat thumbnail reader takes it.
  TMemoryStream s(exported(*b.paper));
  SDibBlocks dib;
  sSize size{};
  // The reader returns the small picture in dib, but size is that of the whole document: 128
  // against 300 wide.
  ASSERT_EQ(readPsdThumbnailData(s, dib, size), 0);
  EXPECT_EQ(dib.info().biWidth, 128);
  EXPECT_EQ(size.x, 300);

  // Small pictures are not enlarged, and larger ones get a longer side of 128. Fractions are
  // dropped (38.4 becomes 38), a width is rounded up to a multiple of 4 (101 becomes 104), and a
  // side never falls below 1, as 10000 x 1 would without that limit.
  const struct {
    Integer w, h, tw, th;
  } sizes[] = {{100, 50, 100, 50},   {1000, 500, 128, 64}, {500, 1000, 64, 128},
               {1000, 300, 128, 38}, {101, 7, 104, 7},     {10000, 1, 128, 1}};
  for (const auto& s : sizes) {
    const sSize got = psdThumbnailSize(s.w, s.h);
    EXPECT_EQ(got.x, s.tw) << s.w << "x" << s.h;
    EXPECT_EQ(got.y, s.th) << s.w << "x" << s.h;
  }
}

TEST(PsdExport, LayerRecordFields) {
  DocBuilder b(40, 30);
  const Integer hidden = b.raster(LM_MUL, 200, false, false);
  const Integer alpha = b.raster(LM_STD);
  const Integer locked = b.raster(LM_PASSTHROUGH);
  b.at(alpha)->setMaskProtected(true);
  b.at(locked)->setMaskProtected(true);
  b.at(locked)->setLocked(true);
  b.at(locked)->SetSheetColor(lscGreen, 0);
  b.at(hidden)->setViewPos({10, 20});
  b.at(hidden)->ChangeUnderLyrClip(true);
  b.at(hidden)->setCaption("漢字abc");
  const ParsedPsd f = parse(exported(*b.paper));
  // Three rasters plus the layer DocBuilder starts with. The file keeps the document's order, so
  // the indices returned by raster() also index f.layers.
  ASSERT_EQ(f.count, 4);
  const ParsedLayer& h = f.layers[std::size_t(hidden)];
  // The view position is the image point shown at the paper's corner, so the record holds its
  // negative: 40 x 30 seen from (10, 20) spans -10 to 30 across and -20 to 10 down.
  EXPECT_EQ(h.left, -10);
  EXPECT_EQ(h.top, -20);
  EXPECT_EQ(h.right, 30);
  EXPECT_EQ(h.bottom, 10);
  EXPECT_EQ(h.flags, 2);
  EXPECT_EQ(h.key, "mul ");
  EXPECT_EQ(h.opacity, 200);
  EXPECT_EQ(h.clipping, 1);
  // Eight bytes for the composite and eight for each of the four channels.
  EXPECT_EQ(h.rangesLength, 40u);
  // The short name is in Shift-JIS, two bytes for each kanji. The literal is split because "abc"
  // would otherwise be read as more hex digits of \x9a.
  EXPECT_EQ(h.name,
            "\x8a\xbf\x8e\x9a"
            "abc");
  EXPECT_EQ(h.blocks.at("luni"), test::psdUnicode(u"漢字abc"));
  EXPECT_EQ(be32(h.blocks.at("lspf")), 0u);
  EXPECT_EQ(f.layers[std::size_t(alpha)].flags, 1);
  EXPECT_EQ(be32(f.layers[std::size_t(alpha)].blocks.at("lspf")), 1u);
  const ParsedLayer& l = f.layers[std::size_t(locked)];
  // This layer is both alpha-protected and locked, yet only the top bit is expected: a full lock
  // replaces the protection bit.
  EXPECT_EQ(be32(l.blocks.at("lspf")), 0x80000000u);
  EXPECT_EQ(l.key, "pass");
  EXPECT_EQ(getPsd16(l.blocks.at("lclr").data()), Word(lscGreen));
  EXPECT_EQ(l.blocks.at("lclr").size(), 8u);
  EXPECT_EQ(be32(l.blocks.at("lyid")), Cardinal(b.at(locked)->getUniqueID()));
  for (const ParsedLayer& L : f.layers) {
    ASSERT_EQ(L.channels.size(), 4u);
    EXPECT_EQ(L.channels[0].first, -1);
    EXPECT_EQ(L.channels[3].first, 2);
    for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(L.channelData[k].size(), L.channels[k].second);
  }
}

// A set is a begin entry, its layers and an end entry. The begin entry is written as the divider
// (3), the end entry as the folder itself, here collapsed (2), and ordinary layers as 0; so the
// folder's mode is checked at begin + 2.
TEST(PsdExport, SetsAndEmptyCollapsedEntries) {
  DocBuilder b(16, 16);
  const Integer begin = b.open(LM_PASSTHROUGH);
  b.raster(LM_STD);
  b.close();
  const Integer emptyBegin = b.open(LM_STD);
  b.close();
  CLayerData* end = b.at(emptyBegin + 1);
  b.paper->setLayerSetPair();
  b.at(begin + 2)->ChangeExpand();
  end->ChangeExpand();
  b.at(emptyBegin)->ChangeExpand();
  // Clearing both entries' images leaves nothing to store, which gives the empty rectangle and the
  // pixel-free channels checked below.
  end->Image()->ClearAll();
  b.at(emptyBegin)->Image()->ClearAll();
  const ParsedPsd f = parse(exported(*b.paper));
  ASSERT_EQ(f.count, 6);
  EXPECT_EQ(be32(f.layers[std::size_t(begin)].blocks.at("lsct")), 3u);
  EXPECT_EQ(be32(f.layers[std::size_t(begin + 2)].blocks.at("lsct")), 2u);
  EXPECT_EQ(be32(f.layers[std::size_t(begin + 1)].blocks.at("lsct")), 0u);
  EXPECT_EQ(f.layers[std::size_t(begin + 2)].key, "pass");
  const ParsedLayer& e = f.layers[std::size_t(emptyBegin + 1)];
  EXPECT_EQ(be32(e.blocks.at("lsct")), 2u);
  EXPECT_EQ(e.right - e.left, 0);
  for (std::size_t k = 0; k < 4; ++k) {
    EXPECT_EQ(e.channels[k].second, 2u);
    EXPECT_EQ(e.channelData[k], (std::vector<Byte>{0, 0}));
  }
}

TEST(PsdExport, SelectionsInTheHeaderNamesAndImage) {
  DocBuilder b(12, 3);
  CMaskMngr* mm = b.paper->__getMaskMngr();
  mm->deleteAll();
  for (Integer i = 0; i < 60; ++i) {
    auto md = std::make_unique<CMaskData>(i, 12, 3);
    md->setCaption(u"s" + utf8ToUtf16(std::to_string(i)));
    md->Image()->setPixel(11, 0, 200);
    md->Image()->setPixel(0, 0, 100);
    if (i == 0) md->setViewPos({5, 0});
    mm->insertAt(i, std::move(md));
  }
  // It sits between selections that do have images, so it must be passed over without using up a
  // name or a channel.
  mm->insertAt(1, std::make_unique<CMaskData>(1));  // without an image: left out
  const auto bytes = exported(*b.paper);
  const ParsedPsd f = parse(bytes);
  // 3 colour channels and 53 selections; the last 7 of the 60 are left out.
  EXPECT_EQ(f.channels, 56);
  // 53 names in each resource.
  Integer names = 0;
  // Names lie end to end, each a length byte and its text, so every step is 1 plus the length.
  for (std::size_t p = 0; p < f.resources.at(1006).size(); p += 1 + f.resources.at(1006)[p])
    ++names;
  EXPECT_EQ(names, 53);
  Integer wide = 0;
  // Here the length is a 4-byte count of UTF-16 units, hence 4 plus twice the count.
  for (std::size_t p = 0; p < f.resources.at(1045).size();
       p += 4 + 2 * be32(f.resources.at(1045), p))
    ++wide;
  EXPECT_EQ(wide, 53);
  // The merged image: 56 channels of 3 rows, and the first selection's rows end in 5 zeros.
  Cursor c{bytes, f.imageData};
  EXPECT_EQ(c.u16(), 1);
  std::vector<Word> counts;
  // With compression 1 the packed sizes of all rows of all channels, 168 here, come before any row
  // data.
  for (Integer i = 0; i < 56 * 3; ++i) counts.push_back(c.u16());
  std::size_t at = c.p;
  // Skips 3 colour channels of 3 rows, so counts[9] belongs to the top row of the first selection.
  for (Integer i = 0; i < 9; ++i) at += counts[std::size_t(i)];
  // The filler is a value no expected pixel has, so a byte that unpackBits leaves untouched shows
  // up.
  std::vector<Byte> row(12, 0xEE);
  ASSERT_EQ(unpackBits(bytes.data() + at, counts[9], row.data(), 12), 12);
  // With a view position of 5, the pixel at 11 appears at 6 and the one at 0 falls off the left
  // edge. Columns 7 to 11 lie beyond the image and are written as 0.
  EXPECT_EQ(row, (std::vector<Byte>{0, 0, 0, 0, 0, 0, 200, 0, 0, 0, 0, 0}));
  std::size_t total = at;
  for (std::size_t i = 9; i < counts.size(); ++i) total += counts[i];
  // The row sizes must lead exactly to the end of the file, with nothing after the merged image.
  EXPECT_EQ(total, bytes.size());
}

// The documents of two files agree in what the export carries.
void expectSameDocument(TPaper& a, TPaper& b) {
  // A failed ASSERT leaves only this helper; the calling test still goes on to its own checks.
  ASSERT_EQ(a.getLayerCount(), b.getLayerCount());
  for (Integer i = 0; i < a.getLayerCount(); ++i) {
    const CLayerData& x = *a.getLayer(i);
    const CLayerData& y = *b.getLayer(i);
    SCOPED_TRACE(i);
    EXPECT_EQ(x.Caption(), y.Caption());
    EXPECT_EQ(x.LayerType(), y.LayerType());
    EXPECT_EQ(x.mode(), y.mode());
    EXPECT_EQ(x.Opacity(), y.Opacity());
    EXPECT_EQ(x.Visible(), y.Visible());
    EXPECT_EQ(x.MaskProtected(), y.MaskProtected());
    EXPECT_EQ(x.Locked(), y.Locked());
    EXPECT_EQ(x.isClipped(), y.isClipped());
    EXPECT_EQ(x.IsExpand(), y.IsExpand());
    EXPECT_EQ(x.SheetColor(), y.SheetColor());
    EXPECT_EQ(x.getLinkIndex(), y.getLinkIndex());
    EXPECT_EQ(x.HasLayerMask(), y.HasLayerMask());
    if (x.LayerType() == ltRaster) {
      for (Integer py = 0; py < a.PaperSize().y; ++py)
        for (Integer px = 0; px < a.PaperSize().x; ++px) {
          // Pixels are compared at paper positions, each side adding its own view position,
          // because the import may place the same picture differently in its image.
          const Cardinal cx = x.Image()->getColor2(px + x.ViewPos().x, py + x.ViewPos().y);
          const Cardinal cy = y.Image()->getColor2(px + y.ViewPos().x, py + y.ViewPos().y);
          // Fully transparent pixels keep no colour.
          if ((cx >> 24) == 0 && (cy >> 24) == 0) continue;
          ASSERT_EQ(cx, cy) << px << "," << py;
        }
    }
    if (x.HasLayerMask() && y.HasLayerMask() && x.LayerType() != ltSetBegin) {
      EXPECT_EQ(x.LinkMask(), y.LinkMask());
      EXPECT_EQ(x.EnabledLayerMask(), y.EnabledLayerMask());
      for (Integer py = 0; py < a.PaperSize().y; ++py)
        for (Integer px = 0; px < a.PaperSize().x; ++px) {
          auto value = [&](const CLayerData& l) {
            const TPoint v = l.MaskViewPos();
            // The default value goes along for paper points that the mask's image does not cover.
            return l.LayerMask()->pixelGet2(px + v.x, py + v.y, l.DefaultMaskValue());
          };
          ASSERT_EQ(value(x), value(y)) << "mask " << px << "," << py;
        }
    }
  }
  // The file holds the counter plus one, so equality here means the import has taken the one off
  // again.
  EXPECT_EQ(a.__getLayerMngr()->TotalNumber(), b.__getLayerMngr()->TotalNumber());
  EXPECT_EQ(a.ActiveLayer(), b.ActiveLayer());
}

// Gives nearly every layer a different mode or property, saves to a real file and loads it into a
// fresh paper, so a field lost or swapped on either side shows up at its layer.
TEST(PsdExport, RoundTripThroughTheImport) {
  DocBuilder b(70, 40, false, 5);
  const Integer base = b.raster(LM_STD);
  const Integer clipped = b.raster(LM_MUL, 180, true);
  const Integer set = b.open(LM_PASSTHROUGH);
  const Integer inSet = b.raster(LM_SCR, 90);
  const Integer masked = b.raster(LM_OVLY);
  b.close();
  const Integer hidden = b.raster(LM_ADD, 255, false, false);
  const Integer locked = b.raster(LM_DIF);
  const Integer top = b.raster(LM_SOFTLIGHT);
  TPaper& p = *b.paper;
  (void)base;
  b.mask(masked, 255);
  b.mask(inSet, 0);
  b.mask(top, 0);
  p.getLayer(masked)->setLinkMask(false);
  p.getLayer(top)->SetLayerMaskEnabled(false);
  p.getLayer(locked)->setLocked(true);
  p.getLayer(hidden)->setMaskProtected(true);
  p.getLayer(clipped)->SetSheetColor(lscViolet, 0);
  // Two layers that are not neighbours share a link group, so the group number has to survive for
  // each of them.
  p.getLayer(clipped)->setLinkIndex(2);
  p.getLayer(locked)->setLinkIndex(2);
  p.getLayer(hidden)->setViewPos({3, 4});
  // set + 3 is the end entry: the begin entry and two layers come before it.
  p.getLayer(set + 3)->setCaption("フォルダ");
  p.__getLayerMngr()->setTotalNumber(12);
  // An inner layer is made active, so that an import which just picks the first or last one fails.
  p.EventLayerActive(p.FlowImage(), inSet, emLayerImage);
  CMaskMngr* mm = p.__getMaskMngr();
  mm->deleteAll();
  for (Integer i = 0; i < 3; ++i) {
    auto md = std::make_unique<CMaskData>(i, 70, 40);
    md->setCaption(u"sel" + utf8ToUtf16(std::to_string(i)));
    // Values run from 40 to 79, never 0, and each selection is shifted 7 columns from the one
    // before, so mixed-up selections differ.
    for (Integer y = 0; y < 40; y += 3) md->Image()->setPixel((i * 7 + y) % 70, y, Byte(40 + y));
    md->updateMipmap();
    mm->insertAt(i, std::move(md));
  }
  p.setLayerSetPair();
  ASSERT_EQ(p.getLayerCount(), 10);
  // Runs after the captions set above and fills only the empty ones; the index in the text makes a
  // changed layer order visible.
  for (Integer i = 0; i < p.getLayerCount(); ++i)
    if (p.getLayer(i)->Caption().empty()) p.getLayer(i)->setCaption("L" + std::to_string(i));

  test::TempDir dir;
  const std::string path = dir.file("round.psd");
  p.makeMergedImage();
  ASSERT_EQ(savePSD(path, p), 0);
  auto back = test::makePaper();
  ASSERT_EQ(loadPSD(path, *back), 0);
  expectSameDocument(p, *back);
  CMaskMngr* bm = back->__getMaskMngr();
  // The three saved selections, followed by one without an image that the import leaves as the
  // current one.
  ASSERT_EQ(bm->getMaskCount(), 4);
  for (Integer i = 0; i < 3; ++i) {
    EXPECT_EQ(bm->getMask(i)->Caption(), mm->getMask(i)->Caption());
    for (Integer y = 0; y < 40; ++y)
      for (Integer x = 0; x < 70; ++x)
        ASSERT_EQ(bm->getMask(i)->getMaskValue(x, y), mm->getMask(i)->getMaskValue(x, y));
  }
  EXPECT_FALSE(bm->getMask(3)->hasMask());
  EXPECT_EQ(bm->getCurIndex(), 3);
}

TEST(PsdExport, FailedSavesLeaveTheOldFile) {
  DocBuilder b(20, 20);
  b.raster(LM_STD);
  test::TempDir dir;
  const std::string path = dir.file("old.psd");
  std::ofstream(path) << "old contents";
  // A file larger than the process may write.
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  rlimit small = old;
  // Only the soft limit is lowered, since a process without privileges could not raise the hard
  // one again. 64 bytes is less than the PSD needs.
  small.rlim_cur = 64;
  // By default this signal ends the process; ignored, it lets the write fail with an error that
  // savePSD can return.
  std::signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &small);
  const Byte r = savePSD(path, *b.paper);
  // Restored before the checks, so that nothing they write meets the small limit.
  setrlimit(RLIMIT_FSIZE, &old);
  EXPECT_EQ(r, kPsdShortWrite);
  EXPECT_EQ(test::fileBytes(path),
            (std::vector<Byte>{'o', 'l', 'd', ' ', 'c', 'o', 'n', 't', 'e', 'n', 't', 's'}));
  // Root is not held back by permission bits. For others the old file is still writable but the
  // folder is not, so the expected failure shows that saving creates a new file beside it.
  if (::geteuid() != 0) {
    std::filesystem::permissions(
        dir.path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    EXPECT_EQ(savePSD(path, *b.paper), kPsdCannotCreate);
  }
  EXPECT_EQ(savePSD(dir.file("no/such/folder.psd"), *b.paper), kPsdCannotCreate);
}

// ImageMagick, when installed, reads our files and writes files we read.
bool haveImageMagick() { return std::filesystem::exists("/usr/bin/convert"); }

TEST(PsdInterop, ImageMagickReadsOurMergedImage) {
  if (!haveImageMagick()) GTEST_SKIP() << "ImageMagick is not installed";
  DocBuilder b(9, 5, false, 3);
  b.raster(LM_STD);
  b.paper->makeMergedImage();
  test::TempDir dir;
  const std::string psd = dir.file("ours.psd"), rgb = dir.file("ours.rgb");
  ASSERT_EQ(savePSD(psd, *b.paper), 0);
  // [0] picks the first image ImageMagick finds in a PSD, the merged one; the layers come after
  // it.
  const std::string cmd =
      "/usr/bin/convert '" + psd + "[0]' -depth 8 'rgb:" + rgb + "' 2>/dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  const auto bytes = test::fileBytes(rgb);
  // The rgb format has no header, just three bytes for each pixel, row after row.
  ASSERT_EQ(bytes.size(), 9u * 5 * 3);
  const TMTC* m = b.paper->MergedImage(0);
  for (Integer y = 0; y < 5; ++y)
    for (Integer x = 0; x < 9; ++x) {
      const Cardinal c = m->getColor(x, y);
      const Byte* p = bytes.data() + (y * 9 + x) * 3;
      // getColor() has red in bits 16 to 23, green in 8 to 15 and blue in the lowest byte.
      ASSERT_EQ(p[0], Byte(c >> 16));
      ASSERT_EQ(p[1], Byte(c >> 8));
      ASSERT_EQ(p[2], Byte(c));
    }
}

TEST(PsdInterop, LayeredFileOfImageMagickImports) {
  if (!haveImageMagick()) GTEST_SKIP() << "ImageMagick is not installed";
  test::TempDir dir;
  const std::string psd = dir.file("theirs.psd");
  // ImageMagick writes the first image as the merged picture and the other two as layers, hence
  // the two layers expected below.
  const std::string cmd =
      "/usr/bin/convert -size 10x8 xc:'#102030' \\( -size 4x3 xc:'#ff0000' -repage "
      "+2+1 \\) \\( -size 10x8 xc:'#00ff00' \\) -depth 8 '" +
      psd + "' 2>/dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  auto paper = test::makePaper();
  ASSERT_EQ(loadPSD(psd, *paper), 0);
  ASSERT_EQ(paper->getLayerCount(), 2);
  const CLayerData* red = paper->getLayer(0);
  // The red patch is 4 x 3 at (2, 1), so (2, 1) and (5, 3) are its opposite corners. The mask
  // drops alpha, leaving only the colour to compare.
  EXPECT_EQ(red->Image()->getColor2(2 + red->ViewPos().x, 1 + red->ViewPos().y) & 0xFFFFFF,
            0xFF0000u);
  EXPECT_EQ(red->Image()->getColor2(5 + red->ViewPos().x, 3 + red->ViewPos().y) & 0xFFFFFF,
            0xFF0000u);
  EXPECT_EQ(red->ViewPos(), (TPoint{0, 0}));
  // The import widens the 4-pixel layer to the paper's 10, with its view position at the origin.
  EXPECT_EQ(red->Image()->Width(), 10);
  EXPECT_EQ(paper->getLayer(1)->Image()->getColor(9, 7) & 0xFFFFFF, 0x00FF00u);
}

}  // namespace
}  // namespace vg
