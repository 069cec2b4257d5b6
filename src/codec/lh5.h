// The LH5 block codec of the document files: LZ77 matching over a 2048-byte window with the
// literals, match lengths and match positions coded by static Huffman codes sent per block
// (the -lh5- bit stream of the LHA archiver with an 11-bit window and matches of 3..255 bytes).
// A stream carries no header, size or checksum: the caller stores the unpacked size.
//
// The decoder is also given the packed size and never reads past it; every malformed stream
// (incomplete or over-full code sets, bad counts, a match crossing the unpacked size, input
// running out) is a failed decode. The encoder finds the longest match at every position (the
// most recent of equally long ones; near the end of the input, measured on into what its text
// window holds past the end, then cut to the input) and decides with one step of lazy
// evaluation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/types.h"
#include "codec/stream.h"

namespace vg {

inline constexpr Integer kLh5DicBits = 11;
inline constexpr Integer kLh5DicSize = 1 << kLh5DicBits;  // 2048
inline constexpr Integer kLh5MaxMatch = 255;
inline constexpr Integer kLh5Threshold = 3;
inline constexpr Integer kLh5NC = 255 + kLh5MaxMatch + 2 - kLh5Threshold;  // 509
inline constexpr Integer kLh5NP = kLh5DicBits + 1;                         // 12
inline constexpr Integer kLh5NT = 16 + 3;                                  // 19
inline constexpr Integer kLh5PBit = 4;
inline constexpr Integer kLh5TBit = 5;
inline constexpr Integer kLh5CBit = 9;
// The decoder's window starts filled with this byte.
inline constexpr Byte kLh5WindowFill = 0x14;

class TLh5Decoder {
 public:
  // Decodes srcSize packed bytes into exactly dstSize bytes; 0, or -1 on a malformed stream
  // (the destination may then hold partial output).
  Integer decode(const Byte* src, std::size_t srcSize, Byte* dst, std::size_t dstSize);
};

// The most bytes a stream of packedSize bytes can unpack to. Every block head takes at least 52
// bits and must lie inside the input, and a block holds at most 65535 codes of at most 255
// bytes; a stated size above this is damaged and can be refused before anything is allocated.
std::uint64_t lh5MaxUnpacked(std::size_t packedSize);

inline constexpr std::size_t kLh5ReadPiece = 4096;

// Decodes a stream of a known unpacked size piece by piece, holding only the window and one
// piece, so that a reader can place the output as it arrives. After a failure (failed()) the
// rest of the output reads as zeros, as the whole-buffer decoder leaves it.
class TLh5Reader {
 public:
  TLh5Reader(const Byte* src, std::size_t srcSize, std::uint64_t size);
  ~TLh5Reader();
  TLh5Reader(const TLh5Reader&) = delete;
  TLh5Reader& operator=(const TLh5Reader&) = delete;

  // The next n (at most kLh5ReadPiece) bytes of output, valid until the next call.
  const Byte* next(std::size_t n);
  bool failed() const { return m_failed; }

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
  std::uint64_t m_size;
  std::uint64_t m_done = 0;
  std::size_t m_pos = 0;
  std::size_t m_taken = 0;
  bool m_failed = false;
};

class TLh5Encoder {
 public:
  // Packs src. Without a stream the output goes to *dst (a std::malloc block of *bufSize
  // bytes), which grows by 4096 bytes by reallocation whenever it is full and once more at
  // the end; with a stream *dst is a staging area written out whenever it is full and at the
  // end. Answers the number of bytes output, or -1 on failure (no memory, a short write).
  Integer encode(const Byte* src, std::size_t srcSize, Byte** dst, std::size_t* bufSize,
                 TStream* stream);
};

// 0, or 255 when the stream is malformed.
Byte lh5Decompress(const Byte* src, std::size_t srcSize, Byte* dst, std::size_t dstSize);
// The packed size, 0 on failure; *buf is a std::malloc block that may be replaced.
Cardinal lh5Compress(const Byte* src, std::size_t srcSize, Byte** buf, std::size_t* bufSize);
// The packed size written to the stream through the work buffer, 0 on failure.
Cardinal lh5CompressToStream(const Byte* src, std::size_t srcSize, Byte* work, std::size_t workSize,
                             TStream& stream);

// The plain forms of the codec, kept beside the fast ones above as their reference: the decoder
// with a separate window and a byte-at-a-time bit reader, the encoder searching at every
// position and writing a bit at a time. They accept and produce exactly the same bytes.
Byte lh5DecompressPlain(const Byte* src, std::size_t srcSize, Byte* dst, std::size_t dstSize);
Cardinal lh5CompressPlain(const Byte* src, std::size_t srcSize, Byte** buf, std::size_t* bufSize);

}  // namespace vg
