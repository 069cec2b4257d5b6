// libFuzzer target: the pen-method records of a preset or a recorded stroke (render attributes,
// stroke parameters, grade map, pen parameters and pen attributes, byte for byte) read into
// brush settings and written back; the classic per-tool record likewise. Reading the records
// written from settings gives the same render attributes and grade map again. The rest of the
// input is a brush preset (method data, nib records, a small nib image) read into settings
// and written into another preset.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "brush/paintParam.h"
#include "brush/penMethod.h"
#include "core/channel.h"

namespace {
template <typename T>
const std::uint8_t* take(T& v, const std::uint8_t* p) {
  std::memcpy(&v, p, sizeof(T));
  return p + sizeof(T);
}
template <typename T>
bool same(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vg;
  SPenRenderAttr attr;
  SStrokeParam stroke;
  SGradeMapParam grade;
  SPenParam pen;
  SPenAttr penAttr;
  SPenParamKX2 kx2;
  TkX2PenAttr kx2Attr;
  constexpr std::size_t kNeed = sizeof attr + sizeof stroke + sizeof grade + sizeof pen +
                                sizeof penAttr + sizeof kx2 + sizeof kx2Attr + 1;
  if (size < kNeed) return 0;
  const std::uint8_t* p = data;
  p = take(attr, p);
  p = take(stroke, p);
  p = take(grade, p);
  p = take(pen, p);
  p = take(penAttr, p);
  p = take(kx2, p);
  p = take(kx2Attr, p);
  const auto mode = static_cast<TPaintMode>(*p);

  TPaintParam settings(mode);
  settings.Read(attr, stroke, grade, pen, penAttr);
  settings.Read(kx2);
  settings.Read(kx2Attr);
  SStrokeParam s1, s2;
  SPenRenderAttr r1, r2;
  SPenParam n1, n2;
  SGradeMapParam g1, g2;
  SPenAttr a1, a2;
  TBrushParam b;
  settings.Write(s1);
  settings.Write(r1);
  settings.Write(n1);
  settings.Write(g1);
  settings.Write(a1);
  settings.Write(b);
  settings.Write(kx2);
  std::string caption = settings.GetEffectHint(*p % 5);
  (void)caption;

  TPaintParam again(mode);
  if (!again.Read(r1, s1, g1, n1, a1)) return 0;
  again.Write(s2);
  again.Write(r2);
  again.Write(n2);
  again.Write(g2);
  again.Write(a2);
  // Stroke parameters of absurd size lose digits through the Single settings; the render
  // attributes and the grade map always come back.
  if (!same(r1, r2) || !same(g1, g2)) std::abort();

  // A brush preset: method data, nib records, zoom, image side bytes and the image.
  const std::size_t used = static_cast<std::size_t>(p + 1 - data);
  std::size_t rest = size - used;
  const std::uint8_t* q = p + 1;
  SPenShapeData shapeData;
  constexpr std::size_t kPreset = sizeof(SPenMethodData) + sizeof shapeData + 4;
  if (rest < kPreset) return 0;
  CPenMethodObj preset;
  preset.attachShape(std::make_unique<CPenShapeObj>());
  SPenMethodData md;
  q = take(md, q);
  q = take(shapeData, q);
  preset.setData(&md.renderAttr, &md.renderOpt, &md.strokeParam);
  preset.shapeObj->setData(&shapeData.map, &shapeData.param, &shapeData.attr);
  preset.shapeObj->zoomRng = {1, 500};
  preset.shapeObj->zoomRate = 1 + q[0] * 2;
  preset.shapeObj->Fid = q[1];
  const Integer w = q[2] % 33, h = q[3] % 33;
  q += 4;
  rest -= kPreset;
  if (w > 0 && h > 0 && rest >= static_cast<std::size_t>(w * h)) {
    TChannel image(w, h);
    for (Integer y = 0; y < h; ++y)
      for (Integer x = 0; x < w; ++x) *image.at(x, y) = q[y * w + x];
    preset.shapeObj->setImage(&image, false);
  }
  bool ok = false;
  TPaintParam fromPreset(&preset, ok);
  CPenMethodObj out;
  if (fromPreset.Write(&out) && ok) {
    TPaintParam back(&out, ok);
    if (!ok || back.mode() != fromPreset.mode() ||
        back.hasShapeImage() != fromPreset.hasShapeImage())
      std::abort();
  }
  TShapeImageParam sp;
  initShapeImageParam(sp);
  getNibShapeImageParam(sp, preset.shapeObj.get());
  freeShapeImageParam(sp);
  return 0;
}
