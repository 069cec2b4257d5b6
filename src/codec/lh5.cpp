#include "codec/lh5.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace vg {

namespace {

constexpr Integer NC = kLh5NC, NP = kLh5NP, NT = kLh5NT;
constexpr Integer NPT = NT;  // the larger of NT and NP
constexpr Integer kTreeLinks = 2 * NC - 1;

struct Lh5Error {};

// ---------------------------------------------------------------------------------------
// Decoder

// The plain bit reader: a 16-bit look-ahead refilled a byte at a time. Reading past the
// packed bytes fails, except for the look-ahead's own slack of up to three bytes of zeros.
class PlainBits {
 public:
  PlainBits(const Byte* src, std::size_t n) : m_begin(src), m_src(src), m_end(src + n) {}

  void start() { fillbuf(16); }
  // The bits taken out of the look-ahead so far, and whether they cover the whole input.
  std::uint64_t used() const {
    const std::uint64_t fetched = std::uint64_t(m_src - m_begin) + std::uint64_t(m_overrun);
    return 8 * fetched - 16 - std::uint64_t(m_bitcount);
  }
  bool exhausted() const { return used() >= 8 * std::uint64_t(m_end - m_begin); }
  Cardinal peek16() const { return m_bitbuf; }
  // Shifts n bits (0..16) out of the look-ahead and n new bits in.
  void fillbuf(Integer n) {
    m_bitbuf = static_cast<Word>(m_bitbuf << n);
    while (n > m_bitcount) {
      n -= m_bitcount;
      m_bitbuf = static_cast<Word>(m_bitbuf | (m_subbitbuf << n));
      if (m_src < m_end) {
        m_subbitbuf = *m_src++;
      } else {
        if (++m_overrun > 3) throw Lh5Error{};
        m_subbitbuf = 0;
      }
      m_bitcount = 8;
    }
    m_bitcount -= n;
    m_bitbuf = static_cast<Word>(m_bitbuf | (m_subbitbuf >> m_bitcount));
  }
  void finish() const {}

 private:
  const Byte* m_begin;
  const Byte* m_src;
  const Byte* m_end;
  Integer m_overrun = 0;
  Byte m_subbitbuf = 0;
  Integer m_bitcount = 0;
  Word m_bitbuf = 0;
};

// The fast bit reader: 32 to 63 bits ahead in a 64-bit word, refilled eight bytes at a time.
// It accepts exactly the streams the plain one does: the plain reader has fetched
// ceil((used + 16) / 8) bytes after using `used` bits, so it fails once more than
// 8 * size + 8 bits are used.
class FastBits {
 public:
  FastBits(const Byte* src, std::size_t n)
      : m_src(src), m_end(src + n), m_limit(8 * std::uint64_t(n) + 8) {}

  void start() { refill(); }
  Cardinal peek16() const { return static_cast<Cardinal>(m_bits >> 48); }
  void fillbuf(Integer n) {
    m_bits <<= n;
    m_count -= n;
    if (m_count < 32) refill();
  }
  void finish() const {
    if (used() > m_limit) throw Lh5Error{};
  }
  bool exhausted() const { return used() + 8 >= m_limit; }

 private:
  std::uint64_t used() const { return 8 * m_fetched - std::uint64_t(m_count); }

  // Tops the word up to at least 56 bits. The bits below the count are always either the
  // stream's next bits or zeros past its end, so overlapping loads agree.
  void refill() {
    if (m_end - m_src >= 8) {
      std::uint64_t w = 0;
      for (Integer i = 0; i < 8; ++i) w = w << 8 | m_src[i];
      m_bits |= w >> m_count;
      const Integer take = (63 - m_count) >> 3;
      m_src += take;
      m_fetched += std::uint64_t(take);
      m_count += 8 * take;
      return;
    }
    while (m_count <= 56) {
      const Byte b = m_src < m_end ? *m_src++ : Byte{0};
      m_bits |= std::uint64_t(b) << (56 - m_count);
      m_count += 8;
      ++m_fetched;
    }
    if (used() > m_limit) throw Lh5Error{};
  }

  const Byte* m_src;
  const Byte* m_end;
  std::uint64_t m_limit;
  std::uint64_t m_fetched = 0;
  std::uint64_t m_bits = 0;
  Integer m_count = 0;
};

// Copies a match of len bytes from dist (at most the bytes before o) back to o, writing up to
// seven bytes more past its end. A byte run is a fill; a shorter distance than eight is
// copied from the nearest multiple of it of at least eight once the first bytes are in place,
// so that every eight-byte chunk reads only bytes already written.
inline void copyMatch(Byte* o, std::size_t dist, std::size_t len) {
  if (dist == 1) {
    std::memset(o, o[-1], len);
    return;
  }
  std::size_t k = 0, step = dist;
  if (dist < 8) {
    step = dist * ((8 + dist - 1) / dist);
    const Byte* from = o - dist;
    for (; k < step - dist && k < len; ++k) o[k] = from[k];
  }
  const Byte* from = o - step;
  for (; k < len; k += 8) std::memcpy(o + k, from + k, 8);
}

// The block heads and code tables, over either bit reader. The fast form copies matches
// straight inside the destination (whose last 2048 bytes are the window); the plain form
// keeps the window apart, as the stream format describes it.
template <class Bits, bool kFast>
class Decoder {
 public:
  Decoder(const Byte* src, std::size_t n) : m_in(src, n) {}

  void run(Byte* dst, std::size_t size) {
    m_in.start();
    if constexpr (kFast)
      runFast(dst, size);
    else
      runPlain(dst, size);
    m_in.finish();
  }

 private:
  void runPlain(Byte* dst, std::size_t size) {
    std::fill(std::begin(m_text), std::end(m_text), kLh5WindowFill);
    std::size_t out = 0;
    Integer wpos = 0;
    while (out < size) {
      const Integer c = decodeC();
      if (c < 256) {
        dst[out++] = static_cast<Byte>(c);
        m_text[wpos] = static_cast<Byte>(c);
        wpos = (wpos + 1) & (kLh5DicSize - 1);
        continue;
      }
      const std::size_t len = static_cast<std::size_t>(c - 256 + kLh5Threshold);
      if (len > size - out) throw Lh5Error{};
      Integer from = (wpos - decodeP() - 1) & (kLh5DicSize - 1);
      for (std::size_t k = 0; k < len; ++k) {
        const Byte b = m_text[from];
        from = (from + 1) & (kLh5DicSize - 1);
        dst[out++] = b;
        m_text[wpos] = b;
        wpos = (wpos + 1) & (kLh5DicSize - 1);
      }
    }
  }

  // Works a block at a time on a local copy of the bit reader, which the compiler can keep in
  // registers across the stores into the destination.
  void runFast(Byte* dst, std::size_t size) {
    std::size_t out = 0;
    while (out < size) {
      if (m_blocksize == 0) readBlockHead();
      Bits in = m_in;
      Cardinal left = m_blocksize;
      while (left > 0 && out < size) {
        --left;
        const Integer c = decodeC(in);
        if (c < 256) {
          dst[out++] = static_cast<Byte>(c);
          continue;
        }
        const std::size_t len = static_cast<std::size_t>(c - 256 + kLh5Threshold);
        if (len > size - out) throw Lh5Error{};
        const std::size_t dist = static_cast<std::size_t>(decodeP(in)) + 1;  // 1..2048
        Byte* o = dst + out;
        if (dist > out) {
          // Reaches back before the first output byte, into the window's initial fill.
          for (std::size_t k = 0; k < len; ++k)
            o[k] = out + k >= dist ? dst[out + k - dist] : kLh5WindowFill;
        } else if (len + 8 <= size - out) {
          copyMatch(o, dist, len);
        } else {
          const Byte* from = o - dist;
          for (std::size_t k = 0; k < len; ++k) o[k] = from[k];
        }
        out += len;
      }
      m_blocksize = left;
      m_in = in;
    }
  }

 public:
  // Decodes into buf from pos on until pos reaches want or the stream's size (done counts
  // the bytes produced so far). buf holds the window's last 2048 bytes before pos, and room
  // for a match running past want.
  void runPiece(Byte* buf, std::size_t& pos, std::size_t want, std::uint64_t& done,
                std::uint64_t size) {
    if constexpr (kFast) {
      while (pos < want && done < size) {
        if (m_blocksize == 0) readBlockHead();
        Bits in = m_in;
        Cardinal left = m_blocksize;
        while (left > 0 && pos < want && done < size) {
          --left;
          const Integer c = decodeC(in);
          if (c < 256) {
            buf[pos++] = static_cast<Byte>(c);
            ++done;
            continue;
          }
          const std::size_t len = static_cast<std::size_t>(c - 256 + kLh5Threshold);
          if (len > size - done) throw Lh5Error{};
          const std::size_t dist = static_cast<std::size_t>(decodeP(in)) + 1;  // 1..2048
          copyMatch(buf + pos, dist, len);
          pos += len;
          done += len;
        }
        m_blocksize = left;
        m_in = in;
      }
      if (done == size) m_in.finish();
    }
  }
  void start() { m_in.start(); }

 private:
  Cardinal getbits(Integer n) {
    const Cardinal x = m_in.peek16() >> (16 - n);
    m_in.fillbuf(n);
    return x;
  }

  // Canonical table over the lengths; throws unless the lengths fill the code space exactly.
  void makeTable(Integer nchar, const Byte* bitlen, Integer tablebits, Word* table) {
    std::array<Cardinal, 17> count{};
    std::array<Cardinal, 18> start{};
    std::array<Cardinal, 17> weight{};
    for (Integer i = 0; i < nchar; ++i) {
      if (bitlen[i] > 16) throw Lh5Error{};
      count[bitlen[i]]++;
    }
    start[1] = 0;
    for (Integer i = 1; i <= 16; ++i) start[i + 1] = start[i] + (count[i] << (16 - i));
    if (start[17] != (1u << 16)) throw Lh5Error{};
    const Integer jutbits = 16 - tablebits;
    for (Integer i = 1; i <= tablebits; ++i) {
      start[i] >>= jutbits;
      weight[i] = 1u << (tablebits - i);
    }
    for (Integer i = tablebits + 1; i <= 16; ++i) weight[i] = 1u << (16 - i);
    Cardinal i = start[tablebits + 1] >> jutbits;
    const Cardinal k = 1u << tablebits;
    while (i < k) table[i++] = 0;
    Integer avail = nchar;
    const Cardinal mask = 1u << (15 - tablebits);
    for (Integer ch = 0; ch < nchar; ++ch) {
      const Integer len = bitlen[ch];
      if (len == 0) continue;
      const Cardinal nextcode = start[len] + weight[len];
      if (len <= tablebits) {
        for (Cardinal j = start[len]; j < nextcode; ++j) table[j] = static_cast<Word>(ch);
      } else {
        Cardinal kk = start[len];
        Word* p = &table[kk >> jutbits];
        for (Integer n = len - tablebits; n != 0; --n) {
          if (*p == 0) {
            if (avail >= kTreeLinks) throw Lh5Error{};
            m_right[avail] = m_left[avail] = 0;
            *p = static_cast<Word>(avail++);
          }
          p = (kk & mask) != 0 ? &m_right[*p] : &m_left[*p];
          kk <<= 1;
        }
        *p = static_cast<Word>(ch);
      }
      start[len] = nextcode;
    }
  }

  // Walks the tree below a table entry; j >= n names an inner node.
  Integer walk(Integer j, Integer n, Cardinal mask, Cardinal bits) {
    while (j >= n) {
      if (mask == 0 || j >= kTreeLinks) throw Lh5Error{};
      j = (bits & mask) != 0 ? m_right[j] : m_left[j];
      mask >>= 1;
    }
    return j;
  }

  void readPtLen(Integer nn, Integer nbit, Integer special) {
    const Integer n = static_cast<Integer>(getbits(nbit));
    if (n == 0) {
      const Integer c = static_cast<Integer>(getbits(nbit));
      if (c >= nn) throw Lh5Error{};
      std::fill(m_ptLen, m_ptLen + NPT, Byte{0});
      std::fill(std::begin(m_ptTable), std::end(m_ptTable), static_cast<Word>(c));
      return;
    }
    if (n > nn) throw Lh5Error{};
    Integer i = 0;
    while (i < n) {
      const Cardinal bits = m_in.peek16();
      Integer c = static_cast<Integer>(bits >> 13);
      if (c == 7) {
        Cardinal mask = 1u << 12;
        while ((mask & bits) != 0) {
          mask >>= 1;
          if (++c > 16) throw Lh5Error{};
        }
      }
      m_in.fillbuf(c < 7 ? 3 : c - 3);
      m_ptLen[i++] = static_cast<Byte>(c);
      if (i == special) {
        Integer z = static_cast<Integer>(getbits(2));
        if (i + z > nn) throw Lh5Error{};
        while (--z >= 0) m_ptLen[i++] = 0;
      }
    }
    while (i < nn) m_ptLen[i++] = 0;
    makeTable(nn, m_ptLen, 8, m_ptTable);
  }

  void readCLen() {
    const Integer n = static_cast<Integer>(getbits(kLh5CBit));
    if (n == 0) {
      const Integer c = static_cast<Integer>(getbits(kLh5CBit));
      if (c >= NC) throw Lh5Error{};
      std::fill(m_cLen, m_cLen + NC, Byte{0});
      std::fill(std::begin(m_cTable), std::end(m_cTable), static_cast<Word>(c));
      return;
    }
    if (n > NC) throw Lh5Error{};
    Integer i = 0;
    while (i < n) {
      const Cardinal bits = m_in.peek16();
      Integer c = walk(m_ptTable[bits >> 8], NT, 1u << 7, bits);
      m_in.fillbuf(m_ptLen[c]);
      if (c <= 2) {
        if (c == 0)
          c = 1;
        else if (c == 1)
          c = static_cast<Integer>(getbits(4)) + 3;
        else
          c = static_cast<Integer>(getbits(kLh5CBit)) + 20;
        if (i + c > NC) throw Lh5Error{};
        while (--c >= 0) m_cLen[i++] = 0;
      } else {
        m_cLen[i++] = static_cast<Byte>(c - 2);
      }
    }
    while (i < NC) m_cLen[i++] = 0;
    makeTable(NC, m_cLen, 12, m_cTable);
  }

  // A block starts inside the input and its head ends inside it (with the look-ahead's slack):
  // codes of no bits produce output without reading, so the heads alone bound what a stream
  // can unpack to (lh5MaxUnpacked).
  void readBlockHead() {
    if (m_in.exhausted()) throw Lh5Error{};
    m_blocksize = getbits(16);
    if (m_blocksize == 0) throw Lh5Error{};
    readPtLen(NT, kLh5TBit, 3);
    readCLen();
    readPtLen(NP, kLh5PBit, -1);
    m_in.finish();
  }

  Integer decodeC() {
    if (m_blocksize == 0) readBlockHead();
    --m_blocksize;
    return decodeC(m_in);
  }

  // One literal/length code from a bit reader (the decoder's own or a local copy of it).
  Integer decodeC(Bits& in) {
    const Cardinal bits = in.peek16();
    Integer j = m_cTable[bits >> 4];
    if (j >= NC) j = walk(j, NC, 1u << 3, bits);
    in.fillbuf(m_cLen[j]);
    return j;
  }

  Integer decodeP() { return decodeP(m_in); }

  Integer decodeP(Bits& in) {
    const Cardinal bits = in.peek16();
    Integer j = m_ptTable[bits >> 8];
    if (j >= NP) j = walk(j, NP, 1u << 7, bits);
    in.fillbuf(m_ptLen[j]);
    if (j > 1) {
      const Integer extra = j - 1;
      j = (1 << extra) + static_cast<Integer>(in.peek16() >> (16 - extra));
      in.fillbuf(extra);
    }
    return j;
  }

  Bits m_in;
  Byte m_text[kFast ? 1 : kLh5DicSize];
  Byte m_cLen[NC] = {};
  Byte m_ptLen[NPT] = {};
  Word m_left[kTreeLinks] = {};
  Word m_right[kTreeLinks] = {};
  Word m_cTable[4096] = {};
  Word m_ptTable[256] = {};
  Cardinal m_blocksize = 0;
};

template <class Bits, bool kFast>
Integer decodeWith(const Byte* src, std::size_t srcSize, Byte* dst, std::size_t dstSize) {
  if (dstSize == 0) return 0;
  if (src == nullptr || dst == nullptr) return -1;
  try {
    auto d = std::make_unique<Decoder<Bits, kFast>>(src, srcSize);
    d->run(dst, dstSize);
    return 0;
  } catch (...) {
    return -1;
  }
}

// ---------------------------------------------------------------------------------------
// Encoder

constexpr Integer kStageSize = 8192;
constexpr Integer kHashSize = 1 << 15;
// The encoder's text window: the input enters it kLh5DicSize bytes at a time at kTextLoad,
// over a first fill of spaces; when the position reaches kTextSlide, the kTextLoad bytes from
// kLh5DicSize move to the start and the next bytes are read to kTextLoad again. The bytes past
// the end of the input that a search compares are therefore spaces, or the bytes a later load
// left in place (those of kLh5DicSize positions before).
constexpr Integer kTextLoad = kLh5DicSize + kLh5MaxMatch;  // 2303
constexpr Integer kTextSlide = 2 * kLh5DicSize;            // 4096
constexpr Byte kTextFill = 0x20;

// The reference Huffman tree builder: leaves leave the heap in an order that gives the
// first ones the longest codes; lengths above 16 are folded back.
class TreeBuilder {
 public:
  // freq has room for 2n - 1 entries. Answers the root (a symbol when fewer than two are used).
  Integer make(Integer n, Word* freq, Byte* len, Word* code) {
    m_n = n;
    m_freq = freq;
    m_len = len;
    Integer avail = n;
    m_heapsize = 0;
    m_heap[1] = 0;
    for (Integer i = 0; i < n; ++i) {
      len[i] = 0;
      if (freq[i] != 0) m_heap[++m_heapsize] = static_cast<Word>(i);
    }
    if (m_heapsize < 2) {
      code[m_heap[1]] = 0;
      return m_heap[1];
    }
    for (Integer i = m_heapsize / 2; i >= 1; --i) downheap(i);
    m_sort.clear();
    Integer k = 0;
    do {
      const Integer i = m_heap[1];
      if (i < n) m_sort.push_back(static_cast<Word>(i));
      m_heap[1] = m_heap[m_heapsize--];
      downheap(1);
      const Integer j = m_heap[1];
      if (j < n) m_sort.push_back(static_cast<Word>(j));
      k = avail++;
      freq[k] = static_cast<Word>(freq[i] + freq[j]);
      m_heap[1] = static_cast<Word>(k);
      downheap(1);
      m_left[k] = static_cast<Word>(i);
      m_right[k] = static_cast<Word>(j);
    } while (m_heapsize > 1);
    makeLen(k);
    std::array<Word, 18> start{};
    for (Integer i = 1; i <= 16; ++i)
      start[i + 1] = static_cast<Word>((start[i] + m_lenCnt[i]) << 1);
    for (Integer i = 0; i < n; ++i) code[i] = start[len[i]]++;
    return k;
  }

 private:
  void downheap(Integer i) {
    const Word k = m_heap[i];
    Integer j;
    while ((j = 2 * i) <= m_heapsize) {
      if (j < m_heapsize && m_freq[m_heap[j]] > m_freq[m_heap[j + 1]]) ++j;
      if (m_freq[k] <= m_freq[m_heap[j]]) break;
      m_heap[i] = m_heap[j];
      i = j;
    }
    m_heap[i] = k;
  }

  void countLen(Integer i, Integer depth) {
    if (i < m_n) {
      m_lenCnt[std::min(depth, 16)]++;
      return;
    }
    countLen(m_left[i], depth + 1);
    countLen(m_right[i], depth + 1);
  }

  void makeLen(Integer root) {
    m_lenCnt.fill(0);
    countLen(root, 0);
    Cardinal cum = 0;
    for (Integer i = 16; i > 0; --i) cum += static_cast<Cardinal>(m_lenCnt[i]) << (16 - i);
    while (cum != (1u << 16)) {
      m_lenCnt[16]--;
      for (Integer i = 15; i > 0; --i) {
        if (m_lenCnt[i] != 0) {
          m_lenCnt[i]--;
          m_lenCnt[i + 1] += 2;
          break;
        }
      }
      --cum;
    }
    std::size_t s = 0;
    for (Integer i = 16; i > 0; --i)
      for (Integer k = m_lenCnt[i]; k > 0; --k) m_len[m_sort[s++]] = static_cast<Byte>(i);
  }

  Integer m_n = 0;
  Word* m_freq = nullptr;
  Byte* m_len = nullptr;
  Integer m_heapsize = 0;
  Word m_heap[NC + 1] = {};
  Word m_left[kTreeLinks] = {};
  Word m_right[kTreeLinks] = {};
  std::array<Integer, 17> m_lenCnt{};
  std::vector<Word> m_sort;
};

// The fast form searches only where a match is looked at (the positions passed inside a match
// are entered without a search, their results being unused), looks at one or two positions of
// each run of equal bytes in a chain instead of all of them (skipRun), compares eight bytes at
// a time and writes bits through a word; the plain form searches at every position and writes
// a bit at a time. Both give the same bytes.
template <bool kFast>
class Encoder {
 public:
  Encoder(Byte** dst, std::size_t* bufSize, TStream* stream)
      : m_dst(dst), m_bufSize(bufSize), m_stream(stream) {}

  void run(const Byte* src, std::size_t n) {
    m_src = src;
    m_n = n;
    m_head.assign(kHashSize, -1);
    m_prev.assign(kLh5DicSize, -1);
    m_stage[0] = 0;
    std::size_t pos = 0;
    Integer matchlen = 0, matchpos = 0;
    insert(pos, matchlen, matchpos);
    std::size_t remainder = n;
    if (static_cast<std::size_t>(matchlen) > remainder) matchlen = static_cast<Integer>(remainder);
    while (remainder > 0) {
      Integer lastlen = matchlen;
      const Integer lastpos = matchpos;
      ++pos;
      --remainder;
      insert(pos, matchlen, matchpos);
      if (static_cast<std::size_t>(matchlen) > remainder)
        matchlen = static_cast<Integer>(remainder);
      if (matchlen > lastlen || lastlen < kLh5Threshold) {
        output(src[pos - 1], 0);
      } else {
        output(static_cast<Cardinal>(lastlen + 256 - kLh5Threshold),
               static_cast<Cardinal>(static_cast<Integer>(pos) - lastpos - 2) & (kLh5DicSize - 1));
        if constexpr (kFast) {
          const std::size_t skipped = static_cast<std::size_t>(lastlen - 2);
          enterRange(pos + 1, pos + 1 + skipped);
          pos += skipped + 1;
          remainder -= skipped + 1;
          insert(pos, matchlen, matchpos);
        } else {
          while (--lastlen > 0) {
            ++pos;
            --remainder;
            insert(pos, matchlen, matchpos);
          }
        }
        if (static_cast<std::size_t>(matchlen) > remainder)
          matchlen = static_cast<Integer>(remainder);
      }
    }
    sendBlock();
    putbits(16, 0);
    finish();
  }

  std::size_t written() const { return m_total; }

 private:
  static Cardinal hash3(const Byte* p) {
    return ((Cardinal(p[0]) << 10) ^ (Cardinal(p[1]) << 5) ^ p[2]) & (kHashSize - 1);
  }

  // Keeps m_runStart at the first position of the run of equal bytes that holds pos; called
  // for every position in turn.
  void trackRun(std::size_t pos) {
    if constexpr (kFast) {
      if (pos == 0 || (pos < m_n && m_src[pos] != m_src[pos - 1])) m_runStart = pos;
      m_runStartAt[pos & (kLh5DicSize - 1)] = static_cast<std::ptrdiff_t>(m_runStart);
    }
  }

  // Enters position pos (with three bytes from it) into the hash chains without a search.
  void enterAt(std::size_t pos) {
    const Cardinal h = hash3(m_src + pos);
    m_prev[pos & (kLh5DicSize - 1)] = m_head[h];
    m_head[h] = static_cast<std::ptrdiff_t>(pos);
  }

  // Enters positions from..to-1 in turn; where they start three equal bytes of one run, they
  // share a hash and a run start, which stay in registers.
  void enterRange(std::size_t from, std::size_t to) {
    std::size_t pos = from;
    while (pos < to) {
      trackRun(pos);
      if (pos + kLh5Threshold > m_n) {
        ++pos;
        continue;
      }
      const Byte* p = m_src + pos;
      const Integer cap = static_cast<Integer>(
          std::min<std::size_t>({to - pos + 2, m_n - pos, std::size_t(kLh5MaxMatch)}));
      const Integer k = runLength(p, p[0], cap);
      if (k < kLh5Threshold) {
        enterAt(pos);
        ++pos;
        continue;
      }
      const std::size_t end = pos + static_cast<std::size_t>(k) - 2;
      const Cardinal h = hash3(p);
      const std::ptrdiff_t start = static_cast<std::ptrdiff_t>(m_runStart);
      std::ptrdiff_t head = m_head[h];
      for (std::size_t x = pos; x < end; ++x) {
        m_prev[x & (kLh5DicSize - 1)] = head;
        m_runStartAt[x & (kLh5DicSize - 1)] = start;
        head = static_cast<std::ptrdiff_t>(x);
      }
      m_head[h] = head;
      pos = end;
    }
  }

  // The number of equal leading bytes of a and b, at most maxLen.
  static Integer matchLength(const Byte* a, const Byte* b, Integer maxLen) {
    Integer k = 0;
    if constexpr (kFast) {
      for (; k + 8 <= maxLen; k += 8) {
        std::uint64_t x, y;
        std::memcpy(&x, a + k, 8);
        std::memcpy(&y, b + k, 8);
        if (x != y) {
          // Little-endian words: the lowest differing byte is the first one.
          if constexpr (std::endian::native == std::endian::little)
            return k + std::countr_zero(x ^ y) / 8;
          else
            break;
        }
      }
    }
    while (k < maxLen && a[k] == b[k]) ++k;
    return k;
  }

  // The byte the text window holds for input index i at or past the end of the input, while
  // position pos is searched (see kTextLoad).
  Byte textByteAt(std::size_t pos, std::size_t i) const {
    // The number of times the window has slid when pos is reached.
    const std::size_t slideAt = kTextSlide - kTextLoad;  // 1793
    std::size_t slides = pos < slideAt ? 0 : (pos - slideAt) / kLh5DicSize + 1;
    while (i >= m_n) {
      if (slides == 0) return kTextFill;
      // Loaded at kTextLoad or above by the last slide: what the load before left there.
      if (i >= slides * kLh5DicSize) i -= kLh5DicSize;
      --slides;
    }
    return m_src[i];
  }

  // The number of equal leading bytes of positions c and pos, at most the longest match, where
  // the comparison runs past the end of the input into what the text window holds there.
  Integer matchLengthAtEnd(std::size_t c, std::size_t pos) const {
    Integer k = 0;
    while (k < kLh5MaxMatch && textByteAt(pos, c + k) == textByteAt(pos, pos + k)) ++k;
    return k;
  }

  // The number of bytes equal to v from p on, at most maxLen.
  static Integer runLength(const Byte* p, Byte v, Integer maxLen) {
    Integer k = 0;
    const std::uint64_t vv = 0x0101010101010101ull * v;
    for (; k + 8 <= maxLen; k += 8) {
      std::uint64_t x;
      std::memcpy(&x, p + k, 8);
      if (x != vv) {
        if constexpr (std::endian::native == std::endian::little)
          return k + std::countr_zero(x ^ vv) / 8;
        else
          break;
      }
    }
    while (k < maxLen && p[k] == v) ++k;
    return k;
  }

  // Candidate c starts three equal bytes v, so it lies in a run of v from s to e, and the
  // chain holds every position from s to c one after the other (they share the hash). Of
  // them, x matches pos for min(e - x, r) bytes, or more when e - x == r, where r is the run
  // of v at pos (0 when pos holds another byte; r < 255 ends before the end of the input, and
  // at 255 every longer match is cut to 255 alike). Walking from c down to s the lengths grow
  // by one up to r, then stay at r: the first longest is c itself, or x = e - r, or the run's
  // oldest position in the window. Answers the next candidate to look at after c: one of those
  // (with skipAfter set and skipTo the chain past the run), or the chain past the run; and
  // c's own match length in k unless e - c == r.
  std::ptrdiff_t skipRun(std::ptrdiff_t c, std::ptrdiff_t oldest, Integer r, bool& skipAfter,
                         std::ptrdiff_t& skipTo, Integer& k) const {
    const std::ptrdiff_t s = m_runStartAt[static_cast<std::size_t>(c) & (kLh5DicSize - 1)];
    const std::ptrdiff_t lo = std::max(s, oldest);
    const std::ptrdiff_t past =
        s >= oldest ? m_prev[static_cast<std::size_t>(s) & (kLh5DicSize - 1)] : -1;
    if (r < kLh5Threshold) {
      k = r;
      return past;
    }
    const Integer fromC = runLength(m_src + c, m_src[c], r + 1);  // e - c, counted up to r + 1
    if (fromC != r) k = std::min(fromC, r);
    if (fromC >= r || c == lo) return past;
    skipAfter = true;
    skipTo = past;
    return std::max(c + fromC - r, lo);
  }

  // Inserts position pos and answers the longest earlier match (the most recent of equally
  // long ones) within the window; lengths below 3 are reported as 0. The match is measured up
  // to the longest match also where it runs past the end of the input (run() cuts it to the
  // input), so that of matches cut by the end, the one the text window continues longest wins.
  void insert(std::size_t pos, Integer& len, Integer& mpos) {
    len = 0;
    trackRun(pos);
    if (pos + kLh5Threshold > m_n) return;
    const Cardinal h = hash3(m_src + pos);
    const bool atEnd = m_n - pos < std::size_t(kLh5MaxMatch);
    const std::ptrdiff_t oldest = static_cast<std::ptrdiff_t>(pos) - (kLh5DicSize - 1);
    std::ptrdiff_t c = m_head[h];
    // Set when c was picked as the one candidate of its run worth measuring: the walk then goes
    // on at skipTo.
    bool skipAfter = false;
    std::ptrdiff_t skipTo = -1;
    Integer posRun = -1;  // the run of equal bytes at pos, measured when first needed
    while (c >= 0 && c >= oldest) {
      std::ptrdiff_t next = m_prev[static_cast<std::size_t>(c) & (kLh5DicSize - 1)];
      const Byte* a = m_src + c;
      const Byte* b = m_src + pos;
      Integer k = -1;  // c's match length, where already known
      if constexpr (kFast) {
        if (atEnd) {
        } else if (skipAfter) {
          next = skipTo;
          skipAfter = false;
        } else if (a[1] == a[0] && a[2] == a[0]) {
          // Up to one byte past the longest match, but never past the end of the input.
          if (posRun < 0)
            posRun = runLength(
                b, b[0], static_cast<Integer>(std::min<std::size_t>(kLh5MaxMatch + 1, m_n - pos)));
          next = skipRun(c, oldest, a[0] == b[0] ? std::min(posRun, kLh5MaxMatch) : 0, skipAfter,
                         skipTo, k);
        }
      }
      if (k >= 0) {
      } else if (atEnd) {
        k = matchLengthAtEnd(static_cast<std::size_t>(c), pos);
      } else {
        if (a[len] != b[len] && len > 0) {
          c = next;
          continue;
        }
        k = matchLength(a, b, kLh5MaxMatch);
      }
      if (k > len) {
        len = k;
        mpos = static_cast<Integer>(c);
        if (k == kLh5MaxMatch) break;
      }
      c = next;
    }
    if (len < kLh5Threshold) len = 0;
    m_prev[pos & (kLh5DicSize - 1)] = m_head[h];
    m_head[h] = static_cast<std::ptrdiff_t>(pos);
  }

  void output(Cardinal c, Cardinal p) {
    if ((m_outputMask >>= 1) == 0) {
      m_outputMask = 0x80;
      if (m_outputPos >= kStageSize - 24) {
        sendBlock();
        m_outputPos = 0;
      }
      m_cpos = m_outputPos++;
      m_stage[m_cpos] = 0;
    }
    m_stage[m_outputPos++] = static_cast<Byte>(c);
    m_cFreq[c]++;
    if (c >= 256) {
      m_stage[m_cpos] = static_cast<Byte>(m_stage[m_cpos] | m_outputMask);
      m_stage[m_outputPos++] = static_cast<Byte>(p >> 8);
      m_stage[m_outputPos++] = static_cast<Byte>(p);
      Integer bits = 0;
      while (p != 0) {
        p >>= 1;
        ++bits;
      }
      m_pFreq[bits]++;
    }
  }

  void countTFreq() {
    std::fill(std::begin(m_tFreq), std::end(m_tFreq), Word{0});
    Integer n = NC;
    while (n > 0 && m_cLen[n - 1] == 0) --n;
    Integer i = 0;
    while (i < n) {
      const Integer k = m_cLen[i++];
      if (k == 0) {
        Integer count = 1;
        while (i < n && m_cLen[i] == 0) {
          ++i;
          ++count;
        }
        if (count <= 2)
          m_tFreq[0] = static_cast<Word>(m_tFreq[0] + count);
        else if (count <= 18)
          m_tFreq[1]++;
        else if (count == 19) {
          m_tFreq[0]++;
          m_tFreq[1]++;
        } else
          m_tFreq[2]++;
      } else {
        m_tFreq[k + 2]++;
      }
    }
  }

  void writePtLen(Integer n, Integer nbit, Integer special) {
    while (n > 0 && m_ptLen[n - 1] == 0) --n;
    putbits(nbit, static_cast<Cardinal>(n));
    Integer i = 0;
    while (i < n) {
      const Integer k = m_ptLen[i++];
      if (k <= 6)
        putbits(3, static_cast<Cardinal>(k));
      else
        putbits(k - 3, (1u << (k - 3)) - 2);
      if (i == special) {
        while (i < 6 && m_ptLen[i] == 0) ++i;
        putbits(2, static_cast<Cardinal>(i - 3) & 3);
      }
    }
  }

  void writeCLen() {
    Integer n = NC;
    while (n > 0 && m_cLen[n - 1] == 0) --n;
    putbits(kLh5CBit, static_cast<Cardinal>(n));
    Integer i = 0;
    while (i < n) {
      const Integer k = m_cLen[i++];
      if (k == 0) {
        Integer count = 1;
        while (i < n && m_cLen[i] == 0) {
          ++i;
          ++count;
        }
        if (count <= 2) {
          for (Integer j = 0; j < count; ++j) putbits(m_ptLen[0], m_ptCode[0]);
        } else if (count <= 18) {
          putbits(m_ptLen[1], m_ptCode[1]);
          putbits(4, static_cast<Cardinal>(count - 3));
        } else if (count == 19) {
          putbits(m_ptLen[0], m_ptCode[0]);
          putbits(m_ptLen[1], m_ptCode[1]);
          putbits(4, 15);
        } else {
          putbits(m_ptLen[2], m_ptCode[2]);
          putbits(kLh5CBit, static_cast<Cardinal>(count - 20));
        }
      } else {
        putbits(m_ptLen[k + 2], m_ptCode[k + 2]);
      }
    }
  }

  void encodeP(Cardinal p) {
    Cardinal c = 0;
    for (Cardinal q = p; q != 0; q >>= 1) ++c;
    putbits(m_ptLen[c], m_ptCode[c]);
    if (c > 1) putbits(static_cast<Integer>(c - 1), p & (0xFFFFu >> (17 - c)));
  }

  void sendBlock() {
    Integer root = m_tree.make(NC, m_cFreq, m_cLen, m_cCode);
    const Cardinal size = m_cFreq[root];
    putbits(16, size);
    if (root >= NC) {
      countTFreq();
      root = m_tree.make(NT, m_tFreq, m_ptLen, m_ptCode);
      if (root >= NT) {
        writePtLen(NT, kLh5TBit, 3);
      } else {
        putbits(kLh5TBit, 0);
        putbits(kLh5TBit, static_cast<Cardinal>(root));
      }
      writeCLen();
    } else {
      putbits(kLh5TBit, 0);
      putbits(kLh5TBit, 0);
      putbits(kLh5CBit, 0);
      putbits(kLh5CBit, static_cast<Cardinal>(root));
    }
    root = m_tree.make(NP, m_pFreq, m_ptLen, m_ptCode);
    if (root >= NP) {
      writePtLen(NP, kLh5PBit, -1);
    } else {
      putbits(kLh5PBit, 0);
      putbits(kLh5PBit, static_cast<Cardinal>(root));
    }
    Integer pos = 0;
    Cardinal flags = 0;
    for (Cardinal i = 0; i < size; ++i) {
      if (i % 8 == 0)
        flags = m_stage[pos++];
      else
        flags <<= 1;
      if ((flags & 0x80) != 0) {
        const Cardinal c = m_stage[pos++] + 256u;
        putbits(m_cLen[c], m_cCode[c]);
        Cardinal k = Cardinal(m_stage[pos++]) << 8;
        k += m_stage[pos++];
        encodeP(k);
      } else {
        const Cardinal c = m_stage[pos++];
        putbits(m_cLen[c], m_cCode[c]);
      }
    }
    std::fill(std::begin(m_cFreq), std::end(m_cFreq), Word{0});
    std::fill(std::begin(m_pFreq), std::end(m_pFreq), Word{0});
  }

  // The rightmost n bits (0..16) of x, most significant first.
  void putbits(Integer n, Cardinal x) {
    if constexpr (kFast) {
      m_acc = (m_acc << n) | (x & ((1u << n) - 1));
      m_accBits += n;
      while (m_accBits >= 8) {
        m_accBits -= 8;
        putByte(static_cast<Byte>(m_acc >> m_accBits));
      }
    } else {
      for (Integer i = n - 1; i >= 0; --i) {
        m_acc = static_cast<Byte>((m_acc << 1) | ((x >> i) & 1u));
        if (++m_accBits == 8) {
          putByte(static_cast<Byte>(m_acc));
          m_acc = 0;
          m_accBits = 0;
        }
      }
    }
  }

  void putByte(Byte b) {
    if (m_count == *m_bufSize) flushFull();
    (*m_dst)[m_count++] = b;
    ++m_total;
  }

  void flushFull() {
    if (m_stream != nullptr) {
      if (m_stream->write(*m_dst, m_count) != m_count) throw Lh5Error{};
      m_count = 0;
    } else {
      grow();
    }
  }

  void grow() {
    const std::size_t n = *m_bufSize + 4096;
    void* p = std::realloc(*m_dst, n);
    if (p == nullptr) throw std::bad_alloc();
    *m_dst = static_cast<Byte*>(p);
    *m_bufSize = n;
  }

  // A partial last byte is dropped.
  void finish() {
    if (m_count == 0) return;
    if (m_stream != nullptr) {
      if (m_stream->write(*m_dst, m_count) != m_count) throw Lh5Error{};
      m_count = 0;
    } else {
      grow();
    }
  }

  Byte** m_dst;
  std::size_t* m_bufSize;
  TStream* m_stream;
  std::size_t m_count = 0;
  std::size_t m_total = 0;
  // Bits not yet output: the low m_accBits bits of m_acc (a bit at a time in the plain form).
  std::uint64_t m_acc = 0;
  Integer m_accBits = 0;

  const Byte* m_src = nullptr;
  std::size_t m_n = 0;
  std::vector<std::ptrdiff_t> m_head, m_prev;
  // The first position of the run of equal bytes holding pos, and the same for the window's
  // positions (fast form only).
  std::size_t m_runStart = 0;
  std::ptrdiff_t m_runStartAt[kLh5DicSize] = {};

  Byte m_stage[kStageSize] = {};
  Integer m_outputPos = 0;
  Cardinal m_outputMask = 0;
  Integer m_cpos = 0;
  Word m_cFreq[2 * NC - 1] = {};
  Word m_pFreq[2 * NP - 1] = {};
  Word m_tFreq[2 * NT - 1] = {};
  Byte m_cLen[NC] = {};
  Byte m_ptLen[NPT] = {};
  Word m_cCode[NC] = {};
  Word m_ptCode[NPT] = {};
  TreeBuilder m_tree;
};

template <bool kFast>
Integer encodeWith(const Byte* src, std::size_t srcSize, Byte** dst, std::size_t* bufSize,
                   TStream* stream) {
  if (dst == nullptr || bufSize == nullptr || (srcSize > 0 && src == nullptr)) return -1;
  try {
    if (*dst == nullptr || *bufSize == 0) {
      if (stream != nullptr) return -1;
      *bufSize = 0;
    }
    auto e = std::make_unique<Encoder<kFast>>(dst, bufSize, stream);
    e->run(src, srcSize);
    const std::size_t n = e->written();
    return n > 0x7FFFFFFF ? -1 : static_cast<Integer>(n);
  } catch (...) {
    return -1;
  }
}

}  // namespace

Integer TLh5Decoder::decode(const Byte* src, std::size_t srcSize, Byte* dst, std::size_t dstSize) {
  return decodeWith<FastBits, true>(src, srcSize, dst, dstSize);
}

std::uint64_t lh5MaxUnpacked(std::size_t packedSize) {
  // 52 bits: the block size, and single-symbol code-length, literal/length and position codes.
  const std::uint64_t heads = (8 * std::uint64_t(packedSize) + 8) / 52;
  return heads * 0xFFFF * kLh5MaxMatch;
}

struct TLh5Reader::Impl {
  Impl(const Byte* src, std::size_t n) : dec(src, n) {}
  Decoder<FastBits, true> dec;
  // The window's last 2048 bytes, the piece and room for a match running past it.
  Byte buf[kLh5DicSize + kLh5ReadPiece + kLh5MaxMatch + 8];
};

TLh5Reader::TLh5Reader(const Byte* src, std::size_t srcSize, std::uint64_t size) : m_size(size) {
  try {
    if (src == nullptr) throw Lh5Error{};
    m_impl = std::make_unique<Impl>(src, srcSize);
    std::fill(m_impl->buf, m_impl->buf + kLh5DicSize, kLh5WindowFill);
    m_pos = kLh5DicSize;
    if (size > 0) m_impl->dec.start();
  } catch (...) {
    m_failed = true;
  }
}

TLh5Reader::~TLh5Reader() = default;

const Byte* TLh5Reader::next(std::size_t n) {
  static const Byte zeros[kLh5ReadPiece] = {};
  if (n > kLh5ReadPiece || m_impl == nullptr) return zeros;
  Byte* buf = m_impl->buf;
  if (m_taken > 0) {
    std::memmove(buf, buf + m_taken, m_pos - m_taken);
    m_pos -= m_taken;
    m_taken = 0;
  }
  const std::size_t want = kLh5DicSize + n;
  if (!m_failed) {
    try {
      m_impl->dec.runPiece(buf, m_pos, want, m_done, m_size);
    } catch (...) {
      m_failed = true;
    }
  }
  // What a failed or finished stream did not deliver reads as zeros.
  if (m_pos < want) {
    std::memset(buf + m_pos, 0, want - m_pos);
    m_pos = want;
  }
  m_taken = n;
  return buf + kLh5DicSize;
}

Integer TLh5Encoder::encode(const Byte* src, std::size_t srcSize, Byte** dst, std::size_t* bufSize,
                            TStream* stream) {
  return encodeWith<true>(src, srcSize, dst, bufSize, stream);
}

Byte lh5Decompress(const Byte* src, std::size_t srcSize, Byte* dst, std::size_t dstSize) {
  return TLh5Decoder().decode(src, srcSize, dst, dstSize) == 0 ? 0 : 255;
}

Cardinal lh5Compress(const Byte* src, std::size_t srcSize, Byte** buf, std::size_t* bufSize) {
  const Integer n = TLh5Encoder().encode(src, srcSize, buf, bufSize, nullptr);
  return n < 0 ? 0 : static_cast<Cardinal>(n);
}

Cardinal lh5CompressToStream(const Byte* src, std::size_t srcSize, Byte* work, std::size_t workSize,
                             TStream& stream) {
  Byte* p = work;
  std::size_t size = workSize;
  const Integer n = TLh5Encoder().encode(src, srcSize, &p, &size, &stream);
  return n < 0 ? 0 : static_cast<Cardinal>(n);
}

}  // namespace vg

namespace vg {

Byte lh5DecompressPlain(const Byte* src, std::size_t srcSize, Byte* dst, std::size_t dstSize) {
  return decodeWith<PlainBits, false>(src, srcSize, dst, dstSize) == 0 ? 0 : 255;
}

Cardinal lh5CompressPlain(const Byte* src, std::size_t srcSize, Byte** buf, std::size_t* bufSize) {
  const Integer n = encodeWith<false>(src, srcSize, buf, bufSize, nullptr);
  return n < 0 ? 0 : static_cast<Cardinal>(n);
}

}  // namespace vg
