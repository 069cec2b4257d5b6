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

// Sides of a preset's stored icon and of the icon shown in the lists.
inline constexpr Integer kPenIconStoredSide = 128;
inline constexpr Integer kPenIconSide = 32;

class CPenMethodObj {
 public:
  // A disabled preset with a new identity (the first preset made gets 1), no nib, no icon.
  CPenMethodObj();
  // The same, then setData with the record's three parts.
  explicit CPenMethodObj(const SPenMethodData& data);
  ~CPenMethodObj();
  CPenMethodObj(const CPenMethodObj&) = delete;
  CPenMethodObj& operator=(const CPenMethodObj&) = delete;

  Integer ID() const { return Fid; }
  // A new identity from the counter; returns the previous one.
  Integer setNewID();
  const std::string& Name() const { return methodName; }
  void setName(const std::string& name) { methodName = name; }

  // Copies an enabled preset's name, icon, settings and nib; true when the settings and the
  // nib were copied (a source without nib counts as a failed nib copy).
  bool copy(const CPenMethodObj& source);
  // Copies the method data when the preset is enabled; returns the enabled state.
  bool getData(SPenMethodData& out) const;
  // True when the preset has an enabled nib.
  bool hasShape() const { return shapeObj && shapeObj->enable; }
  // The nib's records when hasShape.
  bool getShape(SPenShapeData& out) const;
  // Frees the nib held and takes the given one. True.
  bool attachShape(std::unique_ptr<CPenShapeObj> nib);
  // Copies the nib into the preset's own (made when missing); the copy's result, false for a
  // nil nib.
  bool setShape(const CPenShapeObj* nib);
  // The preset's own nib (made when missing) as an enabled standard nib of the records.
  bool setShape(const SPenShapeData& data);
  // True when both the stored and the shown icon images are valid.
  bool hasIcon() const;
  // Enabled when render attributes are given; the records given are stored. Returns the enabled
  // state.
  bool setData(const SPenRenderAttr* attr, const SPenRenderOpt* opt, const SStrokeParam* stroke);
  bool setData(const SPenMethodData& data) {
    return setData(&data.renderAttr, &data.renderOpt, &data.strokeParam);
  }
  // Drops the icons; a valid image becomes the 128 × 128 stored icon (a copy at that size, else
  // fitted in keeping its aspect, enlarged when smaller, on transparent black) and the 32 × 32
  // shown icon is fitted from it (only shrunk). True when no image is given or the build
  // succeeded.
  bool setIcon(const TMTC* image);
  bool enabled() const { return FEnabled; }
  bool isEnable() const { return FEnabled; }
  const TMTC* currentIcon() const { return curIconTC.get(); }
  const SPenRenderAttr& getRenderAttr() const { return methodData.renderAttr; }
  const SStrokeParam& getStrokeParam() const { return methodData.strokeParam; }

  std::string methodName;
  SPenMethodData methodData{};
  std::unique_ptr<CPenShapeObj> shapeObj;  // the nib, owned
  std::unique_ptr<TMTC> orgIconTC;         // the stored icon image, 128 × 128
  std::unique_ptr<TMTC> curIconTC;         // the shown icon, 32 × 32

 private:
  Integer Fid = 0;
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
