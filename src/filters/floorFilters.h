// The floor filter: the textured ceiling and floor of an endless room seen through a camera that
// moves, turns and tilts, with colour or transparent fog. Two kernels draw it: the current one
// for records of version 3 and later, the older one (a saturating near sampler under colour
// fog) for recorded versions 1 and 2. The textures travel with the record as images.
#pragma once

#include <cstdint>
#include <string>

#include "base/types.h"
#include "document/filterRecords.h"
#include "filters/filterParams.h"

namespace vg {

class TPaper;
class TFlowImage;
class CFlt4Core;
class IFilterWindow;

class TMTC;

// A texture sampler: (image, u, v in 16.16 inside the image, fog colour, fog weight) to BGRA.
using fptrFloorSampler = Cardinal (*)(const TMTC* AImage, Cardinal u, Cardinal v, Cardinal AFog,
                                      Cardinal AFogWeight);

// The bilinear sample of the four texels round (u, v) weighted by their alpha (the colour
// divided by the weight sum, saturating) / (the colour divided by the alpha sum); transparent
// white where every texel is transparent. The fog arguments are not read.
Cardinal sampleTextureSat(const TMTC* AImage, Cardinal u, Cardinal v, Cardinal, Cardinal);
Cardinal sampleTexturePremul(const TMTC* AImage, Cardinal u, Cardinal v, Cardinal, Cardinal);
// Those samples with the fog colour laid over them at the fog weight.
Cardinal floorTexFogSat(const TMTC* AImage, Cardinal u, Cardinal v, Cardinal AFog, Cardinal f);
Cardinal floorTexFogPremul(const TMTC* AImage, Cardinal u, Cardinal v, Cardinal AFog, Cardinal f);
// Transparent white with the fog laid over it; transparent white.
Cardinal floorFogOnly(const TMTC* AImage, Cardinal u, Cardinal v, Cardinal AFog, Cardinal f);
Cardinal floorClear(const TMTC* AImage, Cardinal u, Cardinal v, Cardinal AFog, Cardinal f);

// The puts of the transparent fog and of replacing the layer's pixels.
void floorPutReplace(psBGRA dst, Cardinal col, Cardinal w);
void floorPutClearLocked(psBGRA dst, Cardinal col, Cardinal w);
void floorPutClearOver(psBGRA dst, Cardinal col, Cardinal w);
void floorPutClear(psBGRA dst, Cardinal col, Cardinal w);

// The samplers and the put of one call, chosen by the fog kind, infinite distance, the lock,
// keeping the layer's pixels and the generation.
struct SFloorProcs {
  fptrFloorSampler nearSampler = nullptr;
  fptrFloorSampler farSampler = nullptr;
  fptrPixelPut4core put = nullptr;
};
SFloorProcs floorProcs(const SFltFloorParam& ARecord, bool ALocked, bool AOld);

// The record's textures and camera are usable: one image at least; every enabled surface with
// an image of power-of-two sides and a non-zero source size; finite height and angles.
bool readFloorRecord(const SFltFloor& ARecord);

// The camera of one call: heights and rays in 16.16, stepped row by row from the bottom.
struct SFloorCamera {
  fixp floorH = 0, ceilH = 0;
  double far = 0, farScale = 0;
  Cardinal fog = 0;
  std::int64_t fogBase = 0;
  bool drawfar = false, clear = false;
  Byte enabled = 0;
  double sH = 0, cH = 0;
  fixp rayX = 0, rayZ = 0, K = 0, rowX = 0, rowZ = 0, rowK = 0;
  Cardinal offU = 0, offV = 0;
  const TMTC* tex[2] = {nullptr, nullptr};
  double su[2] = {0, 0}, sv[2] = {0, 0};
};
// The working rectangle M, the rectangle to draw D.
void setupFloorCamera(SFloorCamera& ACamera, const SFltFloor& ARecord, const sRect& M,
                      const sRect& D);
// One row off the horizon: its surface, its texture start and step along the row.
struct SFloorRow {
  Integer surface = 0;  // 0 ceiling, 1 floor
  bool isNear = false;
  Cardinal distFrac = 0;
  Cardinal u = 0, v = 0, du = 0, dv = 0, mask = 0, vmask = 0;
};
// False when the row draws no texture (its surface off, or the camera level with it).
bool floorRowSpan(SFloorRow& ARow, const SFloorCamera& ACamera);
void floorNextRow(SFloorCamera& ACamera);
// fogBase - fog weight held to 0..255.
Cardinal floorPutWeight(std::int64_t AFogBase, Cardinal AFog);
// The horizon's colour: the byte average of both surfaces' far samples at texel (w/256, h/256).
Cardinal floorHorizonColor(const SFloorCamera& ACamera, fptrFloorSampler AFar, Cardinal AWeight);

// Records of version 3 and later (length 103, an SFltFloor).
bool kernelFloor(sFlt4Params* param, const void* obj, Integer len);
// Recorded versions 1 and 2.
bool kernelFloorOld(sFlt4Params* param, const void* obj, Integer len);
// Both written out with the samplers and the put called through their pointers: the references.
bool kernelFloorPlain(sFlt4Params* param, const void* obj, Integer len);
bool kernelFloorOldPlain(sFlt4Params* param, const void* obj, Integer len);

// The replay entries: the record run through its kernel without dialog, recorded with APush
// under code 99. The player picks the entry by the record's version (3 on: eventFilterFloor,
// 1 and 2: eventFilterFloorOld).
bool eventFilterFloor(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, void* AObject,
                      bool APush, const SFltFloor& ARecord);
bool eventFilterFloorOld(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, void* AObject,
                         bool APush, const SFltFloor& ARecord);

// ---- Textures, the last-used values and the command ----

// The side of the textures the filter makes.
inline constexpr Integer kFloorTextureSide = 256;

// Texture AIndex (0 ceiling, 1 floor) of the record: the rectangle (left, top, width, height)
// of the image scaled into the whole texture image by area averaging, its dpi and path, and the
// rectangle's size as the texture's source size. False when the rectangle is empty or there is
// no texture image.
bool setFloorTexture(SFltFloor& ARecord, Integer AIndex, const TMTC* AImage, const sBox& ARect,
                     Integer ADpi, const std::u16string& APath);

// The values of the dialog's last OK (start-up values as the dialog is designed).
struct SFloor4Last {
  Integer x = 0, y = 0, z = 0, heading = 0, pitch = 0;
  Integer eye2scr = 100, skyheight = 100;
  bool transparent = true;
  Cardinal fogColor = 0;
  Integer opacity = 100, distance = 50;
  bool infinite = true, keepLayer = true;
  bool ceilingOn = true, ceilingFromFile = false;
  bool floorOn = true, floorFromFile = false;
  bool preview = true;
};
extern SFloor4Last gLastFloor4;
// The file textures of the last OK (256 x 256 at start-up, every pixel 0) and the sizes they
// were made from.
TMTC& keptCeilingTexture();
TMTC& keptFloorTexture();
extern Word gKeptCeilingSize[2];
extern Word gKeptFloorSize[2];

// The repeat record from the last-used values: file textures from the kept ones, the others
// from the runner's working rectangle of the flow image. The record's texture images must be
// there (they are resized). False only when a texture cannot be made.
bool lastFloor4Param(SFltFloor& ARecord, const CFlt4Core& ARunner);

bool filterFloor(IFilterWindow* AWindow, TFlowImage* AFlow, Integer ALayerIndex, bool AUseStored);

}  // namespace vg
