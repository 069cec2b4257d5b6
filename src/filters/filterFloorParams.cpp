// The floor filter's textures, its last-used values and the repeat record.
#include <cmath>
#include <memory>

#include "core/TrueCnvs.h"
#include "core/scaleImage.h"
#include "document/flowImage.h"
#include "document/paper.h"
#include "filters/filterCommands.h"
#include "filters/filterCore.h"
#include "filters/floorFilters.h"

namespace vg {
namespace {

// Builds a floor record from the values last used and fills its textures, index 0 for the ceiling
// and 1 for the floor. A texture comes either from a kept image or from the work rectangle of the
// current picture, scaled to a fixed square. The size it was taken from is stored with it, because
// the kernel derives its texel scale from the two.
constexpr double kFloorPi = 3.14159265358979323846;

std::unique_ptr<TMTC> makeKeptTexture() {
  auto t = std::make_unique<TMTC>(kFloorTextureSide, kFloorTextureSide);
  for (Integer y = 0; y < kFloorTextureSide; ++y)
    for (Integer x = 0; x < kFloorTextureSide; ++x) t->seekPixel(x, y)->setWord(0);
  return t;
}

// Texture AIndex from the kept file texture.
bool keptToRecord(SFltFloor& ARecord, Integer AIndex, const TMTC& AKept, const Word ASize[2]) {
  TMTC* tc = ARecord.stex[AIndex].tc;
  if (tc == nullptr || !tc->Resize(AKept.Width(), AKept.Height())) return false;
  tc->copyPixels(&AKept);
  SFltFloorParam& f = ARecord.sfloor;
  (AIndex == 0 ? f.tex0w : f.tex1w) = ASize[0];
  (AIndex == 0 ? f.tex0h : f.tex1h) = ASize[1];
  return true;
}

}  // namespace

// The checks come before the first change, so a refused call leaves the record as it was. The
// image keeps its own size and ARect is stretched to fill it.
bool setFloorTexture(SFltFloor& ARecord, Integer AIndex, const TMTC* AImage, const sBox& ARect,
                     Integer ADpi, const std::u16string& APath) {
  SFltTexture& t = ARecord.stex[AIndex];
  if (t.tc == nullptr || AImage == nullptr || ARect.w < 1 || ARect.h < 1) return false;
  CScaleImageTMTC scaler(AImage, t.tc);
  const sBox dst{0, 0, t.tc->Width(), t.tc->Height()};
  scaler.scale(&ARect, &dst);
  t.dpi = ADpi;
  t.path = APath;
  SFltFloorParam& f = ARecord.sfloor;
  (AIndex == 0 ? f.tex0w : f.tex1w) = Word(ARect.w);
  (AIndex == 0 ? f.tex0h : f.tex1h) = Word(ARect.h);
  return true;
}

SFloor4Last gLastFloor4;
// Width first, then height, as keptToRecord reads them.
Word gKeptCeilingSize[2] = {256, 256};
Word gKeptFloorSize[2] = {256, 256};

// Built on the first call and owned by the static pointer, so callers must not free it.
TMTC& keptCeilingTexture() {
  static const std::unique_ptr<TMTC> t = makeKeptTexture();
  return *t;
}

TMTC& keptFloorTexture() {
  static const std::unique_ptr<TMTC> t = makeKeptTexture();
  return *t;
}

// On false the record is partly filled and not fit for use.
bool lastFloor4Param(SFltFloor& ARecord, const CFlt4Core& ARunner) {
  const SFloor4Last& v = gLastFloor4;
  const Integer dpi = ARunner.paper() != nullptr ? ARunner.paper()->PaperDPI() : 0;
  for (SFltTexture& t : ARecord.stex) {
    t.dpi = dpi;
    t.path.clear();
  }
  SFltFloorParam& f = ARecord.sfloor;
  // Must come before the assignments below, or it could overwrite them.
  initFltFloorParam(f);
  f.x = v.x + 50;
  // Maps -100..100 onto 0..skyheight: y = 0 with skyheight 200 gives 100, halfway between the
  // planes.
  f.y = Single((v.y + 100) * (double(v.skyheight) / 200));
  f.z = v.z + 50;
  f.head = Single(v.heading * kFloorPi / 180);
  f.pitch = Single(v.pitch * kFloorPi / 180);
  f.bank = 0;
  f.eye2scr = v.eye2scr;
  f.skyheight = v.skyheight;
  f.alpha = v.opacity;
  f.farcol = sBGRA::fromWord(v.fogColor);
  f.useOrgPic = v.keepLayer;
  f.clear = v.transparent;
  f.texEnbFlag = 0;
  f.texTypeFlag = 0;
  f.drawfar = v.infinite;
  f.version = 3;
  f.maxfar = Byte(v.distance);
  const TMTC* flow = ARunner.FlowImage() != nullptr ? ARunner.FlowImage()->getImage(0) : nullptr;
  const sRect& m = ARunner.maskRect();
  const sBox work{m.x0, m.y0, m.x1 - m.x0, m.y1 - m.y0};
  for (Integer i = 0; i < 2; ++i) {
    const bool on = i == 0 ? v.ceilingOn : v.floorOn;
    const bool file = i == 0 ? v.ceilingFromFile : v.floorFromFile;
    if (!on) continue;
    // Bit 0 is the ceiling and bit 1 the floor, as readFloorRecord tests them.
    f.texEnbFlag |= Byte(1 << i);
    if (file) {
      f.texTypeFlag |= Byte(1 << i);
      if (!keptToRecord(ARecord, i, i == 0 ? keptCeilingTexture() : keptFloorTexture(),
                        i == 0 ? gKeptCeilingSize : gKeptFloorSize))
        return false;
    } else {
      // The square is set first because setFloorTexture scales to the size the image already has.
      TMTC* tc = ARecord.stex[i].tc;
      if (tc == nullptr || !tc->Resize(kFloorTextureSide, kFloorTextureSide)) return false;
      // Without a picture flow is null, and setFloorTexture refuses it.
      if (!setFloorTexture(ARecord, i, flow, work, dpi, u"")) return false;
    }
  }
  return true;
}

bool filterFloor(IFilterWindow* AWindow, TFlowImage* AFlow, Integer ALayerIndex, bool AUseStored) {
  return runFilterCommand(filterRow(fiFloor), AWindow, AFlow, ALayerIndex, AUseStored);
}

}  // namespace vg
