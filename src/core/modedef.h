// Enumerations shared across the program (blend modes, layer kinds, input modes, drag and
// figure kinds, engine generations, edit commands, anchors, file kinds), the file kind of a
// file name and the grid place of an anchor. The values are stored in documents and recorded
// events: their order and numbering never change. Names ending in _MAX_NUM, ltMax and
// pgtMaxNum are counts, not values.
#pragma once

#include <string_view>

#include "core/types.h"

namespace vg {

enum frmtType : Byte {
  frmtUnknown,
  frmtWPB,
  frmtDUD,
  frmtKXI,
  frmtZVS,
  frmtZV3,
  frmtZV4,
  frmtZV5,
  frmtZV6,
  frmtBMP,
  frmtJPEG,
  frmtPNG,
  frmtPSD,
  frmtPMT,
  frmtPSH,
  frmtZPL,
  frmtZGS,
  frmtZTS,
};

enum TLayerMode : Byte {
  LM_MUL,
  LM_ADD,
  LM_SUB,
  LM_STD,
  LM_SCR,
  LM_OVLY,
  LM_HARDLIGHT,
  LM_SOFTLIGHT,
  LM_DIF,
  LM_EXCLUSION,
  LM_DARK,
  LM_LIGHT,
  LM_BURN,
  LM_DODGE,
  LM_HUE,
  LM_SATURATION,
  LM_COLOR,
  LM_LUMINOSITY,
  LM_SUBNEG,
  LM_LINEARLIGHT,
  LM_VIVIDLIGHT,
  LM_PINLIGHT,
  LM_PASSTHROUGH,
  LM_MAX_NUM,
};

enum eLayerType : Byte { ltRaster, ltText, ltSetBegin, ltSetEnd, ltMax };

enum TDrawMode : Byte {
  DM_PEN,
  DM_WC,
  DM_BLUR,
  DM_ERASE,
  DM_BLUR2,
  DM_AIRBRUSH,
  DM_RUBPEN,
  DM_DARKEN,
  DM_LIGHTEN,
  DM_MAX_NUM,
};

enum TPaperMode : Byte { PM_NORMAL, PM_NETWORK, PM_SHUTDOWN };

enum TEditMode : Byte { emLayerImage, emLayerMask, emOther };

enum TColorPickerSource : Byte { CPS_MERGEDIMAGE, CPS_ACTIVELAYER };

enum TColorPickerDst : Byte { CPD_FOREGROUND, CPD_BACKGROUND };

// Input mode of a drawing window.
enum eSYSMODE : Byte {
  SYSMODE_PAINT,
  SYSMODE_ZOOM,
  SYSMODE_SPUIT,
  SYSMODE_GRABBER,
  SYSMODE_SINGLE,
  SYSMODE_DRAG,
  SYSMODE_DRAW,
  SYSMODE_FILL,
  SYSMODE_SELECT,
  SYSMODE_TEXT,
  SYSMODE_RULER,
  SYSMODE_MAX_NUM,
};

// Sub-mode of SYSMODE_DRAG.
enum eDRAGMODE : Byte {
  DRAGMODE_MOVE_LAYER,
  DRAGMODE_MOVE_LAYER_SELECTAREA,
  DRAGMODE_MOVE_SELECT,
  DRAGMODE_MOVE_LAYERSELECT,
  DRAGMODE_GRADATION,
  DRAGMODE_CROP,
  DRAGMODE_TRANSFORM_SELECT,
  DRAGMODE_TRANSFORM_LAYER,
  DRAGMODE_TRANSFORM_SELECT_WITH_LAYER,
  DRAGMODE_MOVE_LAYERMASK,
  DRAGMODE_MAX_NUM,
};

// Sub-mode of SYSMODE_DRAW; fills and selections use 0 box, 1 polygon, 2 ellipse, 3 lasso.
enum eDRAWMODE : Byte {
  DRAWMODE_BOX,
  DRAWMODE_POLYGON,
  DRAWMODE_ELLIPSE,
  DRAWMODE_LINE,
  DRAWMODE_POLYLINE,
  DRAWMODE_CURVE,
  DRAWMODE_MAX_NUM,
};

enum eAirMap : Byte {
  ABMAP_FLAT90,
  ABMAP_CIRCLE,
  ABMAP_ROUNDTOP,
  ABMAP_LINEAR,
  ABMAP_PINTOP,
  ABMAP_MAX_NUM,
};

// Painting-engine generations 1, 2, 4, 5 and 6.
enum ePaintLevel : Byte {
  PAINT_LEVEL_kX1,
  PAINT_LEVEL_kX2,
  PAINT_LEVEL_kX4,
  PAINT_LEVEL_kX5,
  PAINT_LEVEL_kX6,
  PAINT_LEVEL_MAX_NUM,
};

enum eEventType : Byte { evtDUD, evtZVS };

enum eEditCmd : Byte {
  cmdFlipTB,
  cmdFlipLR,
  cmdRot90,
  cmdRot180,
  cmdRot270,
  cmdNeg,
  cmdFlipTBEx,
  cmdFlipLREx,
  cmdRot180Ex,
};

// Nine anchors listed column by column (left column top to bottom, middle, right).
enum pgType : Byte { pgtTL, pgtL, pgtBL, pgtT, pgtC, pgtB, pgtTR, pgtR, pgtBR, pgtMaxNum };

enum wandOptTarget : Byte { wotLayer, wotVram };

enum eSnapType : Byte { sntSnapGrid, sntSnapRuler };

// The kind of a file from its extension (the text from the last dot after the last path
// delimiter, compared ignoring ASCII letter case). fileName is UTF-8.
frmtType getFileFormatType(std::string_view fileName);

// The place of an anchor in the 3 x 3 grid counted row by row (0 top left .. 8 bottom right).
// p must be one of the nine anchors.
Integer pgTypeToGridIndex(pgType p);

}  // namespace vg
