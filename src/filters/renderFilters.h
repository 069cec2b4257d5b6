// The seeded render filters: the plasma generators, clouds, clouds 2 and plasma, clouds and
// rocks, the colour halftone, noise and diffuse. Each pattern is a pure function of the seed its
// record carries, and every draw is spent in a fixed order over the whole working rectangle, so a
// preview of any part, the applied step and a replay give the same bytes. Each filter has its
// kernel (filling its row of the filter table), a plain transcription where the kernel has a
// faster form, its menu command, its replay entry and the last-used values its repeat reads;
// the dialogs live above. Recorded values are outside input: a record the kernel cannot honour
// is refused before anything is written.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "base/types.h"
#include "core/exUtils.h"
#include "core/pixelPut.h"
#include "document/filterRecords.h"
#include "filters/filterParams.h"
#include "filters/filterThreads.h"

namespace vg {

class TPaper;
class TFlowImage;
class IFilterWindow;
class CFlt4Core;
class TChannel;
class TMTC;

// ---- Plasma generators ----

// One 8-bit channel of a diamond-square pattern on a wrap-around grid whose sides are the
// powers of two at least the requested size. A grid that cannot be allocated throws
// std::bad_alloc before anything is written.
class TPlasma {
 public:
  TPlasma();
  virtual ~TPlasma();
  TPlasma(const TPlasma&) = delete;
  TPlasma& operator=(const TPlasma&) = delete;

  // The whole generation (AWidth, AHeight at least 1; roughness 0 or more); the channel stays
  // the generator's. A 1 x 1 request answers the single start point.
  TChannel* Generate(Integer AWidth, Integer AHeight, Cardinal ASeed, Single ARandValue);
  TChannel* Channel1() const { return FChannel1.get(); }
  const sSize& GridSize() const { return FSize; }
  Integer FirstSkip() const { return FFirstSkip; }

 protected:
  virtual void DiamondStep();
  virtual void SquareStep();
  virtual void InitCorners(Integer AWidth, Integer AHeight, Cardinal ASeed, Single ARandValue);

  // Grid size, masks, first step, channels and the start amplitude.
  void beginGrid(Integer AWidth, Integer AHeight, Cardinal ASeed, Single ARandValue);
  // The four start points in their order.
  std::array<TPoint, 4> startPoints() const {
    return {{{0, 0}, {FSize.x / 2, 0}, {0, FSize.y / 2}, {FSize.x / 2, FSize.y / 2}}};
  }
  // Each channel resized to the grid (throws std::bad_alloc when one cannot be).
  virtual void resizeChannels();
  // The draw of one new point: clamp(draw + (sum of four + 2) / 4).
  Byte newValue(Cardinal ASum);
  // Calls AStep (x0, y0, x1, y1) for every square of the current step, rows outer.
  template <class Step>
  void forEachSquare(Step AStep) const {
    const Integer s = FSkip, nx = FSize.x / s, ny = FSize.y / s;
    for (Integer i = 0; i < ny; ++i)
      for (Integer j = 0; j < nx; ++j) {
        const Integer x0 = j * s, y0 = i * s;
        AStep(x0, y0, (x0 + s) & FMask.x, (y0 + s) & FMask.y);
      }
  }
  void diamondChannel(TChannel& ACh, Integer x0, Integer y0, Integer x1, Integer y1);
  void topChannel(TChannel& ACh, Integer x0, Integer y0, Integer x1);
  void leftChannel(TChannel& ACh, Integer x0, Integer y0, Integer y1);
  void startPoint(TChannel& ACh, Integer x, Integer y);

  std::unique_ptr<TChannel> FChannel1;
  SRand FRand{};
  Integer FSkip = 0;
  Integer FHalf = 0;
  TPoint FMask{};
  sSize FSize{};
  Integer FRandValue = 0;
  Integer FFirstSkip = 0;
};

// Three channels from one sequence of draws: blue, green and red of the plasma filter.
class TPlasma3 : public TPlasma {
 public:
  TPlasma3();
  ~TPlasma3() override;
  TChannel* Channel2() const { return FChannel2.get(); }
  TChannel* Channel3() const { return FChannel3.get(); }

 protected:
  void DiamondStep() override;
  void SquareStep() override;
  void InitCorners(Integer AWidth, Integer AHeight, Cardinal ASeed, Single ARandValue) override;
  void resizeChannels() override;

  std::unique_ptr<TChannel> FChannel2;
  std::unique_ptr<TChannel> FChannel3;
};

// Makes the next ACount grid allocations of the generators fail (tests of the failure path).
void injectPlasmaAllocFaults(Integer ACount);

// ---- Clouds, clouds 2 and plasma (sFltObj4) ----
// Clouds: colour A data0, colour B data1, seed data2, roughness x 256 data3.w0, blend mode
// data3.b2 (0..22), opacity data3.b3. Plasma: seed data0, monochrome data1.b0, roughness x 256
// data1.w1, blend mode data2.b0, opacity data2.b1.

// The put of a blend mode (0..22) by the layer's lock: the layer mode's brush put, the normal
// modes over the colour's alpha (raising the pixel's) when the lock is off.
fptrPixelPut4core fltBlendPut(bool ALocked, Integer AMode);
bool kernelCloud(sFlt4Params* param, const void* obj, Integer len);
bool kernelPlasma(sFlt4Params* param, const void* obj, Integer len);
// The same pixels through per-pixel reads of the pattern and the layer: the reference.
bool kernelCloudPlain(sFlt4Params* param, const void* obj, Integer len);
bool kernelPlasmaPlain(sFlt4Params* param, const void* obj, Integer len);

// The record of the clouds commands: the palette's colours, a new seed, roughness 1, the mode
// (bmStandard or bmDifference), full opacity.
void makeCloudRecord(sFltObj4& ARecord, Integer AMode);

// The plasma dialog's last-used values (start-up: colour, contrast 100, standard mode,
// opacity 100, preview on).
struct SPlasma4Last {
  bool monochrome = false;
  Integer contrast = 100;
  Integer mode = 1;
  Integer opacity = 100;
  bool preview = true;
};
extern SPlasma4Last gLastPlasma4;
// The plasma record from the last-used values with a new seed; always true.
bool lastPlasma4Param(sFltObj4& ARecord);

bool filterCloud(IFilterWindow* AWindow, TFlowImage* AFlow, Integer ALayerIndex, bool AUseStored);
bool filterCloud2(IFilterWindow* AWindow, TFlowImage* AFlow, Integer ALayerIndex, bool AUseStored);
bool filterPlasma(IFilterWindow* AWindow, TFlowImage* AFlow, Integer ALayerIndex, bool AUseStored);
bool eventFilterCloud(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, void* AObject,
                      bool APush, const sFltObj4& ARecord);
bool eventFilterPlasma(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, void* AObject,
                       bool APush, const sFltObj4& ARecord);

// ---- Clouds and rocks (sFltObj6) ----
// Colour A data0 (tile byte or level 255), colour B data1 (0), seed data2, tile width data3.w0
// and height data3.w1, contrast data4.w0 (0 paints nothing), softness data4.w1 (0 clouds,
// 1..100 rocks).

// The octave grids' divisors of the tile size and the octave amplitudes' divisors.
extern const Integer cloudOctaveDivisor[6];
extern const Single cloudOctaveWeight[6];
// The side of an octave's grid: the tile side over the divisor, at least 1.
Integer cloudOctaveSide(Integer ASize, Integer AOctave);
// The grid's bytes: successive draws, row 0 first (the channel resized to u x v; throws
// std::bad_alloc when it cannot be).
void fillRandomGrid(TChannel& AGrid, Integer u, Integer v, SRand& AGenerator);
// The grid's eased bilinear enlargement to W x H, wrapping, added at the amplitude.
void addSmoothNoise(TChannel& AAccumulator, const TChannel& AGrid, Single AAmplitude, Integer W,
                    Integer H);
// Each pass's taps weighted by their own value (sigma 1.5, wrapping); false, with the target
// unchanged, when the kernels cannot be had.
bool blurWeightedByValue(TChannel& ATarget, const TChannel& ASource, double ASigma);
// The texture of one tile (W x H) into ATile; throws std::bad_alloc when a channel cannot be had.
void renderCloudTexture(TChannel& ATile, Cardinal ASeed, Integer W, Integer H, Single AAmplitude);
// The whole filter; false for contrast 0 or an empty tile.
bool renderCloudsRocks(sFlt4Params* param, Cardinal AColorA, Cardinal AColorB, Cardinal ASeed,
                       Integer AWidth, Integer AHeight, Integer AContrast, Integer ASoftness);
// The level of a rock byte: 255 at least softness / 2 away from mid-grey, a ramp inside.
Cardinal rockLevel(Cardinal AByte, Integer ASoftness);
bool kernelRock(sFlt4Params* param, const void* obj, Integer len);
// The colouring through per-pixel reads of the tile and the colour steps: the reference.
bool kernelRockPlain(sFlt4Params* param, const void* obj, Integer len);

// The clouds-and-rocks dialog's last-used values.
struct SClouds4Last {
  Cardinal colorA = 0x00000000u;
  Cardinal colorB = 0x00FFFFFFu;
  bool rocks = false;
  Integer width = 256;
  Integer height = 256;
  Integer contrast[2] = {100, 100};  // clouds, rocks
  Integer softness = 50;
  bool wrap = true;
  bool preview = true;
};
inline constexpr Integer kClouds4DefaultContrast[2] = {100, 100};
extern SClouds4Last gLastClouds4;
extern sFltObj6 gLastRockRecord;
// The repeat record: the last-used values with a new seed; without wrap-around the tile is the
// runner's layer.
bool lastClouds4Param(sFltObj6& ARecord, const CFlt4Core& ARunner);
bool filterRock(IFilterWindow* AWindow, TFlowImage* AFlow, Integer ALayerIndex, bool AUseStored);
bool eventFilterRock(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, void* AObject,
                     bool APush, const sFltObj6& ARecord);

// ---- Colour halftone (sFltObj4: diameter data0 (1 or more), angles of red data1, green
// data2 and blue data3 in degrees) ----

// The per-call tables of the three screens (channel c: 0 blue, 1 green, 2 red).
struct SHalftoneTables {
  Integer diameter = 0;
  TPointF centre;              // the working rectangle's centre, every channel's first dot
  TPointF step[3][4];          // the four legs of each channel's square spiral
  std::int64_t strength[256];  // d * i
};
// False for a record that cannot be drawn (diameter below 1).
bool makeHalftoneTables(SHalftoneTables& ATables, const sFltObj4& ARecord, const sRect& AMaskRect);
// One channel's walk of the menu command's kernel: dots of ink taken from channel c's plane of
// the white buffer (no other plane is touched).
void halftoneChannel(const sFlt4Params* param, TChannel* APlane, const TMTC* ASource, Integer c,
                     const SHalftoneTables& ATables);
// The worker of one channel.
class TColorHalfToneFilterThread : public TBaseFilterThread {
 public:
  TColorHalfToneFilterThread(const sFlt4Params* AParam, TChannel* ABufImage, const TMTC* ASrcImage,
                             Integer AIndex, const SHalftoneTables* ATables)
      : FParam(AParam),
        FBufImage(ABufImage),
        FSrcImage(ASrcImage),
        FIndex(AIndex),
        FTables(ATables) {}
  void Execute() override { halftoneChannel(FParam, FBufImage, FSrcImage, FIndex, *FTables); }

 private:
  const sFlt4Params* FParam;
  TChannel* FBufImage;
  const TMTC* FSrcImage;
  Integer FIndex;
  const SHalftoneTables* FTables;
};
// The menu command's kernel (three workers when three processors or more) and the kernel every
// recorded halftone replays with (row-averaged cells, dots without the size test; without
// memory for its buffer it draws into the layer and mixes the source back).
bool kernelHalftone(sFlt4Params* param, const void* obj, Integer len);
bool kernelHalftoneReplay(sFlt4Params* param, const void* obj, Integer len);
// Makes the replay kernel's next ACount buffers fail (tests of the low-memory path).
void injectHalftoneBufferFaults(Integer ACount);

// The dialog's last-used values: diameter 8, red 18, green 72, blue 0, preview on.
extern sFltObj4 gLastHalftone4;
bool lastColorHalftone4Param(sFltObj4& ARecord);
bool filterColorHalftone(IFilterWindow* AWindow, TFlowImage* AFlow, Integer ALayerIndex,
                         bool AUseStored);
// Always the replay kernel.
bool eventFilterHalftone(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, void* AObject,
                         bool APush, const sFltObj4& ARecord);

// ---- Noise and diffuse (sFltObj4) ----
// Noise: amount data0, greyscale data1, seed data2. Diffuse: range data0 (0..32767), mode data1
// (0 normal, 1 darker, 2 lighter), seed data2, radial data3.b0, a byte carried in data3.b1,
// the layer's transparency lock when the record was made data3.b2.

// The shared generator advanced by ACount draws at once.
void skipSharedRandom(std::uint64_t ACount);
// Mode procedures of the diffuse filter: each of B, G, R and A the smaller (larger) of the
// sample's and the destination pixel's.
void difuseNone(sBGRA& AColor, const sBGRA& ADest);
void difuseDarken(sBGRA& AColor, const sBGRA& ADest);
void difuseLighten(sBGRA& AColor, const sBGRA& ADest);
bool kernelNoise4(sFlt4Params* param, const void* obj, Integer len);
bool kernelDifuse(sFlt4Params* param, const void* obj, Integer len);
bool kernelDifuseRadial(sFlt4Params* param, const void* obj, Integer len);
// The same pixels spending every draw of the pixels outside the rectangle one by one: the
// references.
bool kernelNoise4Plain(sFlt4Params* param, const void* obj, Integer len);
bool kernelDifusePlain(sFlt4Params* param, const void* obj, Integer len);
bool kernelDifuseRadialPlain(sFlt4Params* param, const void* obj, Integer len);

// Last-used values: noise amount 1, greyscale off; diffuse range 1, mode 0, radial off.
extern sFltObj4 gLastNoise4;
extern sFltObj4 gLastDifuse4;
// The repeat records: the last-used values with a new seed (diffuse: and the layer's lock).
bool lastNoise4Param(sFltObj4& ARecord);
bool lastDifuse4Param(sFltObj4& ARecord, const CFlt4Core& ARunner);

bool filterNoise4(IFilterWindow* AWindow, TFlowImage* AFlow, Integer ALayerIndex, bool AUseStored);
bool filterDifuse(IFilterWindow* AWindow, TFlowImage* AFlow, Integer ALayerIndex, bool AUseStored);
bool eventFilterNoise4(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, void* AObject,
                       bool APush, Integer AAmount, Byte AGray, Cardinal ASeed);
bool eventFilterDifuse(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, void* AObject,
                       bool APush, Integer ARange, Integer AMode, Cardinal ASeed, Byte ARadial,
                       Byte ASecond, Byte ALock);

// The repeat record of a seeded filter (a new seed from the clock; the palette's colours where
// the filter takes them); false for a row that is not one.
bool renderRepeatRecord(Integer AId, const CFlt4Core& ARunner, void* ARecord);

// The record buffers of the rows (the last record run).
extern sFltObj4 gLastCloudRecord;
extern sFltObj4 gLastPlasmaRecord;

}  // namespace vg
