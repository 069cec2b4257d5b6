#include "events/eventData.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>

#include "platform/platform.h"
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
struct SZevsHeader {
  Byte tag[4];
  Cardinal size;
  Integer width, height;
  Word version, flags, verMajor, verMinor;
  Cardinal eventCnt;
  Cardinal dataLen;
  Cardinal resv0, resv1;
};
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

// Progress of a long transfer; the dialog and the message pump belong to the user interface.
void pumpMessages() {}
void progressStep(TProgressDlg*) {}

bool versionRefused(Word version) { return version > kEvFileVersion || version == 0x35; }

template <class T>
bool readRecord(TMyMemory& in, T& rec) {
  return in.ReadToBuffer(&rec, Integer(sizeof rec));
}

bool append(TMyMemory& out, const void* p, std::size_t n) {
  return out.WriteFromBuffer(p, Integer(n));
}

sSize paperSizeOf(const CEventRecorder& rec) {
  return rec.ownerPaper ? rec.ownerPaper->getPaperSize() : sSize{};
}

// Inflates exactly want bytes out of the stored data; false when the data is corrupt or holds
// fewer bytes.
bool inflateExactly(const Byte* src, std::size_t srcLen, Byte* dst, Cardinal want) {
  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) return false;
  zs.next_in = const_cast<Byte*>(src);
  zs.avail_in = uInt(std::min<std::size_t>(srcLen, 0xFFFFFFFFu));
  zs.next_out = dst;
  zs.avail_out = want;
  int r;
  do r = inflate(&zs, Z_FINISH);
  while (r == Z_OK && zs.avail_out > 0 && zs.avail_in > 0);
  const bool ok = zs.total_out == want && (r == Z_STREAM_END || r == Z_OK || r == Z_BUF_ERROR);
  inflateEnd(&zs);
  return ok;
}

}  // namespace

// ---- writers ----

Byte writeEventData(TMyMemory& out, const CEventRecorder& rec, Integer version, Integer flags,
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
  h.dataLen = rec.topEventPos;
  h.chunkCount = rec.getDataSegCount();
  h.segSize = rec.unitLen;
  try {
    if (!append(out, &h, sizeof h)) return kEvdWriteShort;
  } catch (...) {
    return kEvdWriteShort;
  }
  return writeEventSegments(out, rec, dlg);
}

Byte writeEventSegments(TMyMemory& out, const CEventRecorder& rec, TProgressDlg* dlg) {
  const Cardinal chunks = rec.getDataSegCount();
  Cardinal remain = rec.topEventPos;
  if (chunks == 0 || remain == 0) return kEvdNothing;
  try {
    // One allocation for the whole block: chunk headers plus zlib's bound for every segment.
    const std::uint64_t bound =
        std::uint64_t(chunks) * (kZbevHeaderBytes + 4 + compressBound(rec.unitLen));
    if (std::uint64_t(out.Writed()) + bound > 0x7FFFFFFF) return kEvdNoMemory;
    out.AllocateBuffer(Integer(bound));
    Cardinal offset = 0;
    for (Cardinal i = 0; i < chunks && remain > 0; ++i) {
      pumpMessages();
      const CMemSeg& seg = rec.segment(i);
      const Cardinal n = std::min(remain, seg.length);
      if (n > rec.unitLen) return kEvdSegmentSize;
      if (!seg.isValid()) return kEvdSegmentShort;
      const Integer p0 = out.Writed();
      SZbevHeader h{};
      std::memcpy(h.tag, kTagZBEV, 4);
      h.offset = offset;
      h.uncompressed = n;
      h.method = kMethodZlib;
      if (!append(out, &h, sizeof h)) return kEvdWriteShort;
      uLongf c = compressBound(n);
      out.AllocateBuffer(Integer(c + 4));
      if (compress2(out.WritedBuffer(), &c, seg.buffer.get(), n, 1) != Z_OK) return kEvdWriteShort;
      h.compressed = Cardinal(c);
      h.size = Cardinal(round4(c)) + 20;
      std::memcpy(out.BeginBuffer() + p0, &h, sizeof h);
      const Byte zero[4] = {};
      if (!out.WritedSeek(Integer(c)) || !append(out, zero, round4(c) - c)) return kEvdWriteShort;
      offset += n;
      remain -= n;
      progressStep(dlg);
    }
  } catch (const std::bad_alloc&) {
    return kEvdNoMemory;
  } catch (...) {
    return kEvdException;
  }
  return kEvdOk;
}

Byte writeEventDataRaw(TMyMemory& out, const CEventRecorder& rec) {
  SZevsHeader h{};
  std::memcpy(h.tag, kTagZEVS, 4);
  h.size = Cardinal(32 + round4(rec.topEventPos));
  const sSize size = paperSizeOf(rec);
  h.width = size.x;
  h.height = size.y;
  h.version = kEvFileVersion;
  h.verMajor = kEvVerMajor;
  h.verMinor = kEvVerMinor;
  h.eventCnt = rec.eventCnt;
  h.dataLen = rec.topEventPos;
  try {
    if (!append(out, &h, sizeof h)) return kEvdWriteShort;
    if (rec.saveDataAll(out) != rec.topEventPos) return kEvdWriteShort;
    const Byte zero[4] = {};
    if (!append(out, zero, round4(rec.topEventPos) - rec.topEventPos)) return kEvdWriteShort;
  } catch (...) {
    return kEvdWriteShort;
  }
  return kEvdOk;
}

Byte writeDocEventData(TMyMemory& out, const CEventRecorder& rec, TProgressDlg* dlg) {
  const Integer start = out.Writed();
  Byte r;
  try {
    r = writeEventData(out, rec, -1, -1, dlg);
  } catch (...) {
    r = kEvdException;
  }
  if (r != kEvdOk) out.SetWrited(start);
  return r;
}

// ---- readers ----

Byte readEventHeader(TMyMemory& in, Byte (&hdr)[40]) {
  if (!in.ReadToBuffer(hdr, 40)) return kEvdReadShort;
  if (sameTag(hdr, kTagZTNL)) {
    Cardinal size;
    std::memcpy(&size, hdr + 4, 4);
    if (size < 32) return kEvdSize;
    if (std::uint64_t(size) - 32 > std::uint64_t(in.ReadRemain())) return kEvdReadShort;
    in.Seek(Integer(size - 32));
    if (!in.ReadToBuffer(hdr, 40)) return kEvdReadShort;
  }
  if (!sameTag(hdr, kTagZEVP) && !sameTag(hdr, kTagZEVS)) return kEvdTag;
  return kEvdOk;
}

Byte readEventData(TMyMemory& in, CEventMngr* player, TProgressDlg* dlg, bool checkVersion) {
  Byte raw[40];
  if (const Byte r = readEventHeader(in, raw)) return r;
  if (sameTag(raw, kTagZEVP)) {
    in.Seek(-40);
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
  in.Seek(Integer(std::min<std::int64_t>(padding, in.ReadRemain())));
  return kEvdOk;
}

Byte readEventDataZ(TMyMemory& in, CEventMngr* player, TProgressDlg* dlg, bool checkVersion) {
  SZevpHeader h;
  if (!readRecord(in, h)) return kEvdReadShort;
  if (!sameTag(h.tag, kTagZEVP)) return kEvdTag;
  if (h.size != kZevpHeaderBytes - 8) return kEvdSize;
  if (!player || !player->isInitOK()) return kEvdNoPlayer;
  if (checkVersion && versionRefused(h.version)) return kEvdVersion;
  if (h.chunkCount == 0) return kEvdNothing;
  if (h.segSize != player->unitLen) return kEvdSegmentSize;
  if (!player->restart()) return kEvdNoPlayer;
  Cardinal got = 0;
  const Byte r = readEventChunks(in, *player, h.dataLen, got, dlg);
  if (r == kEvdOk) {
    player->fileVersion = Byte(h.version);
    player->fileExtFlags = h.flags;
  }
  if (got > 0) player->setupPlayPos(got, h.eventCnt);
  return r;
}

Byte readEventChunks(TMyMemory& in, CEventMngr& player, Cardinal toRead, Cardinal& bytesRead,
                     TProgressDlg* dlg) {
  bytesRead = 0;
  while (toRead > 0) {
    pumpMessages();
    const Integer pos = in.Position();
    Cardinal appended = 0;
    if (const Byte r = readEventChunk(in, player, toRead, appended)) {
      in.SetPosition(pos);
      return r;
    }
    bytesRead += appended;
    toRead -= appended;
    progressStep(dlg);
  }
  return kEvdOk;
}

Byte readEventChunk(TMyMemory& in, CEventMngr& player, Cardinal remain, Cardinal& appended) {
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
  if (stored > std::uint64_t(in.ReadRemain())) return kEvdReadShort;
  const Byte* src = in.PositionBuffer();
  std::unique_ptr<Byte[]> out(new (std::nothrow) Byte[h.uncompressed]);
  if (!out) return kEvdNoMemory;
  if (h.method == kMethodLh5) return kEvdBadMethod;  // the block codec is not in this build yet
  if (!inflateExactly(src, std::size_t(stored), out.get(), h.uncompressed)) return kEvdSegmentShort;
  in.Seek(Integer(stored));
  try {
    if (player.writeDataEx(out.get(), h.uncompressed) != h.uncompressed) return kEvdNotAppended;
  } catch (...) {
    return kEvdException;
  }
  appended = h.uncompressed;
  return kEvdOk;
}

Byte readDocEventData(TMyMemory& in, CEventMngr* player, TProgressDlg* dlg) {
  const Integer start = in.Position();
  Byte r;
  try {
    r = readEventData(in, player, dlg, false);
  } catch (...) {
    r = kEvdException;
  }
  if (r != kEvdOk) in.SetPosition(start);
  return r;
}

// ---- files ----

bool saveEventFile(const std::string& path, CEventRecorder& rec, bool withThumbnail,
                   bool compressed, Integer version, Integer flags) {
  if (!rec.isRecording()) return false;
  if (rec.ownerPaper) rec.ownerPaper->disposeRedo();
  rec.clearRedo();
  if (!rec.pushEventFin()) return false;
  const auto& hooks = platform::hooks();
  const platform::CursorHandle oldCursor = hooks.setCursorById(platform::kCursorWait);
  bool ok = false;
  try {
    TMyMemory file(1 << 16);
    if (withThumbnail && rec.ownerPaper) {
      const Integer mark = file.Writed();
      if (rec.ownerPaper->saveThumbnail(file, version > 15) != 0) file.SetWrited(mark);
    }
    const Byte r = compressed ? writeEventData(file, rec, version, flags, nullptr)
                              : writeEventDataRaw(file, rec);
    ok = r == kEvdOk && file.SaveToFile(path);
  } catch (...) {
    ok = false;
  }
  if (!rec.removeEventFin()) showWarning(u"Alert: failed to remove EventFin!");
  hooks.setCursor(oldCursor);
  return ok;
}

Byte loadEventFile(const std::string& path, CEventMngr* player) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return kEvdNoFile;
  if (!player || !player->isInitOK()) return kEvdNoPlayer;
  try {
    TMyMemory file(1 << 16);
    try {
      file.LoadFromFile(path);
    } catch (const EInOutError&) {
      return kEvdCannotOpen;
    }
    return readEventData(file, player, nullptr, true);
  } catch (...) {
    return kEvdException;
  }
}

}  // namespace vg
