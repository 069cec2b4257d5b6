// The lighting filter: an ambient colour and lightness over the working rectangle plus the
// light of one lamp above the image (a point, warm or spot light). The light models compute one
// lamp's colour at a pixel; the filter's kernel and the lighting dialog's views both draw with
// them.
#pragma once

#include <cstdint>
#include <memory>

#include "base/types.h"
#include "document/filterRecords.h"
#include "filters/filterParams.h"

namespace vg {

class TPaper;
class TFlowImage;
class IFilterWindow;

// A point light: its colour at full strength, its place and height in pixels of the frame it
// was set up in, and the reciprocal of its radius.
class TLight4 {
 public:
  TLight4() = default;
  virtual ~TLight4() = default;
  TLight4(const TLight4&) = delete;
  TLight4& operator=(const TLight4&) = delete;

  // cos(d * pi / 2) squared.
  virtual Single DistanceFilter(Single d) const;
  // The per-light constants for a frame of X x Y pixels.
  virtual void SetParam(const SFltLight& ALight, Integer X, Integer Y);
  // The light's contribution at pixel (X, Y) of the frame; false (and 0) where it does not reach.
  virtual bool CalcPixel(Integer& R, Integer& G, Integer& B, Integer X, Integer Y) const;

  Single FR = 0, FG = 0, FB = 0;
  Single FX = 0, FY = 0, FZ = 0;
  Single FRange = 0;
};

// A light along an axis, lighting a cone: FW negative points down into the image; FWide is
// 1 / (1 - cos(half the opening)).
class TDirLight4 : public TLight4 {
 public:
  void SetParam(const SFltLight& ALight, Integer X, Integer Y) override;
  bool CalcPixel(Integer& R, Integer& G, Integer& B, Integer X, Integer Y) const override;
  // The fall-off at distance d (0..1 of the radius) and cone position a (0 on the axis, 1 on
  // the edge).
  virtual Single Filter(Single ADistance, Single ADotProduct) const = 0;

  Single FU = 0, FV = 0, FW = -1;
  Single FWide = 0;
};

class TWarmLight : public TDirLight4 {
 public:
  Single Filter(Single ADistance, Single ADotProduct) const override;
};

class TSpotLight : public TDirLight4 {
 public:
  Single Filter(Single ADistance, Single ADotProduct) const override;
};

// The model of the light's kind set up for an X x Y frame; nil for an unknown kind.
std::unique_ptr<TLight4> createLight4(const SFltLight& ALight, Integer X, Integer Y);
// The fall-offs as plain functions (the models call them).
Single lightDistanceFilter(Single d);
Single warmLightFilter(Single ADistance, Single ADotProduct);
Single spotLightFilter(Single ADistance, Single ADotProduct);

// The ambient shift of one colour byte: byte * lightness / 100 - 255 (the division truncating).
std::int64_t ambientShift(Byte AByte, Integer ALightness);

// The record's light when it is one the kernel can use: a header of count 1 or more, each 56
// bytes, at least 56 behind data, a known kind and finite place and angles.
bool readLightRecord(const sFltObjComplex& ARecord, SFltLight& ALight);

// The record is a complex header (length 54) whose data holds one SFltLight; data0 the ambient
// colour, data1 the lightness (-100..100).
bool kernelLighting(sFlt4Params* param, const void* obj, Integer len);
// The same written out through the virtual models one pixel at a time: the reference.
bool kernelLightingPlain(sFlt4Params* param, const void* obj, Integer len);

// The last values the dialog accepted (start-up: the point light's defaults at the centre).
struct SLighting4Last {
  Cardinal ambient = 0xFFFFFEC7u;
  Integer lightness = 0;
  Integer kind = flkPoint;
  Integer power = 300;
  Cardinal color = 0xFFFCF9E9u;
  Integer range = 100;
  Single posx = 0.5f, posy = 0.5f;
  Integer posz = 50;
  Integer heading = 0;  // negated, as recorded
  Integer tilt = 0;
  Integer diffuse = 0;
  bool preview = true;
};
extern SLighting4Last gLastLighting4;
// The light the repeat command uses and the header pointing at it (the row's record).
extern SFltLight gLastLighting4Light;
extern sFltObjComplex gLastLighting4Record;
// The header and light from the last values; always true.
bool lastLighting4Param(sFltObjComplex& ARecord, SFltLight& ALight);

bool filterLighting(IFilterWindow* AWindow, TFlowImage* AFlow, Integer ALayerIndex,
                    bool AUseStored);
// The replay entry (code 74): the header's light run without dialog, recorded with APush.
bool eventFilterLighting(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, void* AObject,
                         bool APush, const sFltObjComplex& ARecord);

}  // namespace vg
