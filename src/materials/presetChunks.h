// What the preset set files share: the 32-byte set header, the loop over the item chunks that
// skips what it cannot read, images read with their sides bounded before anything is
// allocated, names, and the writer that replaces a file only once all of it is written.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "codec/stream.h"
#include "core/TrueCnvs.h"
#include "core/channel.h"
#include "core/types.h"

namespace vg {

inline constexpr Integer kSetHeaderSize = 32;

inline constexpr std::u16string_view kSetItemsNotReadFmt = u"%d個の%sが読み込めませんでした";
inline constexpr std::u16string_view kSaveSetFailedFmt = u"%sの保存に失敗しました (err=%d)";

// Writes a set header: tag, 24, the two 16-bit words at 8 and 10, count and current index in
// their low 16 bits. 8 on a short write.
Byte writeSetHeader(TStream& stream, std::string_view tag, Word w8, Word w10, Integer count,
                    Integer current);
// Reads one: 9 short, 16 another tag, 17 a length other than 24.
Byte readSetHeader(TStream& stream, std::string_view tag, Byte (&head)[kSetHeaderSize]);

// One item chunk of length L: answers a code; on failure the stream is back at the body's
// start. extra: the bytes after the chunk that belong to the item (read or refused).
using TSetItemReader = std::function<Byte(Cardinal length, std::int64_t& extra)>;
// The item loop: while items are due and bytes remain, reads a chunk head (9 when short), ends
// with 10 for a chunk past the end; chunks of the tag go to read, and any other chunk or a
// failed item is skipped with its extra bytes. read counts the items read.
Byte readSetItems(TStream& stream, std::string_view tag, Integer announced, Integer& read,
                  const TSetItemReader& item);

// The name of a record: n bytes as legacy 8-bit text when legacy, else UTF-16, as UTF-8.
Byte readRecordName(TStream& stream, std::int64_t n, bool legacy, std::string& name);
// A name as the UTF-16 bytes a record stores.
std::u16string recordName(const std::string& name);

// An 8-bit picture's image chunk (pixel kind 2 or 4), or a 32-bit one's: sides from 1 to
// maxSide, else 15 before the data are read. chunkBytes gets the chunk's size (its head
// included) once the head was read, also when the image is refused.
Byte readBoundedChannelChunk(TStream& stream, Integer maxSide, std::unique_ptr<TChannel>& image,
                             std::int64_t& chunkBytes);
Byte readBoundedImageChunk(TStream& stream, Integer maxSide, std::unique_ptr<TMTC>& image,
                           std::int64_t& chunkBytes);
// Writes an 8-bit image or a 32-bit image as a scrambled image chunk of the pixel kind.
Byte writeChannelChunk(TStream& stream, const TChannel& image, Word kind);
Byte writeImageChunkOf(TStream& stream, const TMTC& image, Word kind);

// Runs a record reader's body: a failure (also 1 for lack of memory and 3 for another exception)
// puts the stream back where it was.
Byte readRestoring(TStream& stream, const std::function<Byte()>& body);

// Cuts the stream back to at and answers code when it is not 0.
Byte cutBackTo(TStream& stream, std::int64_t at, Byte code);

// Writes what fill puts into memory to path, replacing the file only when fill answered 0 and
// every byte was written: fill's code, 5 when the file cannot be created, 8 when it cannot be
// written.
Byte replaceWithStream(const std::string& path, const std::function<Byte(TStream&)>& fill);

// Opens a set file for reading: 4 missing, 6 not readable.
Byte openSetFile(const std::string& path, TFileStream& file);

// A set written to its file (replaced only when all of it is there); on success the set's
// LastPath is the path and it is not modified.
template <class Set>
Byte saveSetFile(const std::string& path, Set& set, Byte (*write)(TStream&, const Set&)) {
  const Byte c = replaceWithStream(path, [&](TStream& s) { return write(s, set); });
  if (c == 0) {
    set.setLastPath(path);
    set.setModified(false);
  }
  return c;
}
// A set file read into the set.
template <class Set>
Byte loadSetFile(const std::string& path, Set& set, bool append,
                 Byte (*read)(TStream&, Set&, bool, const std::string&)) {
  TFileStream file;
  if (Byte c = openSetFile(path, file); c != 0) return c;
  return read(file, set, append, path);
}

// The warnings of a set's load and save: shown for a code other than 0, which answers false.
bool reportSetLoad(Byte code, std::u16string_view word);
bool reportSetSave(Byte code, std::u16string_view word);

// Shows how many of the announced items were not read.
void warnItemsNotRead(Integer missing, std::u16string_view word);

}  // namespace vg
