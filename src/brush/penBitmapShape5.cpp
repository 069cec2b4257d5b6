/*
 * Builds the ink map of an image nib and answers lookups into it. buildImage takes zoom,
 * flattening and angle from the nib, setupSize turns them into bounds, cells per pixel and an
 * empty grid, and makeShape fills that grid from a kept map or through makeShapePlain. The order
 * matters, since filling and getCenterValue both rely on the centre, rate and grid size that
 * setupSize leaves behind. Lengths and offsets are 16.16 fixed point.
 */
#include "brush/penBitmapShape5.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "brush/penShape.h"
#include "core/channel.h"
#include "core/scaleImage.h"

namespace vg {

namespace {
// A map larger than this many cells comes from a damaged nib.
constexpr std::uint64_t kMaxCells = std::uint64_t(1) << 26;
// The cells the kept maps of makeShape may hold together (16 MB).
constexpr std::size_t kMaxKeptCells = std::size_t(1) << 22;
}  // namespace

bool CPenBitmapShape5::buildImage(CPenShapeObj* shape, bool force) {
  if (shape == nullptr || !shape->enable || !shape->hasImage()) return false;
  const Integer zoom = shape->zoomRate;
  // A flatRate of 1000 becomes 100 percent. The lower bound of 1 keeps the division by FFlatRate
  // in makeShapePlain away from zero.
  const Integer flat = std::clamp(shape->penParam.flatRate / 10, 1, 100);
  const Integer deg = shape->penParam.degree / 10;
  // The key holds neither the picture's bytes nor the grade table, so a change of those under the
  // same Fid needs force. FEnable is part of the test, which makes a failed build run again on the
  // next call.
  if (!force && FEnable && FShapeObj == shape && FShapeId == shape->Fid && FZoom == zoom &&
      FFlatRate == flat && FDegree == -deg)
    return true;
  FShapeObj = shape;
  FShapeId = shape->Fid;
  FZoom = zoom;
  FEnable = false;
  // The zoom percentage in 16.16. 30000 << 16 is 1966080000, which still fits in 32 bits; the
  // bound keeps the shift from overflowing.
  FRadius = static_cast<fixp>(std::clamp(zoom, 0, 30000)) << 16;
  FFlatRate = flat;
  FDegree = -deg;
  FRadian = static_cast<Single>(FDegree) * 0.017453292519943295f;
  FSin = floatToFix(std::sin(FRadian));
  FCos = floatToFix(std::cos(FRadian));
  // Has to come before makeShape, which uses kept maps only while the nib's channel is the one
  // noted here.
  checkKeptPicture();
  const sSize pic = shape->imageSize();
  // A shift by 15 gives half the side in 16.16: 64 pixels become 32.0.
  if (!setupSize(pic.x << 15, pic.y << 15, true) || !makeShape()) return false;
  FEnable = true;
  return true;
}

// Lays out the grid around the nib centre and zeroes it. On failure the array is left empty, which
// makeShape and getCenterValue test for.
bool CPenBitmapShape5::setupSize(fixp halfW, fixp halfH, bool turn) {
  FBitmapRect = {halfW, halfH};
  if (turn) {
    // FRadius is a percentage, hence the division by 100: a half width of 32.0 at zoom 50 gives
    // 16.0.
    const fixp a = static_cast<fixp>(static_cast<Int64>(fixMul(halfW, FRadius)) / 100);
    const fixp b = static_cast<fixp>(static_cast<Int64>(fixMul(halfH, FRadius)) / 100);
    // Two turned corners are enough, because the opposite ones are their negatives. The larger
    // absolute value is the half extent, rounded up to a multiple of 8 fixed-point units.
    const fixp c1 = fixMul(a, FCos) + fixMul(b, FSin), c3 = fixMul(a, FCos) - fixMul(b, FSin);
    const fixp c2 = -fixMul(a, FSin) + fixMul(b, FCos), c4 = -fixMul(a, FSin) - fixMul(b, FCos);
    FRotateRect = {(std::max(std::abs(c1), std::abs(c3)) + 7) & ~7,
                   (std::max(std::abs(c2), std::abs(c4)) + 7) & ~7};
  } else {
    FRotateRect = FBitmapRect;
  }
  // The centre starts in the middle of a pixel and is then shifted by whole pixels until the
  // bounds begin at or above 0. With a half extent of 16.0 the bounds are -15.5 to 16.5, the size
  // is 33 pixels, the shift is 16 and the centre ends at 16.5.
  FCenter = {32768, 32768};
  FPenRect = {FCenter.x - FRotateRect.x, FCenter.y - FRotateRect.y, FCenter.x + FRotateRect.x,
              FCenter.y + FRotateRect.y};
  const Integer x0 = fixFloor(FPenRect.x0), y0 = fixFloor(FPenRect.y0);
  const Integer x1 = fixCeil(FPenRect.x1), y1 = fixCeil(FPenRect.y1);
  FRotateSize = {x1 - x0, y1 - y0};
  const Integer sx = -std::min(x0, 0) << 16, sy = -std::min(y0, 0) << 16;
  FCenter.x += sx;
  FCenter.y += sy;
  FPenRect = {FPenRect.x0 + sx, FPenRect.y0 + sy, FPenRect.x1 + sx, FPenRect.y1 + sy};
  FRate = calcRate();
  FShapeSize = {FRotateSize.x * FRate, FRotateSize.y * FRate};
  // Sizes taken in 64 bits; a map that cannot be had fails.
  const std::uint64_t cells =
      std::uint64_t(std::max(FShapeSize.x, 0)) * std::uint64_t(std::max(FShapeSize.y, 0));
  if (FShapeSize.x <= 0 || FShapeSize.y <= 0 || cells > kMaxCells) {
    FPenShapeArray.clear();
    return false;
  }
  FPenShapeArray.assign(static_cast<std::size_t>(cells), 0);
  return true;
}

// Cells per pixel along each axis, from the longer side: 4 to 6 pixels give 5, 7 gives 4, 8 to 15
// give 2, and from 16 on it is 1.
Integer CPenBitmapShape5::calcRate() const {
  const Integer s = std::max(FRotateSize.x, FRotateSize.y);
  if (s <= 2) return 2;
  if (s == 3) return 3;
  if (s <= 7) return std::min(5, 30 / s);
  if (s <= 29) return std::min(2, 30 / s);
  return 1;
}

bool CPenBitmapShape5::makeShape() {
  if (FShapeObj == nullptr || !FShapeObj->hasImage() || FPenShapeArray.empty()) return false;
  if (FShapeObj->shapeCH.get() != FKeptPictureAt) return makeShapePlain();
  const Integer zoom = FShapeObj->zoomRate;
  // makeShapePlain reads the nib's current zoom, while the geometry dates from the last setupSize.
  // The two can change apart, so a kept map must match both.
  const std::array<Integer, 12> geom = geometry();
  const Integer* grade = FMapObj->entries();
  const std::size_t gradeSize = static_cast<std::size_t>(FMapObj->maxIndex()) + 1;
  for (auto it = FKept.begin(); it != FKept.end(); ++it) {
    if (it->zoom != zoom || it->geometry != geom || it->cells.size() != FPenShapeArray.size() ||
        it->grade.size() != gradeSize || !std::equal(it->grade.begin(), it->grade.end(), grade))
      continue;
    std::copy(it->cells.begin(), it->cells.end(), FPenShapeArray.begin());
    // Moves the hit to the end, so that eviction from the front drops the map unused for longest:
    // A B C with a hit on A becomes B C A.
    std::rotate(it, it + 1, FKept.end());
    return true;
  }
  if (!makeShapePlain()) return false;
  const std::size_t n = FPenShapeArray.size();
  // A map over the whole budget is still a good result, but trying to keep it would first evict
  // all the others.
  if (n > kMaxKeptCells) return true;
  while (!FKept.empty() && FKeptCells + n > kMaxKeptCells) {
    FKeptCells -= FKept.front().cells.size();
    FKept.erase(FKept.begin());
  }
  FKept.push_back({zoom, geom, std::vector<Integer>(grade, grade + gradeSize), FPenShapeArray});
  FKeptCells += n;
  return true;
}

void CPenBitmapShape5::checkKeptPicture() {
  const TChannel* ch = FShapeObj != nullptr ? FShapeObj->shapeCH.get() : nullptr;
  FKeptPictureAt = ch;
  if (FKeptPicture.keep(ch)) return;
  FKept.clear();
  FKeptCells = 0;
}

// Together with zoom, picture and grade table these are the values makeShapePlain depends on. A
// new input there must be added here too, or a kept map could be returned for the wrong settings.
std::array<Integer, 12> CPenBitmapShape5::geometry() const {
  return {FFlatRate,     FSin,      FCos,      FBitmapRect.x, FBitmapRect.y, FRotateRect.x,
          FRotateRect.y, FCenter.x, FCenter.y, FRate,         FShapeSize.x,  FShapeSize.y};
}

bool CPenBitmapShape5::makeShapePlain() {
  if (FShapeObj == nullptr || !FShapeObj->hasImage() || FPenShapeArray.empty()) return false;
  CScaleImageCH_fixp sampler(FShapeObj->shapeCH.get());
  const fixp step = 65536 / FRate, half = step / 2;
  const Integer zoom = std::max(FShapeObj->zoomRate, 1);
  const fixp flatInv = fixDiv(100, FFlatRate);
  // Half the side of the sampling box in source pixels: zoom 50 gives 100 / 50 = 2.0 source pixels
  // per output pixel, so sx is 1.0. The box covers one output pixel whatever FRate is, so boxes of
  // neighbouring cells overlap at higher rates.
  const fixp sx = static_cast<fixp>(static_cast<Cardinal>(fixDiv(100, zoom)) >> 1);
  const fixp sy = fixMul(sx, flatInv);
  const fixp ox = FCenter.x + FBitmapRect.x - FRotateRect.x;
  const fixp oy = FCenter.y + FBitmapRect.y - FRotateRect.y;
  const Single maxDist = std::sqrt(static_cast<Single>(FShapeSize.x) * FShapeSize.x +
                                   static_cast<Single>(FShapeSize.y) * FShapeSize.y) /
                         2;
  for (Integer i = 0; i < FShapeSize.y; ++i) {
    const fixp dy = half - FCenter.y + i * step;
    for (Integer j = 0; j < FShapeSize.x; ++j) {
      const fixp dx = half - FCenter.x + j * step;
      // Distance from the grid's middle in cells. maxDist is half the diagonal in cells as well,
      // so the ratio does not depend on FRate and stays below 1 even in the corners.
      const Single ex = static_cast<Single>(j) - static_cast<Single>(FShapeSize.x) / 2 + 0.5f;
      const Single ey = static_cast<Single>(i) - static_cast<Single>(FShapeSize.y) / 2 + 0.5f;
      const Single d = std::sqrt(ex * ex + ey * ey);
      // The inverse of the turn in setupSize, from the map back to the picture. The flattening is
      // undone after the turn, so it acts along the nib's own vertical axis.
      const fixp u = fixMul(dx, FCos) - fixMul(dy, FSin);
      const fixp v = fixMul(fixMul(dx, FSin) + fixMul(dy, FCos), flatInv);
      const fixp cx = fixMul(u, 2 * sx) + ox, cy = fixMul(v, 2 * sy) + oy;
      sRect r{cx - sx, cy - sy, cx + sx, cy + sy};
      Integer value = 0;
      // The sample is inverted, so 0 becomes the full 65536; a box the sampler refuses counts as
      // no ink. A grade alpha of 128 then turns 65536 into 32896.
      Integer c = sampler.calcSrcRect(reinterpret_cast<PByte>(&value), &r) ? 65536 - value : 0;
      c = static_cast<Integer>(static_cast<Int64>(c) * FMapObj->getAlpha(d / maxDist) / 255);
      FPenShapeArray[static_cast<std::size_t>(i) * static_cast<std::size_t>(FShapeSize.x) +
                     static_cast<std::size_t>(j)] = c;
    }
  }
  return true;
}

Integer CPenBitmapShape5::getCenterValue(fixp dx, fixp dy) const {
  if (FPenShapeArray.empty()) return 0;
  // Taken in 64 bits because the sum and the product can exceed 32. The shift rounds down, so a
  // position of -0.5 gives -1 and is rejected instead of landing in cell 0.
  const Int64 ix = ((Int64(dx) + FCenter.x) * FRate) >> 16;
  const Int64 iy = ((Int64(dy) + FCenter.y) * FRate) >> 16;
  if (ix < 0 || iy < 0 || ix >= FShapeSize.x || iy >= FShapeSize.y) return 0;
  return cell(static_cast<Integer>(ix), static_cast<Integer>(iy));
}

}  // namespace vg
