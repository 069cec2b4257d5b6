// A small fixed set of helper threads that composites the bands of one box side by side.
//
// The helpers are made once (on the first composite that wants them) and then sleep between
// composites; no thread is made per frame. One composite at a time has them: a second caller
// meanwhile (the merge thread while the window composites, or the other way round) is told so
// and composites its bands alone. The caller takes bands too, as helper 0; the others take the
// next band as they come free. Each helper has band buffers of its own, one pair per level,
// kept between composites and transparent white between uses, as the walk leaves them.
#pragma once

#include "core/TrueCnvs.h"
#include "core/exUtils.h"
#include "core/types.h"

namespace vg {

class TCompositeBands {
 public:
  // One band: ctx as given, the helper running it (0: the caller) and the band's number.
  using Job = void (*)(void* ctx, Integer helper, Integer band);

  // How many threads one composite may use, the caller counted (1: every band on the caller).
  // The default is the machine's hardware threads, at most kMaxThreads.
  static Integer threads();
  // Tests and benchmarks: 0 puts back the default. Only while no composite runs.
  static void setThreads(Integer n);
  static constexpr Integer kMaxThreads = 8;
  // Below this many pixels a round of bands stays on the caller: waking the helpers costs more
  // than they save on a small box (a dab's repaint). Tests and benchmarks may change it (-1: the
  // default).
  static Int64 minPixels();
  static void setMinPixels(Int64 n);
  static constexpr Int64 kDefaultMinPixels = Int64{1} << 18;

  // Runs job(ctx, helper, k) for every k in [0, count) and returns when all have ended;
  // false, with nothing run, when only one thread is allowed, count is below 2 or another
  // composite has the helpers. The caller waits only for bands a helper took: a helper the
  // system wakes late, after the caller and the others took every band, takes no part. An
  // exception from a band reaches the caller after the others; bands not begun by then are
  // not run.
  static bool tryRun(Integer count, Job job, void* ctx);

  // Helper h's clipping or set buffer at the level, at least w x h pixels. Only for the helper
  // running a band (h >= 1) while its composite runs.
  static TMTC* clipBuffer(Integer h, Integer level, Integer w, Integer rows);
  static TMTC* setBuffer(Integer h, Integer level, Integer w, Integer rows);
};

}  // namespace vg
