/*
 * Fills a layer record header with defaults and, the other way round, applies a header to a layer
 * through its setters. The view position is set before the closing checkViewPos call, whose answer
 * is passed back.
 */
#include "layers/layerHeader.h"

#include <cstring>

#include "layers/layerData.h"

namespace vg {

SZlyHeader makeDefaultZlyHeader(sSize AImageSize) {
  SZlyHeader h{};
  h.flags = kZlyVisible;
  h.mode = LM_STD;
  h.trans = 255;
  h.imgSize = AImageSize;
  h.viewSize = AImageSize;
  // The fill colour comes as a word and is copied byte for byte, since bgCol is a colour struct.
  const Cardinal fill = getModeFillColor(LM_STD);
  sBGRA bg{};
  std::memcpy(&bg, &fill, sizeof fill);
  h.bgCol = bg;
  return h;
}

bool setLayerFromOlyHeader(CLayerData& ALayer, const SZlyHeader& AHeader,
                           const std::string* ATitle) {
  const Byte mode = AHeader.mode;
  ALayer.setMode(mode <= LM_PASSTHROUGH ? TLayerMode(mode) : LM_PASSTHROUGH);
  ALayer.setOpacity(AHeader.trans);
  // Copied out of the packed header first, so that the setter gets an aligned value.
  const TPoint pos = AHeader.viewPos;
  ALayer.setViewPos(pos);
  if (CBlockVMTC* img = ALayer.Image()) img->initColor = AHeader.bgCol;
  const Word flags = AHeader.flags;
  ALayer.setVisible((flags & kZlyVisible) != 0);
  ALayer.setMaskProtected((flags & kZlyMaskProtected) != 0);
  ALayer.ChangeUnderLyrClip(AHeader.underLyrClip != 0);
  ALayer.setLinkIndex(AHeader.linkID);
  ALayer.setLocked((flags & kZlyLocked) != 0);
  ALayer.SetEffectTone((flags & kZlyEffectTone) != 0);
  const Byte sheet = AHeader.sheetColor;
  ALayer.SetSheetColor(sheet <= lscCustomRGB ? TLayerSheetColor(sheet) : lscNone, 0);
  if (ATitle != nullptr) ALayer.setCaption(*ATitle);
  return ALayer.checkViewPos(false);
}

}  // namespace vg
