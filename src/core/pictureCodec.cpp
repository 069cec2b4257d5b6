/*
 * Decodes PNG and JPEG pictures held in memory into rows supplied by an IPictureRows. Both readers
 * follow one order: read the header, let rows.size accept or refuse the dimensions, set the output
 * format, announce the row layout with rows.begin, then decode straight into rows.row(y). Failures
 * leave by longjmp to a setjmp that frees the library's state and returns a status, so a specific
 * status must be stored before the jump.
 */
#include "core/pictureCodec.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace vg {
namespace {

// ---- PNG ----

struct SPngRead {
  const Byte* data = nullptr;
  std::size_t size = 0, pos = 0;
  // The status a failed read reports unless a step sets another before raising its error, so plain
  // libpng errors come out as damaged data.
  ePictureStatus status = psDamaged;
  char message[200] = {};
};

void pngError(png_structp png, png_const_charp text) {
  auto* job = static_cast<SPngRead*>(png_get_error_ptr(png));
  // Keeps the first text only. libpng requires that an error handler never returns, hence the jump
  // below.
  if (job != nullptr && text != nullptr && job->message[0] == 0)
    std::snprintf(job->message, sizeof job->message, "%s", text);
  png_longjmp(png, 1);
}
void pngWarning(png_structp, png_const_charp) {}

void pngRead(png_structp png, png_bytep dst, png_size_t n) {
  auto* job = static_cast<SPngRead*>(png_get_io_ptr(png));
  // pos never passes size, so the subtraction cannot wrap, whereas pos + n could. With size 100
  // and pos 90, a request for 12 bytes fails and copies nothing.
  if (job->size - job->pos < n) png_error(png, "short read");
  std::memcpy(dst, job->data + job->pos, n);
  job->pos += n;
}

// Everything touched after setjmp lives in job, facts and rows, outside this frame.
ePictureStatus readPng(SPngRead& job, SPngFacts& facts, IPictureRows& rows) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &job, pngError, pngWarning);
  if (!png) return psNoMemory;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return psNoMemory;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return job.status;
  }
  png_set_read_fn(png, &job, pngRead);
  // Chunks of text, profiles, palettes of suggestion and calibration are not used; libpng would
  // make a buffer of each one's stated length before reading it (a 70-byte file stating 1.8 GiB
  // of text). Skipped, they are read past without a buffer, and a short file fails there.
  static const png_byte kSkipped[] = "iCCP\0iTXt\0pCAL\0sCAL\0sPLT\0tEXt\0zTXt\0eXIf";
  // Each name takes four letters and a zero byte, the last one using the literal's own terminator:
  // 40 / 5 = 8 chunks.
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kSkipped, int(sizeof kSkipped / 5));
  png_read_info(png, info);
  const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
  const int depth = png_get_bit_depth(png, info), type = png_get_color_type(png, info);
  if (!rows.size(w, h)) {
    job.status = psRefused;
    png_error(png, "size refused");
  }
  // These requests must precede png_read_update_info, which makes the channel count and row bytes
  // below describe the converted rows. Grey samples are scaled to 8 bits (a 1-bit 1 becomes 255),
  // while palette indices are only unpacked to one per byte (a 4-bit 15 stays 15).
  if (depth == 16) png_set_strip_16(png);
  if (type == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (type == PNG_COLOR_TYPE_PALETTE && depth < 8) png_set_packing(png);
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  facts.colorType = type;
  facts.channels = png_get_channels(png, info);
  if (type == PNG_COLOR_TYPE_PALETTE) {
    png_colorp pal = nullptr;
    int count = 0;
    if (png_get_PLTE(png, info, &pal, &count) && pal) {
      facts.paletteCount = count < 256 ? count : 256;
      for (int i = 0; i < facts.paletteCount; ++i) {
        facts.palette[3 * i] = pal[i].red;
        facts.palette[3 * i + 1] = pal[i].green;
        facts.palette[3 * i + 2] = pal[i].blue;
      }
    }
    png_bytep trans = nullptr;
    int nTrans = 0;
    png_color_16p transColor = nullptr;
    if (png_get_tRNS(png, info, &trans, &nTrans, &transColor) && trans) {
      facts.transCount = nTrans < 256 ? nTrans : 256;
      std::memcpy(facts.trans, trans, std::size_t(facts.transCount));
    }
  }
  png_uint_32 ppmX = 0, ppmY = 0;
  int unit = 0;
  facts.phys = png_get_pHYs(png, info, &ppmX, &ppmY, &unit) && unit == PNG_RESOLUTION_METER;
  facts.ppmX = ppmX;
  facts.ppmY = ppmY;
  if (!rows.begin(w, h, png_get_rowbytes(png, info))) {
    job.status = psRefused;
    png_error(png, "layout refused");
  }
  // An interlaced picture takes seven passes, others one. Each pass adds pixels to the same rows,
  // so rows.row(y) must keep its contents between passes.
  for (int pass = 0; pass < passes; ++pass)
    for (png_uint_32 y = 0; y < h; ++y) png_read_row(png, rows.row(y), nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return psOk;
}

// ---- JPEG ----

// Plain C-style decoding: nothing with a destructor lives across the setjmp.
ePictureStatus readJpeg(const Byte* data, std::size_t size, J_COLOR_SPACE space,
                        jpeg_decompress_struct& cinfo, SJpegErrorMgr& err,
                        volatile ePictureStatus& status, IPictureRows& rows) {
  // Set before the decompressor is created, because creation can already fail. The caller's zeroed
  // cinfo lets the destroy call work even then.
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return status;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
  jpeg_read_header(&cinfo, TRUE);
  if (!rows.size(cinfo.image_width, cinfo.image_height)) {
    status = psRefused;
    std::longjmp(err.jump, 1);
  }
  // jpeg_read_header chooses a default output space, so the override belongs after it and before
  // jpeg_start_decompress.
  cinfo.out_color_space = space;
  jpeg_start_decompress(&cinfo);
  const JDIMENSION w = cinfo.output_width, h = cinfo.output_height;
  // output_components is known only once decompression has started; a grey output, for example,
  // has 1 and ends as psLayout.
  if (cinfo.output_components != 3) {
    status = psLayout;
    std::longjmp(err.jump, 1);
  }
  if (!rows.begin(w, h, std::size_t(w) * 3)) {
    status = psRefused;
    std::longjmp(err.jump, 1);
  }
  // jpeg_read_scanlines advances output_scanline, which is both the loop counter and the row
  // index.
  while (cinfo.output_scanline < h) {
    JSAMPROW row = rows.row(cinfo.output_scanline);
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return psOk;
}

}  // namespace

ePictureStatus decodePng(const Byte* data, std::size_t size, SPngFacts& facts, IPictureRows& rows,
                         std::string* message) {
  SPngRead job;
  job.data = data;
  job.size = size;
  facts = SPngFacts{};
  const ePictureStatus r = readPng(job, facts, rows);
  if (message != nullptr) *message = r == psOk ? std::string() : std::string(job.message);
  return r;
}

ePictureStatus decodeJpeg(const Byte* data, std::size_t size, J_COLOR_SPACE space,
                          eJpegWarnings warnings, IPictureRows& rows, std::string* message) {
  jpeg_decompress_struct cinfo{};
  SJpegErrorMgr err{};
  // The error manager must be in place before readJpeg, since jpeg_create_decompress already
  // reports through it.
  cinfo.err = jpegErrorManager(err, warnings);
  volatile ePictureStatus status = psDamaged;
  const ePictureStatus r = readJpeg(data, size, space, cinfo, err, status, rows);
  if (message != nullptr) *message = r == psOk ? std::string() : std::string(err.message);
  return r;
}

}  // namespace vg
