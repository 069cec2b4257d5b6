// The tone and colour filters: brightness/contrast, colour balance, hue/saturation (two
// kernel generations), levels, posterize, two-tone threshold, solarization, gradient map and
// lightness to transparency. Each has its tables, its kernel (filling its row of the filter
// table), its menu command and its replay entries; the dialogs live above (the filter dialog
// runner). Records from streams are taken as they come: every float-to-integer step
// saturates and every table entry stays in 0..255.
#pragma once

#include "base/types.h"
#include "document/filterRecords.h"
#include "filters/filterParams.h"

namespace vg {

class TPaper;
class TFlowImage;
class IFilterWindow;
class CFlt4Core;
class CGradMngr;

// ---- Shared steps ----
// The power of two singles as a single (Power(0, e) = 0 for e > 0).
Single powerSingle(Single ABase, Single AExponent);
// Power(base, exponent) / Power(1, exponent), in single precision.
Single gammaPower(Single ABase, Single AExponent);

// ---- Brightness/contrast and colour balance (sFltObj4) ----
// Slider value to exponent: k = 1 - 0.007 |x| as a single; k for x < 0, 1 / k otherwise.
Single contrastExponent(double x);
// Red, green and blue of entry i (alpha entry i).
void contrastTableLinear(Cardinal ATable[256], Integer ABrightness, Integer AContrast);
void contrastTableCurve(Cardinal ATable[256], Integer ABrightness, Integer AContrast);
// One power curve per channel (exponents as singles).
void gammaTable(Cardinal ATable[256], Single ARed, Single AGreen, Single ABlue);
bool kernelContrast4(sFlt4Params* param, const void* obj, Integer len);
bool kernelGamma4(sFlt4Params* param, const void* obj, Integer len);

// ---- Hue/saturation (sFltObj4: hue, saturation, lightness, monotone and linear bytes) ----
// The hue shift of a recorded value, 0..359.
Integer hueShift(Integer AHue);
void makeHueTable(Integer ATable[360], Integer AShift, bool AMono);
void makeHueTableFX(Integer ATable[360], Integer AShift, bool AMono);
void makeSatTable(Integer ATable[256], Integer ASat, bool AMono);
void makeSatTableFX(Integer ATable[256], Integer ASat, bool AMono);
void makeLightTableLinear(Integer ATable[256], Integer ALight);
// False (the table left as it was) for a lightness outside -127..128.
bool makeLightTableCurve(Integer ATable[256], Integer ALight);
bool makeLightTableCurveFX(Integer ATable[256], Integer ALight);
// The current kernel (integer conversions on a plain copy) and the older one (16.16
// conversions in place), codes 113 and 61.
bool kernelHLS4(sFlt4Params* param, const void* obj, Integer len);
bool kernelHLS4Old(sFlt4Params* param, const void* obj, Integer len);

// ---- Levels (sFltObj6: per channel master, red, green, blue the input black, mid x 100,
// input white, output black and white bytes, then the linear flag) ----
Integer levelTo16(Integer AByte);
Integer levelMidTo16(Integer AByte);
Integer levelTo8(Integer AValue);
// A 16.16 value through one channel's settings (already converted).
Integer levelMap(Integer v, Integer ABlack, Integer AMid, Integer AWhite, Integer AOutBlack,
                 Integer AOutWhite, bool ALinear);
void levelsTable(Cardinal ATable[256], const sFltObj6& ARecord);
bool kernelLevels4(sFlt4Params* param, const void* obj, Integer len);

// ---- Posterize, threshold, solarization ----
void posterTable(Cardinal ATable[256], Integer ALevels);
void monotoneTable(Cardinal ATable[256], Integer AThreshold);
void solarizationTable(Cardinal ATable[256]);
bool kernelPoster4(sFlt4Params* param, const void* obj, Integer len);
bool kernelMonotone(sFlt4Params* param, const void* obj, Integer len);
bool kernelSolarization(sFlt4Params* param, const void* obj, Integer len);

// ---- Gradient map (sFltObjGradientMap) ----
// The 256 colours (B, G, R, A) of the gradient at luma i (reversed: 255 - i).
void gradateMapTable(Cardinal ATable[256], CColorSlotGroup* AGroup, bool AReverse);
bool kernelGradateMap(sFlt4Params* param, const void* obj, Integer len);

// ---- Lightness to transparency (sFltObj2: colour, mode byte) ----
bool kernelDens2A(sFlt4Params* param, const void* obj, Integer len);

// ---- The last-used records of the commands (the filters' defaults at start-up; the filter
// table's rows point at them and the commands keep them) ----
extern sFltObj4 gLastContrast4;  // brightness 0, contrast 0, curve
extern sFltObj4 gLastGamma4;     // exponents 1.0
extern sFltObj4 gLastHLS4;       // all 0
extern sFltObj6 gLastLevels4;    // every channel 0, 100, 255, 0, 255; linear
extern sFltObj2 gLastPoster4;    // 4 levels
extern sFltObj2 gLastMonotone;   // threshold 128
// The repeat records: the last-used values with every other byte 0; true.
bool lastContrast4Param(sFltObj4& ARecord);
bool lastGamma4Param(sFltObj4& ARecord);
bool lastHLS4Param(sFltObj4& ARecord);
bool lastLevels4Param(sFltObj6& ARecord);
bool lastPoster4Param(sFltObj2& ARecord);
bool lastMonotoneParam(sFltObj2& ARecord);
// The gradient-map repeat flag kept by its dialog.
bool& lastGradateMapReverse();
// The program's gradient set, which the gradient map reads (nil: none).
void setFilterGradients(CGradMngr* AGradients);
CGradMngr* filterGradients();
// The record of the repeat command: false without a gradient set or a current gradient;
// otherwise the set's current gradient, the layer's alpha lock and the last reverse flag.
bool lastGradateMapParam(sFltObjGradientMap& ARecord, const CFlt4Core& ARunner);

// ---- Menu commands ----
bool filterContrast4(IFilterWindow* AWindow, TFlowImage* AFlow, Integer ALayerIndex,
                     bool AUseStored);
bool filterGamma4(IFilterWindow* AWindow, TFlowImage* AFlow, Integer ALayerIndex, bool AUseStored);
bool filterHLS4(IFilterWindow* AWindow, TFlowImage* AFlow, Integer ALayerIndex, bool AUseStored);
bool filterLevels4(IFilterWindow* AWindow, TFlowImage* AFlow, Integer ALayerIndex, bool AUseStored);
bool filterPoster4(IFilterWindow* AWindow, TFlowImage* AFlow, Integer ALayerIndex, bool AUseStored);
bool filterMonotone(IFilterWindow* AWindow, TFlowImage* AFlow, Integer ALayerIndex,
                    bool AUseStored);
bool filterSolarization(IFilterWindow* AWindow, TFlowImage* AFlow, Integer ALayerIndex,
                        bool AUseStored);
// The gradient map: the dialog (or the repeat record), then the recorded step.
bool filterGradateMap(IFilterWindow* AWindow, TFlowImage* AFlow, Integer ALayerIndex,
                      bool AUseStored);
// Lightness to transparency with the drawing colour (mode 1); no dialog, no repeat.
bool filterDens2A(IFilterWindow* AWindow, TFlowImage* AFlow, Integer ALayerIndex, Cardinal AColor);

// ---- Replay entries (APush off: nothing recorded, no undo) ----
bool eventFilterContrast4(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, void* AObject,
                          bool APush, Integer ABrightness, Integer AContrast, bool ALinear);
// The three 32-bit patterns of the singles as recorded (codes 24 and 17).
bool eventFilterGamma4(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, void* AObject,
                       bool APush, Cardinal ARed, Cardinal AGreen, Cardinal ABlue);
bool eventFilterHLS4(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, void* AObject,
                     bool APush, Integer AHue, Integer ASat, Integer ALight, bool AMono,
                     bool ALinear);
bool eventFilterHLS4Old(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, void* AObject,
                        bool APush, Integer AHue, Integer ASat, Integer ALight, bool AMono,
                        bool ALinear);
// The five words are bytes 0..19 of the record as recorded.
bool eventFilterLevels4(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, void* AObject,
                        bool APush, const Cardinal AWords[5], bool ALinear);
bool eventFilterPoster4(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, void* AObject,
                        bool APush, Integer ALevels);
bool eventFilterMonotone(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, void* AObject,
                         bool APush, const sFltObj2& ARecord);
bool eventFilterSolarization(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, void* AObject,
                             bool APush);
// Runs the kernel once over the layer (no event, no undo); the caller owns the group.
bool eventFilterGradateMap(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, void* AObject,
                           bool APush, CColorSlotGroup* AGroup, const SGradAttr& AAttr,
                           bool AReverse, bool AProtect);
bool eventFilterDens2A(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex, void* AObject,
                       bool APush, Cardinal AColor, Integer AMode);
// The older event without record: the paper's active stroke's drawing colour, mode 0.
bool eventFilterDens2AWithStroke(TPaper* APaper, TFlowImage* AFlow, Integer ALayerIndex,
                                 void* AObject, bool APush);

}  // namespace vg
