// PSD files built by hand for the tests: the header, resources, layer records with their
// channels, additional blocks and masks, and the merged image, each field settable so that a
// test can break exactly one of them.
#pragma once

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "files/psdFormat.h"

namespace vg::test {

// Assembles a big-endian byte stream from plain structs. A test fills a PsdFile and its layers,
// with fill and block as shortcuts, then build walks the sections in file order and returns the
// bytes. The append helpers keep only the low bits of what they get, so negative coordinates come
// out in two's complement. Section lengths are taken from buffers built first, so they match the
// contents unless a test overrides a channel length or patches the finished bytes. Nothing is
// validated, which lets inconsistent fields through on purpose.
inline void psdPut8(std::vector<Byte>& v, unsigned x) { v.push_back(Byte(x)); }
inline void psdPut16(std::vector<Byte>& v, unsigned x) {
  v.push_back(Byte(x >> 8));
  v.push_back(Byte(x));
}
inline void psdPut32(std::vector<Byte>& v, Cardinal x) {
  for (int s = 24; s >= 0; s -= 8) v.push_back(Byte(x >> s));
}
inline void psdPutText(std::vector<Byte>& v, std::string_view s) {
  v.insert(v.end(), s.begin(), s.end());
}
// Overwrites four bytes in place without changing the size; at + 3 must lie inside v, since there
// is no bounds check.
inline void psdPatch32(std::vector<Byte>& v, std::size_t at, Cardinal x) {
  for (int i = 0; i < 4; ++i) v[at + i] = Byte(x >> (24 - 8 * i));
}

// Rows packed one by one: the byte counts, then the rows.
inline std::vector<Byte> psdPackedRows(const std::vector<std::vector<Byte>>& rows) {
  std::vector<Byte> counts, data;
  for (const auto& r : rows) {
    // The buffer has the worst-case size for the row; packBits returns how much of it was used,
    // and only those n bytes are kept.
    std::vector<Byte> buf(std::size_t(packBitsBound(Integer(r.size()))));
    const Integer n = packBits(r.data(), buf.data(), Integer(r.size()));
    psdPut16(counts, unsigned(n));
    data.insert(data.end(), buf.begin(), buf.begin() + n);
  }
  // All counts come before any row data, so the two are gathered apart. For the merged image this
  // means the counts of every channel's rows precede the first packed row.
  counts.insert(counts.end(), data.begin(), data.end());
  return counts;
}

struct PsdResource {
  Word id = 0;
  std::string name;
  std::vector<Byte> data;
};

struct PsdChannel {
  SmallInt id = 0;
  // 1 packs the rows; any other value is written as it is, with the rows stored raw after it.
  Word compression = 1;
  std::vector<std::vector<Byte>> rows;
  // When set: the whole data after the compression field, as stored.
  bool verbatim = false;
  std::vector<Byte> data;
  // When not negative: the length written in the channel entry.
  std::int64_t lengthOverride = -1;

  std::vector<Byte> bytes() const {
    // The compression field is part of the result, so its size is what a channel entry's length
    // has to cover. With verbatim set, rows are ignored but the compression value is still
    // written.
    std::vector<Byte> v;
    psdPut16(v, compression);
    if (verbatim) {
      v.insert(v.end(), data.begin(), data.end());
    } else if (compression == 1) {
      const auto p = psdPackedRows(rows);
      v.insert(v.end(), p.begin(), p.end());
    } else {
      for (const auto& r : rows) v.insert(v.end(), r.begin(), r.end());
    }
    return v;
  }
};

struct PsdLayer {
  Integer top = 0, left = 0, bottom = 0, right = 0;
  std::vector<PsdChannel> channels;
  std::string key = "norm";
  Byte opacity = 255, clipping = 0, flags = 0;
  bool hasMask = false;
  Integer maskTop = 0, maskLeft = 0, maskBottom = 0, maskRight = 0;
  Byte maskDefault = 0, maskFlags = 0;
  std::string name;                                               // legacy bytes
  std::vector<std::pair<std::string, std::vector<Byte>>> blocks;  // key, data ("8BIM")
  std::string blendSignature = "8BIM";

  // A channel of the layer's rectangle with every byte v.
  PsdLayer& fill(SmallInt id, Byte v, Word compression = 1) {
    PsdChannel c;
    c.id = id;
    c.compression = compression;
    // Channel -2 takes its size from the mask rectangle, the others from the layer's. The
    // rectangle must therefore be set before fill is called; later changes do not resize the rows.
    const bool mask = id == -2;
    const Integer w = mask ? maskRight - maskLeft : right - left;
    const Integer h = mask ? maskBottom - maskTop : bottom - top;
    for (Integer y = 0; y < h; ++y) c.rows.emplace_back(std::size_t(w), v);
    channels.push_back(std::move(c));
    return *this;
  }
  PsdLayer& block(const std::string& k, std::vector<Byte> d) {
    blocks.emplace_back(k, std::move(d));
    return *this;
  }
};

inline std::vector<Byte> psdU32(Cardinal v) {
  std::vector<Byte> b;
  psdPut32(b, v);
  return b;
}
// "luni" data: the count and the UTF-16 big-endian units.
inline std::vector<Byte> psdUnicode(const std::u16string& s) {
  std::vector<Byte> b;
  // The count is in UTF-16 units, not bytes or characters: a surrogate pair counts as 2, and no
  // terminator is added.
  psdPut32(b, Cardinal(s.size()));
  for (char16_t c : s) psdPut16(b, c);
  return b;
}

struct PsdFile {
  std::string signature = "8BPS";
  Word version = 1;
  Word channels = 3;
  Cardinal width = 4, height = 2;
  Word depth = 8, mode = 3;
  std::vector<Byte> modeData;
  std::vector<PsdResource> resources;
  std::vector<PsdLayer> layers;
  // While false, an empty section is written and layers is ignored.
  bool layerSection = false;
  bool negativeCount = false;
  // Merged image: rows channel after channel; compression 1 packs them.
  Word compression = 1;
  std::vector<std::vector<Byte>> merged;
  bool noImageData = false;

  // Every merged channel of the file filled with the values of its rows.
  void mergedPlanes(const std::vector<Byte>& perChannel) {
    // Uses the current width and height, so set them first. The channels field is not adjusted to
    // perChannel: {10, 20, 30} at 4 x 2 gives six rows of four bytes.
    merged.clear();
    for (Byte v : perChannel)
      for (Cardinal y = 0; y < height; ++y) merged.emplace_back(width, v);
  }

  std::vector<Byte> build() const {
    std::vector<Byte> f;
    psdPutText(f, signature);
    psdPut16(f, version);
    f.insert(f.end(), 6, 0);
    psdPut16(f, channels);
    psdPut32(f, height);
    psdPut32(f, width);
    psdPut16(f, depth);
    psdPut16(f, mode);
    psdPut32(f, Cardinal(modeData.size()));
    f.insert(f.end(), modeData.begin(), modeData.end());
    std::vector<Byte> res;
    for (const PsdResource& r : resources) {
      psdPutText(res, "8BIM");
      psdPut16(res, r.id);
      psdPut8(res, unsigned(r.name.size()));
      psdPutText(res, r.name);
      // The length byte and the name together take an even number of bytes: an empty name gets one
      // zero after its length byte, "abc" gets none.
      if ((r.name.size() + 1) % 2) psdPut8(res, 0);
      psdPut32(res, Cardinal(r.data.size()));
      res.insert(res.end(), r.data.begin(), r.data.end());
      // The size written above leaves this padding out: three data bytes are stored as size 3
      // followed by four bytes.
      if (r.data.size() % 2) psdPut8(res, 0);
    }
    psdPut32(f, Cardinal(res.size()));
    f.insert(f.end(), res.begin(), res.end());
    if (!layerSection) {
      psdPut32(f, 0);
    } else {
      // info collects the layer records and data the channel bytes, because all records come
      // before the first channel's data. Both grow in the same loop, so the data follows the order
      // of the channel entries.
      std::vector<Byte> info, data;
      // A negative count is stored in two's complement: two layers give 0xFFFE.
      psdPut16(info, negativeCount ? unsigned(-Integer(layers.size())) : unsigned(layers.size()));
      for (const PsdLayer& l : layers) {
        psdPut32(info, Cardinal(l.top));
        psdPut32(info, Cardinal(l.left));
        psdPut32(info, Cardinal(l.bottom));
        psdPut32(info, Cardinal(l.right));
        psdPut16(info, unsigned(l.channels.size()));
        for (const PsdChannel& c : l.channels) {
          const auto b = c.bytes();
          psdPut16(info, Word(c.id));
          // The length includes the two compression bytes: a raw 4 x 2 channel gives 10. An
          // override changes only this number; the data is still stored whole.
          psdPut32(info,
                   Cardinal(c.lengthOverride >= 0 ? c.lengthOverride : std::int64_t(b.size())));
          data.insert(data.end(), b.begin(), b.end());
        }
        psdPutText(info, l.blendSignature);
        psdPutText(info, l.key);
        psdPut8(info, l.opacity);
        psdPut8(info, l.clipping);
        psdPut8(info, l.flags);
        psdPut8(info, 0);
        std::vector<Byte> extra;
        if (l.hasMask) {
          // 20 is the size of what follows: 16 bytes of rectangle, the default, the flags and two
          // bytes of padding.
          psdPut32(extra, 20);
          psdPut32(extra, Cardinal(l.maskTop));
          psdPut32(extra, Cardinal(l.maskLeft));
          psdPut32(extra, Cardinal(l.maskBottom));
          psdPut32(extra, Cardinal(l.maskRight));
          psdPut8(extra, l.maskDefault);
          psdPut8(extra, l.maskFlags);
          psdPut16(extra, 0);
        } else {
          psdPut32(extra, 0);
        }
        psdPut32(extra, 0);  // blending ranges
        psdPut8(extra, unsigned(l.name.size()));
        psdPutText(extra, l.name);
        // Pads the length byte and name to a multiple of four: "ab" gets one zero, an empty name
        // three, a three-letter name none.
        for (std::size_t k = (l.name.size() + 1) % 4; k != 0 && k < 4; ++k) psdPut8(extra, 0);
        for (const auto& [k, d] : l.blocks) {
          psdPutText(extra, "8BIM");
          psdPutText(extra, k);
          // Block data goes out exactly as given, with no padding added, so any padding has to be
          // in the data already.
          psdPut32(extra, Cardinal(d.size()));
          extra.insert(extra.end(), d.begin(), d.end());
        }
        psdPut32(info, Cardinal(extra.size()));
        info.insert(info.end(), extra.begin(), extra.end());
      }
      info.insert(info.end(), data.begin(), data.end());
      // The outer length also covers the four bytes of the inner length field: 100 bytes of info
      // give 104, then 100.
      psdPut32(f, Cardinal(info.size() + 4));
      psdPut32(f, Cardinal(info.size()));
      f.insert(f.end(), info.begin(), info.end());
    }
    if (noImageData) return f;
    psdPut16(f, compression);
    if (compression == 1) {
      const auto p = psdPackedRows(merged);
      f.insert(f.end(), p.begin(), p.end());
    } else {
      for (const auto& r : merged) f.insert(f.end(), r.begin(), r.end());
    }
    return f;
  }
};

}  // namespace vg::test
