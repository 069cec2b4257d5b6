// The event-data container and event files: layouts, round trips and hostile input.
#include "events/eventData.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>
#include <unistd.h>

#include "core/MyStream.h"
#include "eventFixtures.h"
#include "codec/lh5.h"
#include "layers/imageChunk.h"

namespace vg {
namespace {

using test::RecorderFixture;

// Closes one event of n payload bytes (an info packet) so the stream grows to a chosen size.
void addInfoEvent(CEventRecorder& rec, Cardinal n, Byte fill = 0x5A) {
  std::vector<Byte> data(n);
  Cardinal seed = fill;  // pseudo-random bytes: they do not compress
  // Each byte is taken from bits 16 to 23 of a generator whose unsigned arithmetic wraps at 32
  // bits, so a given fill produces the same bytes in every run.
  for (Cardinal i = 0; i < n; ++i) data[i] = Byte((seed = seed * 1103515245u + 12345u) >> 16);
  // The payload length travels as a 4-byte field in front of the data. With the 2-byte group and
  // code, an event takes n + 6 bytes of the stream.
  ASSERT_TRUE(rec.pushEvent(1, 9, &n, 4, data.data(), n));
}

// A player as the document starts it.
struct Player {
  // Starting matters: a manager that was never started is refused by the document read with
  // kEvdNoPlayer.
  Player() { EXPECT_TRUE(m.start(nullptr, nullptr, 8, 8)); }
  CEventMngr m{nullptr};
};

std::vector<Byte> streamBytes(const CEventMngr& m, Cardinal len) {
  std::vector<Byte> b(len);
  // A short read fails the check but still returns len bytes, with zeros where nothing was read.
  EXPECT_EQ(m.readDataEx(0, b.data(), len), len);
  return b;
}

// Reads a field by copying, since an offset need not be aligned for T. The caller must see to it
// that off + sizeof(T) lies within the stream.
template <class T>
T at(const TMemoryStream& mem, Integer off) {
  T v;
  std::memcpy(&v, mem.bytes().data() + off, sizeof v);
  return v;
}

TEST(EventData, OneChunkPerSegment) {
  // The two totals sit on either side of the segment size: 65536 bytes fill one chunk exactly, and
  // one byte more needs a second chunk that holds just that byte.
  for (Cardinal total : {65536u, 65537u}) {
    RecorderFixture f;
    // The fixture's stream already holds 14 bytes and the event adds 6 of its own, so this payload
    // brings the stream to exactly the total.
    addInfoEvent(f.rec, total - 14 - 6);
    ASSERT_EQ(f.rec.topEventPos, total);
    TMemoryStream out;
    ASSERT_EQ(writeEventData(out, f.rec, -1, -1, nullptr), kEvdOk);
    // The header, byte by byte.
    const Byte head[] = {'Z', 'E', 'V',  'P', 48, 0, 0, 0, 0x80, 2, 0, 0, 0xE0, 1,
                         0,   0,   0x54, 0,   0,  0, 6, 0, 0xC7, 2, 1, 0, 0,    0};
    EXPECT_EQ(std::vector<Byte>(out.bytes().data(), out.bytes().data() + 28),
              std::vector<Byte>(head, head + 28));
    EXPECT_EQ(at<Cardinal>(out, 28), total);
    const Cardinal chunks = total == 65536 ? 1 : 2;
    EXPECT_EQ(at<Cardinal>(out, 40), chunks);
    EXPECT_EQ(at<Cardinal>(out, 44), 65536u);
    // The chunks: tag, size, offset, lengths, method 1, padding to 4.
    Integer pos = 56;
    Cardinal offset = 0;
    // The first chunk starts at 56: 8 bytes of tag and size, then the 48 bytes that the header's
    // size field counts.
    for (Cardinal i = 0; i < chunks; ++i) {
      EXPECT_EQ(std::memcmp(out.bytes().data() + pos, "ZBEV", 4), 0);
      const Cardinal size = at<Cardinal>(out, pos + 4);
      const Cardinal clen = at<Cardinal>(out, pos + 16);
      // The size counts what follows the size field: 20 bytes of further fields and the compressed
      // data rounded up to 4. A compressed length of 5 gives 8 + 20 = 28, and the next chunk
      // begins 36 bytes after this one.
      EXPECT_EQ(size, ((clen + 3) & ~3u) + 20);
      EXPECT_EQ(at<Cardinal>(out, pos + 8), offset);
      EXPECT_EQ(at<Cardinal>(out, pos + 12), i == 0 ? 65536u : 1u);
      EXPECT_EQ(out.bytes().data()[pos + 20], 1);
      offset += at<Cardinal>(out, pos + 12);
      pos += 8 + Integer(size);
    }
    // The walk has to end exactly at the end of the stream, so nothing may follow the last chunk.
    EXPECT_EQ(pos, out.size());
    // And back, byte for byte.
    Player p;
    // Writing leaves the position at the end, and reading starts at the current position.
    out.seek(0);
    ASSERT_EQ(readEventData(out, &p.m, nullptr, true), kEvdOk);
    EXPECT_EQ(p.m.curLength, total);
    EXPECT_EQ(p.m.topEventPos, total);
    EXPECT_EQ(p.m.eventCnt, 1u);
    EXPECT_EQ(streamBytes(p.m, total), streamBytes(f.rec, total));
  }
}

TEST(EventData, RawFormRoundTripAndShortSize) {
  RecorderFixture f;
  addInfoEvent(f.rec, 37);
  TMemoryStream out;
  ASSERT_EQ(writeEventDataRaw(out, f.rec), kEvdOk);
  const Cardinal len = f.rec.topEventPos;
  // The raw form has a 40-byte header followed by the data padded to 4. The stream here is 14 + 6
  // + 37 = 57 bytes, padded to 60, so the file is 100 bytes and its size field says 92.
  EXPECT_EQ(out.size(), Integer(40 + ((len + 3) & ~3u)));
  EXPECT_EQ(at<Cardinal>(out, 4), 32 + ((len + 3) & ~3u));
  Player p;
  out.seek(0);
  ASSERT_EQ(readEventData(out, &p.m, nullptr, true), kEvdOk);
  EXPECT_EQ(out.position(), out.size()) << "the padding is skipped";
  EXPECT_EQ(streamBytes(p.m, len), streamBytes(f.rec, len));
  // A size that cannot hold the data.
  const Cardinal small = 32 + len - 1;
  std::memcpy(out.bytes().data() + 4, &small, 4);
  out.seek(0);
  EXPECT_EQ(readEventData(out, &p.m, nullptr, true), kEvdSize);
  // Flags are not allowed in the raw form.
  const Cardinal ok = 32 + len;
  std::memcpy(out.bytes().data() + 4, &ok, 4);
  // The size is valid again by now, so the flag byte is the one thing left to refuse.
  out.bytes().data()[18] = 1;
  out.seek(0);
  EXPECT_EQ(readEventData(out, &p.m, nullptr, true), kEvdFlags);
}

TEST(EventData, VersionCheckOfFilesOnly) {
  RecorderFixture f;
  addInfoEvent(f.rec, 10);
  TMemoryStream out;
  // An explicit version replaces the default: with -1 the header carries 0x54 at offset 16, here
  // it carries 0x35.
  ASSERT_EQ(writeEventData(out, f.rec, 0x35, -1, nullptr), kEvdOk);
  EXPECT_EQ(at<Word>(out, 16), 0x35);
  const auto path = std::filesystem::temp_directory_path() / "vg_events_version.zv6";
  ASSERT_TRUE(replaceFileContents(path.string(), out.bytes().data(), out.bytes().size()));
  Player p;
  // The same bytes are refused as a file and accepted as a document's block, because an old
  // version matters to the file loader alone.
  EXPECT_EQ(loadEventFile(path.string(), &p.m), kEvdVersion);
  out.seek(0);
  EXPECT_EQ(readDocEventData(out, &p.m, nullptr), kEvdOk);
  EXPECT_EQ(p.m.fileVersion, 0x35);
  // 0x55 is one above the version the writer puts in by default, and the reader refuses it.
  Word v85 = 0x55;
  std::memcpy(out.bytes().data() + 16, &v85, 2);
  out.seek(0);
  EXPECT_EQ(readEventData(out, &p.m, nullptr, true), kEvdVersion);
  std::filesystem::remove(path);
  EXPECT_EQ(loadEventFile(path.string(), &p.m), kEvdNoFile);
  CEventMngr unstarted(nullptr);
  // The position is reset so that the last check can show that both refused reads left it at 0.
  out.seek(0);
  EXPECT_EQ(readDocEventData(out, nullptr, nullptr), kEvdNoPlayer);
  EXPECT_EQ(readDocEventData(out, &unstarted, nullptr), kEvdNoPlayer);
  EXPECT_EQ(out.position(), 0) << "a failed document read leaves the position at the block";
}

TEST(EventData, NothingToWrite) {
  CEventRecorder rec(nullptr);
  TMemoryStream out;
  const Cardinal word = 0xDEADBEEF;
  // Four bytes stand in the stream before the call, so the check can tell a block that was left
  // out from a stream that was cut back to nothing.
  out.writeAll(&word, 4);
  EXPECT_EQ(writeDocEventData(out, rec, nullptr), kEvdNothing);
  EXPECT_EQ(out.size(), 4) << "the document keeps what it wrote before the block";
}

// A container of one chunk whose fields the cases then spoil.
struct Crafted {
  Crafted() {
    // 300 bytes keep the stream, 320 bytes in all, within a single chunk. The chunk therefore
    // starts at 56, and the cases can address its fields by fixed offsets.
    addInfoEvent(f.rec, 300);
    EXPECT_EQ(writeEventData(mem, f.rec, -1, -1, nullptr), kEvdOk);
  }
  Byte read() {
    mem.seek(0);
    return readEventData(mem, &p.m, nullptr, true);
  }
  // Overwrites one 32-bit field. In the header, 4 is the size, 28 the data length, 40 the chunk
  // count and 44 the segment size; in the chunk, 60 is the size, 68 the announced length and 72
  // the compressed length.
  void put32(Integer off, Cardinal v) { std::memcpy(mem.bytes().data() + off, &v, 4); }
  RecorderFixture f;
  TMemoryStream mem;
  Player p;
};

TEST(EventData, HostileContainersAreRefused) {
  // A case names the damage, does it through a captureless function and gives the status that the
  // reader must return for it.
  struct Case {
    const char* what;
    void (*spoil)(Crafted&);
    Byte status;
  };
  const Case cases[] = {
      {"intact", [](Crafted&) {}, kEvdOk},
      {"header tag", [](Crafted& c) { c.mem.bytes().data()[3] = 'X'; }, kEvdTag},
      {"header size", [](Crafted& c) { c.put32(4, 49); }, kEvdSize},
      {"no chunks", [](Crafted& c) { c.put32(40, 0); }, kEvdNothing},
      {"segment size", [](Crafted& c) { c.put32(44, 4096); }, kEvdSegmentSize},
      {"chunk tag", [](Crafted& c) { c.mem.bytes().data()[56] = 'X'; }, kEvdTag},
      {"chunk size below 20", [](Crafted& c) { c.put32(60, 19); }, kEvdSize},
      {"chunk size past the end", [](Crafted& c) { c.put32(60, 1u << 30); }, kEvdReadShort},
      {"length 0", [](Crafted& c) { c.put32(68, 0); }, kEvdSegmentSize},
      {"length above the segment", [](Crafted& c) { c.put32(68, 65537); }, kEvdSegmentSize},
      {"length above the data", [](Crafted& c) { c.put32(68, c.f.rec.topEventPos + 1); },
       kEvdSegmentSize},
      {"method 2", [](Crafted& c) { c.mem.bytes().data()[76] = 2; }, kEvdBadMethod},
      // A zlib stream that zlib refuses raises in the decompression stream: 3; one that ends
      // before the announced length stays 43 (below).
      {"bad zlib header", [](Crafted& c) { c.mem.bytes().data()[84] ^= 0xFF; }, kEvdException},
      {"reserved block type", [](Crafted& c) { c.mem.bytes().data()[86] |= 0x06; }, kEvdException},
      {"preset dictionary",
       [](Crafted& c) {
         ASSERT_EQ(c.mem.bytes().data()[84], 0x78);
         c.mem.bytes().data()[85] = 0x20;  // FDICT, and (0x78 * 256 + 0x20) % 31 == 0
       },
       kEvdException},
      {"truncated chunk",
       [](Crafted& c) {
         // The chunk's zlib stream holds fewer bytes than it announces.
         std::vector<Byte> part(100, 1);
         uLongf n = compressBound(100);
         std::vector<Byte> z(n);
         compress2(z.data(), &n, part.data(), 100, 1);
         std::memcpy(c.mem.bytes().data() + 84, z.data(), n);
         // Size and compressed length are rewritten to fit the small stream, while the length at
         // 68 still announces 320 bytes. The shortfall of the 100 decoded bytes is then the one
         // thing wrong.
         c.put32(60, Cardinal(20 + ((n + 3) & ~3u)));
         c.put32(72, Cardinal(n));
       },
       kEvdSegmentShort},
      {"data length past the chunks", [](Crafted& c) { c.put32(28, c.f.rec.topEventPos + 5); },
       kEvdReadShort},
  };
  for (const Case& k : cases) {
    // A new container for each case keeps one case's damage out of the next.
    Crafted c;
    k.spoil(c);
    EXPECT_EQ(c.read(), k.status) << k.what;
    // Whatever the failure, the player must not end up with more bytes than the real stream has.
    EXPECT_LE(c.p.m.curLength, c.f.rec.topEventPos) << k.what;
  }
}

// Chunks cut at other lengths than the writer's: a chunk that fits in the stream's end segment
// is decoded there, one that crosses into the next segment goes through a buffer; the stream
// comes back byte for byte either way, and a damaged last chunk (of either kind) adds nothing.
TEST(EventData, ChunksCrossingSegmentsLoadByteForByte) {
  RecorderFixture f;
  addInfoEvent(f.rec, 150000);
  // The total is 150020 bytes: two full segments of 65536 and 18948 bytes in a third.
  const Cardinal total = f.rec.topEventPos;
  TMemoryStream written;
  ASSERT_EQ(writeEventData(written, f.rec, -1, -1, nullptr), kEvdOk);
  const std::vector<Byte> data = streamBytes(f.rec, total);
  struct Row {
    std::vector<Cardinal> cuts;  // chunk lengths; the last takes the rest
    bool damageLast;
  };
  // The first row cuts where the writer does. With cuts of 40000 the second chunk runs from 40000
  // to 80000 and crosses the boundary at 65536, while the third fits inside its segment. The
  // damaged last chunk crosses a boundary in the fourth row, from 120000 over 131072, and starts
  // on one in the fifth.
  for (const Row& row : {Row{{65536, 65536}, false}, Row{{40000, 40000, 40000}, false},
                         Row{{100, 65536, 30000}, false}, Row{{40000, 40000, 40000}, true},
                         Row{{65536, 65536}, true}}) {
    TMemoryStream mem;
    // The written header is reused as it is, since the total and the segment size still hold; the
    // chunk count alone is patched afterwards.
    mem.writeAll(written.bytes().data(), 56);
    std::vector<Cardinal> lengths;
    Cardinal at = 0;
    for (const Cardinal c : row.cuts) {
      lengths.push_back(c);
      at += c;
    }
    lengths.push_back(total - at);
    Cardinal offset = 0, good = 0;
    for (std::size_t k = 0; k < lengths.size(); ++k) {
      const Cardinal n = lengths[k];
      uLongf z = compressBound(n);
      // Four spare zero bytes let the padding be written from the same buffer even when the
      // compressed data fills it to the bound.
      std::vector<Byte> packed(z + 4, 0);
      ASSERT_EQ(compress2(packed.data(), &z, data.data() + offset, n, 1), Z_OK);
      const bool last = k + 1 == lengths.size();
      // A damaged chunk ends its zlib stream early: it decodes fewer bytes than it announces.
      const Cardinal stored = last && row.damageLast ? Cardinal(z) / 2 : Cardinal(z);
      const Cardinal padded = (stored + 3) & ~3u;
      Byte head[28] = {'Z', 'B', 'E', 'V'};
      const Cardinal size = padded + 20;
      std::memcpy(head + 4, &size, 4);
      std::memcpy(head + 8, &offset, 4);
      std::memcpy(head + 12, &n, 4);
      std::memcpy(head + 16, &stored, 4);
      head[20] = 1;
      mem.writeAll(head, 28);
      mem.writeAll(packed.data(), padded);
      // Counts the bytes of the undamaged chunks. A damaged chunk is the last one, so this is also
      // the length at which the player's stream must stop.
      if (!(last && row.damageLast)) good += n;
      offset += n;
    }
    const Cardinal count = Cardinal(lengths.size());
    std::memcpy(mem.bytes().data() + 40, &count, 4);
    Player p;
    mem.seek(0);
    const Byte r = readEventData(mem, &p.m, nullptr, true);
    if (row.damageLast) {
      EXPECT_NE(r, kEvdOk);
    } else {
      EXPECT_EQ(r, kEvdOk);
    }
    // This check stops the test on a wrong length, because the comparison below reads good bytes
    // from both sides.
    ASSERT_EQ(p.m.curLength, good) << lengths.size() << " chunks";
    EXPECT_TRUE(streamBytes(p.m, good) == std::vector<Byte>(data.begin(), data.begin() + good))
        << lengths.size() << " chunks, damaged " << row.damageLast;
  }
}

TEST(EventData, ThumbnailChunkIsSkippedAndCheckedFirst) {
  RecorderFixture f;
  addInfoEvent(f.rec, 20);
  TMemoryStream mem;
  const Byte ztnl[8] = {'Z', 'T', 'N', 'L', 40, 0, 0, 0};
  mem.writeAll(ztnl, 8);
  const std::vector<Byte> body(40, 0x11);
  mem.writeAll(body.data(), 40);
  // The container is written right behind the thumbnail chunk, so the reader, starting at 0, has
  // to step over 8 + 40 bytes to find it.
  ASSERT_EQ(writeEventData(mem, f.rec, -1, -1, nullptr), kEvdOk);
  Player p;
  mem.seek(0);
  EXPECT_EQ(readEventData(mem, &p.m, nullptr, true), kEvdOk);
  // The 40 bytes of the body stay where they are; the size field alone is made too small, and the
  // reader refuses it before it looks at the events.
  const Cardinal tiny = 31;
  std::memcpy(mem.bytes().data() + 4, &tiny, 4);
  mem.seek(0);
  EXPECT_EQ(readEventData(mem, &p.m, nullptr, true), kEvdSize);
}

// Named per process: test runs of other build trees share the temporary folder.
std::string tempPath(const char* name) {
  return (std::filesystem::temp_directory_path() / (std::to_string(::getpid()) + "_" + name))
      .string();
}

std::vector<char> fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(EventFile, SaveThenLoadGivesTheSameStream) {
  for (bool compressed : {true, false}) {
    RecorderFixture f;
    ASSERT_TRUE(f.rec.writeBasicStatus());
    addInfoEvent(f.rec, 70000);
    ASSERT_TRUE(f.rec.pushEvent(2, 4, nullptr, 0));
    // Pushing an event and undoing it leaves redo history behind. The live length and the event
    // count are taken after this, so they describe the stream without the undone event.
    ASSERT_TRUE(f.rec.undoEvent());  // redo history is dropped by the save
    const Cardinal live = f.rec.curLength;
    const Cardinal events = f.rec.eventCnt;
    const std::string path = tempPath(compressed ? "vg_events_rt.zv6" : "vg_events_rt.zvs");
    ASSERT_TRUE(saveEventFile(path, f.rec, true, compressed, -1, -1));
    EXPECT_EQ(f.paper.redoDisposed, 1);
    EXPECT_EQ(f.rec.getRedoCnt(), 0);
    EXPECT_TRUE(f.rec.isRecording());
    EXPECT_EQ(f.rec.curLength, live) << "the end mark is gone from the live stream";
    EXPECT_EQ(f.rec.eventCnt, events);
    Player p;
    ASSERT_EQ(loadEventFile(path, &p.m), kEvdOk);
    EXPECT_EQ(p.m.curLength, live + 2) << "the file holds the end mark";
    EXPECT_EQ(p.m.eventCnt, events + 1);
    auto saved = streamBytes(p.m, p.m.curLength);
    // The two extra bytes are the end mark, group 2 and code 255. They are checked here and cut
    // off below, so that the rest can be compared with the live stream.
    EXPECT_EQ(saved[live], 2);
    EXPECT_EQ(saved[live + 1], 255);
    saved.resize(live);
    EXPECT_EQ(saved, streamBytes(f.rec, live));
    // Recording goes on after the save.
    EXPECT_TRUE(f.rec.pushEvent(2, 5, nullptr, 0));
    std::filesystem::remove(path);
  }
}

TEST(EventFile, FailedSaveLeavesTheOldFileWhole) {
  RecorderFixture f;
  addInfoEvent(f.rec, 200000);  // compresses to more than the limit below
  const std::string path = tempPath("vg_events_keep.zv6");
  {
    std::ofstream old(path, std::ios::binary);
    old << "an older recording";
  }
  const auto before = fileBytes(path);
  const Cardinal live = f.rec.curLength;
  // Writes past 4 KiB fail with EFBIG from here on.
  rlimit old{}, lim{};
  getrlimit(RLIMIT_FSIZE, &old);
  // Copying the old limits keeps the hard limit as it was; a lowered hard limit could not be
  // raised again by an ordinary process.
  lim = old;
  lim.rlim_cur = 4096;
  // By default SIGXFSZ ends the process. With the signal ignored, the write that is too long
  // returns an error, which saveEventFile has to handle.
  auto prevSig = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &lim), 0);
  const bool saved = saveEventFile(path, f.rec, false, true, -1, -1);
  // The limit holds for the whole process, including output the test run may write to a file, so
  // it is lifted before the first check can print.
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, prevSig);
  EXPECT_FALSE(saved);
  EXPECT_EQ(fileBytes(path), before);
  EXPECT_TRUE(f.rec.isRecording());
  EXPECT_EQ(f.rec.curLength, live);
  EXPECT_TRUE(f.rec.pushEvent(2, 4, nullptr, 0));
  // The old file must survive and no half-written neighbour may stay beside it, so the folder is
  // searched for names that begin with the path and the temporary suffix.
  for (const auto& e : std::filesystem::directory_iterator(std::filesystem::temp_directory_path()))
    EXPECT_EQ(e.path().string().find(path + ".~"), std::string::npos) << "no temporary file left";
  std::filesystem::remove(path);
}

TEST(EventFile, OnlyARecordingIsSaved) {
  RecorderFixture f;
  addInfoEvent(f.rec, 10);
  // Once the recording has been finished the save is refused, and it must not create the file
  // either.
  ASSERT_TRUE(f.rec.pushEventFin());
  EXPECT_FALSE(saveEventFile(tempPath("vg_events_none.zv6"), f.rec, false, true, -1, -1));
  EXPECT_FALSE(std::filesystem::exists(tempPath("vg_events_none.zv6")));
}

}  // namespace
}  // namespace vg

namespace vg {
namespace {

// The fuzzing seeds are event files built independently of this writer.
TEST(EventFile, SeedFilesLoadAndWalk) {
  // The corpus lies outside the test data, three folders up from it. The trailing slash is needed
  // because file names are appended to dir as plain text.
  const std::string dir =
      (std::filesystem::path(VG_TEST_DATA_DIR).parent_path().parent_path().parent_path() /
       "fuzz/corpus/events/")
          .string();
  // The three files hold the same stream in different wrappings, so one set of numbers serves all:
  // 486 bytes, 4 events and 11 packets.
  for (const char* name : {"compressed.zv6", "raw.zvs", "thumb.zv6"}) {
    Player p;
    ASSERT_EQ(loadEventFile(dir + name, &p.m), kEvdOk) << name;
    EXPECT_EQ(p.m.curLength, 486u) << name;
    EXPECT_EQ(p.m.eventCnt, 4u) << name;
    const auto ps = test::walk(p.m, 0, p.m.curLength);
    ASSERT_EQ(ps.size(), 11u) << name;
    EXPECT_EQ(ps.back().hdr, (SEventHdr{2, 255})) << name;
    EXPECT_EQ(ps[9].payload.size(), 54u) << "a filter packet with four bytes of data";
  }
}

}  // namespace
}  // namespace vg

namespace vg {
namespace {

TEST(EventData, BlockCodecChunksRead) {
  RecorderFixture f;
  addInfoEvent(f.rec, 3000);
  const Cardinal len = f.rec.topEventPos;
  const auto bytes = streamBytes(f.rec, len);
  std::size_t bufSize = 65536;
  Byte* buf = static_cast<Byte*>(std::malloc(bufSize));
  // The buffer and its size are passed by address, so the call may change both; buf is read
  // afterwards, and it is released with free because it came from malloc.
  const Cardinal packed = lh5Compress(bytes.data(), len, &buf, &bufSize);
  ASSERT_GT(packed, 0u);
  TMemoryStream mem;
  // The writer supplies a valid header for this stream. Its total and its chunk count of 1 stay
  // right when the chunk behind it is replaced.
  ASSERT_EQ(writeEventData(mem, f.rec, -1, -1, nullptr), kEvdOk);
  // Replace the one zlib chunk by an LH5 one (method 0), of a size not padded to 4.
  mem.truncate(kZevpHeaderBytes);
  mem.seek(kZevpHeaderBytes);
  Byte head[28] = {'Z', 'B', 'E', 'V'};
  // The size counts the 20 bytes of fields and the packed data without rounding, so this also
  // shows that the reader accepts a chunk that does not end on a multiple of 4.
  const Cardinal size = 20 + packed, zero = 0;
  std::memcpy(head + 4, &size, 4);
  std::memcpy(head + 8, &zero, 4);
  std::memcpy(head + 12, &len, 4);
  std::memcpy(head + 16, &packed, 4);
  ASSERT_TRUE(mem.writeAll(head, 28) && mem.writeAll(buf, packed));
  std::free(buf);
  Player p;
  mem.seek(0);
  ASSERT_EQ(readEventData(mem, &p.m, nullptr, true), kEvdOk);
  EXPECT_EQ(streamBytes(p.m, len), bytes);
  // An LH5 chunk cut short fails like a short zlib one.
  const Cardinal half = 20 + packed / 2;
  // The chunk's size is reduced together with the file, so the chunk still ends where the stream
  // does. Its compressed length keeps the full value, and the data runs out before the block is
  // decoded.
  std::memcpy(mem.bytes().data() + kZevpHeaderBytes + 4, &half, 4);
  mem.truncate(kZevpHeaderBytes + 28 + packed / 2);
  mem.seek(0);
  EXPECT_EQ(readEventData(mem, &p.m, nullptr, true), kEvdSegmentShort);
}

TEST(EventData, DocumentNamesFormatRefusalsAnInvalidBlock) {
  Crafted c;
  c.put32(40, 0);  // no chunks: 42
  c.mem.seek(0);
  // The plain reader answers the same container with kEvdNothing; the document read turns that
  // into kEvdInvalidBlock and puts the position back.
  EXPECT_EQ(readDocEventData(c.mem, &c.p.m, nullptr), kEvdInvalidBlock);
  EXPECT_EQ(c.mem.position(), 0);
}

// The merged image a thumbnail is made from.
class FakeHost : public IPaperHost {
 public:
  sSize paperSize() const override { return {64, 32}; }
  CMaskMngr* maskMngr() override { return nullptr; }
  // A level is built on first use and kept, so the returned pointer stays valid as long as the
  // host does. Each level halves the one before: level 0 is 64 by 32 and level 4, the last there
  // is room for, is 4 by 2.
  const TMTC* GetMergedImage(Integer level) override {
    if (!levels[level]) {
      levels[level] = std::make_unique<TMTC>(std::max(1, 64 >> level), std::max(1, 32 >> level));
      levels[level]->PixelFill(0xFF204080);
    }
    return levels[level].get();
  }
  std::unique_ptr<TMTC> levels[5];
};

class PaperWithHost : public test::FakePaper {
 public:
  IPaperHost* paperHost() override { return &host; }
  FakeHost host;
};

TEST(EventFile, PreviewGivesThePaperSizeWithOrWithoutThumbnail) {
  for (bool thumb : {false, true}) {
    PaperWithHost paper;
    CEventRecorder rec(&paper);
    SEvStrokeFields stroke;
    ASSERT_TRUE(rec.startRecording(&stroke, nullptr, 8, 8));
    addInfoEvent(rec, 50);
    const std::string path = tempPath(thumb ? "vg_prev_t.zv6" : "vg_prev.zv6");
    ASSERT_TRUE(saveEventFile(path, rec, thumb, true, -1, -1));
    std::unique_ptr<TMTC> img;
    sSize size{};
    EXPECT_EQ(readEventFilePreview(path, img, &size), 0);
    // The size comes from the event file's header, which holds 640 and 480 at offsets 8 and 12,
    // and not from the host's 64 by 32 paper.
    EXPECT_EQ(size.x, 640);
    EXPECT_EQ(size.y, 480);
    EXPECT_EQ(img != nullptr, thumb);
    if (thumb) {
      // The thumbnail keeps the 2 to 1 shape of the merged image but is four times as wide and
      // high as its largest level.
      EXPECT_EQ(img->Width(), 256);
      EXPECT_EQ(img->Height(), 128);
    }
    Player p;
    // The file must also load as a recording, whether or not a thumbnail stands in front of the
    // events.
    EXPECT_EQ(loadEventFile(path, &p.m), kEvdOk);
    std::filesystem::remove(path);
  }
  std::unique_ptr<TMTC> img;
  EXPECT_EQ(readEventFilePreview(tempPath("vg_prev_missing.zv6"), img, nullptr), kEvdNoFile);
}

}  // namespace
}  // namespace vg
