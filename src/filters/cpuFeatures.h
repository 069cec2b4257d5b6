#pragma once

namespace vg {

// True where the processor runs the filters' AVX2 code; asked once per process.
inline bool filtersHaveAvx2() {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
#else
  return false;
#endif
}

}  // namespace vg
