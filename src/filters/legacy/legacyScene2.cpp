/*
 * Computes two scene effects pixel by pixel from a working copy, a selection and a record. For
 * lighting, records become TLight objects held by a TLighting, whose Rendering adds their light
 * and an ambient offset to the copy's pixels and writes the result into the layer. For the floor,
 * CInfinitePlane projects a grid of screen points onto two horizontal planes, then samples a
 * texture at the stored coordinates and fades it with distance. The grid is shared state, so
 * Initialize, SetCamera, a SetHeading method and Rendering must run in that order.
 */
#include "filters/legacy/legacyScene2.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <new>
#include <numbers>

#include "core/TrueCnvs.h"
#include "core/exUtils.h"
#include "core/penPixel.h"
#include "core/pixelPut.h"
#include "core/vtc.h"
#include "document/filterRecords.h"
#include "document/layerMaskedRect.h"
#include "filters/filterHelpers.h"
#include "filters/legacy/legacyKernels1.h"
#include "filters/legacy/legacyMath.h"
#include "layers/layerData.h"

namespace vg {
namespace {

constexpr double kScenePi = std::numbers::pi;
// White with alpha 0: a pixel wiped to it is fully transparent but still has white as its colour.
constexpr Cardinal kSceneClearWhite = 0x00FFFFFFu;

// A single NaN or infinity gives false. The kernels ask before any work, because such a value
// would spread through the sines and products into the pixel coordinates.
bool sceneFinite(std::initializer_list<double> values) {
  for (double v : values)
    if (!std::isfinite(v)) return false;
  return true;
}

}  // namespace

void TVector3::Sets(Single AX, Single AY, Single AZ) {
  x = AX;
  y = AY;
  z = AZ;
}

// Widening the first factor makes each product and the sum a double, so large pixel coordinates
// lose no digits before the root.
double TVector3::Size() const { return std::sqrt(double(x) * x + double(y) * y + double(z) * z); }

// A negative size turns the vector round: (0, 0, -1) at size -2 becomes (0, 0, 2). The result is
// rounded back to singles.
void TVector3::SetSize(double ANewSize) {
  const double L = Size();
  if (L == 0) return;
  x = Single(x * (1 / L) * ANewSize);
  y = Single(y * (1 / L) * ANewSize);
  z = Single(z * (1 / L) * ANewSize);
}

double TVector3::DotProduct(const TVector3& v) const {
  return double(x) * v.x + double(y) * v.y + double(z) * v.z;
}

double TVector3::Distance(const TVector3& v) const {
  const double dx = double(x) - v.x, dy = double(y) - v.y, dz = double(z) - v.z;
  const double s = dx * dx + dy * dy + dz * dz;
  return s == 0 ? 0 : std::sqrt(s);
}

void TVector3::Sub(const TVector3& v) {
  x = x - v.x;
  y = y - v.y;
  z = z - v.z;
}

void TVector3::RotateArroundX(double ARad) {
  T44Matrix m;
  m.SetXRotation(ARad);
  const TVector3 old = *this;
  m.RotTransfer(old, *this);
}
void TVector3::RotateArroundY(double ARad) {
  T44Matrix m;
  m.SetYRotation(ARad);
  const TVector3 old = *this;
  m.RotTransfer(old, *this);
}
void TVector3::RotateArroundZ(double ARad) {
  T44Matrix m;
  m.SetZRotation(ARad);
  const TVector3 old = *this;
  m.RotTransfer(old, *this);
}

void T44Matrix::InitMatrix() {
  for (Integer r = 0; r < 4; ++r)
    for (Integer c = 0; c < 4; ++c) m[r][c] = r == c ? 1 : 0;
}
// Starting from the identity drops whatever rotation the matrix held before; the other two axes do
// the same.
void T44Matrix::SetXRotation(double t) {
  InitMatrix();
  m[1][1] = std::cos(t);
  m[1][2] = -std::sin(t);
  m[2][1] = std::sin(t);
  m[2][2] = std::cos(t);
}
// In the row-vector product this takes (0, 0, -1) to (sin t, 0, -cos t), which is how setDirection
// tilts a light off the z axis.
void T44Matrix::SetYRotation(double t) {
  InitMatrix();
  m[0][0] = std::cos(t);
  m[0][2] = std::sin(t);
  m[2][0] = -std::sin(t);
  m[2][2] = std::cos(t);
}
// Takes (1, 0, 0) to (cos t, sin t, 0), so a light's theta runs from the x axis towards y.
void T44Matrix::SetZRotation(double t) {
  InitMatrix();
  m[0][0] = std::cos(t);
  m[0][1] = std::sin(t);
  m[1][0] = -std::sin(t);
  m[1][1] = std::cos(t);
}
// The source is read into locals before the first write, so both arguments may be the same vector.
// The fourth row and column take no part: there is no translation.
void T44Matrix::RotTransfer(const TVector3& s, TVector3& w) const {
  const double x = s.x, y = s.y, z = s.z;
  w.x = Single(x * m[0][0] + y * m[1][0] + z * m[2][0]);
  w.y = Single(x * m[0][1] + y * m[1][1] + z * m[2][1]);
  w.z = Single(x * m[0][2] + y * m[1][2] + z * m[2][2]);
}

// Positions are fractions of the width and height; range and height are percentages of the longer
// side, so range 50 on an 800 x 600 image reaches 400 pixels. setDirection has to come last
// because it reads m_kind, m_x, m_y and m_z.
void TLight::setParam(const SFltLight& p, Integer w, Integer h) {
  const Integer mx = std::max(w, h);
  m_kind = p.kind;
  // At power 100 a channel of 0 gives 128 and one of 255 gives 255.5, so even a black light
  // brightens.
  m_r = (p.color.r / 2.0 + 128.0) * p.power / 100.0;
  m_g = (p.color.g / 2.0 + 128.0) * p.power / 100.0;
  m_b = (p.color.b / 2.0 + 128.0) * p.power / 100.0;
  // The cosine limit of the cone: wide 0 gives 1, a cone with no opening, and wide 100 gives 0,
  // the whole half space ahead of the light.
  m_wide = 1 - p.wide / 100.0;
  m_range = wrapMul(mx, p.range) / 100.0;
  m_x = Single(Single(w) * p.posx);
  m_y = Single(Single(h) * p.posy);
  m_z = wrapMul(mx, p.posz) / 100.0;
  setDirection(p);
}

void TLight::setDirection(const SFltLight& p) {
  TVector3 d(0, 0, -1);
  if (m_kind == flkWarm || m_kind == flkSpot) {
    // The half turn cancels the sign of phi: phi -0.5 with theta 0 ends at (sin 0.5, 0, -cos 0.5),
    // the same direction as phi 0.5.
    const Single theta = p.phi < 0 ? Single(p.theta - kScenePi) : p.theta;
    d.RotateArroundY(p.phi);
    d.RotateArroundZ(theta);
  }
  // Passing through m_z before the unit length carries its sign over: a negative height reverses
  // the direction, and a height of 0 leaves a zero vector.
  d.SetSize(m_z);
  m_pos.Sets(Single(m_x), Single(m_y), Single(m_z));
  d.SetSize(1);
  m_dir = d;
}

// ClearLight resets only the count, so old slots are replaced in place before the list grows. A
// light beyond the sixteenth is dropped silently.
void TLighting::AddLight(const SFltLight& AParam, Integer w, Integer h) {
  if (m_lightnum >= 16) return;
  auto light = std::make_unique<TLight>();
  light->setParam(AParam, w, h);
  if (Integer(m_LightList.size()) > m_lightnum)
    m_LightList[std::size_t(m_lightnum)] = std::move(light);
  else
    m_LightList.push_back(std::move(light));
  ++m_lightnum;
}

// White at 100 gives offsets of 0, black gives -255, and white at 150 gives 127.5, which brightens
// even without a light.
void TLighting::SetAmb(Cardinal AColor, Integer ABright) {
  m_ambB = wrapMul(Integer(AColor & 0xFF), ABright) / 100.0 - 255;
  m_ambG = wrapMul(Integer((AColor >> 8) & 0xFF), ABright) / 100.0 - 255;
  m_ambR = wrapMul(Integer((AColor >> 16) & 0xFF), ABright) / 100.0 - 255;
}

// The sums stay in double and are clamped once at the end, so light can lift a channel that the
// ambient offset alone would push below 0.
bool TLighting::Rendering(const CBlockVMTC* ASrc, CBlockVMTC* ADest,
                          const SLegacySelection& ASelection) {
  if (ASrc == nullptr || ADest == nullptr) return false;
  if (m_lightnum < 0) return true;
  for (Integer y = 0; y < ASrc->Height(); ++y)
    for (Integer x = 0; x < ASrc->Width(); ++x) {
      const Cardinal w = ASelection.weight(x, y);
      if (w == 0) continue;
      const Cardinal src = ASrc->getColor(x, y);
      double R = (src >> 16) & 0xFF, G = (src >> 8) & 0xFF, B = src & 0xFF;
      const TVector3 P(Single(x), Single(y), 0);
      for (Integer i = 0; i < m_lightnum; ++i) {
        const TLight& l = *m_LightList[std::size_t(i)];
        const double d = P.Distance(l.m_pos);
        double f;
        if (l.m_kind == flkPoint) {
          if (d <= 0) {
            R += l.m_r;
            G += l.m_g;
            B += l.m_b;
            break;
          }
          if (d >= l.m_range) break;
          // The falloff is 1 at the light, 0.5 at half the range and 0 at its end. The range test
          // before it also keeps a range of 0 from becoming the divisor.
          const double c = std::cos(d / l.m_range * kScenePi / 2);
          f = c * c;
        } else {
          if (d <= 0 || d >= l.m_range) break;
          // v points from the pixel back to the light, against m_dir, so c is -1 on the beam's
          // axis and a lit pixel needs c below -m_wide.
          TVector3 v = l.m_pos;
          v.Sub(P);
          v.SetSize(1);
          const double c = l.m_dir.DotProduct(v);
          if (c >= -l.m_wide || l.m_wide >= 1) break;
          // t is 0 on the axis and 1 at the cone's edge: m_wide 0.5 with c -0.75 gives 0.5. An
          // m_wide of 1 has already left, as it would divide by zero.
          const double t = (1 - std::fabs(c)) / (1 - l.m_wide);
          double g;
          // The warm light fades in one smooth curve. The other cone is nearly flat to 0.8 at t
          // 0.9, drops to 0.2 at 0.95 and reaches 0 at the edge; the pieces meet at their joints.
          if (l.m_kind == flkWarm)
            g = std::pow(1 - t * t, 1.2);
          else if (t < 0.9)
            g = 1 - t / 0.9 * 0.2;
          else if (t < 0.95)
            g = 0.8 - (t - 0.9) / 0.05 * 0.6;
          else
            g = 0.2 - (t - 0.95) / 0.05 * 0.2;
          f = std::cos(d / l.m_range * kScenePi / 2) * g;
        }
        R += l.m_r * f;
        G += l.m_g * f;
        B += l.m_b * f;
      }
      // The clamp must precede the cut to Byte, which would wrap a sum of 300 to 44.
      const Single r = clampFloat(Single(R + m_ambR), 0, 255);
      const Single g = clampFloat(Single(G + m_ambG), 0, 255);
      const Single b = clampFloat(Single(B + m_ambB), 0, 255);
      const Cardinal col = Cardinal(Byte(legacyTrunc(b))) | Cardinal(Byte(legacyTrunc(g))) << 8 |
                           Cardinal(Byte(legacyTrunc(r))) << 16;
      if (psBGRA p = ADest->seekPixel(x, y)) putPixelStd(p, col, w);
    }
  return true;
}

bool CInfinitePlane::Initialize(Integer w, Integer h, Integer AMaxFar) {
  m_bx = w + 1;
  m_by = h + 1;
  const std::size_t n = std::size_t(m_bx) * std::size_t(m_by);
  try {
    m_texindex.assign(n, 0);
    m_morphu.assign(n, 0);
    m_morphv.assign(n, 0);
    m_morphz.assign(n, 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  m_maxnear = Cardinal((w + h) / 4);
  const Integer f = std::max(AMaxFar, 1);
  // For 800 x 600 the near limit is 350; a far setting of 100 gives 70000, 200 times the near
  // limit, and 25 gives 9056. The minimum of 1 above keeps a negative base, and so a NaN, out of
  // the power.
  m_maxfar = Cardinal(legacyTrunc((199.0 * m_maxnear) * std::pow(f / 100.0, 1.5) + m_maxnear));
  return true;
}

void CInfinitePlane::SetCamera(double mx, double my, double mz, double H, double P, double B) {
  m_mx = mx;
  m_my = my;
  m_mz = mz;
  m_H = H;
  m_P = P;
  m_B = B;
}

// Places the camera ALength away from a point instead of at given coordinates: with H and P 0 it
// stands at (px, py, pz + ALength). The bank keeps its former value.
void CInfinitePlane::SetDistCamera(double px, double py, double pz, double ALength, double H,
                                   double P) {
  m_H = H;
  m_P = P;
  const double a = ALength * std::cos(P + kScenePi);
  m_mx = px - a * std::sin(H + kScenePi);
  m_my = py - ALength * std::sin(P + kScenePi);
  m_mz = pz + a * std::cos(H + kScenePi);
}

// Follows the ray through a screen point until it meets a plane, the sky's height for b above 0
// and height 0 below. A camera at height 100 with b -50 gives k 2, so at heading 0 an sx of 30
// lands 60 units sideways.
void CInfinitePlane::project(Integer AIndex, double sx, double a, double b, double sH, double cH) {
  const std::size_t i = std::size_t(AIndex);
  const double hgt = b > 0 ? m_skyheight : 0;
  double u, v;
  // A ray along the horizon meets neither plane; a very distant v stands in for the division by
  // zero.
  if (b == 0) {
    u = 0;
    v = 1073741824.0;
  } else {
    const double k = (hgt - m_my) / b;
    u = k * (sx * cH - a * sH) + m_mx;
    v = k * (sx * sH + a * cH) + m_mz;
  }
  m_morphu[i] = u;
  m_morphv[i] = v;
  double z = std::sqrt((u - m_mx) * (u - m_mx) + (v - m_mz) * (v - m_mz));
  // Clamping to exactly m_maxfar is what lets Rendering recognise far points with a plain
  // comparison.
  if (z > m_maxfar) z = m_maxfar;
  if (z < m_maxnear) z = m_maxnear;
  m_morphz[i] = z;
  if (b >= 0) {
    m_texindex[i] = 1;
    m_morphv[i] = -v;
  } else {
    m_texindex[i] = 0;
  }
}

void CInfinitePlane::SetHeadingPitch(double AEye2Scr, double ASkyHeight, const TMTC* AFloor,
                                     const TMTC* ASky) {
  m_texture[0] = AFloor;
  m_texture[1] = ASky;
  m_eye2scr = AEye2Scr;
  m_skyheight = ASkyHeight;
  const double sP = std::sin(m_P), cP = std::cos(m_P), sH = std::sin(m_H), cH = std::cos(m_H);
  for (Integer i = 0; i < m_by; ++i)
    for (Integer j = 0; j < m_bx; ++j) {
      const double sx = j - m_bx / 2.0, sy = i - m_by / 2.0;
      // Pitch turns the pair of screen height and eye distance. b is 0 where sy equals AEye2Scr *
      // tan(P), so an eye distance of 500 and a tangent of 0.1 put the horizon 50 rows from the
      // centre.
      const double b = sy * cP - AEye2Scr * sP;
      const double a = sy * sP + AEye2Scr * cP;
      project(i * m_bx + j, sx, a, b, sH, cH);
    }
}

void CInfinitePlane::SetHeadingBank(double AEye2Scr, double ASkyHeight, const TMTC* AFloor,
                                    const TMTC* ASky) {
  m_texture[0] = AFloor;
  m_texture[1] = ASky;
  m_eye2scr = AEye2Scr;
  m_skyheight = ASkyHeight;
  const double sB = std::sin(m_B), cB = std::cos(m_B), sH = std::sin(m_H), cH = std::cos(m_H);
  for (Integer i = 0; i < m_by; ++i)
    for (Integer j = 0; j < m_bx; ++j) {
      const double sx = j - m_bx / 2.0, sy = i - m_by / 2.0;
      // With a bank, b depends on the column too, so the horizon becomes a slanted line.
      const double b = sx * sB + sy * cB;
      const double q = sx * cB - sy * sB;
      // The screen is turned by the bank, not tilted: the eye distance is the plane's depth.
      project(i * m_bx + j, q, AEye2Scr, b, sH, cH);
    }
}

void CInfinitePlane::Rendering(CBlockVMTC* ADest, Cardinal AFarColor, Integer AAlpha, bool AClear,
                               bool AUseOrgPic, bool, bool ADrawFar,
                               const SLegacySelection& ASelection, bool AProtect) const {
  // The extra grid row and column are not drawn, but the stride through the arrays remains m_bx.
  for (Integer i = 0; i + 1 < m_by; ++i) {
    // Decided once for the whole row, at its first point, where sx lies farthest from the centre.
    const bool far = !ADrawFar && m_morphz[std::size_t(i * m_bx)] >= m_maxfar;
    for (Integer j = 0; j + 1 < m_bx; ++j) {
      const std::size_t at = std::size_t(i * m_bx + j);
      const Cardinal z16 = Cardinal(legacyTrunc(m_morphz[at] * 65536));
      const Cardinal zi = z16 >> 16;
      const Cardinal w = ASelection.weight(j, i);
      if (w == 0) continue;
      Cardinal c, o, cover;
      if (far) {
        c = kSceneClearWhite;
        o = z16 < m_maxfar ? zi * 255 / m_maxfar : 255;
        cover = 255 - o;
      } else {
        c = getBilinearPixelMTC(m_texture[m_texindex[at]], legacyTrunc(m_morphu[at] * 65536),
                                legacyTrunc(m_morphv[at] * 65536), true);
        // o is the share of the far colour: half the far distance gives 127. With AAlpha 0 the
        // cover then falls to 128, while AAlpha 255 keeps it at 255 or more, so only the selection
        // limits k.
        o = zi < m_maxfar ? zi * 255 / m_maxfar : 255;
        cover = 255 - o + Cardinal(AAlpha);
      }
      const Cardinal k = std::min(cover, w);
      psBGRA q = ADest->seekPixel(j, i);
      if (q == nullptr) continue;
      sBGRA v = sBGRA::fromWord(kSceneClearWhite);
      if (!AClear) {
        v.setWord(c);
        if (!far) blendPixelAlphaOver(&v, AFarColor, o);
        if (AProtect) {
          blendPixelBySourceAlpha(q, v.word(), k);
        } else {
          // Wiping first keeps the old picture from showing through a partly covered pixel.
          if (!AUseOrgPic) q->setWord(kSceneClearWhite);
          blendPixelAlphaOver(q, v.word(), k);
        }
      } else if (AProtect) {
        // The clear modes leave AFarColor out; distance acts only through k, so the plane fades
        // out instead of taking on a colour.
        blendPixelAlphaOver(&v, c, c >> 24);
        blendPixelBySourceAlpha(q, v.word(), k);
      } else if (!AUseOrgPic) {
        q->setWord(kSceneClearWhite);
        blendPixelAlphaOver(&v, c, c >> 24);
        blendPixelLerpAlpha(q, v.word(), k);
      } else {
        blendPixelLerpAlpha(&v, c, k);
        blendPixelAlphaOver(q, v.word(), v.a);
      }
    }
  }
}

bool lightingKernel2(const CBlockVMTC& ACopy, CLayerData& ALayer, const CMaskData* ASelection,
                     const SFltLight* ALights, Integer ACount, Cardinal AAmbient,
                     Integer ABrightness) {
  // A null list is refused even for a count of 0; a valid list with count 0 applies the ambient
  // level alone.
  if (ALights == nullptr || ACount < 0) return false;
  for (Integer i = 0; i < ACount; ++i) {
    const SFltLight& l = ALights[i];
    if (!sceneFinite({l.posx, l.posy, l.theta, l.phi})) return false;
  }
  sRect work;
  if (!getLayerMaskedRect(&ALayer, ASelection, work)) return false;
  TLighting lighting;
  lighting.ClearLight();
  lighting.SetAmb(AAmbient, ABrightness);
  for (Integer i = 0; i < ACount; ++i) lighting.AddLight(ALights[i], ACopy.Width(), ACopy.Height());
  return lighting.Rendering(&ACopy, ALayer.Image(), legacySelection(ALayer, ASelection));
}

bool filterLighting2(const CBlockVMTC& ACopy, CLayerData& ALayer, const CMaskData* ASelection,
                     const SFltLight* ALights, Integer ACount, Cardinal AAmbient,
                     Integer ABrightness) {
  return lightingKernel2(ACopy, ALayer, ASelection, ALights, ACount, AAmbient, ABrightness);
}

bool floorKernel2(const CBlockVMTC& ACopy, CLayerData& ALayer, const CMaskData* ASelection,
                  const SFltFloor& ARecord) {
  const SFltFloorParam& f = ARecord.sfloor;
  if (!sceneFinite({f.y, f.head, f.pitch, f.bank})) return false;
  sRect work;
  if (!getLayerMaskedRect(&ALayer, ASelection, work)) return false;
  const TMTC* floor = ARecord.stex[0].tc;
  const TMTC* sky = ARecord.stex[1].tc;
  // The copy is put back so that an earlier result on the layer does not remain when a texture is
  // missing.
  if (floor == nullptr || sky == nullptr)
    return ALayer.Image()->copyArea(const_cast<CBlockVMTC*>(&ACopy));
  CBlockVMTC& img = *ALayer.Image();
  CInfinitePlane plane;
  if (!plane.Initialize(img.Width(), img.Height(), f.maxfar)) return false;
  // The fog divides by the far limit: a layer of a few pixels has none.
  if (plane.m_maxfar == 0) return false;
  const Single g = Single(std::max(img.Width(), img.Height()));
  // Camera values are percentages of the longer side: x 50 on an 800 x 600 layer is 400.
  const Single mx = g * Single(f.x) / 100, my = g * f.y / 100, mz = g * Single(f.z) / 100;
  const Single eye = g * Single(f.eye2scr) / 100, skyh = g * Single(f.skyheight) / 100;
  // Percent to a byte range, cut and not rounded: 50 gives 127.
  const Integer alpha = legacyTrunc(wrapMul(f.alpha, 255) / 100.0);
  plane.SetCamera(mx, my, mz, f.head, f.pitch, f.bank);
  plane.SetHeadingPitch(eye, skyh, floor, sky);
  plane.Rendering(&img, f.farcol.word(), alpha, f.clear != 0, f.useOrgPic != 0, true,
                  f.drawfar != 0, legacySelection(ALayer, ASelection), ALayer.MaskProtected());
  return true;
}

bool filterFloor2(const CBlockVMTC& ACopy, CLayerData& ALayer, const CMaskData* ASelection,
                  const SFltFloor& ARecord) {
  return floorKernel2(ACopy, ALayer, ASelection, ARecord);
}

}  // namespace vg
