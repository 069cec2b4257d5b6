// Timing of interleaved rounds in the benchmarks: thread processor time, and the median and
// range of per-round ratios reported as counters.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

namespace vgbench {

// Processor time of the calling thread, in seconds.
inline double threadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The median, least and greatest of v (not empty) as the counters name, name_lo and name_hi.
inline void reportSpread(benchmark::State& st, const char* name, std::vector<double> v) {
  std::sort(v.begin(), v.end());
  st.counters[std::string(name)] = v[v.size() / 2];
  st.counters[std::string(name) + "_lo"] = v.front();
  st.counters[std::string(name) + "_hi"] = v.back();
}

}  // namespace vgbench
