// Reads a GIF back through giflib for the tests: its frames' delays, the loop block and the
// colour of a pixel.
#pragma once

#include <gif_lib.h>

#include <array>
#include <string>

#include "core/types.h"

namespace vg::test {

struct GifReader {
  explicit GifReader(const std::string& path) {
    int err = 0;
    gif = DGifOpenFileName(path.c_str(), &err);
    if (gif != nullptr && DGifSlurp(gif) != GIF_OK) {
      DGifCloseFile(gif, &err);
      gif = nullptr;
    }
  }
  ~GifReader() {
    int err = 0;
    if (gif != nullptr) DGifCloseFile(gif, &err);
  }
  Integer delay(int i) const {
    GraphicsControlBlock g{};
    DGifSavedExtensionToGCB(gif, i, &g);
    return g.DelayTime;
  }
  bool loops() const {
    const SavedImage& s = gif->SavedImages[0];
    for (int k = 0; k + 1 < s.ExtensionBlockCount; ++k) {
      const ExtensionBlock& a = s.ExtensionBlocks[k];
      const ExtensionBlock& b = s.ExtensionBlocks[k + 1];
      if (a.Function == APPLICATION_EXT_FUNC_CODE && a.ByteCount == 11 &&
          std::string(reinterpret_cast<char*>(a.Bytes), 11) == "NETSCAPE2.0" && b.ByteCount == 3 &&
          b.Bytes[0] == 1 && b.Bytes[1] == 0 && b.Bytes[2] == 0)
        return true;
    }
    return false;
  }
  // R, G, B of a pixel of image i.
  std::array<int, 3> rgb(int i, int x, int y) const {
    const SavedImage& s = gif->SavedImages[i];
    const ColorMapObject* m = s.ImageDesc.ColorMap ? s.ImageDesc.ColorMap : gif->SColorMap;
    const GifColorType c = m->Colors[s.RasterBits[y * s.ImageDesc.Width + x]];
    return {c.Red, c.Green, c.Blue};
  }
  GifFileType* gif = nullptr;
};

}  // namespace vg::test
