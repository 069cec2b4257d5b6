// The filter table: one row per filter of the current generation with its event code and group,
// the record it carries, its display name, whether it has a menu command and a dialog, its
// replay entries and its kernel. A filter's own module fills in its kernel and its last-used
// record; a row without a kernel answers false to its command and its entries.
#pragma once

#include <span>

#include "base/types.h"
#include "filters/filterParams.h"

namespace vg {

// The parameter record a filter carries.
enum eFltRecord : Byte {
  frNone,         // group 32
  frObj2,         // sFltObj2, group 33
  frObj4,         // sFltObj4, group 34
  frObj6,         // sFltObj6, group 35
  frComplex,      // sFltObjComplex, group 38
  frFloor,        // SFltFloor, group 38
  frGradientMap,  // sFltObjGradientMap, group 38
};

// The filters, in the order of the table.
enum eFilterId : Byte {
  fiMono,
  fiNega,
  fiContrast4,
  fiGamma4,
  fiGradateMap,
  fiHLS4,
  fiLevels4,
  fiPoster4,
  fiMonotone,
  fiSolarization,
  fiDens2A,
  fiBlur,
  fiBlurStrong,
  fiBlurZoom,
  fiBlurMove4,
  fiGauss,
  fiSharp4,
  fiSharpStrong4,
  fiSharpCustom4,
  fiCustom55,
  fiFindEdge,
  fiEmboss4,
  fiPolar,
  fiTwist,
  fiWave,
  fiTile,
  fiFlipH,
  fiFlipV,
  fiFlipBoth,
  fiRotate,
  fiScale,
  fiMosaic4,
  fiCloud,
  fiCloud2,
  fiPlasma,
  fiRock,
  fiLighting,
  fiFloor,
  fiNoise4,
  fiHalftone,
  fiDifuse,
  fiMedian4,
  fiChromaticAberration,
  fiCount
};

// A replay entry: the packet's group and code and the kernel generation it replays with.
struct SFilterEntry {
  Byte group = 0;
  Byte code = 0;
  Byte generation = 0;
};

struct SFilterRow {
  eFilterId id;
  Byte group;  // the group of the menu command's event
  Byte code;   // the code the menu command records
  eFltRecord record;
  Word nameId;       // 0: no display name (replay only, or not repeatable)
  const char* name;  // the display name (UTF-8)
  bool command;      // reached from a menu
  bool dialog;       // the command shows a dialog unless it reuses the last values
  Byte entryCount;
  SFilterEntry entries[3];
  fptrFilter4 kernel;  // nil until the filter is built
  void* lastParams;    // the last-used record (its initial value: the filter's defaults)
};

std::span<const SFilterRow> filterRows();
const SFilterRow& filterRow(eFilterId AId);
// The row whose entry replays (group, code); nil when none does. AGeneration receives the
// entry's generation.
const SFilterRow* findFilterEntry(Byte AGroup, Byte ACode, Byte* AGeneration = nullptr);
// Bytes of a record kind as a kernel receives them (0 for none).
Integer filterRecordLength(eFltRecord ARecord);

// The two kernels of this module's own filters.
bool kernelMono(sFlt4Params* param, const void* obj, Integer len);
bool kernelNega(sFlt4Params* param, const void* obj, Integer len);

}  // namespace vg
