/*
 * Holds brush presets with their own copies of records, nib and icon, and finds the built-in icon
 * and type for a paint mode. Settings enter through setData, which also decides whether the preset
 * is enabled; copy and getData give nothing from a disabled one. The built-in icons come from a
 * store kept as a plain pointer that is not owned, so the store has to outlive its use here.
 */
#include "brush/penMethod.h"

#include <atomic>
#include <iterator>

#include "core/TrueCnvs.h"
#include "core/resample.h"

namespace vg {

namespace {

bool validImage(const TMTC* img) {
  return img != nullptr && img->isEnable() && img->Width() > 0 && img->Height() > 0;
}

const IBuiltinIconStore* g_iconStore = nullptr;

std::atomic<Integer> g_presetIdentity{0};

Integer nextPresetIdentity() {
  // Relaxed order is enough: identities only have to differ, and no other data is handed over
  // through the counter.
  return g_presetIdentity.fetch_add(1, std::memory_order_relaxed) + 1;
}

// Built-in picture index of each icon kind; -1: the spread icon of the other store.
// clang-format off
constexpr Integer kPenIconIndex[] = {
  /* piPencil */ 0, /* piEraser */ 3, /* piWaterColor */ 1, /* piAirBrush */ 5, /* piBlur */ 2,
  /* piFingerTip */ 6, /* piSpread */ -1, /* piBurn */ 7, /* piDodge */ 8,
};
// clang-format on
static_assert(std::size(kPenIconIndex) == piDodge + 1);

}  // namespace

CPenMethodObj::CPenMethodObj() : Fid(nextPresetIdentity()) {
  initPenRenderAttr(methodData.renderAttr);
  initStrokeParam(methodData.strokeParam);
}

CPenMethodObj::CPenMethodObj(const SPenMethodData& data) : CPenMethodObj() { setData(data); }

CPenMethodObj::~CPenMethodObj() = default;

Integer CPenMethodObj::setNewID() {
  const Integer old = Fid;
  Fid = nextPresetIdentity();
  return old;
}

bool CPenMethodObj::copy(const CPenMethodObj& source) {
  if (!source.FEnabled) return false;
  methodName = source.methodName;
  // The icon's result is not part of the return value. Nothing is rolled back either: when the
  // source has no nib, the name, icon and settings are already replaced while the nib held before
  // stays.
  setIcon(source.orgIconTC.get());
  const bool data = setData(source.methodData);
  const bool nib = setShape(source.shapeObj.get());
  return data && nib;
}

bool CPenMethodObj::getData(SPenMethodData& out) const {
  if (FEnabled) out = methodData;
  return FEnabled;
}

bool CPenMethodObj::getShape(SPenShapeData& out) const {
  return hasShape() && shapeObj->getData(out);
}

bool CPenMethodObj::attachShape(std::unique_ptr<CPenShapeObj> nib) {
  shapeObj = std::move(nib);
  return true;
}

bool CPenMethodObj::setShape(const CPenShapeObj* nib) {
  if (nib == nullptr) return false;
  if (!shapeObj) shapeObj = std::make_unique<CPenShapeObj>();
  return shapeObj->copy(*nib);
}

bool CPenMethodObj::setShape(const SPenShapeData& data) {
  if (!shapeObj) shapeObj = std::make_unique<CPenShapeObj>();
  shapeObj->clearImage();
  return shapeObj->setData(data);
}

bool CPenMethodObj::hasIcon() const {
  return validImage(orgIconTC.get()) && validImage(curIconTC.get());
}

bool CPenMethodObj::setData(const SPenRenderAttr* attr, const SPenRenderOpt* opt,
                            const SStrokeParam* stroke) {
  // Without attributes the preset is disabled, but its old records stay and the other two
  // arguments are ignored. A nil opt or stroke beside valid attributes leaves that part as it was.
  FEnabled = attr != nullptr;
  if (FEnabled) {
    methodData.renderAttr = *attr;
    if (opt) methodData.renderOpt = *opt;
    if (stroke) methodData.strokeParam = *stroke;
  }
  return FEnabled;
}

bool CPenMethodObj::setIcon(const TMTC* image) {
  // Both icons are freed before the image is read, so the image must not be one of this preset's
  // own.
  orgIconTC.reset();
  curIconTC.reset();
  if (!validImage(image)) return true;
  std::unique_ptr<TMTC> stored;
  if (image->Width() == kPenIconStoredSide && image->Height() == kPenIconStoredSide) {
    stored = std::make_unique<TMTC>(image);
  } else {
    const sSize side{kPenIconStoredSide, kPenIconStoredSide};
    stored = makeScaledTMTC(&side, image, false, true, 0);
  }
  if (!validImage(stored.get())) return false;
  const sSize shown{kPenIconSide, kPenIconSide};
  auto current = makeScaledTMTC(&shown, stored.get(), false, false, 0);
  if (!validImage(current.get())) return false;
  // The members are set only after both pictures are built, so a preset holds either both icons or
  // none.
  orgIconTC = std::move(stored);
  curIconTC = std::move(current);
  return true;
}

void setBuiltinIconStore(const IBuiltinIconStore* store) { g_iconStore = store; }

const TMTC* getBuiltinPenIcon(Integer index) {
  if (g_iconStore == nullptr || index < 0 || index > 8) return nullptr;
  return g_iconStore->penIcon(index);
}

const TMTC* getBuiltinIcon(Integer index) {
  return g_iconStore != nullptr ? g_iconStore->icon(index) : nullptr;
}

const TMTC* getPenMethodIcon(TPaintMode mode) {
  if (mode >= kPaintModeCount) return nullptr;
  const Integer index = kPenIconIndex[getPenMethodIconKind(mode)];
  // A burn mode, for example, has index 7 and reads the pen pictures; the spread kind has -1 and
  // reads icon 0 of the other set.
  return index < 0 ? getBuiltinIcon(0) : getBuiltinPenIcon(index);
}

bool getPenMethodPaintMode(TPaintMode& mode, const CPenMethodObj* preset) {
  if (preset == nullptr) return false;
  // The enabled state is not checked: a disabled preset answers from the attributes it holds, at
  // first those set by the constructor.
  return renderAttrToPaintMode(mode, preset->methodData.renderAttr);
}

Byte getPenMethodTypeOf(const CPenMethodObj* preset) {
  TPaintMode mode;
  if (!getPenMethodPaintMode(mode, preset)) return 255;
  return paintModeToPenMethodType(mode);
}

}  // namespace vg
