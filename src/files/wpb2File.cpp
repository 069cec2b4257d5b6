// Importing an older layered picture (.wpb): the header, then per layer its head and its runs,
// decoded into one working image that is copied into the layer's block image.
#include "files/wpb2File.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>

#include "codec/chunkUtil.h"
#include "codec/stream.h"
#include "core/TrueCnvs.h"
#include "core/vtc.h"
#include "document/paper.h"
#include "files/paperFile.h"
#include "files/paperMessages.h"
#include "layers/layerData.h"
#include "platform/warning.h"

namespace vg {

namespace {

constexpr std::u16string_view kUnknownFormatText = u"未知の形式です";
constexpr char kMagic[4] = {'W', 'P', 'B', '2'};

// Runs: a count byte w, then for w < kFirstCopyCount one pixel written w times, else
// 255 - w pixels written as they are. A pixel is three bytes: red, green, blue.
constexpr Byte kFirstCopyCount = 125;
constexpr std::size_t kPixelBytes = 3;

// Where the decoded pixels go: the file's rows run from the picture's bottom row up, each left
// to right, and the image keeps its rows top row first, so the writer walks the image's rows
// from the last one upwards. It never writes past the picture's last pixel.
class RunWriter {
 public:
  explicit RunWriter(TMTC& image)
      : m_image(image),
        m_width(image.Width()),
        m_row(image.Height() - 1),
        m_at(image.seekPixel(0, m_row)),
        m_rowLeft(m_width),
        m_left(std::int64_t(m_width) * image.Height()) {}

  bool full() const { return m_left == 0; }

  void fill(sBGRA c, std::int64_t n) {
    n = std::min(n, m_left);
    while (n > 0) {
      const Integer k = static_cast<Integer>(std::min<std::int64_t>(n, m_rowLeft));
      std::fill_n(m_at, k, c);
      advance(k);
      n -= k;
    }
  }

  void copy(const Byte* src, std::int64_t n) {
    n = std::min(n, m_left);
    while (n > 0) {
      const Integer k = static_cast<Integer>(std::min<std::int64_t>(n, m_rowLeft));
      psBGRA d = m_at;
      for (Integer i = 0; i < k; ++i, src += kPixelBytes) d[i] = pixelAt(src);
      advance(k);
      n -= k;
    }
  }

  static sBGRA pixelAt(const Byte* p) { return sBGRA{p[2], p[1], p[0], 0}; }

 private:
  void advance(Integer k) {
    m_at += k;
    m_rowLeft -= k;
    m_left -= k;
    if (m_rowLeft == 0 && m_left > 0) {
      --m_row;
      m_at = m_image.seekPixel(0, m_row);
      m_rowLeft = m_width;
    }
  }

  TMTC& m_image;
  Integer m_width;
  Integer m_row;
  psBGRA m_at;
  Integer m_rowLeft;
  std::int64_t m_left;
};

// The data block of one layer is read in pieces of at most kDataPiece bytes, so that a large
// block needs no buffer of its own size; the buffer is refilled while it may hold less than the
// longest run.
constexpr std::size_t kDataPiece = std::size_t(256) << 10;
constexpr std::size_t kLongestRun = 1 + (255u - kFirstCopyCount) * kPixelBytes;
static_assert(kDataPiece > 2 * kLongestRun);

// Decodes the next run at data[pos] (size bytes in all) into out and moves pos past it; false,
// with nothing written, when the run's bytes reach past size.
bool decodeRun(const Byte* data, std::size_t size, std::size_t& pos, RunWriter& out) {
  const Byte w = data[pos];
  if (w < kFirstCopyCount) {
    if (size - pos - 1 < kPixelBytes) return false;
    out.fill(RunWriter::pixelAt(data + pos + 1), w);
    pos += 1 + kPixelBytes;
  } else {
    const std::size_t n = 255u - w;
    if (size - pos - 1 < n * kPixelBytes) return false;
    out.copy(data + pos + 1, static_cast<std::int64_t>(n));
    pos += 1 + n * kPixelBytes;
  }
  return true;
}

// Reads the size bytes of a layer's data and decodes their runs into the image from its first
// pixel until the picture is full or the data ends; a run whose bytes reach past the data ends
// it. Data left after the picture is full is skipped. False when the stream ends early.
bool readRuns(TStream& s, std::size_t size, TMTC& image) {
  const std::size_t room = std::min(size, kDataPiece);
  const auto buf = std::make_unique_for_overwrite<Byte[]>(std::max<std::size_t>(room, 1));
  RunWriter out(image);
  std::size_t unread = size, have = 0, pos = 0;
  while (!out.full()) {
    if (have - pos < kLongestRun && unread > 0) {
      std::memmove(buf.get(), buf.get() + pos, have - pos);
      have -= pos;
      pos = 0;
      const std::size_t n = std::min(room - have, unread);
      if (!s.readAll(buf.get() + have, n)) return false;
      have += n;
      unread -= n;
    }
    if (pos == have || !decodeRun(buf.get(), have, pos, out)) break;
  }
  return unread == 0 || s.seek(s.position() + static_cast<std::int64_t>(unread));
}

// Whether every pixel of the box holds one value, and which.
bool uniformBox(const TMTC& image, const sBox& box, Cardinal& value) {
  const Cardinal first = image.getColor(box.x, box.y);
  for (Integer j = 0; j < box.h; ++j) {
    const sBGRA* row = image.seekPixel(box.x, box.y + j);
    for (Integer i = 0; i < box.w; ++i)
      if (row[i].word() != first) return false;
  }
  value = first;
  return true;
}

// Copies the working image into a layer's block image at (0, 0) and gives back its uniform
// blocks, as a plain copy followed by shrinkMemory would: a whole uncommitted block whose
// pixels are all one value takes that value without being committed, another whole block is
// committed without being filled and copied, the edge blocks are copied (and released when
// uniform).
void copyIn(const TMTC& work, CBlockVMTC& image) {
  const Integer unit = image.BLOCK_UNIT;
  for (Integer by = 0; by < image.repSize.y; ++by)
    for (Integer bx = 0; bx < image.repSize.x; ++bx) {
      TPoint at{bx * unit, by * unit};
      sBox box{at.x, at.y, std::min(unit, work.Width() - at.x),
               std::min(unit, work.Height() - at.y)};
      if (box.w <= 0 || box.h <= 0) continue;
      psBlockPack pack = image.seekBlockBP(bx, by, false);
      if (pack != nullptr && !pack->commit && box.w == unit && box.h == unit) {
        Cardinal value = 0;
        if (uniformBox(work, box, value)) {
          pack->bgCol.setWord(value);
          continue;
        }
        // Every pixel of the block is copied: its memory need not be filled first.
        if (image.commitBlockForOverwrite(pack)) {
          TPoint origin{0, 0};
          blockView(pack)->copyArea(&work, &origin, &box);
          continue;
        }
      }
      image.bltFrom(&work, &at, &box, 255);
    }
  image.shrinkMemory(false);
}

std::int64_t bytesLeft(const TStream& s) {
  return std::max<std::int64_t>(0, s.size() - s.position());
}

// The import proper; the caller recomposites the document afterwards, whatever happened here.
Integer readWpb2(TStream& s, TPaper& paper, const std::string& name) {
  Byte h[kWpb2HeaderSize];
  const std::size_t got = s.read(h, sizeof h);
  if (got < sizeof kMagic || std::memcmp(h, kMagic, sizeof kMagic) != 0) {
    showWarning(kUnknownFormatText);
    return 0;
  }
  if (got < sizeof h) return 0;
  // Sizes from the file are checked before the working image or the document is made.
  const Cardinal width = getLE32(h + 8), height = getLE32(h + 12);
  const Cardinal side = static_cast<Cardinal>(std::min(kMaxPaperSide, paperFileSideLimit()));
  if (width < 1 || height < 1 || width > side || height > side) return 0;
  const Integer w = static_cast<Integer>(width), hgt = static_cast<Integer>(height);
  const Cardinal canvas = getLE32(h + 16);
  const Integer layers = Integer(h[20]) + 1;
  const Integer active = std::min<Integer>(h[21], layers - 1);

  // One working image for every layer, never cleared between them.
  auto work = std::make_unique<TMTC>(w, hgt);
  if (!work->isEnable()) return 0;

  if (!paper.eventEditCreate(name, paper.FlowImage(), w, hgt, 0, false, false)) return 0;
  paper.changePaperColor(canvas);
  CLayerMngr& lm = *paper.__getLayerMngr();
  lm.deleteLayer(0);
  lm.setTotalNumber(0);

  for (Integer i = 0; i < layers; ++i) {
    Byte head[kWpb2LayerHeadSize];
    if (!s.readAll(head, sizeof head)) return 0;
    const Byte mode = head[0];
    if (mode >= LM_MAX_NUM) return 0;
    const Cardinal size = getLE32(head + 7);
    if (std::int64_t(size) > bytesLeft(s)) return 0;

    const Integer at =
        paper.CreateLayer(i, w, hgt, static_cast<TLayerMode>(mode), head[1], head[2] != 0);
    if (at != i) return 0;
    lm.setDefaultCaption(at, 1);

    if (!readRuns(s, size, *work)) return 0;

    CLayerData& ld = *paper.getLayer(at);
    copyIn(*work, *ld.Image());
    paper.setOldMaskMode(at, static_cast<TLayerMode>(mode));
    ld.updateMipmapCaches(true);
    paper.updatePreview(at);
  }
  paper.EventLayerActive(paper.FlowImage(), active, emLayerImage);
  return 1;
}

}  // namespace

Integer importWpb2Stream(TStream& stream, TPaper& paper, const std::string& name) {
  Integer result = 0;
  try {
    result = readWpb2(stream, paper, name);
  } catch (...) {
    // An allocation failure (or any other exception) leaves a document the caller discards.
    result = 0;
  }
  try {
    paper.makeMergedImage();
  } catch (...) {
    result = 0;
  }
  return result;
}

Integer importWpb2File(TPaper& paper, const std::string& path) {
  if (!fileExists(path)) return 0;
  TFileStream f;
  if (!f.open(path, TFileStream::Mode::Read)) return 0;
  return importWpb2Stream(f, paper, path);
}

}  // namespace vg
