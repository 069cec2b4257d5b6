/*
 * Packs the closed part of a recorder's stream, the bytes below topEventPos, into tagged blocks
 * and unpacks such blocks into a CEventMngr. Writing emits a block header, then one deflated chunk
 * per segment or the plain bytes padded to four. Reading starts at readEventHeader and takes the
 * raw or the chunked branch; the chunked one restarts the player, appends chunk after chunk and
 * then lets setupPlayPos make the bytes playable. The document wrappers restore the stream
 * position after a failure, and the file routines turn exceptions into a status.
 */
#include "events/eventData.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <vector>

#include "core/MyStream.h"
#include "codec/deflater.h"
#include "codec/lh5.h"
#include "layers/imageChunk.h"
#include "platform/platform.h"
#include "platform/progress.h"
#include "platform/warning.h"

namespace vg {
namespace {

constexpr Byte kTagZEVP[4] = {'Z', 'E', 'V', 'P'};
constexpr Byte kTagZEVS[4] = {'Z', 'E', 'V', 'S'};
constexpr Byte kTagZBEV[4] = {'Z', 'B', 'E', 'V'};
constexpr Byte kTagZTNL[4] = {'Z', 'T', 'N', 'L'};
constexpr Byte kMethodLh5 = 0;
constexpr Byte kMethodZlib = 1;

#pragma pack(push, 1)
// Packed because the struct is written and read as it lies in memory. The size field counts the
// bytes after tag and size, so it is 56 - 8 = 48 here, and dataLen is the length of the stream
// before compression.
struct SZevpHeader {
  Byte tag[4];
  Cardinal size;
  Integer width, height;
  Word version, flags, verMajor, verMinor;
  Cardinal eventCnt;
  Cardinal dataLen;
  Cardinal resv0, resv1;
  Cardinal chunkCount;
  Cardinal segSize;
  Cardinal resv2, resv3;
};
// Matches SZevpHeader field for field up to resv1, so readEventHeader can fetch 40 bytes for
// either kind and readEventFilePreview finds the paper size at the same offsets. Here size also
// covers the stream and its padding.
struct SZevsHeader {
  Byte tag[4];
  Cardinal size;
  Integer width, height;
  Word version, flags, verMajor, verMinor;
  Cardinal eventCnt;
  Cardinal dataLen;
  Cardinal resv0, resv1;
};
// size counts the 20 header bytes after it plus the stored data rounded up to four; compressed is
// the length without that rounding. A chunk of 101 packed bytes has compressed 101 and size 104 +
// 20 = 124.
struct SZbevHeader {
  Byte tag[4];
  Cardinal size;
  Cardinal offset;
  Cardinal uncompressed;
  Cardinal compressed;
  Byte method;
  Byte resv[7];
};
#pragma pack(pop)
static_assert(sizeof(SZevpHeader) == kZevpHeaderBytes);
static_assert(sizeof(SZevsHeader) == kZevsHeaderBytes);
static_assert(sizeof(SZbevHeader) == kZbevHeaderBytes);

bool sameTag(const Byte* a, const Byte (&tag)[4]) { return std::memcmp(a, tag, 4) == 0; }
constexpr std::uint64_t round4(std::uint64_t n) { return (n + 3) & ~std::uint64_t(3); }

bool versionRefused(Word version) { return version > kEvFileVersion || version == 0x35; }

template <class T>
bool readRecord(TStream& in, T& rec) {
  return in.readAll(&rec, sizeof rec);
}

sSize paperSizeOf(const CEventRecorder& rec) {
  return rec.ownerPaper ? rec.ownerPaper->getPaperSize() : sSize{};
}

// Inflates exactly want bytes out of the stored data: kEvdOk; kEvdException when zlib refuses
// the stream (a bad header, a reserved block type, a preset dictionary, corrupt codes or a bad
// check value), as a decompression stream raises then; kEvdSegmentShort when the stream or the
// stored data ends before want bytes.
// What the chunks of one stream share: the inflater, reset for each chunk, and the buffers of
// the stored bytes and of a chunk that cannot be decoded in place.
struct SChunkReader {
  z_stream zs{};
  // inflateEnd may run only on a stream that inflateInit has set up, hence this flag. Copying is
  // deleted since two copies would release the same zlib state.
  bool open = false;
  std::vector<Byte> stored, decoded;
  SChunkReader() = default;
  SChunkReader(const SChunkReader&) = delete;
  SChunkReader& operator=(const SChunkReader&) = delete;
  ~SChunkReader() {
    if (open) inflateEnd(&zs);
  }
};

Byte inflateExactly(SChunkReader& rd, const Byte* src, std::size_t srcLen, Byte* dst,
                    Cardinal want) {
  z_stream& zs = rd.zs;
  if (!rd.open) {
    zs = z_stream{};
    if (inflateInit(&zs) != Z_OK) return kEvdException;
    rd.open = true;
  } else if (inflateReset(&zs) != Z_OK) {
    return kEvdException;
  }
  zs.next_in = const_cast<Byte*>(src);
  zs.avail_in = uInt(std::min<std::size_t>(srcLen, 0xFFFFFFFFu));
  zs.next_out = dst;
  zs.avail_out = want;
  int r;
  // With Z_FINISH zlib answers Z_BUF_ERROR when it runs out of input or of output room. That is no
  // verdict on the data, so it passes the exception test below and the byte count decides: with
  // want 1000 and 600 bytes produced, the answer is kEvdSegmentShort.
  do r = inflate(&zs, Z_FINISH);
  while (r == Z_OK && zs.avail_out > 0 && zs.avail_in > 0);
  const uLong out = zs.total_out;
  if (r == Z_NEED_DICT || (r < 0 && r != Z_BUF_ERROR)) return kEvdException;
  return out == want ? kEvdOk : kEvdSegmentShort;
}

Byte readChunk(TStream& in, CEventMngr& player, Cardinal remain, Cardinal& appended,
               SChunkReader& rd);

std::u16string fileNameOf(const std::string& path) {
  return utf8ToUtf16(std::filesystem::path(path).filename().string());
}

}  // namespace

// ---- writers ----

Byte writeEventData(TStream& out, const CEventRecorder& rec, Integer version, Integer flags,
                    TProgressDlg* dlg) {
  if (rec.topEventPos == 0) return kEvdNothing;
  SZevpHeader h{};
  std::memcpy(h.tag, kTagZEVP, 4);
  h.size = kZevpHeaderBytes - 8;
  const sSize size = paperSizeOf(rec);
  h.width = size.x;
  h.height = size.y;
  h.version = version >= 0 && version <= 84 ? Word(version)
                                            : std::max<Word>(rec.fileVersion, kEvFileVersion);
  h.flags = flags != -1 ? Word(flags) : 0;
  h.verMajor = kEvVerMajor;
  h.verMinor = kEvVerMinor;
  h.eventCnt = rec.eventCnt;
  // dataLen drives the reader's loop, which takes chunks until their uncompressed sizes add up to
  // this number; chunkCount is merely tested for zero there.
  h.dataLen = rec.topEventPos;
  h.chunkCount = rec.getDataSegCount();
  h.segSize = rec.unitLen;
  if (!out.writeAll(&h, sizeof h)) return kEvdWriteShort;
  return writeEventSegments(out, rec, dlg);
}

// Each chunk stands for one memory segment, and the last holds just the used part. With unitLen
// 1000 and topEventPos 2500 the chunks cover 1000, 1000 and 500 bytes at offsets 0, 1000 and 2000.
// After an error the chunks already written stay in out; cutting them off is the caller's task.
Byte writeEventSegments(TStream& out, const CEventRecorder& rec, TProgressDlg* dlg) {
  const Cardinal chunks = rec.getDataSegCount();
  Cardinal remain = rec.topEventPos;
  if (chunks == 0 || remain == 0) return kEvdNothing;
  try {
    TDeflater deflater;
    // The packed stream is rarely much smaller than the events: make room for all of it once.
    out.reserve(std::size_t(remain) + std::size_t(chunks) * (sizeof(SZbevHeader) + 64));
    Cardinal offset = 0;
    for (Cardinal i = 0; i < chunks && remain > 0; ++i) {
      processPendingMessages();
      const CMemSeg& seg = rec.segment(i);
      const Cardinal n = std::min(remain, seg.length);
      if (n > rec.unitLen) return kEvdSegmentSize;
      if (!seg.isValid()) return kEvdSegmentShort;
      SZbevHeader h{};
      std::memcpy(h.tag, kTagZBEV, 4);
      h.offset = offset;
      h.uncompressed = n;
      h.method = kMethodZlib;
      const std::vector<Byte>* packed = deflater.pack(seg.buffer.get(), n);
      if (packed == nullptr) return kEvdWriteShort;
      const std::size_t c = packed->size();
      h.compressed = Cardinal(c);
      h.size = Cardinal(round4(c)) + 20;
      if (!out.writeAll(&h, sizeof h) || !out.writeAll(packed->data(), c) ||
          !out.writeZeros(std::size_t(round4(c) - c)))
        return kEvdWriteShort;
      offset += n;
      remain -= n;
      progressIncStep(dlg, 1);
    }
  } catch (const std::bad_alloc&) {
    return kEvdNoMemory;
  } catch (...) {
    return kEvdException;
  }
  return kEvdOk;
}

Byte writeEventDataRaw(TStream& out, const CEventRecorder& rec) {
  SZevsHeader h{};
  std::memcpy(h.tag, kTagZEVS, 4);
  // Unlike in the compressed form, size covers the payload: 10 stream bytes take 2 bytes of
  // padding, giving 32 + 12 = 44. The reader gets the padding back as 44 - 10 - 32 = 2.
  h.size = Cardinal(32 + round4(rec.topEventPos));
  const sSize size = paperSizeOf(rec);
  h.width = size.x;
  h.height = size.y;
  h.version = kEvFileVersion;
  h.verMajor = kEvVerMajor;
  h.verMinor = kEvVerMinor;
  h.eventCnt = rec.eventCnt;
  h.dataLen = rec.topEventPos;
  if (!out.writeAll(&h, sizeof h)) return kEvdWriteShort;
  if (rec.saveDataAll(out) != rec.topEventPos) return kEvdWriteShort;
  if (!out.writeZeros(std::size_t(round4(rec.topEventPos) - rec.topEventPos)))
    return kEvdWriteShort;
  return kEvdOk;
}

Byte writeDocEventData(TStream& out, const CEventRecorder& rec, TProgressDlg* dlg) {
  const std::int64_t start = out.position();
  Byte r;
  // The header write in writeEventData lies outside the try block of writeEventSegments, so an
  // exception from it is caught here and the cut below still happens.
  try {
    r = writeEventData(out, rec, -1, -1, dlg);
  } catch (...) {
    r = kEvdException;
  }
  if (r != kEvdOk) {
    out.seek(start);
    out.truncate(start);
  }
  return r;
}

// ---- readers ----

Byte readEventHeader(TStream& in, Byte (&hdr)[40]) {
  if (!in.readAll(hdr, 40)) return kEvdReadShort;
  if (sameTag(hdr, kTagZTNL)) {
    Cardinal size;
    std::memcpy(&size, hdr + 4, 4);
    if (size < 32) return kEvdSize;
    if (std::int64_t(size) - 32 > remaining(in)) return kEvdReadShort;
    // 40 bytes of the thumbnail chunk are already read and its whole length is size + 8, so size -
    // 32 are left: a size of 100 means 108 bytes in all and 68 to skip. The test for a size below
    // 32 keeps this subtraction from wrapping.
    in.seek(in.position() + (size - 32));
    if (!in.readAll(hdr, 40)) return kEvdReadShort;
  }
  if (!sameTag(hdr, kTagZEVP) && !sameTag(hdr, kTagZEVS)) return kEvdTag;
  return kEvdOk;
}

Byte readEventData(TStream& in, CEventMngr* player, TProgressDlg* dlg, bool checkVersion) {
  Byte raw[40];
  if (const Byte r = readEventHeader(in, raw)) return r;
  if (sameTag(raw, kTagZEVP)) {
    // The ZEVP header is 56 bytes long, so the position steps back and readEventDataZ takes the
    // header whole.
    in.seek(in.position() - 40);
    return readEventDataZ(in, player, dlg, checkVersion);
  }
  SZevsHeader h;
  std::memcpy(&h, raw, sizeof h);
  if (checkVersion && versionRefused(h.version)) return kEvdVersion;
  if (h.flags != 0) return kEvdFlags;
  const std::int64_t padding = std::int64_t(h.size) - h.dataLen - 32;
  if (padding < 0) return kEvdSize;
  if (!player || !player->isInitOK()) return kEvdNoPlayer;
  if (player->loadData(in, h.dataLen, h.eventCnt) != h.dataLen) return kEvdRawIncomplete;
  player->fileVersion = Byte(h.version);
  player->fileExtFlags = h.flags;
  in.seek(in.position() + std::min<std::int64_t>(padding, remaining(in)));
  return kEvdOk;
}

Byte readEventDataZ(TStream& in, CEventMngr* player, TProgressDlg* dlg, bool checkVersion) {
  SZevpHeader h;
  if (!readRecord(in, h)) return kEvdReadShort;
  if (!sameTag(h.tag, kTagZEVP)) return kEvdTag;
  if (h.size != kZevpHeaderBytes - 8) return kEvdSize;
  if (!player || !player->isInitOK()) return kEvdNoPlayer;
  if (checkVersion && versionRefused(h.version)) return kEvdVersion;
  if (h.chunkCount == 0) return kEvdNothing;
  // Chunks are cut at the writer's segment size; with the same size here, a full one fills a
  // segment from its start and can be decoded in place.
  if (h.segSize != player->unitLen) return kEvdSegmentSize;
  // The header tests above come before this call, so a refused header leaves the player's stream
  // as it was. From here on the old stream is gone, whatever the chunks bring.
  if (!player->restart()) return kEvdNoPlayer;
  Cardinal got = 0;
  const Byte r = readEventChunks(in, *player, h.dataLen, got, dlg);
  if (r == kEvdOk) {
    player->fileVersion = Byte(h.version);
    player->fileExtFlags = h.flags;
  }
  // got can be above zero even after a failure: the chunks decoded before it stay and become the
  // playable length.
  if (got > 0) player->setupPlayPos(got, h.eventCnt);
  return r;
}

Byte readEventChunks(TStream& in, CEventMngr& player, Cardinal toRead, Cardinal& bytesRead,
                     TProgressDlg* dlg) {
  bytesRead = 0;
  SChunkReader rd;
  // readChunk accepts no chunk longer than toRead, so the count reaches 0 without wrapping. On
  // failure the stream goes back to the start of the failing chunk, and bytesRead tells what the
  // earlier chunks appended.
  while (toRead > 0) {
    processPendingMessages();
    const std::int64_t pos = in.position();
    Cardinal appended = 0;
    if (const Byte r = readChunk(in, player, toRead, appended, rd)) {
      in.seek(pos);
      return r;
    }
    bytesRead += appended;
    toRead -= appended;
    progressIncStep(dlg, 1);
  }
  return kEvdOk;
}

Byte readEventChunk(TStream& in, CEventMngr& player, Cardinal remain, Cardinal& appended) {
  SChunkReader rd;
  return readChunk(in, player, remain, appended, rd);
}

namespace {

// One chunk through the shared reader: the stored bytes into its buffer, decoded straight into
// the stream's end segment where the chunk fits there (else through the decode buffer and
// writeDataEx), and added to the stream only once decoded whole.
Byte readChunk(TStream& in, CEventMngr& player, Cardinal remain, Cardinal& appended,
               SChunkReader& rd) {
  appended = 0;
  SZbevHeader h;
  if (!readRecord(in, h)) return kEvdReadShort;
  if (!sameTag(h.tag, kTagZBEV)) return kEvdTag;
  if (h.size < 20) return kEvdSize;
  // A chunk appending nothing would never end the loop; one longer than a segment or than the
  // rest of the stream would overrun it.
  if (h.uncompressed == 0 || h.uncompressed > player.unitLen || h.uncompressed > remain)
    return kEvdSegmentSize;
  if (h.method != kMethodZlib && h.method != kMethodLh5) return kEvdBadMethod;
  const std::uint64_t stored = std::uint64_t(h.size) - 20;
  // Checked before the buffer is sized, so a damaged length cannot ask for gigabytes that the
  // stream does not hold.
  if (stored > std::uint64_t(remaining(in))) return kEvdReadShort;
  try {
    if (rd.stored.size() < std::max<std::uint64_t>(stored, 1))
      rd.stored.resize(std::size_t(std::max<std::uint64_t>(stored, 1)));
  } catch (const std::bad_alloc&) {
    return kEvdNoMemory;
  }
  if (!in.readAll(rd.stored.data(), std::size_t(stored))) return kEvdReadShort;
  // The room appendSpan makes is the segment the append would have added anyway.
  Byte* const inPlace = player.appendSpan(h.uncompressed);
  try {
    // appendSpan answers null when the chunk would cross a segment border or no room can be made;
    // the decode buffer then takes it and writeDataEx splits it.
    if (inPlace == nullptr && rd.decoded.size() < h.uncompressed) rd.decoded.resize(h.uncompressed);
  } catch (const std::bad_alloc&) {
    return kEvdNoMemory;
  }
  Byte* const out = inPlace != nullptr ? inPlace : rd.decoded.data();
  Byte decoded;
  if (h.method == kMethodLh5)
    decoded = lh5Decompress(rd.stored.data(), std::size_t(stored), out, h.uncompressed) == 0
                  ? Byte(kEvdOk)
                  : Byte(kEvdSegmentShort);
  else
    decoded = inflateExactly(rd, rd.stored.data(), std::size_t(stored), out, h.uncompressed);
  // A failed decode leaves at most stray bytes past curLength, which reads refuse and the next
  // append overwrites.
  if (decoded != kEvdOk) return decoded;
  if (inPlace != nullptr) {
    player.commitAppend(h.uncompressed);
  } else {
    try {
      if (player.writeDataEx(out, h.uncompressed) != h.uncompressed) return kEvdNotAppended;
    } catch (...) {
      return kEvdException;
    }
  }
  appended = h.uncompressed;
  return kEvdOk;
}

}  // namespace

Byte readDocEventData(TStream& in, CEventMngr* player, TProgressDlg* dlg) {
  const std::int64_t start = in.position();
  Byte r;
  try {
    r = readEventData(in, player, dlg, false);
  } catch (...) {
    r = kEvdException;
  }
  // Inside a document, a block the container refuses by its format is an invalid event block.
  switch (r) {
    case kEvdFlags:
    case kEvdTag:
    case kEvdSize:
    case kEvdBadMethod:
    case kEvdNothing:
    case kEvdSegmentSize:
      r = kEvdInvalidBlock;
      break;
    default:
      break;
  }
  // Just the stream position is undone; the player may already have been restarted.
  if (r != kEvdOk) in.seek(start);
  return r;
}

// ---- files ----

bool saveEventFile(const std::string& path, CEventRecorder& rec, bool withThumbnail,
                   bool compressed, Integer version, Integer flags) {
  if (!rec.isRecording()) return false;
  // The end mark becomes the newest event, so what was undone before it can no longer be redone
  // and is dropped first.
  if (rec.ownerPaper) rec.ownerPaper->disposeRedo();
  rec.clearRedo();
  if (!rec.pushEventFin()) return false;
  const auto& hooks = platform::hooks();
  const platform::CursorHandle oldCursor = hooks.setCursorById(platform::kCursorWait);
  IPaperHost* host = rec.ownerPaper ? rec.ownerPaper->paperHost() : nullptr;
  const bool thumbnail = withThumbnail && host;
  TProgressDlg* dlg = showProgressDlg(Integer(rec.getDataSegCount()) + (thumbnail ? 1 : 0),
                                      u"イベント保存中 (" + fileNameOf(path) + u")", u"");
  bool ok = false;
  try {
    TMemoryStream file;
    if (thumbnail) {
      progressSetMsg2(dlg, u"サムネイルを保存しています...");
      const std::int64_t mark = file.position();
      // A failed thumbnail leaves nothing behind and does not fail the save.
      if (saveThumbnail(file, *host, version > 15) != 0) {
        file.seek(mark);
        file.truncate(mark);
      }
      progressIncStep(dlg, 1);
    }
    progressSetMsg2(dlg, u"イベントデータを保存しています...");
    const Byte r =
        compressed ? writeEventData(file, rec, version, flags, dlg) : writeEventDataRaw(file, rec);
    ok = r == kEvdOk && replaceFileContents(path, file.bytes().data(), file.bytes().size());
  } catch (...) {
    ok = false;
  }
  closeProgressDlg(dlg);
  // Runs after a failed write too, since the catch falls through to here; otherwise the recording
  // would stay closed with the end mark as its last event.
  if (!rec.removeEventFin()) showWarning(u"Alert: failed to remove EventFin!");
  hooks.setCursor(oldCursor);
  return ok;
}

Byte loadEventFile(const std::string& path, CEventMngr* player) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return kEvdNoFile;
  if (!player || !player->isInitOK()) return kEvdNoPlayer;
  TProgressDlg* dlg = nullptr;
  Byte r;
  try {
    dlg = showProgressDlg(0, u"イベントロード中 (" + fileNameOf(path) + u")",
                          u"イベントデータをロードしています...");
    TFileStream file;
    r = file.open(path, TFileStream::Mode::Read) ? readEventData(file, player, dlg, true)
                                                 : Byte(kEvdCannotOpen);
  } catch (...) {
    r = kEvdException;
  }
  closeProgressDlg(dlg);
  return r;
}

Byte readEventFilePreview(const std::string& path, std::unique_ptr<TMTC>& image, sSize* paperSize) {
  try {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return kEvdNoFile;
    TFileStream file;
    if (!file.open(path, TFileStream::Mode::Read)) return kEvdCannotOpen;
    Byte hdr[40];
    if (const Byte r = readEventHeader(file, hdr)) return r;
    if (paperSize) {
      std::memcpy(&paperSize->x, hdr + 8, 4);
      std::memcpy(&paperSize->y, hdr + 12, 4);
    }
    // readEventHeader has moved past the thumbnail, so loadThumbnail needs the file from its start
    // again. The paper size was already handed out and stays even if this fails.
    if (!file.seek(0)) return kEvdReadShort;
    return loadThumbnail(file, image);
  } catch (...) {
    return kEvdException;
  }
}

}  // namespace vg
