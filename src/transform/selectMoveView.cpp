// The live view of a move of the selected area: a layer drawn as it looks with the move, at any
// reduction level, in strips of kStripRows rows through a set of working strips of its own. The
// strip holds the layer's pixels with the selected part cut out and the moved part composited
// at its new place, its alpha weighted by the layer mask (moved too unless only the image
// moves); the blend function then draws it at the layer's opacity and tone.
#include <algorithm>
#include <type_traits>

#include "core/blendKernels.h"
#include "core/patObj.h"
#include "core/vtcBlendRows.h"
#include "layers/layerData.h"
#include "layers/maskData.h"
#include "transform/selectMove.h"
#include "transform/selectMoveRows.h"

namespace vg {

using selmove::weightBy;

namespace {

constexpr Cardinal kEmptyPixel = 0x00FFFFFF;

// The store of the copy renderer: the strip's pixel replaces the destination's.
void storeMovedPixel(psBGRA dst, Cardinal col, Cardinal) { dst->setWord(col); }

struct SSpan {
  Integer x0, x1;
};
// The part of [x0, x1) inside [r0, r1).
SSpan spanIn(Integer x0, Integer x1, Integer r0, Integer r1) {
  return {std::max(x0, r0), std::min(x1, r1)};
}

}  // namespace

void TSelectMove::renderView(TMTC* ADstImage, const TMTC* ASrcImage, const CLayerData* ASrcLayer,
                             TPoint ADstPos, const sBox* ASrcBox, const sBox& APaperBox,
                             Integer AImageIndex, eMoveTarget ATarget, fptrPixelPut4core APut,
                             Cardinal AOpacity) {
  if (ADstImage == nullptr || ASrcLayer == nullptr) return;
  const SMoveLevel g = levelGeometry(AImageIndex);
  const Integer L = g.level;
  // The paper box clipped to the level's paper, to the destination and (for the source-image
  // form) to the source; the destination position and source box follow.
  Integer px0 = APaperBox.x, py0 = APaperBox.y;
  Integer px1 = APaperBox.x + APaperBox.w, py1 = APaperBox.y + APaperBox.h;
  const auto clipTo = [&](Integer lo0, Integer lo1, Integer hi0, Integer hi1) {
    px0 = std::max(px0, lo0);
    py0 = std::max(py0, lo1);
    px1 = std::min(px1, hi0);
    py1 = std::min(py1, hi1);
  };
  clipTo(0, 0, g.paper.x, g.paper.y);
  // Destination pixel of paper (px, py): ADstPos + (px, py) - box origin.
  const Integer dX = ADstPos.x - APaperBox.x, dY = ADstPos.y - APaperBox.y;
  clipTo(-dX, -dY, ADstImage->Width() - dX, ADstImage->Height() - dY);
  Integer sX = 0, sY = 0;  // source pixel of paper (px, py): (px + sX, py + sY)
  if (ASrcImage != nullptr) {
    sX = ASrcBox->x - APaperBox.x;
    sY = ASrcBox->y - APaperBox.y;
    clipTo(ASrcBox->x - sX, ASrcBox->y - sY, ASrcBox->x + ASrcBox->w - sX,
           ASrcBox->y + ASrcBox->h - sY);
    clipTo(-sX, -sY, ASrcImage->Width() - sX, ASrcImage->Height() - sY);
  }
  px1 = std::min(px1, px0 + FStripWidth);
  if (px1 <= px0 || py1 <= py0) return;
  // A drag's usual layer, drawn from what is kept of it where it is.
  if (ASrcImage == nullptr && ATarget == mtBoth && APut == bltPixelStd && AOpacity >= 255 &&
      renderKept(ADstImage, ASrcLayer, g, px0, py0, px1, py1, dX, dY))
    return;
  const Integer w = px1 - px0;
  const Integer S = FStripWidth;  // the strips' row length
  // The strips of this render alone: bands of one composite may render side by side.
  struct SLease {
    TSelectMove& mover;
    std::unique_ptr<SViewStrips> strips;
    ~SLease() {
      if (strips != nullptr) mover.giveBackStrips(std::move(strips));
    }
  } lease{*this, takeStrips()};
  if (lease.strips == nullptr) return;
  SViewStrips& k = *lease.strips;
  const auto at = [S](Integer r) { return std::size_t(r) * std::size_t(S); };

  const bool text = ASrcImage == nullptr && ASrcLayer->LayerType() == ltText;
  const bool common = ASrcImage == nullptr && !text;
  const CBlockVMTC* img = common ? ASrcLayer->Images(L) : nullptr;
  const TMTC* textImg = text ? ASrcLayer->TextImages(L) : nullptr;
  const TPoint org = ASrcLayer->GetMipmapOriginPos(L);
  const CBlockVCH* sel = FSrcSelect != nullptr ? FSrcSelect->getMaskImage(L) : nullptr;
  const bool masked = ASrcLayer->EnabledLayerMask() && ASrcLayer->LayerMasks(L) != nullptr;
  const CBlockVCH* mk = masked ? ASrcLayer->LayerMasks(L) : nullptr;
  const TPoint morg{ASrcLayer->GetMaskMipmapOriginX(L), ASrcLayer->GetMaskMipmapOriginY(L)};
  const Byte maskDefault = ASrcLayer->DefaultMaskValue();
  const CPat8* tone = ASrcLayer->EffectTone() ? ASrcLayer->Tone() : nullptr;
  const Cardinal opacity = std::min<Cardinal>(AOpacity, 255);
  const bool skipZero = FVersion <= selmove::kZeroMaskBlocksMoveAfter;
  // The moved rectangle inside the level's paper.
  const sRect moved{std::max(g.moved.x0, 0), std::max(g.moved.y0, 0),
                    std::min(g.moved.x1, g.paper.x), std::min(g.moved.y1, g.paper.y)};
  const SSpan firstX = spanIn(px0, px1, g.first.x0, g.first.x1);
  const SSpan movedX = spanIn(px0, px1, moved.x0, moved.x1);
  const Integer fw = firstX.x1 - firstX.x0, mw = movedX.x1 - movedX.x0;
  const vtcrows::SRowKernel* rows = vtcrows::rowKernelOf(APut);
  // The image's selected part is cut and the moved part composited (c) for block layers unless
  // only the mask moves; the mask's (d) unless only the image moves.
  const bool moveImage = common && ATarget != mtLayerMask;
  const bool moveMask = masked && ATarget != mtLayerImage;
  // Where the selection is 255 throughout at both places the layer's own pixel is cut away
  // entirely and the moved one (its mask value too) takes its place as it is: only its colour
  // under a transparent moved pixel differs, and a blend (a put with packed rows) draws nothing
  // at weight 0. There the moved pixels and mask values are read straight into the strips and
  // the layer's own are not read at all ("direct" columns, whole selection blocks).
  // At full opacity a blend's packed rows take the layer mask's weight themselves:
  // mul255(mul255(255, a), k) is the alpha weighted by the mask, and a put reads the colour
  // bytes of its pixel, not its alpha.
  const bool maskInBlend = masked && tone == nullptr && rows != nullptr && opacity == 255;
  const bool direct = moveImage && !FCopySrc && (!masked || moveMask) && rows != nullptr &&
                      sel != nullptr && fw > 0 && mw > 0;
  const Integer both0 = std::max(g.first.y0, moved.y0), both1 = std::min(g.first.y1, moved.y1);
  const Integer ox0 = std::max(firstX.x0, movedX.x0), ox1 = std::min(firstX.x1, movedX.x1);
  // The longest run of paper columns in [a, b) selected throughout in rows y .. y + h - 1 at
  // both places, in whole blocks of the selection.
  const auto findSelectedRun = [&](Integer a, Integer b, Integer y, Integer h) {
    const Integer dx1 = g.selPos.x, dy1 = g.selPos.y;
    const Integer dx2 = g.selPos.x - g.offset.x, dy2 = g.selPos.y - g.offset.y;
    const Integer sh = sel->BLOCK_SHIFT;
    const auto runEnd = [&](Integer x, Integer dx, Integer dy) {
      return selmove::uniformRunEnd(sel, x + dx, b + dx, y + dy, h, Byte{255}) - dx;
    };
    const auto next = [&](Integer x, Integer dx) {
      const Integer c = x + dx;
      return c < 0 ? -dx : (((c >> sh) + 1) << sh) - dx;
    };
    SSpan best{a, a};
    for (Integer x = a; x < b;) {
      const Integer start = x;
      for (Integer e = x; (e = std::min(runEnd(x, dx1, dy1), runEnd(x, dx2, dy2))) > x;) x = e;
      if (x - start > best.x1 - best.x0) best = {start, x};
      if (x >= b) break;
      x = std::min(next(x, dx1), next(x, dx2));
    }
    return best;
  };
  // The same, kept with the strips for the next layers of the band.
  const auto selectedRun = [&](Integer a, Integer b, Integer y, Integer h) {
    const Cardinal param = FParamCount;
    for (const SViewStrips::SSelectedRun& r : k.runs)
      if (r.sel == sel && r.param == param && r.a == a && r.b == b && r.y == y && r.h == h &&
          r.selPos == g.selPos && r.offset == g.offset)
        return SSpan{r.x0, r.x1};
    const SSpan q = findSelectedRun(a, b, y, h);
    k.runs[k.nextRun] = {sel, param, a, b, y, h, g.selPos, g.offset, q.x0, q.x1};
    k.nextRun = (k.nextRun + 1) % SViewStrips::kSelectedRuns;
    return q;
  };

  for (Integer sy0 = py0, n = 0; sy0 < py1; sy0 += n) {
    n = std::min(selmove::kStripRows, py1 - sy0);
    // With direct columns a strip lies wholly inside or outside the rows crossing both places.
    SSpan q{0, 0};
    if (direct && sy0 < both0) n = std::min(n, both0 - sy0);
    if (direct && sy0 >= both0 && sy0 < both1) {
      n = std::min(n, both1 - sy0);
      q = selectedRun(ox0, ox1, sy0, n);
    }
    const bool hasQ = q.x1 > q.x0;
    // Strip rows [f0, f1) cross the selection's first place, [m0, m1) the moved one.
    const Integer f0 = std::max(sy0, g.first.y0), f1 = std::min(sy0 + n, g.first.y1);
    const Integer m0 = std::max(sy0, moved.y0), m1 = std::min(sy0 + n, moved.y1);
    const bool cutRows = !FCopySrc && f1 > f0 && fw > 0, movedRows = m1 > m0 && mw > 0;
    Cardinal* strip = k.pixels.data();
    const auto tRow = [&](Integer py) { return reinterpret_cast<psBGRA>(strip + at(py - sy0)); };
    // read(a, b) over the columns of sp but the direct ones.
    const auto apart = [&](SSpan sp, auto&& read) {
      if (!hasQ) return read(sp.x0, sp.x1);
      if (q.x0 > sp.x0) read(sp.x0, q.x0);
      if (sp.x1 > q.x1) read(q.x1, sp.x1);
    };
    // The layer's image or mask over the strip's rows at its own place (outside where it has
    // none), but for the direct columns, which take the moved place's source (0 outside).
    const auto readOwn = [&](const auto* image, TPoint o, auto outside, auto* out) {
      using Image = std::remove_cv_t<std::remove_pointer_t<decltype(image)>>;
      using Pixel = decltype(outside);
      apart({px0, px1}, [&](Integer a, Integer b) {
        selmove::readBand<Image, Pixel>(image, a + o.x, sy0 + o.y, b - a, n, outside,
                                        out + (a - px0), S);
      });
      if (hasQ)
        selmove::readBand<Image, Pixel>(image, q.x0 - g.offset.x + o.x, sy0 - g.offset.y + o.y,
                                        q.x1 - q.x0, n, Pixel{0}, out + (q.x0 - px0), S);
    };
    // a: the layer's pixels.
    if (common) {
      readOwn(img, org, kEmptyPixel, strip);
    } else {
      for (Integer py = sy0; py < sy0 + n; ++py) {
        Cardinal* tw = strip + at(py - sy0);
        if (text) {
          std::fill_n(tw, w, kEmptyPixel);
          if (textImg != nullptr) {
            const Integer ty = py + org.y;
            if (ty >= 0 && ty < textImg->Height()) {
              const SSpan s = spanIn(px0 + org.x, px1 + org.x, 0, textImg->Width());
              if (s.x1 > s.x0)
                std::copy_n(reinterpret_cast<const Cardinal*>(textImg->seekPixel(s.x0, ty)),
                            s.x1 - s.x0, tw + (s.x0 - org.x - px0));
            }
          }
        } else {
          std::copy_n(reinterpret_cast<const Cardinal*>(ASrcImage->seekPixel(px0 + sX, py + sY)), w,
                      tw);
        }
      }
    }
    // The selection at its first place and at the moved place's source (row py at py - f0 and
    // py - m0).
    if ((moveImage || moveMask) && cutRows)
      apart(firstX, [&](Integer a, Integer b) {
        selmove::readBand<CBlockVCH, Byte>(sel, a + g.selPos.x, f0 + g.selPos.y, b - a, f1 - f0, 0,
                                           k.selFirst.data() + (a - firstX.x0), S);
      });
    if ((moveImage || moveMask) && movedRows)
      apart(movedX, [&](Integer a, Integer b) {
        selmove::readBand<CBlockVCH, Byte>(sel, a - g.offset.x + g.selPos.x,
                                           m0 - g.offset.y + g.selPos.y, b - a, m1 - m0, 0,
                                           k.selMoved.data() + (a - movedX.x0), S);
      });
    // The moved place's source pixels, the layer mask and its values at the moved place's
    // source (row py at py - m0, py - sy0 and py - m0).
    Cardinal* src = k.moved.data();
    Byte* m = k.mask.data();
    if (moveImage && movedRows)
      apart(movedX, [&](Integer a, Integer b) {
        selmove::readBand<CBlockVMTC, Cardinal>(img, a - g.offset.x + org.x,
                                                m0 - g.offset.y + org.y, b - a, m1 - m0, 0,
                                                src + (a - movedX.x0), S);
      });
    // (In the direct columns a uniform zero mask block's 0 is the cut value its marks keep.)
    if (masked) readOwn(mk, morg, maskDefault, m);
    if (moveMask && movedRows)
      apart(movedX, [&](Integer a, Integer b) {
        const std::size_t o = std::size_t(a - movedX.x0);
        selmove::readBand<CBlockVCH, Byte>(mk, a - g.offset.x + morg.x, m0 - g.offset.y + morg.y,
                                           b - a, m1 - m0, 0, k.values.data() + o, S, skipZero,
                                           k.skip.data() + o);
      });
    // Then each row through every step while it is at hand.
    for (Integer py = sy0; py < sy0 + n; ++py) {
      const psBGRA t = tRow(py);
      const bool cutRow = cutRows && py >= f0 && py < f1;
      const bool movedRow = movedRows && py >= m0 && py < m1;
      // Where the first and the moved place meet [o0, o1), the steps of c and d go in one pass;
      // elsewhere one after another.
      Integer o0 = 0, o1 = 0;
      if (moveImage && cutRow && movedRow) {
        o0 = std::max(firstX.x0, movedX.x0);
        o1 = std::max(o0, std::min(firstX.x1, movedX.x1));
      }
      const auto around = [&](SSpan sp, auto&& step) {
        if (o1 <= o0) return step(sp.x0, sp.x1);
        if (o0 > sp.x0) step(sp.x0, o0);
        if (sp.x1 > o1) step(o1, sp.x1);
      };
      // The rows' pixels at paper x: the strip, the layer mask, the selection at its first place
      // and the moved place's source pixels, selection, mask values and marks.
      const auto tAt = [&](Integer x) { return t + (x - px0); };
      const auto mrAt = [&](Integer x) { return m + at(py - sy0) + std::size_t(x - px0); };
      const auto s1At = [&](Integer x) {
        return k.selFirst.data() + at(py - f0) + std::size_t(x - firstX.x0);
      };
      const auto mvAt = [&](auto* base, Integer x) {
        return base + at(py - m0) + std::size_t(x - movedX.x0);
      };
      Byte* wts = k.weights.data();
      // c: the selected part cut out and the moved part composited.
      if (moveImage && cutRow)
        around(firstX, [&](Integer a, Integer b) { selmove::cutAlphaRow(tAt(a), s1At(a), b - a); });
      if (moveImage && movedRow)
        around(movedX, [&](Integer a, Integer b) {
          selmove::selWeightRow(wts, mvAt(src, a), mvAt(k.selMoved.data(), a), b - a);
          selmove::mixMovedRow(tAt(a), mvAt(src, a), wts, b - a);
        });
      const auto overlap = [&](Integer a, Integer b) {
        if (b > a)
          selmove::moveOverlapRow(tAt(a), mvAt(src, a), s1At(a), mvAt(k.selMoved.data(), a),
                                  moveMask ? mrAt(a) : nullptr, mvAt(k.values.data(), a),
                                  mvAt(k.skip.data(), a), wts, b - a);
      };
      if (o1 > o0 && hasQ) {
        overlap(o0, q.x0);
        overlap(q.x1, o1);
      } else if (o1 > o0) {
        overlap(o0, o1);
      }
      // d: the layer mask.
      if (masked) {
        if (moveMask && cutRow)
          around(firstX,
                 [&](Integer a, Integer b) { selmove::cutByteRow(mrAt(a), s1At(a), b - a); });
        if (moveMask && movedRow)
          around(movedX, [&](Integer a, Integer b) {
            selmove::blendByteRow(mrAt(a), mvAt(k.values.data(), a), mvAt(k.selMoved.data(), a),
                                  mvAt(k.skip.data(), a), b - a);
          });
        if (!maskInBlend) selmove::weightAlphaRow(t, mrAt(px0), w);
      }
      // e: out through the blend function (its packed rows where it has them: the same bytes).
      psBGRA d = ADstImage->seekPixel(px0 + dX, py + dY);
      if (maskInBlend && APut == bltPixelStd) {
        selmove::stdMaskRow(d, t, mrAt(px0), w);
      } else if (maskInBlend) {
        rows->rowSrcAlphaMask(d, t, mrAt(px0), w, 255);
      } else if (tone == nullptr) {
        if (rows != nullptr) {
          rows->rowSrcAlpha(d, t, w, opacity);
        } else {
          for (Integer i = 0; i < w; ++i) APut(&d[i], t[i].word(), weightBy(opacity, t[i].a));
        }
      } else {
        Byte* wts = k.weights.data();
        for (Integer i = 0; i < w; ++i)
          wts[i] = Byte(weightBy(weightBy(opacity, tone->getValue(px0 + i, py, L)), t[i].a));
        vtcrows::applyRow(d, t, wts, w, APut, rows);
      }
    }
  }
}

void TSelectMove::CopyMoveImage(TMTC* ADstImage, const CLayerData* ASrcLayer, TPoint ADstPos,
                                const sBox& APaperBox, Integer AImageIndex, eMoveTarget ATarget) {
  renderView(ADstImage, nullptr, ASrcLayer, ADstPos, nullptr, APaperBox, AImageIndex, ATarget,
             storeMovedPixel, 255);
}
void TSelectMove::BltMoveImage(TMTC* ADstImage, const CLayerData* ASrcLayer, TPoint ADstPos,
                               const sBox& APaperBox, Integer AImageIndex, eMoveTarget ATarget) {
  if (ASrcLayer == nullptr || ASrcLayer->GetBltFuncPtr() == nullptr) return;
  renderView(ADstImage, nullptr, ASrcLayer, ADstPos, nullptr, APaperBox, AImageIndex, ATarget,
             ASrcLayer->GetBltFuncPtr(), ASrcLayer->Opacity());
}
void TSelectMove::MixMoveImage(TMTC* ADstImage, const CLayerData* ASrcLayer, TPoint ADstPos,
                               const sBox& APaperBox, Integer AImageIndex, eMoveTarget ATarget) {
  if (ASrcLayer == nullptr || ASrcLayer->GetMixFuncPtr() == nullptr) return;
  renderView(ADstImage, nullptr, ASrcLayer, ADstPos, nullptr, APaperBox, AImageIndex, ATarget,
             ASrcLayer->GetMixFuncPtr(), ASrcLayer->Opacity());
}
void TSelectMove::CopyMoveImage(TMTC* ADstImage, const TMTC* ASrcImage, const CLayerData* ASrcLayer,
                                TPoint ADstPos, const sBox& ASrcBox, const sBox& APaperBox,
                                Integer AImageIndex, eMoveTarget ATarget) {
  if (ASrcImage == nullptr) return;
  renderView(ADstImage, ASrcImage, ASrcLayer, ADstPos, &ASrcBox, APaperBox, AImageIndex, ATarget,
             storeMovedPixel, 255);
}
void TSelectMove::BltMoveImage(TMTC* ADstImage, const TMTC* ASrcImage, const CLayerData* ASrcLayer,
                               TPoint ADstPos, const sBox& ASrcBox, const sBox& APaperBox,
                               Integer AImageIndex, eMoveTarget ATarget) {
  if (ASrcImage == nullptr || ASrcLayer == nullptr || ASrcLayer->GetBltFuncPtr() == nullptr) return;
  renderView(ADstImage, ASrcImage, ASrcLayer, ADstPos, &ASrcBox, APaperBox, AImageIndex, ATarget,
             ASrcLayer->GetBltFuncPtr(), ASrcLayer->Opacity());
}
void TSelectMove::MixMoveImage(TMTC* ADstImage, const TMTC* ASrcImage, const CLayerData* ASrcLayer,
                               TPoint ADstPos, const sBox& ASrcBox, const sBox& APaperBox,
                               Integer AImageIndex, eMoveTarget ATarget) {
  if (ASrcImage == nullptr || ASrcLayer == nullptr || ASrcLayer->GetMixFuncPtr() == nullptr) return;
  renderView(ADstImage, ASrcImage, ASrcLayer, ADstPos, &ASrcBox, APaperBox, AImageIndex, ATarget,
             ASrcLayer->GetMixFuncPtr(), ASrcLayer->Opacity());
}

}  // namespace vg
