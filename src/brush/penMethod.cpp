#include "brush/penMethod.h"

#include <iterator>

#include "core/TrueCnvs.h"
#include "core/resample.h"

namespace vg {

namespace {

bool validImage(const TMTC* img) {
  return img != nullptr && img->isEnable() && img->Width() > 0 && img->Height() > 0;
}

const IBuiltinIconStore* g_iconStore = nullptr;

// Built-in picture index of each icon kind; -1: the spread icon of the other store.
// clang-format off
constexpr Integer kPenIconIndex[] = {
  /* piPencil */ 0, /* piEraser */ 3, /* piWaterColor */ 1, /* piAirBrush */ 5, /* piBlur */ 2,
  /* piFingerTip */ 6, /* piSpread */ -1, /* piBurn */ 7, /* piDodge */ 8,
};
// clang-format on
static_assert(std::size(kPenIconIndex) == piDodge + 1);

}  // namespace

CPenMethodObj::CPenMethodObj() : shapeObj(std::make_unique<CPenShapeObj>()) {
  initStrokeParam(methodData.strokeParam);
}
CPenMethodObj::~CPenMethodObj() = default;

bool CPenMethodObj::getData(SPenMethodData& out) const {
  if (FEnabled) out = methodData;
  return FEnabled;
}

bool CPenMethodObj::hasIcon() const {
  return validImage(orgIconTC.get()) && validImage(FCurIcon.get());
}

bool CPenMethodObj::setData(const SPenRenderAttr* attr, const SPenRenderOpt* opt,
                            const SStrokeParam* stroke) {
  if (attr) {
    FEnabled = true;
    methodData.renderAttr = *attr;
  }
  if (opt) methodData.renderOpt = *opt;
  if (stroke) methodData.strokeParam = *stroke;
  return FEnabled;
}

bool CPenMethodObj::setIcon(const TMTC* image) {
  orgIconTC.reset();
  FCurIcon.reset();
  if (image == nullptr) return true;
  if (!validImage(image)) return false;
  std::unique_ptr<TMTC> stored;
  if (image->Width() == kPenIconSide && image->Height() == kPenIconSide) {
    stored = std::make_unique<TMTC>(image);
  } else {
    stored = std::make_unique<TMTC>(kPenIconSide, kPenIconSide);
    if (validImage(stored.get()) && !scaleImageToTMTC(stored.get(), image, false, 0))
      stored.reset();
  }
  if (!validImage(stored.get())) return false;
  auto current = std::make_unique<TMTC>(stored.get());
  if (!validImage(current.get())) return false;
  orgIconTC = std::move(stored);
  FCurIcon = std::move(current);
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
  return index < 0 ? getBuiltinIcon(0) : getBuiltinPenIcon(index);
}

bool getPenMethodPaintMode(TPaintMode& mode, const CPenMethodObj* preset) {
  if (preset == nullptr) return false;
  return renderAttrToPaintMode(mode, preset->methodData.renderAttr);
}

Byte getPenMethodTypeOf(const CPenMethodObj* preset) {
  TPaintMode mode;
  if (!getPenMethodPaintMode(mode, preset)) return 255;
  return paintModeToPenMethodType(mode);
}

}  // namespace vg
