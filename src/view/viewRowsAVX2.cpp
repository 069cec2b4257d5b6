// The AVX2 forms of the view blits' packed interiors. Only this file is built for AVX2 (see
// src/view/CMakeLists.txt); it includes nothing from the engine but the packed
// arithmetic, whose code has internal linkage, so no AVX2 instruction reaches a function another
// file may call unasked.
#include "view/viewRowsVec.h"

namespace vg::viewrows {

#if defined(__AVX2__)
const Forms* avx2Forms() { return formsOf<Avx2>(); }
#else
const Forms* avx2Forms() { return nullptr; }
#endif

}  // namespace vg::viewrows
