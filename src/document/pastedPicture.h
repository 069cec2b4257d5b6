// A picture that a paste puts into a layer. The pastes read a picture through this rather than
// as a flat image, so that one need not be held whole: replay reads a recorded picture from its
// stream into the layer's blocks a band at a time. A flat image is TPastedImage.
#pragma once

#include "core/TrueCnvs.h"
#include "core/types.h"

namespace vg {

class CLayerData;

// Told of the parts of a layer that a picture has been put into, with their levels.
class IPastedBands {
 public:
  // The rectangle of the layer (right and bottom exclusive) is put and its levels rebuilt. The
  // parts come from the top a band of block rows at a time, left to right along a band; a part
  // ends where a block column ends or at the picture's right, and where a block row ends or
  // at the picture's bottom.
  virtual void piecePut(const TRect& ARect) = 0;

 protected:
  ~IPastedBands() = default;
};

class IPastedPicture {
 public:
  virtual sSize size() const = 0;
  // Puts the picture's box (0, 0, w, h), which lies inside the picture and the layer, into the
  // layer at (0, 0) as CLayerData::bltFrom at full opacity puts it (the layer's levels rebuilt
  // over the box); false when it could not (memory). ABands (nil allowed) is told of the parts
  // put, part by part where the picture is put so, else once for all.
  virtual bool putInto(CLayerData& ALayer, Integer w, Integer h, IPastedBands* ABands) = 0;

 protected:
  ~IPastedPicture() = default;
};

// A flat image as a pasted picture.
class TPastedImage final : public IPastedPicture {
 public:
  explicit TPastedImage(const TMTC& AImage) : m_image(AImage) {}
  sSize size() const override { return {m_image.Width(), m_image.Height()}; }
  bool putInto(CLayerData& ALayer, Integer w, Integer h, IPastedBands* ABands) override;

 private:
  const TMTC& m_image;
};

}  // namespace vg
