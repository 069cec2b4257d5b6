// A picture that a paste puts into a layer. The pastes read a picture through this rather than
// as a flat image, so that one need not be held whole: replay reads a recorded picture from its
// stream into the layer's blocks a band at a time. A flat image is TPastedImage.
#pragma once

#include "core/TrueCnvs.h"
#include "core/types.h"

namespace vg {

class CLayerData;

class IPastedPicture {
 public:
  virtual sSize size() const = 0;
  // Puts the picture's box (0, 0, w, h), which lies inside the picture and the layer, into the
  // layer at (0, 0) as CLayerData::bltFrom at full opacity puts it (the layer's levels rebuilt
  // over the box); false when it could not (memory).
  virtual bool putInto(CLayerData& ALayer, Integer w, Integer h) = 0;

 protected:
  ~IPastedPicture() = default;
};

// A flat image as a pasted picture.
class TPastedImage final : public IPastedPicture {
 public:
  explicit TPastedImage(const TMTC& AImage) : m_image(AImage) {}
  sSize size() const override { return {m_image.Width(), m_image.Height()}; }
  bool putInto(CLayerData& ALayer, Integer w, Integer h) override;

 private:
  const TMTC& m_image;
};

}  // namespace vg
