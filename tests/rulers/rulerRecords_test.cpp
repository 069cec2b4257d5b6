// Ruler records: chunk lengths, golden kind records, older versions, newer and unknown kinds,
// the list chunk, every reachable code, round trips of random rulers, and the chunk loop going
// on past failed ruler chunks.
#include "rulers/rulerRecords.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <random>
#include <vector>

#include "codec/chunkUtil.h"
#include "platform/platform.h"

// Allocation of a chosen size fails once when armed: a ruler that cannot be constructed. The
// replacements pair malloc with free, which the compiler cannot see through gtest's allocations.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace {
// Zero means disarmed. A test arms it with an exact byte count, and the replaced operator new
// below serves the whole test binary, so it must go back to zero before unrelated code allocates
// that size.
std::size_t g_failSize = 0;
}  // namespace
void* operator new(std::size_t n) {
  // Disarming comes before the throw, so just one allocation fails. A loop that meets two rulers
  // of the same class loses the first and can still construct the second.
  if (g_failSize != 0 && n == g_failSize) {
    g_failSize = 0;
    throw std::bad_alloc();
  }
  // malloc(0) may return null, which would look like a failure here, while operator new must give
  // a non-null pointer even for zero bytes. Hence the request for one byte.
  if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace vg {
namespace {

// Shared by the tests of the fixture and cleared in SetUp, so an index or back() refers to
// warnings of the current test.
std::vector<std::u16string> g_warnings;
// The text arrives as a view, so it is copied into an owning string that outlives the call.
void catchWarning(std::u16string_view t) { g_warnings.emplace_back(t); }

class RulerRecords : public ::testing::Test {
 public:
  void SetUp() override {
    m_saved = platform::hooks();
    // Starts from a copy of the installed hooks so that only showWarning changes. TearDown puts
    // the whole saved set back, otherwise later tests would keep writing into g_warnings.
    platform::Hooks h = m_saved;
    h.showWarning = catchWarning;
    platform::installHooks(h);
    g_warnings.clear();
  }
  void TearDown() override { platform::installHooks(m_saved); }

  platform::Hooks m_saved;
};

// Copies the bytes because a float in the buffer need not be aligned: in the golden test it sits
// at offset 38. The value is taken in the machine's own byte order.
Single f32(const std::vector<Byte>& b, std::size_t at) {
  Single v;
  std::memcpy(&v, &b[at], 4);
  return v;
}

std::vector<Byte> saved(const TRulerData& r) {
  TMemoryStream s;
  EXPECT_EQ(saveRuler(s, r), 0);
  return s.bytes();
}

// The 8-byte head, then loadRuler with the chunk's length.
Byte load(const std::vector<Byte>& bytes, TRulerMngr* list, sSize paper = {1000, 800}) {
  TMemoryStream s(bytes);
  Byte head[8];
  // Consuming the head matters: loadRuler expects the stream just past it and gets the length as
  // an argument, as it would from a document's chunk loop.
  s.readAll(head, 8);
  return loadRuler(s, list, paper, getLE32(head + 4), nullptr);
}

TEST_F(RulerRecords, TitleAreasAndChunkLengths) {
  struct Case {
    std::u16string title;
    Cardinal length;
  };
  // The length counts 26 header bytes after the head plus the title area, which is two bytes per
  // code unit and one zero byte, rounded up to four. For "abc" that is 7, padded to 8, giving 34;
  // for "abcd" 9, padded to 12, giving 38; for an empty title 1, padded to 4, giving 30.
  for (const Case& c : {Case{u"abc", 34}, Case{u"abcd", 38}, Case{u"", 30}}) {
    TParallelData p(false);
    p.setTitle(c.title);
    const std::vector<Byte> b = saved(p);
    EXPECT_EQ(getLE32(&b[4]), c.length);
    EXPECT_EQ(getLE16(&b[20]), 2 * c.title.size() + 1);
    // The 14 bytes of the kind record follow the chunk but are not counted in its length, so a
    // reader cannot find the next chunk from the length alone.
    ASSERT_EQ(b.size(), 8 + c.length + 14);
    // The title starts at offset 34. What remains of the area after its code units, terminator and
    // padding alike, must be zero.
    for (std::size_t i = 34 + 2 * c.title.size(); i < 8 + c.length; ++i) EXPECT_EQ(b[i], 0) << i;
  }
}

TEST_F(RulerRecords, GoldenParallelRadiantAndCircle) {
  TParallelData p(false);
  p.setAngle(0.5f, false);
  p.setColor(0x11223344u, false);
  p.setSpace(7, false);
  p.setSnapWay(proWay3, false);
  p.setDens(200);
  p.setVisible(true);
  p.setIndex(3);
  const std::vector<Byte> b = saved(p);
  // Little-endian fields after the tag and length: index 3 at offset 8, kind 4 at 12, density 200
  // at 16, visibility at 18, title size 1 at 20, record version 2 at 22 and record size 14 at 24.
  // Other tests patch these same offsets.
  const Byte head[] = {'Z', 'R', 'L', 'R', 30, 0, 0, 0,  3, 0, 0, 0, 4, 0, 0, 0, 200,
                       0,   1,   0,   1,   0,  2, 0, 14, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  static_assert(sizeof head == kRulerChunkHeaderSize);
  EXPECT_EQ(std::memcmp(b.data(), head, sizeof head), 0);
  // The 34-byte header plus the 4-byte area of an empty title puts the kind record here.
  const std::size_t k = 38;
  EXPECT_EQ(f32(b, k), 0.5f);
  EXPECT_EQ(getLE32(&b[k + 4]), 0x11223344u);
  EXPECT_EQ(getLE16(&b[k + 8]), 7);
  EXPECT_EQ(getLE16(&b[k + 10]), 2);
  EXPECT_EQ(getLE16(&b[k + 12]), 0);

  TRadiantData r({0, 0, 40, 60}, false);
  Byte rr[kRadiantRulerRecordSize];
  ASSERT_EQ(getRadiantRulerRecord(&r, rr), 0);
  // The centre of the 40 by 60 rectangle as two little-endian floats, 20 and 30, then the colour
  // 0xFFFF8080 and a word holding 10.
  const Byte radiant[] = {0, 0, 0xA0, 0x41, 0, 0, 0xF0, 0x41, 0x80, 0x80, 0xFF, 0xFF, 10, 0};
  EXPECT_EQ(std::memcmp(rr, radiant, sizeof rr), 0);

  TCircleRulerData c({0, 0, 400, 100}, false);
  Byte cr[kCircleRulerRecordSize];
  ASSERT_EQ(getCircleRulerRecord(&c, cr), 0);
  Single v;
  std::memcpy(&v, cr, 4);
  EXPECT_EQ(v, 100);
  std::memcpy(&v, cr + 16, 4);  // centre y
  EXPECT_EQ(v, 50);
  EXPECT_EQ(getLE32(cr + 52), 0xFFFF8080u);
  EXPECT_EQ(getLE32(cr + 56), 0u);
  // A circle ruler does not match the parallel record writer, which must answer 3. The cast only
  // views the front of the 60-byte buffer as the 14-byte array the signature asks for.
  EXPECT_EQ(getParallelRulerRecord(&c, reinterpret_cast<Byte(&)[14]>(cr)), 3);
}

TEST_F(RulerRecords, OnePointRecordLeavesSpareEntriesZero) {
  TPerspectiveData p(false);
  p.initOnePointParam({0, 0, 1000, 800});
  Byte rec[kPersRulerRecordSize];
  // Filling with a non-zero pattern first proves that the writer itself zeroes the spare entries;
  // bytes it left alone would still read 0xCC.
  std::memset(rec, 0xCC, sizeof rec);
  ASSERT_EQ(getPersRulerRecord(&p, rec), 0);
  for (int i = 22 + 48; i < 166; ++i) EXPECT_EQ(rec[i], 0) << i;
  for (int i : {18, 19, 20, 21, 22 + 44, 22 + 47, 244, 247}) EXPECT_EQ(rec[i], 0) << i;
  EXPECT_EQ(getLE16(rec + 16), 1);
  Single ex;
  std::memcpy(&ex, rec, 4);
  EXPECT_EQ(ex, 600);
}

TEST_F(RulerRecords, OlderAndNewerVersionsAndUnknownKinds) {
  // A version-1 parallel record: 10 bytes, one direction.
  TParallelData p(false);
  p.setSnapWay(proWay2, false);
  p.setSpace(33, false);
  std::vector<Byte> b = saved(p);
  putLE16(&b[22], 1);
  putLE16(&b[24], 10);
  // Drops the last two words of the 14-byte record, the first of which is the snap way. With
  // nothing stored for it, the saved proWay2 must come back as proWay1.
  b.resize(b.size() - 4);
  TRulerMngr list;
  EXPECT_EQ(load(b, &list), 0);
  ASSERT_EQ(list.totalNum(), 1);
  const auto* read = static_cast<const TParallelData*>(list.getRulerData(0));
  EXPECT_EQ(read->data().snapWay, proWay1);
  EXPECT_EQ(read->data().space, 33);
  // The size must agree with the version: 14 with version 1 gives 9, and the list keeps just the
  // ruler from the earlier load.
  putLE16(&b[24], 14);  // version 1 with the size of version 2
  EXPECT_EQ(load(b, &list), 9);
  EXPECT_EQ(list.totalNum(), 1);

  // A radiant record of version 2: warned, skipped, a default ruler with the header's fields.
  TRadiantData r({0, 0, 10, 10}, false);
  r.setTitle(u"rad");
  r.setDens(77);
  r.setVisible(true);
  std::vector<Byte> rb = saved(r);
  putLE16(&rb[22], 2);
  rb.push_back(0xAB);  // what follows the skipped record stays unread
  TMemoryStream s(rb);
  Byte head[8];
  s.readAll(head, 8);
  TRulerMngr l2;
  EXPECT_EQ(loadRuler(s, &l2, {1000, 800}, getLE32(head + 4), nullptr), 0);
  // One byte short of the end, so the reader skipped exactly the size given in the header and left
  // 0xAB alone.
  EXPECT_EQ(s.position(), std::int64_t(rb.size() - 1));
  EXPECT_EQ(g_warnings,
            std::vector<std::u16string>{u"定規読み込み中にエラーが検出されました (err=12)"});
  ASSERT_EQ(l2.totalNum(), 1);
  const auto* def = static_cast<const TRadiantData*>(l2.getRulerData(0));
  EXPECT_EQ(def->title(), u"rad");
  EXPECT_EQ(def->rulerType(), typeRulerRadiation);
  EXPECT_EQ(def->dens(), 77);
  EXPECT_TRUE(def->visible());
  // The centre of the 1000 by 800 paper, not the saved centre of (5, 5), which shows that the
  // skipped record was not used.
  EXPECT_EQ(def->data().pos, (TPointF{500, 400}));

  // Kind 9: warned with 71, nothing added, result 0.
  g_warnings.clear();
  std::vector<Byte> k9 = saved(r);
  putLE32(&k9[12], 9);
  EXPECT_EQ(load(k9, &l2), 0);
  EXPECT_EQ(l2.totalNum(), 1);
  EXPECT_EQ(g_warnings,
            std::vector<std::u16string>{u"定規読み込み中にエラーが検出されました (err=71)"});
}

TEST_F(RulerRecords, ListChunk) {
  TRulerMngr list;
  for (int i = 0; i < 3; ++i) list.createParallelRuler(false);
  TMemoryStream s;
  EXPECT_EQ(saveRulerInfo(s, &list), 1);
  ASSERT_EQ(s.bytes().size(), 24u);
  EXPECT_EQ(getLE32(&s.bytes()[8]), 3u);
  std::vector<Byte> b = s.bytes();
  // Offset 12 holds the active index and offset 8 the ruler count. Index 7 is out of range for
  // three rulers, yet the load succeeds and the last ruler, 2, is active afterwards.
  putLE32(&b[12], 7);
  TMemoryStream in(b);
  in.seek(8);
  EXPECT_EQ(loadRulerInfo(in, &list), 0);
  EXPECT_EQ(list.activeIndex(), 2);
  // A count of 4 against a list of three is refused with 68, so the list chunk has to be read
  // after its rulers.
  putLE32(&b[8], 4);
  TMemoryStream mismatch(b);
  mismatch.seek(8);
  EXPECT_EQ(loadRulerInfo(mismatch, &list), 68);
  // Leaves 12 of the 16 bytes that should follow the head.
  TMemoryStream shortInfo(std::vector<Byte>(b.begin(), b.begin() + 20));
  shortInfo.seek(8);
  EXPECT_EQ(loadRulerInfo(shortInfo, &list), 9);
  TMemoryStream none(b);
  none.seek(8);
  EXPECT_EQ(loadRulerInfo(none, nullptr), 67);
  TMemoryStream out;
  EXPECT_EQ(saveRulerInfo(out, nullptr), 0);
  EXPECT_EQ(out.bytes().size(), 0u);
  EXPECT_EQ(g_warnings.back(), u"定規の保存に失敗しました (err=67)");
}

TEST_F(RulerRecords, EveryReachableCode) {
  TParallelData p(false);
  p.setTitle(u"t");
  const std::vector<Byte> good = saved(p);
  TRulerMngr list;
  // 9: a header cut short, a title area cut short, a kind record cut short.
  for (std::size_t n : {std::size_t(20), std::size_t(36), good.size() - 1}) {
    EXPECT_EQ(load(std::vector<Byte>(good.begin(), good.begin() + long(n)), &list), 9) << n;
  }
  std::vector<Byte> tiny = good;
  // A length of 20 is less than the 26 header bytes that the length has to cover, which gives 1
  // instead of a short-read error.
  putLE32(&tiny[4], 20);
  EXPECT_EQ(load(tiny, &list), 1);
  EXPECT_EQ(load(good, nullptr), 67);
  // 10: the newer record cannot be skipped in a stream that cannot grow.
  std::vector<Byte> newer = good;
  putLE16(&newer[22], 3);
  // Removes the kind record while the header still announces 14 bytes, so skipping it would have
  // to move past the end of the fixed buffer.
  newer.resize(newer.size() - 14);
  TFixedMemoryStream fixed(newer.data(), newer.size());
  fixed.seek(8);
  EXPECT_EQ(loadRuler(fixed, &list, {10, 10}, getLE32(&newer[4]), nullptr), 10);
  // 69: the ruler cannot be constructed.
  g_failSize = sizeof(TParallelData);
  EXPECT_EQ(load(good, &list), 69);
  // Disarms in case the load never reached the allocation, so a failed expectation cannot make a
  // later constructor throw.
  g_failSize = 0;
  EXPECT_EQ(list.totalNum(), 0);

  // Writers: 71 for no kind, 3 for a class that does not fit the kind, 8 for a full device;
  // the failed chunk is cut back and warned once.
  TMemoryStream out;
  // The five bytes stand for earlier content: cutting back a failed chunk must return to where it
  // started, not to an empty stream.
  out.writeZeros(5);
  TParallelData unknown(false);
  unknown.setRulerType(typeRulerUnknown);
  EXPECT_EQ(saveRuler(out, unknown), 71);
  TRadiantData wrong({0, 0, 4, 4}, false);
  wrong.setRulerType(typeRulerParallel);
  wrong.setTitle(u"w");
  EXPECT_EQ(saveRuler(out, wrong), 3);
  EXPECT_EQ(g_warnings.back(), u"定規 (\"w\") の保存に失敗しました (err=3)");
  // Leaves room for 40 bytes while the chunk needs 52, so the device fills up partway through.
  TMemoryStream full(5 + 40);
  full.writeZeros(5);
  EXPECT_EQ(saveRuler(full, p), 8);
  EXPECT_EQ(out.bytes().size(), 5u);
  EXPECT_EQ(full.bytes().size(), 5u);
}

// Random rulers of every kind through the writer and the reader.
TEST_F(RulerRecords, RandomRulersRoundTrip) {
  // A fixed seed repeats the same rulers on each run, so a failing index can be reproduced.
  std::mt19937 rng(7);
  std::uniform_real_distribution<Single> coord(-500, 1500);
  std::uniform_int_distribution<int> byte(0, 255);
  TRulerMngr list;
  for (int i = 0; i < 40; ++i) {
    const TRect r{0, 0, 100 + int(rng() % 900), 100 + int(rng() % 900)};
    switch (i % 6) {
      case 0:
        list.createOnePointPers(r, false);
        break;
      case 1:
        list.createTwoPointPers(r, false);
        break;
      case 2:
        list.createThreePointPers(r, false);
        break;
      case 3: {
        list.createParallelRuler(false);
        auto* p = static_cast<TParallelData*>(list.getActiveData());
        p->setAngle(coord(rng) / 1000, false);
        p->setSnapWay(TParallelRulerSnapWay(rng() % 3), false);
        p->setSpace(Word(rng()), false);
        break;
      }
      case 4:
        list.createRadiantRuler(r, false);
        static_cast<TRadiantData*>(list.getActiveData())->setRulerPos({coord(rng), coord(rng)});
        break;
      default:
        list.createCircleRuler(r, false);
        static_cast<TCircleRulerData*>(list.getActiveData())->setAngle(coord(rng) / 1000, true);
        static_cast<TCircleRulerData*>(list.getActiveData())->endEdit();
        break;
    }
    TRulerData* a = list.getActiveData();
    a->setDens(Byte(byte(rng)));
    a->setVisible(rng() % 2 != 0);
    std::u16string title;
    for (int n = int(rng() % 9); n > 0; --n) title.push_back(char16_t(0x3041 + rng() % 80));
    a->setTitle(title);
  }
  TMemoryStream s;
  EXPECT_EQ(saveRulers(s, &list, nullptr), 40);
  EXPECT_EQ(saveRulerInfo(s, &list), 1);
  s.seek(0);
  TRulerMngr back;
  for (int i = 0; i < 40; ++i) {
    Byte head[8];
    ASSERT_TRUE(s.readAll(head, 8));
    ASSERT_EQ(loadRuler(s, &back, {1000, 800}, getLE32(head + 4), nullptr), 0) << i;
  }
  Byte head[8];
  // The rulers were read one after another without seeking, so this head is the list chunk's only
  // if each load stopped exactly at the end of its kind record.
  ASSERT_TRUE(s.readAll(head, 8));
  EXPECT_EQ(loadRulerInfo(s, &back), 0);
  EXPECT_EQ(back.activeIndex(), list.activeIndex());
  for (Integer i = 0; i < 40; ++i) {
    const TRulerData* x = list.getRulerData(i);
    const TRulerData* y = back.getRulerData(i);
    EXPECT_EQ(x->title(), y->title());
    EXPECT_EQ(x->rulerType(), y->rulerType());
    EXPECT_EQ(x->dens(), y->dens());
    EXPECT_EQ(x->visible(), y->visible());
    // Identifiers are not carried over by the file; a loaded ruler gets its own.
    EXPECT_NE(x->uniqueID(), y->uniqueID());
    EXPECT_EQ(y->index(), i);
    // Both buffers have the size of the largest record used here and start zeroed, so the shorter
    // records can be compared over the full size with equal tails.
    Byte rx[kPersRulerRecordSize] = {}, ry[kPersRulerRecordSize] = {};
    switch (x->rulerType()) {
      case typeRulerParallel:
        getParallelRulerRecord(x, reinterpret_cast<Byte(&)[14]>(rx));
        getParallelRulerRecord(y, reinterpret_cast<Byte(&)[14]>(ry));
        break;
      case typeRulerRadiation:
        getRadiantRulerRecord(x, reinterpret_cast<Byte(&)[14]>(rx));
        getRadiantRulerRecord(y, reinterpret_cast<Byte(&)[14]>(ry));
        break;
      case typeRulerCircle:
        getCircleRulerRecord(x, reinterpret_cast<Byte(&)[60]>(rx));
        getCircleRulerRecord(y, reinterpret_cast<Byte(&)[60]>(ry));
        break;
      default:
        getPersRulerRecord(x, rx);
        getPersRulerRecord(y, ry);
        break;
    }
    EXPECT_EQ(std::memcmp(rx, ry, sizeof rx), 0) << i;
  }
}

// A document file's chunk loop over ruler chunks, a list chunk and an event chunk, going on
// where loadRulerChunk says after a failed ruler chunk.
struct Loaded {
  Integer rulers = 0;
  // info is true only if the list chunk loaded with 0, which includes a matching ruler count;
  // events shows that the loop was still aligned on chunk heads at the end.
  bool info = false, events = false;
  std::vector<Byte> codes;
};

Loaded runChunks(const std::vector<Byte>& bytes) {
  Loaded out;
  TMemoryStream s(bytes);
  TRulerMngr list;
  while (s.position() + 8 <= s.size()) {
    const std::int64_t start = s.position();
    Byte head[8];
    s.readAll(head, 8);
    const Cardinal length = getLE32(head + 4);
    if (std::memcmp(head, "ZRLR", 4) == 0) {
      std::int64_t resume = 0;
      const Byte code = loadRulerChunk(s, &list, {500, 500}, start, length, nullptr, resume);
      out.codes.push_back(code);
      // Seeks even after success. The start plus 8 plus the length would land on the kind record,
      // which the length leaves out, so the position has to come from loadRulerChunk.
      s.seek(resume);
    } else if (std::memcmp(head, "ZRLI", 4) == 0) {
      out.info = loadRulerInfo(s, &list) == 0;
    } else {
      out.events = std::memcmp(head, "ZEVT", 4) == 0;
      // Other chunks are fully covered by their length, so it alone leads to the next head.
      s.seek(start + 8 + length);
    }
  }
  out.rulers = list.totalNum();
  return out;
}

TEST_F(RulerRecords, TheChunkLoopGoesOnPastFailedRulerChunks) {
  TParallelData good(false);
  good.setTitle(u"good");
  const std::vector<Byte> goodChunk = saved(good);

  std::vector<Byte> v1Wrong = saved(good);  // version 1 with a 14-byte record: 9
  putLE16(&v1Wrong[22], 1);
  std::vector<Byte> noRuler = saved(good);       // 69 on construction
  // 8 bytes of head, 20 counted by the length and 6 of kind record, the size written at offset 24.
  // The next chunk thus begins at 34, and the loop must resume there although the header itself is
  // too short.
  std::vector<Byte> shortLength(8 + 20 + 6, 0);  // length 20: 1
  std::memcpy(shortLength.data(), "ZRLR", 4);
  putLE32(&shortLength[4], 20);
  putLE32(&shortLength[12], typeRulerParallel);
  putLE16(&shortLength[24], 6);
  std::vector<Byte> odd = saved(good);  // a title area of 5 bytes: "go" in whole code units
  {
    // Keeps the 34-byte header, puts 5 title bytes in place of the 12-byte area and appends the
    // original 14-byte record. The length becomes 26 + 5 = 31, an area that is neither padded nor
    // a whole number of code units.
    std::vector<Byte> o(odd.begin(), odd.begin() + 34);
    putLE32(&o[4], 26 + 5);
    const Byte title[] = {'g', 0, 'o', 0, 0};
    o.insert(o.end(), title, title + 5);
    o.insert(o.end(), odd.end() - 14, odd.end());
    odd = o;
  }
  struct Case {
    const char* what;
    std::vector<Byte> chunk;
    Byte code;
    // Arms the allocation failure for the first ruler of the file; being used up there, it lets
    // the good ruler after it load.
    bool failAlloc;
  };
  for (const Case& c : {Case{"9", v1Wrong, 9, false}, Case{"69", noRuler, 69, true},
                        Case{"length 20", shortLength, 1, false}, Case{"odd", odd, 0, false}}) {
    std::vector<Byte> file = c.chunk;
    file.insert(file.end(), goodChunk.begin(), goodChunk.end());
    // The count is 2 when the first chunk loads and 1 when it fails. A mismatch would make
    // loadRulerInfo fail, so l.info also confirms that a failed chunk added no ruler.
    const Byte info[] = {'Z', 'R', 'L', 'I', 16, 0, 0, 0, Byte(c.code == 0 ? 2 : 1),
                         0,   0,   0,   0,   0,  0, 0, 0, 0,
                         0,   0,   0,   0,   0,  0};
    file.insert(file.end(), info, info + sizeof info);
    const Byte events[] = {'Z', 'E', 'V', 'T', 4, 0, 0, 0, 1, 2, 3, 4};
    file.insert(file.end(), events, events + sizeof events);
    if (c.failAlloc) g_failSize = sizeof(TParallelData);
    const Loaded l = runChunks(file);
    g_failSize = 0;
    ASSERT_EQ(l.codes.size(), 2u) << c.what;
    EXPECT_EQ(l.codes[0], c.code) << c.what;
    EXPECT_EQ(l.codes[1], 0) << c.what;
    EXPECT_EQ(l.rulers, c.code == 0 ? 2 : 1) << c.what;
    EXPECT_TRUE(l.info) << c.what;
    EXPECT_TRUE(l.events) << c.what;
  }
}

}  // namespace
}  // namespace vg
