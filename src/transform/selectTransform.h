// TSelectTransform: one free transform of a layer image, a layer mask or the selection. The
// artist drags ten markers of a quadrilateral that starts as the bounding rectangle of what is
// transformed; the object keeps the quadrilateral, the command a drag performs, the numeric
// parameters shown in the tool palette, and the per-pixel mapping the resampling reads.
//
// Threads: the user-interface thread changes the points; the merge thread maps from a snapshot.
// Writers of the view points and the perspective ratio, SnapViewPoints and the mappings' reads of
// the snapshot meet under one small lock, so every snapshot is a frame that was set. FStopMergeFlag
// is atomic and makes a running apply mapping return early.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "core/types.h"
#include "transform/blockReader.h"
#include "transform/inverseMapping.h"
#include "transform/ripmapSample.h"
#include "transform/transformTypes.h"

namespace vg {

class CBlockVCH;
class CBlockVMTC;
class CLayerData;
class CLayerMngr;
class CMaskData;
class CMaskMngr;
class ITransformSettings;
class TChannel;
class TMTC;

// A per-pixel array of one layout with the rectangle it covers.
template <class T>
struct TMappingArray {
  std::unique_ptr<T[]> data;
  std::size_t size = 0;
  sRect rect;  // the pixels (or grid points) covered; the paper for the paper layouts
  // Makes room for n entries (keeping a larger array); false when that cannot be allocated.
  bool reserve(std::size_t n);
  void clear() {
    data.reset();
    size = 0;
    rect = {};
  }
};

class TSelectTransform {
 public:
  TSelectTransform(CLayerMngr* ALayerMngr, CMaskMngr* AMaskMngr, Integer AActiveLayerIndex,
                   const ITransformSettings* ASettings = nullptr);
  ~TSelectTransform();
  TSelectTransform(const TSelectTransform&) = delete;
  TSelectTransform& operator=(const TSelectTransform&) = delete;

  // ---- Life cycle ----
  // Starts the geometry on the rectangle. False (nothing changed) for an enumeration byte out of
  // range or when the per-pixel arrays cannot be allocated.
  bool setFirstParam(const sRect& ATransformRect, Byte ATransformTarget, sSize APaperSize,
                     Byte AMappingType);
  // Attach the selection: a copy of the mask is kept as the base mask and the mask's view
  // position becomes (0, 0). Nothing happens for a mask without an image or with nothing
  // selected. setTransMask (the replay form) also cuts the selected rectangle out.
  void setSrcMask(CMaskData* AMaskData, Integer APaperWidth, Integer APaperHeight);
  void setTransMask(CMaskData* AMaskData);
  void SnapViewPoints();
  void SnapViewPoints(bool& IsChanged);
  void setTransformPoints(TPointF topLeft, TPointF topRight, TPointF bottomRight,
                          TPointF bottomLeft);
  void setTransformPoints(const TPointF* APointArray, Integer APointCount);
  void transformApply(bool undo);
  void transformCancel();

  // ---- Boxes ----
  sBox getTransformBox() const;
  sBox getUpdateBox() const { return FLastUdtBox; }
  static sBox getUpdateBox(const sBox& nowBox, const sBox& lastBox);
  void getAllUpdateRect(sRect& ARect) const;
  bool setLastUdtBox();
  void setLastUpdateBox();

  // ---- Properties ----
  eMappingMethod MappingType() const { return FMappingType; }
  bool setMappingType(Byte v);
  Word PerspectiveRatio() const;
  void setPerspectiveRatio(Word v);
  eTransformMode TransformMode() const { return FTransformMode; }
  bool setTransformMode(Byte v);
  eTransformMethod TransformMethod() const { return FTransformMethod; }
  bool setTransformMethod(Byte v);
  bool ForceScaleProportionally() const { return FForceScaleProportionally; }
  void setForceScaleProportionally(bool v) { FForceScaleProportionally = v; }
  Cardinal TransformProcVersion() const { return FTransformProcVersion; }
  void setTransformProcVersion(Cardinal v) { FTransformProcVersion = v; }
  bool isNewTransformProc() const { return FTransformProcVersion > 2; }
  bool isSetFirstParam() const { return FIsSetFirstParam; }
  bool isTransformSelect() const { return FIsTransformSelect; }
  const CMaskData* baseMask() const { return FBaseMask.get(); }
  sRect beforeMaskRect() const { return FBeforeMaskRect; }
  eTransformTarget Target() const { return FTransformTarget; }
  eMarkerType markerTypeNow() const { return FMarkerTypeNow; }
  eTransformCommand transformCommand() const { return FTransformCommand; }
  void setTransformCommand(eTransformCommand c) { FTransformCommand = c; }
  bool modifyOriginal() const { return FModify; }
  bool isSimpleMove() const { return FIsSimpleTrans; }
  TPointF LastDragPos() const { return FLastDragPos; }
  Single scaleW() const { return FScaleW; }
  Single scaleH() const { return FScaleH; }
  Single frameAngle() const { return FFrameAngle; }
  Single lastOptAngle() const { return FLastOptAngle; }
  // The scales and the angle typed into the option pane, kept for the next drag.
  void setScaleW(Single v) { FScaleW = v; }
  void setScaleH(Single v) { FScaleH = v; }
  void setLastOptAngle(Single v) { FLastOptAngle = v; }
  Single distortionH() const { return FDistortionH; }
  Single distortionV() const { return FDistortionV; }
  void setDistortionH(Single v) { FDistortionH = v; }
  void setDistortionV(Single v) { FDistortionV = v; }
  bool StopMergeFlag() const { return FStopMergeFlag.load(); }
  void setStopMergeFlag(bool v) { FStopMergeFlag.store(v); }
  const std::atomic<bool>& stopMergeFlagRef() const { return FStopMergeFlag; }

  // ---- Point sets ----
  TStdTransformPoints ViewMarkerPoints() const { return FViewPoints; }
  const TStdTransformPoints& FirstMarkerPoints() const { return FFirstPoints; }
  const TStdTransformPoints& TransformPoints() const { return FTransPoints; }
  TStdTransformPoints snapViewPoints() const;
  Word snapPerspectiveRatio() const;
  TPointF getViewMarkerPoint(eMarkerType t) const { return FViewPoints[t]; }
  TPointF getFirstMarkerPoint(eMarkerType t) const { return FFirstPoints[t]; }
  TPointF getTransformMarkerPoint(eMarkerType t) const { return FTransPoints[t]; }
  TPointF getDragStartMarkerPoint(eMarkerType t) const { return FDragStartTransPoints[t]; }

  // ---- Markers and commands (marker hit tests and the command table) ----
  TPointF getMarkerPoints(eMarkerType markerType) const;
  void setMarkerTypeInPos(TPointF pos, Single ADistance);
  bool isInsideQuad(TPointF pos) const;
  bool getAngle(Single& angle, TPointF pos) const;
  static bool getAngle(Single& angle, TPointF pos1, TPointF pos2);
  bool getCurAngle(eMarkerType markerType1, eMarkerType markerType2, Single& angle) const;
  eTransformCommand GetTransformCommand(Byte ACommandShift) const;
  void SetTransformCommand(Byte ACommandShift);
  void MoveAnchor(TPointF pos);

  // ---- Drags, numeric edits, key moves and flips ----
  void dragStart(TPointF pos);
  void transform(TPointF pos);
  void transform();
  void dragEnd();
  void saveTransStartPoints();
  void calcTransformParam();
  void changeTransformParam(eTransformCommand activeType, Single dx, Single dy, Single angle);
  void setTransformOfs(TPoint ofs);
  void flipHorizontal();
  void flipVertical();

  // ---- Mapping ----
  bool transformPointsIsConvex() const;
  bool calcHomographyParam(Integer AImageIndex, HomographyParam& p) const;
  void CalcTransformPos(Integer AImageIndex);
  void CalcAllTransformPos(Integer AImageIndex);
  void calcInversePos(Integer AImageIndex, bool inPaperUnits);
  // The paper-layout corner grid of level AImageIndex (the area-average mapping's).
  void calcPaperGrid(Integer AImageIndex);
  // The paper layout (clamped to the paper), polling FStopMergeFlag.
  void calcTransformInfoApply(Integer& AMaxXLevel, Integer& AMaxYLevel);
  // The rectangle layout over the whole transformed rectangle.
  void calcTransformInfoPreview(Integer& AMaxXLevel, Integer& AMaxYLevel);
  // What the mappings read, taken under the lock; the blend weight from the snapped ratio when
  // snappedBlend, else from the current one.
  MappingInput mappingInput(bool snappedBlend) const;

  // ---- Resampling into layer images, masks and the selection (the apply) ----
  // The transformed rectangle of the view points at level 0 (floor / ceiling of the corners).
  void calcTransformRect(sRect& ATransformRect) const;
  // The source rectangle: floor of the first top-left, ceiling of the first bottom-right.
  void calcFirstRect(sRect& ARect) const;
  // The bounding rectangle at level L of the source rectangle ASrcRect (level L) mapped
  // forward through the transform; left as it was when the projective map has no solution.
  void calcTransformedBoundRect(const sRect& ASrcRect, sRect& AResult, Integer L) const;
  // The layer image transformed into ADstImage (box ADstBox; pixel (0, 0) at the level-L paper
  // position (AShiftX, AShiftY)); pixels without a source keep what the caller put there.
  void CopyTransformImage(TMTC* ADstImage, CLayerData* ASrcLayer, const sBox* ADstBox,
                          Integer AShiftX, Integer AShiftY, Integer AImageIndex);
  // The layer mask likewise (the caller fills the destination with the mask's default).
  void CopyTransformMask(TChannel* ADstImage, CLayerData* ASrcLayer, const sBox* ADstBox,
                         Integer AShiftX, Integer AShiftY, Integer AImageIndex);
  // The base selection for the apply (ADstBox nil: the whole channel).
  void CopyTransformSelection(TChannel* ADstChannel, const sBox* ADstBox, Integer AShiftX,
                              Integer AShiftY, Integer AImageIndex);
  // The base selection at level AImageIndex, nearest, for the marching ants (paper coordinates
  // of the level). Takes the paper-layout lock.
  void CopyTransformSelection(TChannel* ADstChannel, const sBox* ADstBox, Integer AImageIndex);
  // Rest and moved part of a layer (or its mask) under the base selection.
  void CopyTransformImageWithSelection(TMTC* ADstImage, CLayerData* ASrcLayer, const sBox* ADstBox,
                                       Integer AShiftX, Integer AShiftY, Integer AImageIndex);
  void CopyTransformMaskWithSelection(TChannel* ADstImage, CLayerData* ASrcLayer,
                                      const sBox* ADstBox, Integer AShiftX, Integer AShiftY,
                                      Integer AImageIndex);
  // The oldest event kind: the layer split into its moving part and the rest, and the
  // selection mapped nearest through the inverse bilinear map.
  bool setTransImage(CLayerData* ALayerData);
  bool transformMask();

  // ---- The view composite (merge thread) ----
  // The transformed layer drawn into a composite of level AImageIndex: APaperBox (pixels of
  // that level) lands at ADstPos. Blt: the layer's blt kernel; Mix: its mix kernel; Copy: the
  // plain copy (the base of a clipping group, the caller tests convexity). Nothing is drawn
  // while the corners do not form a convex quadrilateral.
  void BltTransformImage(TMTC* ADstImage, CLayerData* ASrcLayer, const TPoint* ADstPos,
                         const sBox* APaperBox, Integer AImageIndex, Cardinal AOpacity);
  void MixTransformImage(TMTC* ADstImage, CLayerData* ASrcLayer, const TPoint* ADstPos,
                         const sBox* APaperBox, Integer AImageIndex, Cardinal AMixVersion,
                         Cardinal AOpacity);
  void CopyTransformImage(TMTC* ADstImage, CLayerData* ASrcLayer, const TPoint* ADstPos,
                          const sBox* APaperBox, Integer AImageIndex, Cardinal AOpacity);
  // A layer set (ASrcImage: its merged band) or a layer inside it under the transformed mask.
  void BlendTransformMask(TMTC* ADstImage, const TMTC* ASrcImage, CLayerData* ASrcLayer,
                          const TPoint* ADstPos, const sBox* APaperBox, Integer AImageIndex,
                          Cardinal AOpacity);
  // The renderers of the four targets.
  void TransformLayer(TMTC* ADstImage, CLayerData* ASrcLayer, const TPoint* ADstPos,
                      const sBox* APaperBox, Integer AImageIndex, Cardinal AOpacity,
                      fptrPixelPut4core ABltFunction);
  void TransformLayerMask(TMTC* ADstImage, CLayerData* ASrcLayer, const TPoint* ADstPos,
                          const sBox* APaperBox, Integer AImageIndex, Cardinal AOpacity,
                          fptrPixelPut4core ABltFunction);
  void TransformLayerMask(TMTC* ADstImage, const TMTC* ASrcImage, CLayerData* ASrcLayer,
                          const TPoint* ADstPos, const sBox* ASrcBox, Integer AImageIndex,
                          Cardinal AOpacity, fptrPixelPut4core ABltFunction);
  void TransformLayerWithSelection(TMTC* ADstImage, CLayerData* ASrcLayer, const TPoint* ADstPos,
                                   const sBox* APaperBox, Integer AImageIndex, Cardinal AOpacity,
                                   fptrPixelPut4core ABltFunction);
  void TransformLayerMaskWithSelection(TMTC* ADstImage, CLayerData* ASrcLayer,
                                       const TPoint* ADstPos, const sBox* APaperBox,
                                       Integer AImageIndex, Cardinal AOpacity,
                                       fptrPixelPut4core ABltFunction);
  void TransformLayerMaskWithSelection(TMTC* ADstImage, const TMTC* ASrcImage,
                                       CLayerData* ASrcLayer, const TPoint* ADstPos,
                                       const sBox* ASrcBox, Integer AImageIndex, Cardinal AOpacity,
                                       fptrPixelPut4core ABltFunction);
  // The merge thread's transform pass forces the nearest mapping while a drag is under way.
  void setForceNearest(bool v) { FForceNearest.store(v); }
  eMappingMethod viewMappingType() const {
    return FForceNearest.load() ? mmNearestNeighbor : FMappingType;
  }

  // Pieces of the renderers.
  void renderTarget(TMTC* ADstImage, CLayerData* ASrcLayer, const TPoint* ADstPos,
                    const sBox* APaperBox, Integer AImageIndex, Cardinal AOpacity,
                    fptrPixelPut4core f);
  void renderLayerRipmap(TMTC* ADstImage, CLayerData* ASrcLayer, TPoint pos, const sBox& box,
                         const sRect& content, Cardinal w0, fptrPixelPut4core f);
  // The pixels a mask renderer weights: from the layer (overload 1) or a given image
  // (overload 2); paperX/Y: the paper position of the box's top-left at the level.
  struct TMaskSource {
    Integer paperX = 0, paperY = 0;
    bool wholeMask = false;  // the region is the whole mask image (overload 2)
    // (x, y in the source box, paper x, y of the level, level) -> the pixel
    std::function<sBGRA(Integer, Integer, Integer, Integer, Integer)> pixel;
  };
  void renderMaskTarget(TMTC* ADstImage, const TMaskSource& src, CLayerData* ld, TPoint pos,
                        const sBox& box, Integer L, Cardinal w0, fptrPixelPut4core f);
  // The pixels of a layer's own image (overload 1) or of a given image (overload 2).
  static TMaskSource layerPixels(const CLayerData* ld, const sBox& box, TImageReader& reader);
  static TMaskSource imagePixels(const TMTC* image, TPoint pos);
  // The moved layer mask (mask) or selection from their pyramids, bilinear.
  Byte movedMask(const TRipmapChoice& ch, TPoint centre, TPoint first64, bool mask) const;
  void renderMaskWithSelection(TMTC* ADstImage, const TMaskSource& src, CLayerData* ld, TPoint pos,
                               const sBox& box, Integer L, Cardinal w0, fptrPixelPut4core f);
  // The first generation of the image-with-selection apply (processing version 0).
  void copyWithSelectionFirstGeneration(TMTC* ADstImage, CLayerData* ASrcLayer, const sBox* ADstBox,
                                        Integer AShiftX, Integer AShiftY, Integer L);
  // The pyramids of a with-selection transform from the source rectangle: the colour cut to
  // the selection (image), the layer mask cut to it and the selection itself (mask).
  void buildSelectionPyramids(const CLayerData* ld, bool image, bool mask);
  // FRipmapMaskArray from the layer's mask over region (mask coordinates); false without one.
  bool buildMaskRipmapsOf(const CLayerData* ld, const sRect& region);
  // FBaseImage (grown when smaller) := the content rectangle of the image at (0, 0).
  bool fillBaseImage(const CBlockVMTC* image, const sRect& content);
  // The average under a footprint in 1/64 pixel: one pixel, a column, a row or a box.
  static void averageFootprint(sBGRA& c, const TMTC& image, Integer skip, const TRect& b);

  // ---- Ripmap pyramids ----
  // Level (0, 0) is prepared by the caller, r its content region; every level (u, v) with
  // u <= nx and v <= ny is rebuilt from its finer neighbour, image levels cleared first, mask
  // levels filled with def first, selection levels as they are.
  enum eRipmapKind : Byte { rkImage, rkMask, rkSelection };
  bool hasRipmaps(eRipmapKind k) const;
  // One past the largest levels the records use, limited to the pyramid.
  void ripmapLevels(Integer& nx, Integer& ny) const;
  void buildImageRipmaps(Integer nx, Integer ny, const sRect& r);
  void buildMaskRipmaps(Integer nx, Integer ny, const sRect& r, Byte def);
  void buildSelectionRipmaps(Integer nx, Integer ny, const sRect& r);
  CBlockVMTC* imageRipmap(Integer u, Integer v) const {
    return FRipmapArray[static_cast<std::size_t>(v * FXRipmapCount + u)].get();
  }
  CBlockVCH* maskRipmap(Integer u, Integer v) const {
    return FRipmapMaskArray[static_cast<std::size_t>(v * FXRipmapCount + u)].get();
  }
  CBlockVCH* selectionRipmap(Integer u, Integer v) const {
    return FRipmapSelectionArray[static_cast<std::size_t>(v * FXRipmapCount + u)].get();
  }

  // ---- The older pixel transfer ----
  void setupBilinearColorProc();
  void transformImage(bool aa);
  bool simpleMoveImage(CBlockVMTC& dst, const TMTC& src) const;
  bool transformImage(CBlockVMTC& dst, const TMTC& src, bool aa) const;

  // ---- Data read and filled by the resampling ----
  TCalcBilinearColorProc FCalcBilinearColorProc = nullptr;
  // Paper layouts: records indexed y * paper width + x; grid points y * (width + 1) + x.
  TMappingArray<TTransformInfo> FTransformInfoArray;
  TMappingArray<TPointF> FCalcPosArray;
  // Rectangle layouts over the transformed rectangle (rect), row-major from its top-left.
  TMappingArray<TTransformInfo> FAllTransformInfoArray;
  TMappingArray<TPointF> FAllCalcPosArray;
  sRect FPrevCalcRect;
  // What each position array holds: kind and level (and the ripmap levels the records use).
  // The two arrays of each layout are kept apart, so every loop reads an array computed for it.
  enum eArrayKind : Byte { akNone, akCentres, akRecords, akGrid };
  struct TArrayState {
    eArrayKind kind = akNone;
    Integer level = 0;
    Integer maxU = 0, maxV = 0;
    bool holds(eArrayKind k, Integer l) const { return kind == k && level == l; }
  };
  TArrayState FPaperInfoState, FPaperGridState, FRectInfoState, FRectGridState;
  // The paper layout is shared by the view composite (merge thread) and the marching ants (user
  // interface thread): each holds this lock while it computes or reads that layout.
  std::mutex FPaperLayoutLock;
  // The arrays a loop reads, computed unless they already hold that kind and level; false when
  // they could not be (not convex, no memory, stopped).
  bool ensurePaperCentres(Integer AImageIndex);
  bool ensurePaperRecords();
  bool ensurePaperGrid();
  bool ensureRectRecords();
  bool ensureRectGrid(Integer AImageIndex);
  // The paper-layout records at level 0 (centres, ripmap levels and weights) and the
  // rectangle-layout ones; both store the largest levels used in FMaxX/YRipmapLevel.
  void calcTransformInfo(Integer& AMaxXLevel, Integer& AMaxYLevel);
  void calcAllTransformInfo(Integer& AMaxXLevel, Integer& AMaxYLevel);
  // False once the geometry changed: every array of that layout is computed afresh.
  std::atomic<bool> FPosCalculated{false}, FAllPosCalculated{false};
  Integer FCalcPosIndex = 0;
  Integer FMaxXRipmapLevel = 0, FMaxYRipmapLevel = 0;
  std::vector<std::unique_ptr<CBlockVMTC>> FRipmapArray;
  std::vector<std::unique_ptr<CBlockVCH>> FRipmapMaskArray, FRipmapSelectionArray;
  Integer FXRipmapCount = 0, FYRipmapCount = 0;
  Integer FFirstWidth = 0, FFirstHeight = 0;
  sSize FPaperSize;
  sBox FLastUdtBox;

  // The attached target (owned unless noted).
  bool FIsTransformSelect = false, FIsTransformImage = false;
  bool FModify = false;
  bool FIsSimpleTrans = true;
  std::unique_ptr<TChannel> FBaseSelection, FSplitSelection;
  std::unique_ptr<TChannel> FTrnsSelection, FTrnsResultSelection;
  std::unique_ptr<CMaskData> FBaseMask;
  sRect FBeforeMaskRect, FTrnsMaskRect;
  TPoint FTrnsMaskPos, FTrnsMaskViewPos;
  std::unique_ptr<TMTC> FBaseImage;
  std::unique_ptr<TMTC> FTrnsImage;
  TPoint FTrnsImagePos, FTrnsImageViewPos;
  std::unique_ptr<CLayerData> FBaseLayer, FDelLayer;
  Integer FLyrTrans = 0;
  Integer FActiveLayerIndex = 0;
  CLayerMngr* FLayerMngr = nullptr;  // not owned
  CMaskMngr* FMaskMngr = nullptr;    // not owned

 private:
  // Point writers hold FPointsLock while they change FViewPoints or FPerspectiveRatio.
  using Guard = std::lock_guard<std::mutex>;
  void setViewPoints(const TStdTransformPoints& p);

  // Markers and commands.
  void snapAnchorToMarker(TPointF pos, Single distance);
  void calcVanishingPoints();
  void addMoveDelta(TPointF d);
  void runCommand(TPointF pos);
  void applyTransPoints();
  void moveCornerPoint(eMarkerType m, eMarkerType o, Single dx, Single dy, bool free);
  void moveEdgePoint(eMarkerType m, eMarkerType o, Single dx, Single dy, bool free);
  void calcAnchoredDelta(Single dx, Single dy, Single& ox, Single& oy, bool flagA, bool flagB);
  void scaleCornersAbout(const TStdTransformPoints& q, Single a, Single b, TPointF c);
  void calcProportionalDelta(Single& dx, Single& dy, bool anchored);
  bool calcSkewDelta(Single& dx, Single& dy);
  TPointF frameAnchor() const;
  void updateRotateAngle(TPointF pos);
  void finishCommand();
  void applyDistortion();
  // Mirrors the view corners about the anchor (horizontally or vertically).
  void flip(bool horizontal);
  void clearMapping();

  mutable std::mutex FPointsLock;
  TStdTransformPoints FViewPoints{};
  TStdTransformPoints FSnapViewPoints{};
  Word FPerspectiveRatio = 100;
  Word FSnapPerspectiveRatio = 0;
  std::atomic<bool> FStopMergeFlag{false};
  std::atomic<bool> FForceNearest{false};

  TStdTransformPoints FTransPoints{};
  TStdTransformPoints FFirstPoints{};
  TStdTransformPoints FDragStartTransPoints{};
  eTransformCommand FTransformCommand = tcDoNothing;
  Single FScaleW = 100.0f, FScaleH = 100.0f;
  Single FDistortionH = 0, FDistortionV = 0;
  eMarkerType FMarkerTypeNow = mtNone;
  Single FFrameAngle = 0, FLastAngle = 0, FLastOptAngle = 0, FRotateAngle = 0;
  bool FIsMovedAnchor = false;
  Single FMoveDx = 0, FMoveDy = 0;
  TPointF FVanishingPoint1, FVanishingPoint2;
  bool FHasVanishingPoint1 = false, FHasVanishingPoint2 = false;
  eMarkerType FMarkerTypeOnAnchor = mtCenter;
  TPointF FDatumPos, FLastDatumPos;
  TPointF FDragStartPos, FLastDragPos;
  eTransformTarget FTransformTarget = ttLayerImage;
  eTransformMethod FTransformMethod = tmMesh;
  eMappingMethod FMappingType = mmAnisotropic;
  Cardinal FTransformProcVersion = 3;
  eTransformMode FTransformMode = tmScale;
  bool FIsSetFirstParam = false;
  bool FForceScaleProportionally = false;
  const ITransformSettings* FSettings = nullptr;
};

}  // namespace vg
