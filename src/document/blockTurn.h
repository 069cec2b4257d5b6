// The quarter turn of a sparse layer image block by block: a destination block whose source
// blocks are all uncommitted with one colour stays uncommitted with that colour, any other is
// committed and filled from at most two source blocks. The same pixels as the plain per-pixel
// CBlockVMTC::rot90 (the tests hold one to the other).
#pragma once

#include "core/vtc.h"

namespace vg {

// dst must be src's height x width with src's block edge and no committed block. False (dst
// partly written) when a block cannot be committed.
bool turnBlockImage90(const CBlockVMTC& src, CBlockVMTC& dst, bool right);

}  // namespace vg
