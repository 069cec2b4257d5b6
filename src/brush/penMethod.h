// A brush preset as the brush settings read and write it (name, method records, nib, icon),
// the built-in pen-method icons, and the lookups from a preset to its paint mode and type.
// The brush preset lists and their set files build on CPenMethodObj; the icon store that
// decodes the built-in pictures hands them in through setBuiltinIconStore.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "brush/paintMode.h"
#include "brush/penParam.h"
#include "brush/penShape.h"
#include "brush/strokeParam.h"
#include "core/types.h"

namespace vg {

class TMTC;

#pragma pack(push, 1)
struct SPenRenderOpt {
  Byte enbGrad;  // as stored: non-zero is on
  Byte enbTone;
};

struct SPenMethodData {
  SPenRenderAttr renderAttr;
  SPenRenderOpt renderOpt;
  SStrokeParam strokeParam;
};
#pragma pack(pop)
static_assert(sizeof(SPenMethodData) == 70);
static_assert(offsetof(SPenMethodData, renderOpt) == 17);
static_assert(offsetof(SPenMethodData, strokeParam) == 19);

// Side of the standard preset icon.
inline constexpr Integer kPenIconSide = 32;

class CPenMethodObj {
 public:
  CPenMethodObj();
  ~CPenMethodObj();
  CPenMethodObj(const CPenMethodObj&) = delete;
  CPenMethodObj& operator=(const CPenMethodObj&) = delete;

  // Copies the method data when the preset is enabled; returns the enabled state.
  bool getData(SPenMethodData& out) const;
  // True when both the stored and the current icon images are valid.
  bool hasIcon() const;
  // Enabled when render attributes are given; the records given are stored. Returns the enabled
  // state.
  bool setData(const SPenRenderAttr* attr, const SPenRenderOpt* opt, const SStrokeParam* stroke);
  // Drops the icons; a valid image is copied (scaled to the standard icon size when it has
  // another) and the current icon built from it. True when no image is given or the build
  // succeeded.
  bool setIcon(const TMTC* image);
  bool enabled() const { return FEnabled; }
  const TMTC* currentIcon() const { return FCurIcon.get(); }

  std::string methodName;
  SPenMethodData methodData{};
  std::unique_ptr<CPenShapeObj> shapeObj;  // the nib, owned
  std::unique_ptr<TMTC> orgIconTC;         // the stored icon image

 private:
  std::unique_ptr<TMTC> FCurIcon;
  bool FEnabled = false;
};

// The icon store: nine built-in 32 × 32 pen-method pictures (pencil, water colour, blur,
// eraser, blur again, air brush, finger tip, burn, dodge) and the other built-in icons (0: the
// spread icon). Without a store every icon is nil.
class IBuiltinIconStore {
 public:
  virtual ~IBuiltinIconStore() = default;
  virtual const TMTC* penIcon(Integer index) const = 0;
  virtual const TMTC* icon(Integer index) const = 0;
};
void setBuiltinIconStore(const IBuiltinIconStore* store);
// Nil outside 0..8 or without a store.
const TMTC* getBuiltinPenIcon(Integer index);
const TMTC* getBuiltinIcon(Integer index);

// The built-in icon of a pen method; nil for a value outside the enumeration.
const TMTC* getPenMethodIcon(TPaintMode mode);
// The paint mode of a preset's render attributes; false, mode unchanged, for a nil preset or
// attributes without a paint mode.
bool getPenMethodPaintMode(TPaintMode& mode, const CPenMethodObj* preset);
// The pen-method type of the preset's paint mode; 255 when it has none.
Byte getPenMethodTypeOf(const CPenMethodObj* preset);

}  // namespace vg
