// Images for the flood fill tests and benchmark: a square of colour A on colour B laid out as
// a 1-pixel maze, a square spiral, an H-tree of 1-pixel corridors, a 1-pixel checkerboard of
// two colours, and smooth noise. Each gives the seed the pattern is filled from.
#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/TrueCnvs.h"
#include "core/types.h"
#include "rng.h"

namespace vg {
namespace test {

// A byte grid of w x h, true for corridor (colour A) pixels.
struct FloodGrid {
  Integer w = 0, h = 0;
  std::vector<Byte> on;
  void set(Integer x, Integer y) {
    if (x >= 0 && y >= 0 && x < w && y < h)
      on[std::size_t(y) * std::size_t(w) + std::size_t(x)] = 1;
  }
  bool at(Integer x, Integer y) const {
    return on[std::size_t(y) * std::size_t(w) + std::size_t(x)] != 0;
  }
};

inline FloodGrid floodGrid(Integer w, Integer h) {
  return {w, h, std::vector<Byte>(std::size_t(w) * std::size_t(h), 0)};
}

// A perfect maze of 1-pixel corridors and walls (cells at even positions), from a depth-first
// walk with an explicit stack; seed (0, 0).
inline FloodGrid mazeGrid(Integer side, uint32_t seed) {
  FloodGrid g = floodGrid(side, side);
  const Integer cells = (side + 1) / 2;
  Rng rng{seed | 1};
  std::vector<std::pair<Integer, Integer>> stack{{0, 0}};
  g.set(0, 0);
  const Integer dx[4] = {2, -2, 0, 0}, dy[4] = {0, 0, 2, -2};
  while (!stack.empty()) {
    const auto [cx, cy] = stack.back();
    Integer options[4], n = 0;
    for (Integer d = 0; d < 4; ++d) {
      const Integer nx = cx + dx[d], ny = cy + dy[d];
      if (nx >= 0 && ny >= 0 && nx / 2 < cells && ny / 2 < cells && nx < side && ny < side &&
          !g.at(nx, ny))
        options[n++] = d;
    }
    if (n == 0) {
      stack.pop_back();
      continue;
    }
    const Integer d = options[rng() % uint32_t(n)];
    g.set(cx + dx[d] / 2, cy + dy[d] / 2);
    g.set(cx + dx[d], cy + dy[d]);
    stack.push_back({cx + dx[d], cy + dy[d]});
  }
  return g;
}

// A square spiral corridor of width 1 between walls of width 1, walked from the corner (0, 0)
// clockwise inwards: a step is taken while the pixel after the next one is free; seed (0, 0).
inline FloodGrid spiralGrid(Integer side) {
  FloodGrid g = floodGrid(side, side);
  auto inside = [&](Integer x, Integer y) { return x >= 0 && y >= 0 && x < side && y < side; };
  auto free = [&](Integer x, Integer y) { return !inside(x, y) || !g.at(x, y); };
  const Integer dx[4] = {1, 0, -1, 0}, dy[4] = {0, 1, 0, -1};
  Integer x = 0, y = 0, d = 0;
  g.set(0, 0);
  auto canStep = [&](Integer dir) {
    const Integer nx = x + dx[dir], ny = y + dy[dir];
    return inside(nx, ny) && free(nx, ny) && free(nx + dx[dir], ny + dy[dir]);
  };
  for (;;) {
    if (!canStep(d)) {
      d = (d + 1) % 4;
      if (!canStep(d)) break;
    }
    x += dx[d];
    y += dy[d];
    g.set(x, y);
  }
  return g;
}

// An H-tree of 1-pixel corridors centred on the square: the root is horizontal with half
// length side / 4, the half length is halved every second level and the last level has half
// length 2; seed: the centre.
inline FloodGrid hTreeGrid(Integer side) {
  FloodGrid g = floodGrid(side, side);
  struct Seg {
    Integer x, y, level;
  };
  std::vector<Seg> todo{{side / 2, side / 2, 0}};
  while (!todo.empty()) {
    const Seg s = todo.back();
    todo.pop_back();
    const Integer half = (side / 4) >> (s.level / 2);
    if (half < 2) continue;
    const bool horizontal = s.level % 2 == 0;
    for (Integer d = -half; d <= half; ++d) horizontal ? g.set(s.x + d, s.y) : g.set(s.x, s.y + d);
    if (horizontal) {
      todo.push_back({s.x - half, s.y, s.level + 1});
      todo.push_back({s.x + half, s.y, s.level + 1});
    } else {
      todo.push_back({s.x, s.y - half, s.level + 1});
      todo.push_back({s.x, s.y + half, s.level + 1});
    }
  }
  return g;
}

// Fills img with colour a on the grid's pixels and b elsewhere.
inline void paintGrid(TMTC& img, const FloodGrid& g, Cardinal a, Cardinal b) {
  img.Resize(g.w, g.h);
  for (Integer y = 0; y < g.h; ++y) {
    sBGRA* row = img.seekPixel(0, y);
    for (Integer x = 0; x < g.w; ++x) row[x].setWord(g.at(x, y) ? a : b);
  }
}

// A 1-pixel checkerboard of colours a and b.
inline void paintChecker(TMTC& img, Integer w, Integer h, Cardinal a, Cardinal b) {
  img.Resize(w, h);
  for (Integer y = 0; y < h; ++y) {
    sBGRA* row = img.seekPixel(0, y);
    for (Integer x = 0; x < w; ++x) row[x].setWord(((x + y) & 1) != 0 ? a : b);
  }
}

// Smooth noise: random values on a grid of `cell` pixels, interpolated bilinearly per channel,
// plus up to `grain` of per-pixel noise; alpha 255, or also smooth when withAlpha.
inline void paintNoise(TMTC& img, Integer w, Integer h, Integer cell, Integer grain, uint32_t seed,
                       bool withAlpha) {
  img.Resize(w, h);
  Rng rng{seed | 1};
  const Integer gw = w / cell + 2, gh = h / cell + 2;
  std::vector<Byte> knots(std::size_t(gw) * std::size_t(gh) * 4);
  for (Byte& k : knots) k = Byte(rng());
  for (Integer y = 0; y < h; ++y) {
    sBGRA* row = img.seekPixel(0, y);
    const Integer gy = y / cell, fy = y % cell;
    for (Integer x = 0; x < w; ++x) {
      const Integer gx = x / cell, fx = x % cell;
      Byte v[4];
      for (Integer c = 0; c < 4; ++c) {
        auto k = [&](Integer i, Integer j) {
          return Integer(
              knots[(std::size_t(j) * std::size_t(gw) + std::size_t(i)) * 4 + std::size_t(c)]);
        };
        const Integer top = k(gx, gy) * (cell - fx) + k(gx + 1, gy) * fx;
        const Integer bot = k(gx, gy + 1) * (cell - fx) + k(gx + 1, gy + 1) * fx;
        Integer val = (top * (cell - fy) + bot * fy) / (cell * cell);
        if (grain > 0) val += Integer(rng() % uint32_t(2 * grain + 1)) - grain;
        v[c] = Byte(std::clamp(val, 0, 255));
      }
      row[x] = sBGRA{v[0], v[1], v[2], withAlpha ? v[3] : Byte(255)};
    }
  }
}

}  // namespace test
}  // namespace vg
