/*
 * Supplies the steps that the brush-set and nib-set readers and writers have in common. Results
 * are byte codes with 0 for success, passed upwards until the report functions turn them into a
 * warning. Readers keep the stream position meaningful on failure, so that a caller can skip a bad
 * item and go on with the next. Writers build the set in memory and touch the file only after that
 * has succeeded.
 */
#include "materials/presetChunks.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <vector>

#include "codec/chunkUtil.h"
#include "core/fileReplace.h"
#include "events/eventSource.h"
#include "files/paperChunks.h"
#include "files/paperMessages.h"
#include "layers/imageChunk.h"
#include "platform/warning.h"

namespace vg {

namespace {

// The head of the image chunk at the position, the position kept: 9 short, 16 not an image
// chunk, 15 a side outside 1..maxSide.
Byte peekImageChunk(TStream& stream, Integer maxSide, std::int64_t& chunkBytes) {
  // The size is capped at what the stream still holds, and it is set before the sides are checked
  // so that a refused picture can still be skipped. A length field of 1000 gives 1008 bytes, or
  // 600 when only 600 remain.
  Byte head[kImageChunkHeaderSize];
  const std::int64_t at = stream.position();
  if (!stream.readAll(head, sizeof head)) {
    stream.seek(at);
    return 9;
  }
  stream.seek(at);
  if (checkChunkTag(head, "ZTNL") != 0) return 16;
  chunkBytes = std::min<std::int64_t>(std::int64_t(getLE32(head + 4)) + 8, remaining(stream));
  const SImageChunkDesc d = SImageChunkDesc::load(head + 8);
  if (d.imgSize.x <= 0 || d.imgSize.y <= 0 || d.imgSize.x > maxSide || d.imgSize.y > maxSide)
    return 15;
  return 0;
}

}  // namespace

// The length field is 24 because it leaves out the tag and itself: 32 - 8. Bytes 16 to 31 stay
// zero, and a current index of -1 is stored as 0xFFFF.
Byte writeSetHeader(TStream& stream, std::string_view tag, Word w8, Word w10, Integer count,
                    Integer current) {
  Byte h[kSetHeaderSize] = {};
  std::memcpy(h, tag.data(), 4);
  putLE32(h + 4, 24);
  putLE16(h + 8, w8);
  putLE16(h + 10, w10);
  putLE16(h + 12, static_cast<Word>(count));
  putLE16(h + 14, static_cast<Word>(current));
  return stream.writeAll(h, sizeof h) ? 0 : 8;
}

Byte readSetHeader(TStream& stream, std::string_view tag, Byte (&head)[kSetHeaderSize]) {
  if (!stream.readAll(head, sizeof head)) return 9;
  if (checkChunkTag(head, tag) != 0) return 16;
  if (getLE32(head + 4) != 24) return 17;
  return 0;
}

// A skipped chunk does not lower due: with 3 announced and one of them unreadable, the loop goes
// on looking for a third until the bytes run out, then answers 0 with read at 2. An item that
// succeeds must leave the stream at the next chunk head, since the loop continues from there.
Byte readSetItems(TStream& stream, std::string_view tag, Integer announced, Integer& read,
                  const TSetItemReader& item) {
  read = 0;
  Integer due = announced;
  while (due > 0 && remaining(stream) > 0) {
    Byte head[8];
    if (!stream.readAll(head, sizeof head)) return 9;
    const std::int64_t length = getLE32(head + 4);
    if (length > remaining(stream)) return 10;
    const std::int64_t body = stream.position();
    std::int64_t extra = 0;
    if (checkChunkTag(head, tag) == 0 && item(static_cast<Cardinal>(length), extra) == 0) {
      ++read;
      --due;
      continue;
    }
    // Skipped: the chunk and what its item consumed after it.
    const std::int64_t next = body + length + std::max<std::int64_t>(extra, 0);
    // Counted from the body's start, wherever the item stopped: a body at 108 with length 40 and
    // 500 extra bytes leads to 648.
    if (next >= stream.size() || !stream.seek(next)) break;
  }
  return 0;
}

Byte readRecordName(TStream& stream, std::int64_t n, bool legacy, std::string& name) {
  std::u16string text;
  const Byte c = legacy ? readAnsiText(stream, n, text, "CP932") : readWideText(stream, n, text);
  if (c != 0) return c;
  name = utf16ToUtf8(text);
  return 0;
}

std::u16string recordName(const std::string& name) { return utf8ToUtf16(name); }

Byte readBoundedChannelChunk(TStream& stream, Integer maxSide, std::unique_ptr<TChannel>& image,
                             std::int64_t& chunkBytes) {
  // The peek leaves the stream at the chunk's head, where the loader expects to start.
  if (Byte c = peekImageChunk(stream, maxSide, chunkBytes); c != 0) return c;
  SImageChunkDesc desc;
  Cardinal size = 0;
  return loadImageChunkChannel(stream, desc, image, size);
}

Byte readBoundedImageChunk(TStream& stream, Integer maxSide, std::unique_ptr<TMTC>& image,
                           std::int64_t& chunkBytes) {
  if (Byte c = peekImageChunk(stream, maxSide, chunkBytes); c != 0) return c;
  return loadImageChunkMTC(stream, image);
}

Byte writeChannelChunk(TStream& stream, const TChannel& image, Word kind) {
  SImageChunkDesc d;
  d.kind = kind;
  d.refSize = {image.Width(), image.Height()};
  d.imgSize = {image.Width(), image.Height()};
  // The product is formed in 64 bits before it is narrowed. An image of 200 by 100 gives 20000
  // here and 80000 in the 32-bit writer below.
  d.rawSize = static_cast<Cardinal>(std::int64_t(image.Width()) * image.Height());
  return saveImageChunk(stream, scrambledDesc(d), image.Buffer());
}

Byte writeImageChunkOf(TStream& stream, const TMTC& image, Word kind) {
  SImageChunkDesc d;
  d.kind = kind;
  d.refSize = {image.Width(), image.Height()};
  d.imgSize = {image.Width(), image.Height()};
  d.rawSize = static_cast<Cardinal>(std::int64_t(image.Width()) * image.Height() * 4);
  return saveImageChunk(stream, scrambledDesc(d), image.Buffer());
}

// Exceptions end here as codes, so the item loop can treat a record that ran out of memory like
// any other unreadable one.
Byte readRestoring(TStream& stream, const std::function<Byte()>& body) {
  const std::int64_t start = stream.position();
  Byte code = 0;
  try {
    code = body();
  } catch (const std::bad_alloc&) {
    code = 1;
  } catch (...) {
    code = 3;
  }
  if (code != 0) stream.seek(start);
  return code;
}

// Passes the code through, so a writer can return its last step directly and have its partial
// output removed on failure.
Byte cutBackTo(TStream& stream, std::int64_t at, Byte code) {
  if (code != 0) {
    stream.seek(at);
    stream.truncate(at);
  }
  return code;
}

// A failing fill returns before the path is touched, so the old file survives. createError tells a
// file that could not be created from one that could not be written.
Byte replaceWithStream(const std::string& path, const std::function<Byte(TStream&)>& fill) {
  TMemoryStream bytes;
  if (Byte c = fill(bytes); c != 0) return c;
  int createError = 0;
  const std::vector<Byte>& data = bytes.bytes();
  const bool ok = replaceFile(
      path,
      [&](int fd) { return writeFully(fd, data.data(), static_cast<std::int64_t>(data.size())); },
      &createError);
  if (ok) return 0;
  return createError != 0 ? 5 : 8;
}

Byte openSetFile(const std::string& path, TFileStream& file) {
  if (!fileExists(path)) return 4;
  return file.open(path, TFileStream::Mode::Read) ? 0 : 6;
}

bool reportSetLoad(Byte code, std::u16string_view word) {
  if (code != 0) showWarning(formatText(kReadFailedFmt, {word}, code));
  return code == 0;
}

bool reportSetSave(Byte code, std::u16string_view word) {
  if (code != 0) showWarning(formatText(kSaveSetFailedFmt, {word}, code));
  return code == 0;
}

void warnItemsNotRead(Integer missing, std::u16string_view word) {
  showWarning(formatText(kSetItemsNotReadFmt, {word}, missing));
}

}  // namespace vg
