// Version-6 brush parameters: the flat 137-byte record that travels between the tool
// palette, presets, the document, the event recorder/player and the stroke manager, the
// 40-byte per-dab record of the shape renderer, and the small drawing-mode enumerations.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "core/types.h"

namespace vg {

class TChannel;
// Nib pattern pyramid: outer index halves both sides per step, inner index halves the
// height further. Referenced by the brush record, never owned by it.
using TNibRipmap = std::vector<std::vector<TChannel*>>;

// Names one field of TBrushParam in recorded events and single-field updates.
// clang-format off
enum TBrushParamType : Byte {
  bptMode, bptDiameter, bptRoundness, bptAngle, bptHardness, bptMinimumDiameter, bptOpacity,
  bptSpace, bptSmooth, bptAntiAlias, bptColor, bptBGColor, bptMixColor, bptColorMixIntensity,
  bptColorMixInfuluence, bptWaterEdgeIntensity, bptEffectIntensity, bptDiameterChange,
  bptOpacityChange, bptAutoCalcSpace, bptAngleDirection, bptSprayBiplane, bptDrawPattern,
  bptPatternWidth, bptPatternScale, bptPatternRipmap, bptDiameterJitter, bptOpacityJitter,
  bptRoundnessJitter, bptAngleJitter, bptSprayJitter, bptHueJitter, bptSaturationJitter,
};
// clang-format on
constexpr int kBrushParamTypeCount = bptSaturationJitter + 1;

// A recorded or user-entered value for one field. Numbers, Booleans, colours (as integers)
// and numeric or "true"/"false" texts convert; an empty value does not.
using TBrushParamValue = std::variant<std::monostate, bool, std::int64_t, double, std::string>;

// Bounds that keep values from recordings and presets inside what the engine's tables
// and buffers can take.
constexpr Single kBrushMinRoundness = 0.01f;  // roundness must stay above 0 (spacing divides by it)
constexpr Integer kBrushMaxSmooth = 100;      // moving-average window is smooth + 1 packets

#pragma pack(push, 1)
// LongBool fields are Integers: 0 is False, any other value True; Init writes -1 for True.
struct TBrushParam {
  Byte mode;                           //   0  0 pencil (8-bit coverage), 1 brush (colour), 2 eraser
  Single diameter;                     //   1
  Single roundness;                    //   5  minor / major axis, 0..1
  Single angle;                        //   9  degrees
  Single hardness;                     //  13  0..1
  Single minimumDiameter;              //  17  share of diameter, 0..1
  Single opacity;                      //  21  percent
  Single space;                        //  25
  Integer smooth;                      //  29
  Integer antiAlias;                   //  33  LongBool
  Single pressureGamma;                //  37  used by the drawing window only
  sBGRA color;                         //  41
  sBGRA bgcolor;                       //  45
  Integer mixColor;                    //  49  LongBool
  Single colorMixIntensity;            //  53
  Single colorMixInfluence;            //  57
  Single waterEdgeIntensity;           //  61
  Single effectIntensity;              //  65
  Integer diameterChange;              //  69  LongBool
  Integer opacityChange;               //  73  LongBool
  Integer autoCalcSpace;               //  77  LongBool
  Integer angleDirection;              //  81  LongBool
  Integer sprayBiplane;                //  85  LongBool
  Integer drawPattern;                 //  89  LongBool
  Single nibPatternWidth;              //  93
  Single nibPatternScale;              //  97
  const TNibRipmap* nibPatternRipmap;  // 101  8 bytes, referenced only
  Single diameterJitter;               // 109
  Single opacityJitter;                // 113
  Single roundnessJitter;              // 117
  Single angleJitter;                  // 121
  Single sprayJitter;                  // 125
  Single hueJitter;                    // 129
  Single saturationJitter;             // 133

  static constexpr std::size_t kBytes = 137;
  using Bytes = std::array<Byte, kBytes>;

  // The defaults every tool palette and event manager record starts from.
  void Init();

  // Stores value into the field that type names, after converting it; a hardness, roundness or
  // smooth value is kept within its bounds. No other field changes. False (field unchanged)
  // when the value does not convert or the type names no settable field (bptPatternRipmap is
  // set elsewhere).
  bool SetField(TBrushParamType type, const TBrushParamValue& value);

  // Brings hardness, roundness and smooth of a whole record (copied from a preset or a
  // recording) within their bounds.
  void ClampToTables();

  // The record in its shared little-endian byte layout, and back.
  Bytes Serialize() const;
  static TBrushParam Deserialize(const Bytes& bytes);

  static bool isTrue(Integer longBool) { return longBool != 0; }
  // The record's flags hold -1 for true and 0 for false.
  static Integer longBool(bool v) { return v ? -1 : 0; }
};

// One dab as the shape renderer draws it; positions in target pixels.
struct TShapeRenderParam {
  Single x;          //  0
  Single y;          //  4
  Single diameter;   //  8  major diameter
  Single roundness;  // 12  the renderer clamps it to 0..1
  Single radian;     // 16
  Single radsin;     // 20
  Single radcos;     // 24
  Single hardness;   // 28  0..1
  Byte opacity;      // 32  0..255
  bool antiAlias;    // 33
  bool mixColor;     // 34  colour pickup, render mode 1 only
  bool drawPattern;  // 35  nib pattern instead of an ellipse
  sBGRA color;       // 36
};
#pragma pack(pop)

static_assert(sizeof(TBrushParam) == 137);
static_assert(sizeof(TShapeRenderParam) == 40);
static_assert(offsetof(TBrushParam, smooth) == 29);
static_assert(offsetof(TBrushParam, color) == 41);
static_assert(offsetof(TBrushParam, nibPatternRipmap) == 101);
static_assert(offsetof(TBrushParam, saturationJitter) == 133);
static_assert(offsetof(TShapeRenderParam, opacity) == 32);
static_assert(offsetof(TShapeRenderParam, color) == 36);

// Shared with the classic stroke state and the version-5 renderer.
enum TPenDrawMode : Byte {
  pdmBrush = 0,     // a layer's pixels through the flow image
  pdm1Channel = 1,  // a single 8-bit channel (the layer mask being edited)
};

enum TStrokeInterpolateMode : Byte {
  simRaw = 0,      // packets drawn as they come
  simBSpline = 1,  // packets smoothed and interpolated
};

}  // namespace vg
