// The second generation's scene renderers, kept so that its recordings replay to the pixels they
// had: lighting (point, warm and spot lights over an ambient level) and the infinite floor and
// sky plane seen by a camera, with the small 3D classes they compute with.
#pragma once

#include <memory>
#include <vector>

#include "base/types.h"

namespace vg {

class CBlockVMTC;
class CLayerData;
class CMaskData;
class TMTC;
struct SFltLight;
struct SFltFloor;
struct SLegacySelection;

class T44Matrix;

// A 3D vector of singles.
class TVector3 {
 public:
  TVector3() = default;
  TVector3(Single AX, Single AY, Single AZ) : x(AX), y(AY), z(AZ) {}
  void Sets(Single AX, Single AY, Single AZ);
  double Size() const;
  // Scaled to the length (a zero vector stays zero).
  void SetSize(double ANewSize);
  double DotProduct(const TVector3& v) const;
  double Distance(const TVector3& v) const;
  void Sub(const TVector3& v);
  void RotateArroundX(double ARad);
  void RotateArroundY(double ARad);
  void RotateArroundZ(double ARad);

  Single x = 0, y = 0, z = 0;
};

// A 4 x 4 matrix of doubles; m[row][column].
class T44Matrix {
 public:
  void InitMatrix();
  void SetXRotation(double t);
  void SetYRotation(double t);
  void SetZRotation(double t);
  // The vector as a row times the matrix.
  void RotTransfer(const TVector3& ASrc, TVector3& AWorked) const;

  double m[4][4]{};
};

// One light in image coordinates.
class TLight {
 public:
  void setParam(const SFltLight& AParam, Integer w, Integer h);
  void setDirection(const SFltLight& AParam);

  Integer m_kind = 0;
  TVector3 m_pos, m_dir;
  double m_r = 0, m_g = 0, m_b = 0;
  double m_range = 0, m_wide = 0;
  double m_x = 0, m_y = 0, m_z = 0;
};

// Up to 16 lights and the ambient offsets.
class TLighting {
 public:
  void ClearLight() { m_lightnum = 0; }
  void AddLight(const SFltLight& AParam, Integer w, Integer h);
  void SetAmb(Cardinal AColor, Integer ABright);
  // Every pixel of ASrc lit into ADest at the selection weight.
  bool Rendering(const CBlockVMTC* ASrc, CBlockVMTC* ADest, const SLegacySelection& ASelection);

  Integer m_lightnum = 0;
  std::vector<std::unique_ptr<TLight>> m_LightList;
  double m_ambR = 0, m_ambG = 0, m_ambB = 0;
};

// The floor and sky planes projected once per grid point (one more than the image each way).
class CInfinitePlane {
 public:
  bool Initialize(Integer w, Integer h, Integer AMaxFar);
  void SetCamera(double mx, double my, double mz, double H, double P, double B);
  void SetDistCamera(double px, double py, double pz, double ALength, double H, double P);
  void SetHeadingPitch(double AEye2Scr, double ASkyHeight, const TMTC* AFloor, const TMTC* ASky);
  void SetHeadingBank(double AEye2Scr, double ASkyHeight, const TMTC* AFloor, const TMTC* ASky);
  void Rendering(CBlockVMTC* ADest, Cardinal AFarColor, Integer AAlpha, bool AClear,
                 bool AUseOrgPic, bool AAntialias, bool ADrawFar,
                 const SLegacySelection& ASelection, bool AProtect) const;

  Integer m_bx = 0, m_by = 0;
  std::vector<Integer> m_texindex;
  std::vector<double> m_morphu, m_morphv, m_morphz;
  const TMTC* m_texture[2] = {nullptr, nullptr};
  Cardinal m_maxfar = 0, m_maxnear = 0;
  double m_mx = 0, m_my = 0, m_mz = 0;
  double m_H = 0, m_P = 0, m_B = 0;
  double m_eye2scr = 0, m_skyheight = 0;

 private:
  // One grid point from its screen position turned into the plane (sx across, the tilt's a and
  // b) and the heading's sine and cosine.
  void project(Integer AIndex, double sx, double a, double b, double sH, double cH);
};

// False for nil lights, values that are not finite and a selection that leaves nothing.
bool lightingKernel2(const CBlockVMTC& ACopy, CLayerData& ALayer, const CMaskData* ASelection,
                     const SFltLight* ALights, Integer ACount, Cardinal AAmbient,
                     Integer ABrightness);
bool filterLighting2(const CBlockVMTC& ACopy, CLayerData& ALayer, const CMaskData* ASelection,
                     const SFltLight* ALights, Integer ACount, Cardinal AAmbient,
                     Integer ABrightness);
// True without change when a texture is missing; false for a camera that is not finite, a
// layer too small for a far limit and a selection that leaves nothing.
bool floorKernel2(const CBlockVMTC& ACopy, CLayerData& ALayer, const CMaskData* ASelection,
                  const SFltFloor& ARecord);
bool filterFloor2(const CBlockVMTC& ACopy, CLayerData& ALayer, const CMaskData* ASelection,
                  const SFltFloor& ARecord);

}  // namespace vg
