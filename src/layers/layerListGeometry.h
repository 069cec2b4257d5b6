// A document's whole layer list rebuilt for a new paper: a canvas resize that keeps every
// pixel and moves the paper by an offset, a crop that cuts every layer to a paper-sized
// window, and a resolution change that rescales every layer in proportion to the new paper.
//
// Each returns a new list of new layers (entry i made from source entry i, set pairs linked
// again, the active index and blend table carried over) and leaves the source list alone; the
// caller swaps the new list in and keeps the old one for undo. Nil on any failure, with
// everything built freed; the wait cursor and the progress dialog are closed on every path.
//
// Generations stay side by side because recordings replay the one they recorded: the canvas
// resize takes a command version, the crop an attribute flag (0: titles only), and the
// resolution change comes in three routines.
#pragma once

#include <memory>

#include "core/types.h"

namespace vg {

class CLayerMngr;
class CBlockVMTC;
class CBlockVCH;

// The old paper's origin lands at AOffset on the new paper of ANewSize. Raster layers (and,
// below command version 2, every entry) grow to the union of their image and the new paper;
// from version 2 text and set entries are exactly the new paper.
std::unique_ptr<CLayerMngr> makeResizeLayerEx(const CLayerMngr* ASrc, TPoint AOffset,
                                              sSize ANewSize, Integer AVersion);
// The old paper position (ACropBox.x, ACropBox.y) becomes the new origin: every layer and
// layer mask is cut to ANewSize at (0, 0). The new list counts captions from the start.
std::unique_ptr<CLayerMngr> makeResizeLayer(const CLayerMngr* ASrc, const sBox& ACropBox,
                                            sSize ANewSize, Integer AFlag);
// Resolution changes: quality 1 (4 x 4 samples), quality 2 (area averaging), and the later
// routine (alpha-weighted averaging, text re-rendered at the new size, layer masks rescaled).
std::unique_ptr<CLayerMngr> makeResolutionLayersOld(const CLayerMngr* ASrc, sSize ANewSize,
                                                    Integer AFlag);
std::unique_ptr<CLayerMngr> makeResolutionLayersHQ(const CLayerMngr* ASrc, sSize ANewSize,
                                                   Integer AFlag);
std::unique_ptr<CLayerMngr> makeResolutionLayersHQ2(const CLayerMngr* ASrc, sSize ANewSize,
                                                    Integer AFlag, Byte ATextResizeOption);
// The two generations of the resolution change behind the routines above. Ratios that are not
// finite, and image sizes that round to 0 or pass the largest side, give nil.
std::unique_ptr<CLayerMngr> makeZoomLayer(const CLayerMngr* ASrc, sSize ANewSize, Integer AQuality,
                                          Integer AFlag);
std::unique_ptr<CLayerMngr> makeZoomLayer(const CLayerMngr* ASrc, sSize ANewSize, Integer AQuality,
                                          Integer AFlag, Byte ATextResizeOption);

// Whole source onto whole destination: plain area averaging (Old), alpha-weighted (HQ), and
// the same for two block channels. The destination's uniform blocks are given back after a
// rescale that succeeded; false (destination untouched) for an empty box.
bool resizeLayerImageOld(CBlockVMTC* ASrc, CBlockVMTC* ADst);
bool resizeLayerImageHQ(CBlockVMTC* ASrc, CBlockVMTC* ADst);
bool resizeMaskImageHQ(CBlockVCH* ASrc, CBlockVCH* ADst);

}  // namespace vg
