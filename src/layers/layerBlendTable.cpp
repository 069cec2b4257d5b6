#include "layers/layerBlendTable.h"

#include "layers/layerMngr.h"

namespace vg {

const SLayerParam* getLayerParam(Integer mode) {
  if (mode < 0 || mode >= LM_MAX_NUM) return nullptr;
  return &defaultLayerParamTable()[static_cast<std::size_t>(mode)];
}

void getLayerModeName(TLayerMode mode, std::string& name) {
  const SLayerParam* p = getLayerParam(mode);
  name = p != nullptr ? p->Name : std::string();
}

void maskImageWithModeColor(TMTC* image, TLayerMode mode) {
  if (image == nullptr) return;
  sBox box{};
  if (!image->getBox(&box)) return;
  image->maskImage(&box, 0x00FFFFFFu, getModeFillColor(mode));
}

// ---------------------------------------------------------------------------------------
// The layer list's own table

void CLayerMngr::SetLayerParamTable(Cardinal ABindVersion) {
  FBindVersion = ABindVersion;
  FLayerParamTable = defaultLayerParamTable();
  // Older documents and recordings composite with the routines they were made with.
  bindLayerParamTable(FLayerParamTable, ABindVersion);
  for (Integer i = 0; i < getLayerCount(); ++i) SetLayerMode(i, getLayer(i)->mode());
}

void CLayerMngr::SetLayerMode(Integer AIndex, TLayerMode AMode) {
  // A mode read from a damaged file must not index past the table.
  if (!chkIndex(AIndex) || AMode >= LM_MAX_NUM) return;
  const SLayerParam* rec = &FLayerParamTable[AMode];
  CLayerData* ld = getLayer(AIndex);
  ld->SetLayerParam(rec);
  if (ld->LayerType() == ltSetEnd && ld->LayerSetPair() != nullptr)
    ld->LayerSetPair()->SetLayerParam(rec);
}

}  // namespace vg
