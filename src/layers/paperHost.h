// What the mask records and the thumbnail need of the document they belong to. The document
// object implements it; tests bring their own.
#pragma once

#include "core/TrueCnvs.h"
#include "core/types.h"

namespace vg {

class CMaskMngr;

class IPaperHost {
 public:
  virtual ~IPaperHost() = default;
  // The paper's width and height.
  virtual sSize paperSize() const = 0;
  // The document's mask list; nil when it has none.
  virtual CMaskMngr* maskMngr() = 0;
  // The merged (composited) view image of a mipmap level: 0 full size .. 4, each level half the
  // size of the one above; nil when it cannot be had.
  virtual const TMTC* GetMergedImage(Integer level) = 0;
};

}  // namespace vg
