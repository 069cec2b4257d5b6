// Pattern objects: a coverage byte 0..255 for any pixel of the plane, read by the pattern and
// tone variants of the compositing routines at the mipmap level of the view they draw.
// CPat8 repeats a small 8-bit image shifted by an offset; CPat8Tone is a screen tone answered
// by a CToneMaker and has no period of its own. Both keep five pre-reduced levels.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/exUtils.h"
#include "core/tone.h"
#include "core/types.h"

namespace vg {

class CDibCore;
class TChannel;
class TMTC;

enum ePatObjType : Byte { potStd, potTone };

// Bits of CPatObj::flags.
constexpr Integer kPatFlagColor = 1;
constexpr Integer kPatFlagAlpha = 2;

class CPatObj {
 public:
  CPatObj(Integer x, Integer y, Integer f);
  // Copies enable, kind, offset, size, zoom, flags and name; takes a new identifier and has
  // no image object.
  explicit CPatObj(const CPatObj* src);
  virtual ~CPatObj();
  CPatObj(const CPatObj&) = delete;
  CPatObj& operator=(const CPatObj&) = delete;

  // Gives the object a new identifier and returns the old one.
  Integer setNewID();
  // Only when the image object is valid does enable become sw; answers the validity.
  bool setEnable(bool sw);
  bool isAlphaEnable() const { return (flags & kPatFlagAlpha) != 0; }
  bool isColorEnable() const { return (flags & kPatFlagColor) != 0; }
  // seek of (x, y) wrapped into the period; nullptr for a pattern without a period.
  void* seekPattern(Integer x, Integer y) const;
  void* seekPattern(const TPoint* p) const { return seekPattern(p->x, p->y); }
  // Steps a row cursor over one period.
  void nextScreenTone(PByte& dat, Integer& x) const;
  // out[j] := getValue(x + j, y, AMipmapIndex) for j in 0..w-1: a screen tone a row at a time,
  // any other pattern pixel by pixel.
  void getValues(Integer x, Integer y, Integer w, Integer AMipmapIndex, Byte* out) const;

  // Virtual operations, in slot order.
  virtual void* seek(Integer x, Integer y) const = 0;
  virtual Byte getValue(Integer x, Integer y, Integer AMipmapIndex) const = 0;
  virtual void getOfsSize(sSize* sz) const;
  virtual void getZoomRange(sRange* rng) const;
  virtual void setName(const std::string& str);
  virtual bool copyImage(const TChannel* ch);
  virtual void drawImage(TMTC* tc, const sBox* reqBox);
  virtual void drawImageRepeat(TMTC* tc, const sBox* reqBox);
  virtual void drawPreview(TMTC* tc, const sBox* reqBox);

  bool enable = false;
  Integer Fid = 0;
  ePatObjType objType = potStd;
  TPoint ofs;
  sSize size;
  Integer zoom = 100;
  Integer flags = 0;
  std::string Fname;
  CDibCore* imgObj = nullptr;  // owned unless a subclass clears it first
};

class CPat8 : public CPatObj {
 public:
  // Five zero-filled levels of x * y; level 0 is FPattern and imgObj.
  CPat8(Integer x, Integer y, Integer f);
  // Five levels of src's size, each a copy of src's level of the same index.
  explicit CPat8(const CPat8* src);
  ~CPat8() override;

  // Address of level-0 pixel (x, y), unchecked.
  void* seek(Integer x, Integer y) const override;
  using CPatObj::seekPattern;
  // (x, y) wrapped into the period, in level AMipmapIndex (0..4); nullptr when the pattern
  // holds no pixels.
  PByte seekPattern(Integer x, Integer y, Integer AMipmapIndex) const;
  Byte getValue(Integer x, Integer y, Integer AMipmapIndex) const override;
  bool copyImage(const TChannel* ch) override;
  // Resizes every level to ch's size and, when all succeeded, copies ch into level 0 and
  // rebuilds the others. size is left unchanged.
  bool update(const TChannel* ch);
  // Copies each of src's levels into the level of the same index at (0, 0).
  void copy(const CPat8* src);
  void drawImage(TMTC* tc, const sBox* reqBox) override;

  TChannel* level(Integer i) const;
  // Rebuilds levels 1..4 from level 0.
  void rebuildMipmaps();

  TChannel* FPattern = nullptr;  // level 0, owned by FPatternMipmaps
  std::vector<std::unique_ptr<TChannel>> FPatternMipmaps;
  bool Fnega = false;
};

class CPat8Tone : public CPat8 {
 public:
  CPat8Tone();
  // Shares src's generator, or gets an unbuilt one of its own when src owns its generator;
  // in that case the copy stays disabled until build succeeds.
  explicit CPat8Tone(const CPat8Tone* src);
  ~CPat8Tone() override;

  // Attaches maker (shared) or a generator of its own, builds the tone from attr when mk or
  // without ch, then renders level 0 (or takes ch). A failure leaves the tone disabled.
  bool build(const SToneAttr* attr, CToneMaker* maker, bool mk, const TChannel* ch);

  void* seek(Integer x, Integer y) const override;
  // A tone subtracts its offset (a plain pattern adds it).
  Byte getValue(Integer x, Integer y, Integer AMipmapIndex) const override;
  void getOfsSize(sSize* sz) const override;
  void getZoomRange(sRange* rng) const override;
  void setName(const std::string& str) override;
  void drawImageWithOffset(TMTC* tc, const sBox* reqBox, Integer dx, Integer dy);
  void drawImage(TMTC* tc, const sBox* reqBox) override;
  void drawImageRepeat(TMTC* tc, const sBox* reqBox) override;
  void drawPreview(TMTC* tc, const sBox* reqBox) override;

  SToneAttr toneAttr;
  CToneMaker* toneMaker = nullptr;
  bool ownMaker = false;

 private:
  void releaseMaker();
};

// A working copy of pat at its zoom (zoom 100 in the result); work may be replaced.
bool copyPatternZoomed(CPat8*& work, const CPat8* pat);
bool isSamePattern(const CPat8* a, const CPat8* b);

}  // namespace vg
