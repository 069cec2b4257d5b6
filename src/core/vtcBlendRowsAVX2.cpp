// The AVX2 forms of the blend rows. Only this file is built for AVX2 (see src/core/CMakeLists);
// it includes nothing from the engine but the packed arithmetic, whose code has internal
// linkage, so no AVX2 instruction reaches a function another file may call unasked.
#include "core/blendRowsVec.h"

namespace vg::vtcrows::vec {

#if defined(__AVX2__)
// Instantiating rowsOf here puts the Avx2 rows' code in this file; a build without AVX2 answers
// nullptr for every op instead.
const VecRows* avx2Rows(RowOp op) { return rowsOf<Avx2>(op); }

// Turns three planes of n values into n words, eight at a time. The result tells whether out was
// written: this form returns true, the one built without AVX2 false.
bool hcyWordsAVX2(const std::int32_t* h, const std::int32_t* c, const std::int32_t* y,
                  std::uint32_t* out, std::int32_t n) {
  std::int32_t j = 0;
  // With n = 19 the steps start at 0 and 8, leaving j = 16 and three values for the tail.
  for (; j + 8 <= n; j += 8) {
    auto at = [&](const std::int32_t* p) {
      // Unaligned loads, so the planes may start at any element.
      return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + j));
    };
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + j), hcyWords(at(h), at(c), at(y)));
  }
  if (j < n) {  // the last lanes through a padded step
    // The zeros fill the lanes past the end, so the eight-wide loads neither run beyond the
    // caller's arrays nor pick up indeterminate values.
    std::int32_t hp[8] = {}, cp[8] = {}, yp[8] = {};
    std::uint32_t op[8];
    for (std::int32_t k = 0; k < n - j; ++k) hp[k] = h[j + k], cp[k] = c[j + k], yp[k] = y[j + k];
    // Recurses only once: the loop takes all of n = 8, so the inner call has no tail.
    hcyWordsAVX2(hp, cp, yp, op, 8);
    // Copies back just the real lanes; out is never written past n.
    for (std::int32_t k = 0; k < n - j; ++k) out[j + k] = op[k];
  }
  return true;
}

// The destination colours come from b, ab and bg, so d is passed on as output only.
std::int32_t mixOverClearBaseAVX2(std::uint32_t* d, const std::uint32_t* b, std::uint32_t ab,
                                  std::uint32_t bg, const std::uint32_t* s, std::int32_t n,
                                  std::uint32_t a) {
  // Picks the template form once per call, keeping the test of ab out of the pixel loop.
  if (ab == 255)
    return rowSrcAlphaPlanesFrom<Avx2, MixStd>(OutRow{d}, DstOverClear<true>{b, ab, bg}, s, n, a);
  return rowSrcAlphaPlanesFrom<Avx2, MixStd>(OutRow{d}, DstOverClear<false>{b, ab, bg}, s, n, a);
}

std::int32_t mixOverClearBaseStreamedAVX2(std::uint32_t* d, std::uint32_t* blockOut,
                                          std::uint32_t* rowsOut, std::ptrdiff_t rowsStep,
                                          std::int32_t shift, const std::uint32_t* b,
                                          std::uint32_t ab, std::uint32_t bg,
                                          const std::uint32_t* s, std::int32_t n, std::uint32_t a,
                                          const std::uint32_t* ahead0,
                                          const std::uint32_t* ahead1) {
  // Generic because each output writer below is a type of its own.
  const auto draw = [&](const auto& out) {
    if (ab == 255)
      return rowSrcAlphaPlanesFrom<Avx2, MixStd>(out, DstOverClear<true>{b, ab, bg}, s, n, a);
    return rowSrcAlphaPlanesFrom<Avx2, MixStd>(out, DstOverClear<false>{b, ab, bg}, s, n, a);
  };
  if (rowsOut == nullptr)
    return draw(OutBlockStreamed<false>{d, blockOut, nullptr, 0, shift, ahead0, ahead1});
  // Blocks of edge 32 (1 << 5) get the shift as a compile-time constant; other sizes use the
  // run-time value.
  if (shift == 5)
    return draw(OutBlockStreamed<true, 5>{d, blockOut, rowsOut, rowsStep, shift, ahead0, ahead1});
  return draw(OutBlockStreamed<true>{d, blockOut, rowsOut, rowsStep, shift, ahead0, ahead1});
}
#else
const VecRows* avx2Rows(RowOp) { return nullptr; }
// Returns 0 with d untouched.
std::int32_t mixOverClearBaseAVX2(std::uint32_t*, const std::uint32_t*, std::uint32_t,
                                  std::uint32_t, const std::uint32_t*, std::int32_t,
                                  std::uint32_t) {
  return 0;
}
std::int32_t mixOverClearBaseStreamedAVX2(std::uint32_t*, std::uint32_t*, std::uint32_t*,
                                          std::ptrdiff_t, std::int32_t, const std::uint32_t*,
                                          std::uint32_t, std::uint32_t, const std::uint32_t*,
                                          std::int32_t, std::uint32_t, const std::uint32_t*,
                                          const std::uint32_t*) {
  return 0;
}
// Leaves out unwritten, so the result must be checked before out is read.
bool hcyWordsAVX2(const std::int32_t*, const std::int32_t*, const std::int32_t*, std::uint32_t*,
                  std::int32_t) {
  return false;
}
#endif

}  // namespace vg::vtcrows::vec
