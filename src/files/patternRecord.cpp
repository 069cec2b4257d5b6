/*
 * Writes one pattern as a ZPAT chunk followed by its image chunk, and rebuilds a pattern from such
 * a record. The writer assembles the first chunk in memory, then hands the level-0 pixels to
 * saveImageChunk. The reader consumes header, name and image before it judges whether the pattern
 * can be used, so a dropped pattern still leaves the stream just past its record. Both remember
 * the starting position and go back to it when they return an error code.
 */
#include "files/patternRecord.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "core/channel.h"
#include "core/patternHeader.h"
#include "events/eventSource.h"
#include "codec/chunkUtil.h"
#include "files/paperChunks.h"
#include "layers/imageChunk.h"

namespace vg {

namespace {

// Passes code through, so each exit of the writer can be wrapped in it: 0 leaves the stream alone,
// and another value removes what was written from at onward.
Byte cutBack(TStream& s, std::int64_t at, Byte code) {
  if (code != 0) {
    s.seek(at);
    s.truncate(at);
  }
  return code;
}

}  // namespace

Byte writePatternRecord(TStream& stream, const CPat8& pattern) {
  const std::int64_t start = stream.position();
  try {
    SPatternHeader hdr;
    Word kind = 4;
    if (pattern.objType == potStd) {
      // A pattern marked potTone that is not really a CPat8Tone fails the cast and ends in code
      // 20.
      initPatternHeader(hdr, pattern);
    } else if (const auto* tone = dynamic_cast<const CPat8Tone*>(&pattern);
               pattern.objType == potTone && tone != nullptr) {
      initToneHeader(hdr, *tone);
      kind = 2;
    } else {
      return cutBack(stream, start, 20);
    }
    const std::u16string name = utf8ToUtf16(pattern.Fname);
    // N is the name's length in bytes and P the padding to a multiple of 4: three UTF-16 units
    // give N = 6 and P = 8 - 6 = 2. The header stores N without the padding.
    const Cardinal N = 2 * static_cast<Cardinal>(name.size());
    const Cardinal P = ((N + 3) & ~3u) - N;
    hdr.nameLen = static_cast<Word>(N);
    std::vector<Byte> rec(kPatternChunkHead + N + P, 0);
    std::memcpy(rec.data(), "ZPAT", 4);
    // The length leaves out the 8 bytes of tag and length: with N = 6 and P = 2 it is 80, while
    // rec holds 88 bytes.
    putLE32(rec.data() + 4, 72 + N + P);
    std::memcpy(rec.data() + 8, &hdr, sizeof hdr);
    for (std::size_t i = 0; i < name.size(); ++i) putLE16(rec.data() + 80 + 2 * i, name[i]);
    if (!stream.writeAll(rec.data(), rec.size())) return cutBack(stream, start, 8);
    const TChannel* img = pattern.FPattern;
    SImageChunkDesc d;
    d.kind = kind;
    // A pattern without an image is stored as 0 by 0, and the pointer passed below is then that of
    // a one-byte dummy, not null.
    const sSize sz = img != nullptr ? sSize{img->Width(), img->Height()} : sSize{0, 0};
    d.refSize = {sz.x, sz.y};
    d.imgSize = sz;
    d.rawSize = static_cast<Cardinal>(std::int64_t(sz.x) * sz.y);
    d = scrambledDesc(d);
    static const Byte none = 0;
    return cutBack(
        stream, start,
        saveImageChunk(stream, d, img != nullptr && img->Buffer() ? img->Buffer() : &none));
  } catch (...) {
    return cutBack(stream, start, 3);
  }
}

Byte readPatternRecord(TStream& stream, Cardinal length, std::unique_ptr<CPat8>& pattern,
                       Integer maxSide) {
  pattern.reset();
  const std::int64_t start = stream.position();
  auto fail = [&](Byte code) {
    stream.seek(start);
    return code;
  };
  try {
    // Widened to a signed 64-bit value so that the subtractions below can go negative instead of
    // wrapping.
    const std::int64_t L = length;
    if (L - 72 < 0) return fail(11);
    SPatternHeader hdr;
    if (!stream.readAll(&hdr, sizeof hdr)) return fail(9);
    const std::int64_t N = hdr.nameLen;
    if (L - 72 - N < 0) return fail(11);
    std::u16string name;
    const Byte tc =
        hdr.version < 2 ? readAnsiText(stream, N, name, "CP932") : readWideText(stream, N, name);
    if (tc != 0) return fail(tc);
    // The rest is the padding, 2 bytes for L = 80 and N = 6. It is compared with what the stream
    // still holds, so a length running past the end gives 9.
    const std::int64_t rest = L - 72 - N;
    if (rest > stream.size() - stream.position() || !stream.seek(stream.position() + rest))
      return fail(9);
    if (hdr.recKind != kPatternRecordKind) return fail(15);
    if (hdr.version > kPatternRecordVersion) return fail(12);
    const Byte kind = static_cast<Byte>(hdr.patKind);
    if (kind != potStd && kind != potTone) return fail(15);
    // The image's size is checked before the image chunk's reader allocates by it.
    Byte peek[kImageChunkHeaderSize];
    // The chunk header is read once for the size check and the position put back, because
    // loadImageChunkChannel reads the chunk from its start.
    const std::int64_t at = stream.position();
    if (!stream.readAll(peek, sizeof peek)) return fail(9);
    stream.seek(at);
    const SImageChunkDesc pd = SImageChunkDesc::load(peek + 8);
    if (pd.imgSize.x < 0 || pd.imgSize.y < 0 || pd.imgSize.x > maxSide || pd.imgSize.y > maxSide ||
        std::int64_t(pd.rawSize) > std::int64_t(pd.imgSize.x) * pd.imgSize.y)
      return fail(13);
    SImageChunkDesc desc;
    std::unique_ptr<TChannel> ch;
    Cardinal chunkSize = 0;
    if (Byte c = loadImageChunkChannel(stream, desc, ch, chunkSize); c != 0) return fail(c);
    // A pattern the compositing could not use (it divides by the zoom, repeats the image, and
    // lays tone cells out from the attributes) is read and dropped.
    if (hdr.zoom <= 0) return 0;
    std::unique_ptr<CPat8> pat;
    if (kind == potStd) {
      if (ch->Width() <= 0 || ch->Height() <= 0) return 0;
      pat = std::make_unique<CPat8>(ch->Width(), ch->Height(), 2);
      pat->copyImage(ch.get());
      pat->setEnable(true);
    } else {
      SToneAttr attr;
      initToneAttr(attr);
      getToneAttrFromHeader(hdr, attr);
      // The cell's side in pixels: 600 dpi at 60 lines gives 10. The test below is negated so that
      // a NaN fails it too, and a zero line count gives infinity or NaN, which it rejects.
      const Single cell = attr.dpi / attr.line;
      if (!(cell >= 1.0f && cell <= 1024.0f) || !std::isfinite(attr.degree) ||
          !std::isfinite(attr.percent))
        return 0;
      auto tone = std::make_unique<CPat8Tone>();
      // A tone is built again from its attributes, and the image read above is not used for it.
      tone->build(&attr, nullptr, true, nullptr);
      pat = std::move(tone);
    }
    pat->zoom = hdr.zoom;
    pat->ofs = {hdr.ofsX, hdr.ofsY};
    pat->setName(utf16ToUtf8(name));
    pat->Fnega = (hdr.flags & kPatFlagNega) != 0;
    // Handed over last, so the caller sees either a finished pattern or nil.
    pattern = std::move(pat);
    return 0;
  } catch (...) {
    pattern.reset();
    return fail(3);
  }
}

}  // namespace vg
