// libFuzzer target: glyphs rebuilt from stored data and read from outline records, on arbitrary
// bytes. The input is a point size (4 bytes), a GLYPHMETRICS record (20 bytes) and then either
// stored segments (16 bytes each) rendered into a mask, or (first byte odd) an outline record
// buffer that a font engine answers for one character and that is rendered afresh.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "text/fontGlyph.h"

namespace {

// A font engine that answers every outline query with the input's records.
class BytesEngine final : public vg::platform::IFontEngine {
 public:
  BytesEngine(const std::uint8_t* data, std::size_t size, const vg::GLYPHMETRICS& gm)
      : m_data(data, data + size), m_gm(gm) {}
  bool familyExists(const std::string&, vg::Integer) override { return true; }
  vg::Word glyphIndex(const vg::TFont&, char16_t) override { return 1; }
  vg::Cardinal glyphOutline(const vg::TFont&, vg::Cardinal, vg::GlyphFormat, vg::GLYPHMETRICS& gm,
                            vg::Cardinal bufferSize, void* buffer, const vg::MAT2&) override {
    gm = m_gm;
    if (bufferSize == 0) return vg::Cardinal(m_data.size());
    if (bufferSize < m_data.size()) return vg::kGdiError;
    if (!m_data.empty()) std::memcpy(buffer, m_data.data(), m_data.size());
    return vg::Cardinal(m_data.size());
  }
  bool outlineTextMetrics(const vg::TFont&, char16_t, vg::TEXTMETRICW&) override { return false; }
  bool charABCWidths(const vg::TFont&, vg::Cardinal, vg::Cardinal, vg::ABC*) override {
    return false;
  }
  std::string defaultFace() override { return "Fuzz"; }

 private:
  std::vector<std::uint8_t> m_data;
  vg::GLYPHMETRICS m_gm;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 25) return 0;
  vg::TFont font;
  font.name = "Fuzz";
  std::memcpy(&font.size, data, 4);
  vg::GLYPHMETRICS gm;
  std::memcpy(&gm, data + 4, sizeof gm);
  // Keep a fuzzer's masks small enough to run many: the limits themselves are tested.
  if (gm.gmBlackBoxX > 600 || gm.gmBlackBoxY > 600) return 0;
  const bool fresh = (data[24] & 1) != 0;
  data += 25;
  size -= 25;
  vg::TChannel mask;
  vg::TApproximateOutLine outline;
  vg::SGlyphJob job;
  job.character = u'x';
  job.font = &font;
  job.glyphInfo = gm;
  job.outline = &outline;
  job.target = &mask;
  if (fresh) {
    BytesEngine engine(data, size, gm);
    job.reuse = false;
    vg::renderCharGlyph(job, &engine);
  } else {
    outline.resize(size / sizeof(vg::SApproximateCurve));
    if (!outline.empty()) std::memcpy(outline.data(), data, outline.size() * sizeof outline[0]);
    vg::renderCharGlyph(job, nullptr);
  }
  return 0;
}
