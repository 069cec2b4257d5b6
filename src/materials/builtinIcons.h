// The built-in pictures of the pen methods (pencil, watercolour brush, blur drop, eraser, air
// brush, fingertip, burn, dodge) and the spread icon: nine 32 × 32 24-bit BMP files compiled
// into the program, decoded once into upright images whose alpha is 0. Pen-method icon 4 is
// icon 2's image. The program hands the store to the brush engine with setBuiltinIconStore.
#pragma once

#include <memory>

#include "brush/penMethod.h"
#include "core/TrueCnvs.h"

namespace vg {

class TBuiltinIconStore final : public IBuiltinIconStore {
 public:
  // Decodes the pictures; a picture that cannot be decoded stays nil.
  TBuiltinIconStore();
  ~TBuiltinIconStore() override;

  // Pen-method icons 0..8; nil for any other index.
  const TMTC* penIcon(Integer index) const override;
  // The spread icon for 0; nil for any other index.
  const TMTC* icon(Integer index) const override;

 private:
  std::unique_ptr<TMTC> FSingle;
  std::unique_ptr<TMTC> FPens[9];  // index 4 stays nil: it reads index 2
};

// The program's store, decoded on first use.
const TBuiltinIconStore& builtinIconStore();

}  // namespace vg
