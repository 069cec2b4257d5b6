// The seed fill engine of the previous bucket fill and magic wand: grows the region of colours
// near a key colour span by span from a seed point, with a queue of pending seed points of
// fixed capacity, and writes graded coverage (at least 1 per region pixel) into an 8-bit
// channel, which it finally makes hard-edged or anti-aliased.
//
// Nearness is the squared RGB distance to the key against limitVal (the commands pass
// 2 * tolerance², so a tolerance of 0 keeps the default 10). A pixel is done when its coverage
// byte is non-zero (or, with a selection, its selection byte is 0). The clip rectangle is
// half-open. The queue is a ring of `capacity` points: a point that finds it full sets
// `overflow` and is lost, and the fill stops at the next point taken.
#pragma once

#include <vector>

#include "core/channel.h"
#include "core/types.h"

namespace vg {

class TMTC;
class CBlockVCH;

// The queue capacity the commands use.
inline constexpr Integer kSeedFillQueuePoints = 8192;

class CSeedFillCore {
 public:
  explicit CSeedFillCore(Integer capacity);
  virtual ~CSeedFillCore() = default;
  CSeedFillCore(const CSeedFillCore&) = delete;
  CSeedFillCore& operator=(const CSeedFillCore&) = delete;

  // Fills from seed; a limit above 0 replaces limitVal. False for a seed outside the clip
  // rectangle, a failed prepare or a fill that set no coverage; true after an overflow, with
  // the coverage left unfinished.
  bool start(TPoint seed, Integer limit);

  sRect clipRect;
  Integer limitVal = 10;
  bool useAntiAlias = false;
  bool overflow = false;

 protected:
  struct SSpan {
    Integer x0 = 0, x1 = 0;
  };
  virtual bool isDone(Integer x, Integer y) = 0;
  virtual void fillSpan(Integer x, Integer y, Integer count) = 0;
  virtual Integer colorDistance(Integer x, Integer y) = 0;
  virtual bool finishFill() = 0;
  virtual bool isInLimit(Integer x, Integer y) {
    return Cardinal(colorDistance(x, y)) <= Cardinal(limitVal);
  }
  virtual void scanLine(Integer y, const SSpan& span);
  virtual Integer expandSpan(TPoint& seed, SSpan& span);
  virtual bool prepare(TPoint) { return true; }

  bool push(TPoint p);
  bool inside(Integer x, Integer y) const {
    return x >= clipRect.x0 && x < clipRect.x1 && y >= clipRect.y0 && y < clipRect.y1;
  }

 private:
  std::vector<TPoint> ring_;
  std::size_t head_ = 0, count_ = 0;
};

class CSeedFillTC : public CSeedFillCore {
 public:
  // The clip rectangle is kept inside the image and the coverage channel.
  CSeedFillTC(Integer capacity, const TMTC* image, TChannel* coverage, const sRect& clip);

 protected:
  bool isDone(Integer x, Integer y) override;
  void fillSpan(Integer x, Integer y, Integer count) override;
  Integer colorDistance(Integer x, Integer y) override;
  bool finishFill() override;
  bool prepare(TPoint seed) override;

  const sBGRA& pixel(Integer x, Integer y) const;

  const TMTC* imageTC;
  TChannel* maskTC;
  sBGRA keyColor{};
};

class CSeedFillTCWithAlpha : public CSeedFillTC {
 public:
  CSeedFillTCWithAlpha(Integer capacity, const TMTC* image, TChannel* coverage, const sRect& clip);

  sBGRA bgColor = sBGRA::fromWord(0x00FFFFFF);
  bool bAlpha = false;

 protected:
  Integer colorDistance(Integer x, Integer y) override;
  bool prepare(TPoint seed) override;
};

class CSeedFillTCWithMask : public CSeedFillTCWithAlpha {
 public:
  CSeedFillTCWithMask(Integer capacity, const TMTC* image, TChannel* coverage, const sRect& clip,
                      TPoint selectOffset, const CBlockVCH* selection);

 protected:
  bool isDone(Integer x, Integer y) override;

  TPoint selectOfs;
  const CBlockVCH* selectTC;
};

}  // namespace vg
