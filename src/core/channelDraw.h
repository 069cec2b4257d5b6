// Free helpers of the channel drawing routines: the channel draw callback through which the
// exDraw routines write, the version-1.1 legacy puts with their delta table, the polygon
// filler's edge crossings and the seed fill's interior callback.
#pragma once

#include <cstdint>

#include "core/channel.h"

namespace vg {

// (channel, x, y, value, weight); ignores positions outside the channel (answering false).
using fptrChannelDrawCallback = bool (*)(TChannel* channel, Integer x, Integer y, Cardinal value,
                                         Cardinal weight);

// Installs the sink of the exDraw routines (and of DrawCircle8's anti-aliased edge in maximum
// mode). Until the brush engine installs its own, the pen's channel pixel callback is used;
// a null callback restores that default.
void setChannelDrawCallback(fptrChannelDrawCallback cb);
fptrChannelDrawCallback getChannelDrawCallback();

// Row w (weight), column d and 255 for a half-difference d in -128..127: Trunc(2 * w * d / 255)
// kept to a byte (wrap-around is harmless: the legacy puts add it modulo 256).
using LegacyDeltaTable = std::int8_t[256][256];
const LegacyDeltaTable& legacyDeltaTable();

// Version-1.1 put of one byte: w = 0 keeps it, w = 255 stores v, otherwise the byte moves by the
// table's delta for (v shr 1) - (b shr 1).
void putPixelLegacy8(PByte p, Byte v, Byte w);
// The same for the blue, green and red bytes of a pixel with the bytes of c; alpha is kept.
void putPixelLegacy(psBGRA p, Cardinal c, Cardinal w);

// Crossing of the edge (x1, y1)-(x2, y2) with the horizontal line y = yl: x, whether the edge
// is flat (|dx| >= |dy|) and |dx / dy|. False when the edge does not span the line or is
// horizontal.
bool edgeCrossX(Single x1, Single y1, Single x2, Single y2, Single yl, Single& x, bool& flat,
                Single& slope);
// The same with the axes exchanged: crossing with the vertical line x = xl; slope |dy / dx|.
bool edgeCrossY(Single x1, Single y1, Single x2, Single y2, Single xl, Single& y, bool& flat,
                Single& slope);

// modifyEdge callback of the seed fill: interior bytes become 255, edge bytes are kept.
void solidifyInterior(PByte dst, bool edge);

}  // namespace vg
