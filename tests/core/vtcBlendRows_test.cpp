// The kernel -> rows table: every kernel that has rows gets, from each of its packed rows (the
// widest form, the AVX2 one and the SSE2 one) and each plain reference, exactly the bytes of the
// kernel called pixel by pixel; kernels without rows get none. The sweep of every byte pair
// takes the widest and the SSE2 forms (the AVX2 one is the widest where AVX-512 is missing).
#include "core/vtcBlendRows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "core/blendKernels.h"
#include "core/blendRowsVec.h"
#include "core/colorConv.h"
#include "core/pixelPut.h"

namespace vg {
namespace {

struct NamedKernel {
  const char* name;
  fptrPixelPut4core fn;
  // The every-byte-pair sweep takes every weightStep-th weight, and 1, 254 and 255 always.
  Cardinal weightStep = 1;
};

// clang-format off
const NamedKernel kWithRows[] = {
    {"bltPixelStd",         bltPixelStd},
    {"putPixelStdSSE",      putPixelStdSSE},
    {"putPixelStd",         putPixelStd},
    {"bltPixelMul",         bltPixelMul},
    {"bltPixelScr",         bltPixelScr},
    {"bltPixelOvly",        bltPixelOvly},
    {"mixPixelStd",         mixPixelStd},
    {"mixPixelMul",         mixPixelMul},
    {"mixPixelScr",         mixPixelScr},
    {"mixPixelOvly",        mixPixelOvly},
    {"bltPixelAdd",         bltPixelAdd},
    {"bltPixelSub",         bltPixelSub},
    {"bltPixelHardLight",   bltPixelHardLight, 9},
    {"bltPixelSoftLight",   bltPixelSoftLight, 9},
    {"bltPixelDif",         bltPixelDif, 9},
    {"bltPixelExclusion",   bltPixelExclusion, 9},
    {"bltPixelDark",        bltPixelDark, 9},
    {"bltPixelLight",       bltPixelLight, 9},
    {"bltPixelBurn",        bltPixelBurn, 9},
    {"bltPixelDodge",       bltPixelDodge, 9},
    {"bltPixelSubNeg",      bltPixelSubNeg},
    {"bltPixelLinearLight", bltPixelLinearLight, 9},
    {"bltPixelVividLight",  bltPixelVividLight, 9},
    {"bltPixelPinLight",    bltPixelPinLight, 9},
    {"mixPixelAdd",         mixPixelAdd, 9},
    {"mixPixelSub",         mixPixelSub, 9},
    {"mixPixelHardLight",   mixPixelHardLight, 9},
    {"mixPixelSoftLight",   mixPixelSoftLight, 9},
    {"mixPixelDif",         mixPixelDif, 9},
    {"mixPixelExclusion",   mixPixelExclusion, 9},
    {"mixPixelDark",        mixPixelDark, 9},
    {"mixPixelLight",       mixPixelLight, 9},
    {"mixPixelBurn",        mixPixelBurn, 9},
    {"mixPixelDodge",       mixPixelDodge, 9},
    {"mixPixelSubNeg",      mixPixelSubNeg, 9},
    {"mixPixelLinearLight", mixPixelLinearLight, 9},
    {"mixPixelVividLight",  mixPixelVividLight, 9},
    {"mixPixelPinLight",    mixPixelPinLight, 9},
    {"bltPixelHue",           bltPixelHue, 85},
    {"bltPixelSaturation",    bltPixelSaturation, 85},
    {"bltPixelSaturationOld", bltPixelSaturationOld, 85},
    {"bltPixelColor",         bltPixelColor, 85},
    {"bltPixelLuminosity",    bltPixelLuminosity, 85},
    {"mixPixelHue",           mixPixelHue, 85},
    {"mixPixelSaturation",    mixPixelSaturation, 85},
    {"mixPixelSaturationOld", mixPixelSaturationOld, 85},
    {"mixPixelColor",         mixPixelColor, 85},
    {"mixPixelLuminosity",    mixPixelLuminosity, 85},
};
// Kernels called pixel by pixel: the copy writes the alpha, the alpha put weighs by the colour's
// alpha, a brush put is not the blit of its mode, the pass-through mixes read the source alpha.
const NamedKernel kWithoutRows[] = {
    {"putPixelCopy",           putPixelCopy},
    {"putPixelStdAlphaSSE",    putPixelStdAlphaSSE},
    {"putPixelAdd",            putPixelAdd},
    {"putPixelScr",            putPixelScr},
    {"mixPixelPassThrough",    mixPixelPassThrough},
    {"mixPixelPassThroughOld", mixPixelPassThroughOld},
};
// clang-format on

std::string nameOf(const testing::TestParamInfo<NamedKernel>& info) { return info.param.name; }

using Px = std::vector<sBGRA>;

class RowKernels : public testing::TestWithParam<NamedKernel> {};

TEST_P(RowKernels, PackedAndPlainRowsGiveTheKernelsBytes) {
  const fptrPixelPut4core fn = GetParam().fn;
  const vtcrows::SRowKernel* packed = vtcrows::rowKernelOf(fn);
  const vtcrows::SRowKernel* avx2 = vtcrows::avx2RowKernelOf(fn);
  const vtcrows::SRowKernel* sse2 = vtcrows::sse2RowKernelOf(fn);
  const vtcrows::SRowKernel* plain = vtcrows::plainRowKernelOf(fn);
  ASSERT_NE(packed, nullptr);
  ASSERT_NE(avx2, nullptr);
  ASSERT_NE(sse2, nullptr);
  ASSERT_NE(plain, nullptr);
  std::mt19937 rng(31);
  for (Integer n = 0; n <= 37; ++n)
    for (int rep = 0; rep < 30; ++rep) {
      Px src(n), d0(n);
      std::vector<Byte> w(n);
      for (Integer j = 0; j < n; ++j) {
        src[j].setWord(rng());
        if (rng() % 4 == 0) src[j].a = (rng() % 2) ? 0 : 255;
        d0[j].setWord(rng());
        w[j] = Byte(rng() % 3 == 0 ? (rng() % 2) * 255 : rng());
        // Rows whose destination is all transparent or all opaque (the mixes' short cuts), and
        // rows where transparent pixels lie among the others (a weight of 0 over one of them
        // inside a step that takes the general formula).
        if (rep % 5 == 2 && rng() % 3 == 0) d0[j].a = 0;
        if (rep % 5 == 3) d0[j].a = 0;
        if (rep % 5 == 4) d0[j].a = 255;
      }
      const Cardinal a = rep < 3 ? Cardinal(rep) * 127 + (rep == 2) : rng() & 0xFF;
      const Cardinal col = rng();
      // The kernel's own loops.
      Px eSrcAlpha = d0, eWeights = d0, eConstWeights = d0, eConst = d0;
      Px eSrcAlphaMask = d0, eMask = d0, eConstMask = d0;  // w is the mask row
      for (Integer j = 0; j < n; ++j) {
        fn(&eSrcAlpha[j], src[j].word(), mul255(a, src[j].a));
        fn(&eWeights[j], src[j].word(), w[j]);
        fn(&eConstWeights[j], col, w[j]);
        fn(&eConst[j], col, a);
        fn(&eSrcAlphaMask[j], src[j].word(), mul255(mul255(a, src[j].a), w[j]));
        fn(&eMask[j], src[j].word(), mul255(a, w[j]));
        fn(&eConstMask[j], col, mul255(a, w[j]));
      }
      for (const vtcrows::SRowKernel* rows : {packed, avx2, sse2, plain}) {
        const char* form = rows == packed ? "packed"
                           : rows == avx2 ? "avx2"
                           : rows == sse2 ? "sse2"
                                          : "plain";
        Px d = d0;
        rows->rowSrcAlpha(d.data(), src.data(), n, a);
        ASSERT_EQ(d, eSrcAlpha) << form << " srcAlpha n=" << n << " a=" << a;
        d = d0;
        rows->rowWeights(d.data(), src.data(), w.data(), n);
        ASSERT_EQ(d, eWeights) << form << " weights n=" << n;
        d = d0;
        rows->rowConstWeights(d.data(), col, w.data(), n);
        ASSERT_EQ(d, eConstWeights) << form << " constWeights n=" << n;
        d = d0;
        rows->rowConst(d.data(), col, n, a);
        ASSERT_EQ(d, eConst) << form << " const n=" << n << " a=" << a;
        d = d0;
        rows->rowSrcAlphaMask(d.data(), src.data(), w.data(), n, a);
        ASSERT_EQ(d, eSrcAlphaMask) << form << " srcAlphaMask n=" << n << " a=" << a;
        d = d0;
        rows->rowMask(d.data(), src.data(), w.data(), n, a);
        ASSERT_EQ(d, eMask) << form << " mask n=" << n << " a=" << a;
        d = d0;
        rows->rowConstMask(d.data(), col, w.data(), n, a);
        ASSERT_EQ(d, eConstMask) << form << " constMask n=" << n << " a=" << a;
      }
    }
}

// A band of a stored and a uniform segment over eleven rows (a whole tile of rows and a part
// one), against the kernel's loops.
TEST_P(RowKernels, BandRowsGiveTheKernelsBytes) {
  const fptrPixelPut4core fn = GetParam().fn;
  std::mt19937 rng(32);
  const Integer h = 11, rowLen = 50, srcStep = 40;
  Px blocks(srcStep * h);
  for (auto& p : blocks) p.setWord(rng());
  const vtcrows::StdBandSeg segs[] = {{blocks.data() + 1, srcStep, 2, 21, 0, 0},
                                      {nullptr, 0, 23, 19, 0xC0A05010u, 77}};
  Px d0(rowLen * h);
  for (auto& p : d0) p.setWord(rng());
  for (Cardinal a : {0u, 1u, 200u, 255u}) {
    Px want = d0;
    for (Integer i = 0; i < h; ++i) {
      for (Integer j = 0; j < 21; ++j) {
        const sBGRA s = blocks[i * srcStep + 1 + j];
        fn(&want[i * rowLen + 2 + j], s.word(), mul255(a, s.a));
      }
      for (Integer j = 0; j < 19; ++j) fn(&want[i * rowLen + 23 + j], 0xC0A05010u, 77);
    }
    for (const vtcrows::SRowKernel* rows :
         {vtcrows::rowKernelOf(fn), vtcrows::avx2RowKernelOf(fn), vtcrows::sse2RowKernelOf(fn),
          vtcrows::plainRowKernelOf(fn)}) {
      Px d = d0;
      rows->bandSrcAlpha(d.data(), rowLen, segs, 2, h, a);
      ASSERT_EQ(d, want) << "a=" << a;
    }
  }
}

// Every (source, destination) byte pair of the blue channel at every weight (every ninth for the
// later blend colours, whose weight enters only through the normal put and mix steps the first
// kernels test at every weight), against every
// destination alpha along the row (the mixes branch on it); the other channels and both alphas
// move with them. Rows of 256 pixels of one colour, so every packed step and no tail is used.
TEST_P(RowKernels, PackedRowsGiveTheKernelsBytesForEveryBytePair) {
  const fptrPixelPut4core fn = GetParam().fn;
  Px d0(256), want, d;
  for (const vtcrows::SRowKernel* rows : {vtcrows::rowKernelOf(fn), vtcrows::sse2RowKernelOf(fn)})
    for (Cardinal w = 0; w < 256; ++w) {
      if (w % GetParam().weightStep != 0 && w != 1 && w < 254) continue;
      for (Cardinal s = 0; s < 256; ++s) {
        const Cardinal col =
            s | ((255 - s) << 8) | (((s * 5 + w) & 255) << 16) | (((s * 11 + w) & 255) << 24);
        for (Cardinal j = 0; j < 256; ++j)
          d0[j].setWord(j | (((j * 7 + s) & 255) << 8) | ((255 - j) << 16) |
                        (((j * 13 + w * 3 + s) & 255) << 24));
        want = d0;
        for (Cardinal j = 0; j < 256; ++j) fn(&want[j], col, w);
        d = d0;
        rows->rowConst(d.data(), col, 256, w);
        for (Cardinal j = 0; j < 256; ++j)
          ASSERT_EQ(d[j].word(), want[j].word())
              << (rows == vtcrows::sse2RowKernelOf(fn) ? "sse2" : "packed") << " w=" << w
              << " s=" << s << " d=" << d0[j].word();
      }
    }
}

// The hue-based modes mix all three channels: rows of random colours where greys, near greys
// (the hue's smallest divisors), saturated and light colours (the conversion's overflow side)
// and dark ones are common, at random weights and destination alphas.
TEST_P(RowKernels, PackedRowsGiveTheKernelsBytesForMixedColours) {
  const fptrPixelPut4core fn = GetParam().fn;
  if (GetParam().weightStep < 85) GTEST_SKIP() << "the separable modes: every byte pair above";
  std::mt19937 rng(33);
  auto colour = [&rng]() {
    const Cardinal k = rng() % 6, v = rng() & 0xFF, a = (rng() % 3 == 0) ? 255 : rng() & 0xFF;
    Cardinal c = rng() & 0xFFFFFF;
    if (k == 0) c = v * 0x010101u;                              // grey
    if (k == 1) c = v * 0x010101u ^ (1u << (8 * (rng() % 3)));  // one step off grey
    if (k == 2) c = (c | (0xFFu << (8 * (rng() % 3)))) & ~(0xFFu << (8 * (rng() % 3)));
    if (k == 3) c |= 0xC0C0C0u;  // light
    if (k == 4) c &= 0x3F3F3Fu;  // dark
    return c | (a << 24);
  };
  const Integer n = 4096;
  Px src(n), d0(n);
  std::vector<Byte> w(n);
  for (Integer j = 0; j < n; ++j) {
    src[j].setWord(colour());
    d0[j].setWord(colour());
    w[j] = Byte(rng() % 4 == 0 ? 255 : rng());
  }
  Px want = d0, d = d0;
  for (Integer j = 0; j < n; ++j) fn(&want[j], src[j].word(), w[j]);
  vtcrows::rowKernelOf(fn)->rowWeights(d.data(), src.data(), w.data(), n);
  for (Integer j = 0; j < n; ++j)
    ASSERT_EQ(d[j].word(), want[j].word())
        << "s=" << std::hex << src[j].word() << " d=" << d0[j].word() << " w=" << std::dec
        << Cardinal(w[j]);
}

INSTANTIATE_TEST_SUITE_P(Table, RowKernels, testing::ValuesIn(kWithRows), nameOf);

// The hue-chroma-luma conversion of the hue-based rows against hcyToBgr: every hue, every fifth
// chroma and luma and a few at both ends (every triple agreed when this was written; the sweep
// takes about 20 times as long).
TEST(HueRows, PackedConversionEqualsHcyToBgr) {
  if (!vtcrows::avx2Available()) GTEST_SKIP() << "no AVX2 here";
  auto next = [](std::int32_t v) { return v + ((v < 3 || v > 251) ? 1 : 5); };
  std::vector<std::int32_t> h, c, y;
  for (std::int32_t hue = 0; hue < 360; ++hue)
    for (std::int32_t chroma = 0; chroma < 256; chroma = next(chroma))
      for (std::int32_t luma = 0; luma < 256; luma = next(luma)) {
        h.push_back(hue);
        c.push_back(chroma);
        y.push_back(luma);
      }
  std::vector<std::uint32_t> out(h.size());
  ASSERT_TRUE(
      vtcrows::vec::hcyWordsAVX2(h.data(), c.data(), y.data(), out.data(), std::int32_t(h.size())));
  for (size_t i = 0; i < h.size(); ++i) {
    Byte bgr[3];
    hcyToBgr(Cardinal(h[i]), Cardinal(c[i]), Cardinal(y[i]), bgr);
    const std::uint32_t want = bgr[0] | (Cardinal(bgr[1]) << 8) | (Cardinal(bgr[2]) << 16);
    ASSERT_EQ(out[i], want) << "h=" << h[i] << " c=" << c[i] << " y=" << y[i];
  }
}

class PerPixelKernels : public testing::TestWithParam<NamedKernel> {};

TEST_P(PerPixelKernels, HaveNoRows) {
  EXPECT_EQ(vtcrows::rowKernelOf(GetParam().fn), nullptr);
  EXPECT_EQ(vtcrows::plainRowKernelOf(GetParam().fn), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Table, PerPixelKernels, testing::ValuesIn(kWithoutRows), nameOf);

// The normal mix onto a clear row, written without reading it, against filling the row and
// mixing pixel by pixel: every weight's short cut (0, partial, full) and opacities at the ends.
TEST(MixStdRowOverClear, EqualsFillingThenMixingPixelByPixel) {
  std::mt19937 rng(57);
  for (Integer n = 0; n <= 37; ++n)
    for (Cardinal a : {0u, 1u, 77u, 128u, 254u, 255u, 300u}) {
      if (a == 300u) a = rng() & 0xFF;
      Px src(n);
      for (Integer j = 0; j < n; ++j) {
        src[j].setWord(rng());
        if (rng() % 3 == 0) src[j].a = (rng() % 2) ? 0 : 255;
      }
      const Cardinal bg = rng() & 0x00FFFFFFu;
      Px fast(n, sBGRA::fromWord(rng())), plain(n, sBGRA::fromWord(rng()));
      vtcrows::mixStdRowOverClear(fast.data(), src.data(), n, a, bg);
      vtcrows::mixStdRowOverClearPlain(plain.data(), src.data(), n, a, bg);
      ASSERT_EQ(fast, plain) << "n=" << n << " a=" << a;
    }
}

// Random base and source rows whose alphas come in a kind per half step (eight pixels) of
// either row: clear, opaque, nearly clear or random.
void fillHalfStepKinds(std::mt19937& rng, Px& base, Px& src) {
  auto alphaOf = [&](Integer kind) -> Byte {
    switch (kind) {
      case 0:
        return 0;
      case 1:
        return 255;
      case 2:
        return Byte(rng() % 3);
      default:
        return Byte(rng());
    }
  };
  Integer baseKind = 0, srcKind = 0;
  for (std::size_t j = 0; j < base.size(); ++j) {
    if (j % 8 == 0) baseKind = Integer(rng() % 4), srcKind = Integer(rng() % 4);
    base[j].setWord(rng());
    base[j].a = alphaOf(baseKind);
    src[j].setWord(rng());
    src[j].a = alphaOf(srcKind);
  }
}

// The normal mix over a base row's copy, made in registers, against the copy stored and then
// mixed pixel by pixel: steps of sixteen where the source has no alpha (the copy is still
// written), where the copy is all opaque or all clear in each half, and mixed ones, base pixels
// whose weight is 0 (they become bg), both opacities from 1 to 255, and the last pixels of rows
// of every length around the steps.
TEST(MixStdRowOverBase, EqualsTheCopyThenTheMixPixelByPixel) {
  std::mt19937 rng(59);
  for (Integer n : {0, 1, 15, 16, 17, 31, 32, 33, 47, 64, 100, 1024}) {
    for (Cardinal ab : {255u, 254u, 128u, 1u}) {
      for (Cardinal a : {255u, 200u, 77u, 1u}) {
        Px base(n), src(n);
        fillHalfStepKinds(rng, base, src);
        const Cardinal bg = rng() & 0x00FFFFFFu;
        Px fast(n, sBGRA::fromWord(rng())), plain(n, sBGRA::fromWord(rng()));
        vtcrows::mixStdRowOverBase(fast.data(), base.data(), ab, bg, src.data(), n, a);
        vtcrows::mixStdRowOverBasePlain(plain.data(), base.data(), ab, bg, src.data(), n, a);
        ASSERT_EQ(fast, plain) << "n=" << n << " ab=" << ab << " a=" << a;
      }
    }
  }
}

// A block's mix over its base copy put in three places (the block made through the cache, and
// past it into block memory and into the rows of a flat image, or not) against the row mix
// pixel by pixel: blocks of edge 16 and 32, steps whose halves are clear, opaque, nearly clear
// or random on either side, both opacities from 1 to 255, and the flat image's words between
// the block's rows (all of them without rows) left as they were.
TEST(MixStdBlockOverBase, PutsTheRowMixInTheBlockAndTheRows) {
  std::mt19937 rng(61);
  struct alignas(64) Block {
    sBGRA px[32 * 32];
  };
  constexpr Integer kStep = 48;  // words from one flat row to the next
  for (Integer shift : {4, 5}) {
    const Integer e = Integer{1} << shift, n = e * e;
    for (Cardinal ab : {255u, 200u, 1u}) {
      for (Cardinal a : {255u, 77u, 1u}) {
        for (int rep = 0; rep < 6; ++rep) {
          Px base(n), src(n);
          fillHalfStepKinds(rng, base, src);
          const Cardinal bg = rng() & 0x00FFFFFFu;
          Px want(n);
          vtcrows::mixStdRowOverBasePlain(want.data(), base.data(), ab, bg, src.data(), n, a);
          for (int form = 0; form < 4; ++form) {
            const bool plain = form % 2 != 0, withRows = form < 2;
            SCOPED_TRACE("edge " + std::to_string(e) + " ab=" + std::to_string(ab) +
                         " a=" + std::to_string(a) + (plain ? " plain" : " fast") +
                         (withRows ? "" : " no rows"));
            Block scratch, block;
            std::fill_n(scratch.px, n, sBGRA::fromWord(0x5A5A5A5Au));
            std::fill_n(block.px, n, sBGRA::fromWord(0x5A5A5A5Au));
            std::vector<Cardinal> flat;
            flat.assign(std::size_t(kStep * e + 64), 0x5A5A5A5Au);
            // The rows start on a 32-byte boundary.
            Cardinal* rows = flat.data();
            while (reinterpret_cast<std::uintptr_t>(rows) % 32 != 0) ++rows;
            const vtcrows::SMixedBlockOut out{scratch.px, reinterpret_cast<Cardinal*>(block.px),
                                              withRows ? rows : nullptr, kStep};
            if (plain)
              vtcrows::mixStdBlockOverBasePlain(out, shift, base.data(), ab, bg, src.data(), a);
            else
              vtcrows::mixStdBlockOverBase(out, shift, base.data(), ab, bg, src.data(), a);
            ASSERT_EQ(Px(scratch.px, scratch.px + n), want);
            ASSERT_EQ(Px(block.px, block.px + n), want);
            for (Integer i = 0; i < e; ++i) {
              for (Integer x = 0; x < kStep; ++x) {
                const Cardinal got = rows[i * kStep + x];
                ASSERT_EQ(got,
                          withRows && x < e ? want[std::size_t(i * e + x)].word() : 0x5A5A5A5Au)
                    << "row " << i << " column " << x;
              }
            }
          }
        }
      }
    }
  }
}

// The normal mix's source-alpha rows take sixteen pixels a step (AVX2): every source alpha
// against every destination alpha with random colours, at opacity 255 and below, in steps whose
// halves are mixed, one half all opaque or all transparent, or a half without source alpha.
TEST(MixStdRows, SourceAlphaRowsGiveTheKernelsBytesForEveryAlphaPair) {
  std::mt19937 rng(58);
  const Integer n = 65536 + 13;
  Px src(n), d0(n);
  for (Integer i = 0; i < n; ++i) {
    src[i].setWord((rng() & 0x00FFFFFFu) | ((Cardinal(i >> 8) & 0xFFu) << 24));
    d0[i].setWord((rng() & 0x00FFFFFFu) | ((Cardinal(i) & 0xFFu) << 24));
    const Integer group = i / 16, at = i % 16;
    if (group % 4 == 1 && at < 8) d0[i].a = (group % 8 == 1) ? 255 : 0;
    if (group % 4 == 2 && at >= 8) src[i].a = 0;
    if (group % 4 == 3) d0[i].a = (at < 8) == (group % 8 == 3) ? 255 : 0;
  }
  for (Cardinal a : {255u, 254u, 77u}) {
    Px want = d0;
    for (Integer i = 0; i < n; ++i) mixPixelStd(&want[i], src[i].word(), mul255(a, src[i].a));
    for (const vtcrows::SRowKernel* rows :
         {vtcrows::rowKernelOf(mixPixelStd), vtcrows::avx2RowKernelOf(mixPixelStd)}) {
      Px d = d0;
      rows->rowSrcAlpha(d.data(), src.data(), n, a);
      for (Integer i = 0; i < n; ++i)
        ASSERT_EQ(d[i].word(), want[i].word()) << "a=" << a << " i=" << i << " s=" << std::hex
                                               << src[i].word() << " d=" << d0[i].word();
    }
  }
}

// The one packed pixel every normal put goes through, against the scalar reference: every
// (source, destination) byte pair at every weight, each channel with its own pair.
TEST(RowKernelPixel, PackedPixelEqualsTheScalarNormalPutEverywhere) {
  for (Cardinal w = 0; w < 256; ++w)
    for (Cardinal s = 0; s < 256; ++s)
      for (Cardinal d = 0; d < 256; ++d) {
        const Cardinal col = s | ((255 - s) << 8) | (((s * 7) & 255) << 16) | ((d ^ 0x5A) << 24);
        const Cardinal dst = d | (((d * 13) & 255) << 8) | ((255 - d) << 16) | (s << 24);
        sBGRA a = sBGRA::fromWord(dst), b = a;
        vtcrows::stdPixel(&a, col, w);
        putPixelStd(&b, col, w);
        ASSERT_EQ(a.word(), b.word()) << "s=" << s << " d=" << d << " w=" << w;
      }
}

}  // namespace
}  // namespace vg
