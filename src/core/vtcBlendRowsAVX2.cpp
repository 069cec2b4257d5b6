// The AVX2 forms of the blend rows. Only this file is built for AVX2 (see src/core/CMakeLists);
// it includes nothing from the engine but the packed arithmetic, whose code has internal
// linkage, so no AVX2 instruction reaches a function another file may call unasked.
#include "core/blendRowsVec.h"

namespace vg::vtcrows::vec {

#if defined(__AVX2__)
const VecRows* avx2Rows(RowOp op) { return rowsOf<Avx2>(op); }
#else
const VecRows* avx2Rows(RowOp) { return nullptr; }
#endif

}  // namespace vg::vtcrows::vec
