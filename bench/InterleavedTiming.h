#pragma once
// Two renders of one block each per iteration, timed block by block and
// interleaved, so both see the same machine state; the counters give each
// one's real-time factor (seconds of audio per CPU second) and the first's
// time over the second's. The thread's CPU clock is used, so a busy machine
// that preempts the benchmark does not charge one side for the other's wait.

#include <benchmark/benchmark.h>

#include <time.h>

#include <cstdint>
#include <string>

struct InterleavedCounters {
  std::string first;   // real-time factor of the first render
  std::string second;  // real-time factor of the second
  std::string ratio;   // the first's time over the second's
};

inline double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

template <class First, class Second>
void TimeInterleaved(benchmark::State& state, int32_t frames, double rate, const InterleavedCounters& names,
                     First&& first, Second&& second) {
  double firstSeconds = 0.0, secondSeconds = 0.0;
  int64_t blocks = 0;
  for (auto _ : state) {
    const double start = ThreadCpuSeconds();
    first();
    const double middle = ThreadCpuSeconds();
    second();
    secondSeconds += ThreadCpuSeconds() - middle;
    firstSeconds += middle - start;
    ++blocks;
  }
  const double audioSeconds = double(blocks) * frames / rate;
  state.counters[names.first] = firstSeconds > 0 ? audioSeconds / firstSeconds : 0.0;
  state.counters[names.second] = secondSeconds > 0 ? audioSeconds / secondSeconds : 0.0;
  state.counters[names.ratio] = secondSeconds > 0 ? firstSeconds / secondSeconds : 0.0;
}
