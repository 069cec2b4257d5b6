// The AVX-512 forms of the blend rows (the separable modes; the hue-based ones stay with their
// AVX2 rows). Only this file is built for AVX-512 (see src/core/CMakeLists); like the AVX2 one
// it includes nothing from the engine but the packed arithmetic, whose code has internal
// linkage, so no AVX-512 instruction reaches a function another file may call unasked.
// GCC 12 reports the deliberately undefined start value of the AVX-512 intrinsics' masked forms
// (_mm512_undefined_*) as uninitialised wherever they are inlined; the code is not at fault.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include "core/blendRowsVec.h"

namespace vg::vtcrows::vec {

#if defined(__AVX512BW__)
const VecRows* avx512Rows(RowOp op) { return rowsOf<Avx512>(op); }
#else
const VecRows* avx512Rows(RowOp) { return nullptr; }
#endif

}  // namespace vg::vtcrows::vec

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
