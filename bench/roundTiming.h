// Timing of interleaved rounds in the benchmarks: thread processor time, and the median and
// range of per-round ratios reported as counters.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace vgbench {

// Processor time of the calling thread, in seconds.
inline double threadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Prints the monotonic clock (for matching a round with a profile recorded with that clock)
// when VG_BENCH_MARKS is set in the environment.
inline void mark(const char* what) {
  static const bool on = std::getenv("VG_BENCH_MARKS") != nullptr;
  if (!on) return;
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  std::fprintf(stderr, "mark %s %ld.%09ld\n", what, long(t.tv_sec), long(t.tv_nsec));
}

// Minor page faults of the calling thread so far (a fresh page's first write is one; on these
// machines each costs tens of microseconds, so a round that writes fresh memory is bound by them).
inline double threadMinorFaults() {
  rusage u{};
  getrusage(RUSAGE_THREAD, &u);
  return double(u.ru_minflt);
}

// The median, least and greatest of v (not empty) as the counters name, name_lo and name_hi.
inline void reportSpread(benchmark::State& st, const char* name, std::vector<double> v) {
  std::sort(v.begin(), v.end());
  st.counters[std::string(name)] = v[v.size() / 2];
  st.counters[std::string(name) + "_lo"] = v.front();
  st.counters[std::string(name) + "_hi"] = v.back();
}

// The 99th percentile of v (not empty; sorts it).
inline double percentile99(std::vector<double>& v) {
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, std::size_t(double(v.size()) * 0.99))];
}

// Per-frame wall and thread processor times of a user-interface round, in milliseconds,
// reported as the counters p50_ms and p99_ms (wall) and cpu_p50_ms and cpu_p99_ms (the machine
// is shared: a frame's wall time includes the time other processes held the core). waits and
// preempted count the thread's voluntary and involuntary context switches per frame: a frame
// that waits (for a lock, or for work handed to other threads) loses the core each time and,
// on a loaded machine, gets it back only after the other runnable threads had their turn.
struct FrameTimes {
  std::vector<double> wall, cpu;
  std::chrono::steady_clock::time_point t0;
  double c0 = 0;
  long waits = 0, preempted = 0, w0 = 0, p0 = 0;
  static void switches(long& voluntary, long& involuntary) {
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    voluntary = u.ru_nvcsw;
    involuntary = u.ru_nivcsw;
  }
  void start() {
    switches(w0, p0);
    t0 = std::chrono::steady_clock::now();
    c0 = threadSeconds();
  }
  void stop() {
    cpu.push_back((threadSeconds() - c0) * 1e3);
    wall.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    long w = 0, p = 0;
    switches(w, p);
    waits += w - w0;
    preempted += p - p0;
  }
  // Answers the wall time's 99th percentile.
  double report(benchmark::State& state) {
    const double p = percentile99(wall);
    state.counters["p99_ms"] = p;
    state.counters["p50_ms"] = wall[wall.size() / 2];
    state.counters["cpu_p99_ms"] = percentile99(cpu);
    state.counters["cpu_p50_ms"] = cpu[cpu.size() / 2];
    state.counters["waits"] = double(waits) / double(wall.size());
    state.counters["preempted"] = double(preempted) / double(wall.size());
    return p;
  }
};

}  // namespace vgbench
