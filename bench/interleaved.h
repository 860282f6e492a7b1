#pragma once

// Every benchmark runs as repetitions in shuffled order across the figures and their anchors
// of one executable, reported as medians with their spread, so that a busy machine slows a
// figure and its anchor alike instead of whichever ran during the disturbance.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

namespace corvane_bench {

// The repetitions each benchmark gets unless the caller's own flags say otherwise.
inline constexpr int kRepetitions = 15;

inline double Quantile(std::vector<double> values, double at) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const double place = at * static_cast<double>(values.size() - 1);
  const auto below = static_cast<std::size_t>(place);
  const std::size_t above = std::min(below + 1, values.size() - 1);
  return values[below] + (values[above] - values[below]) * (place - static_cast<double>(below));
}

// The spread the report prints beside each median: the quartiles and the extremes.
inline void WithSpread(benchmark::internal::Benchmark* bench) {
  bench->ComputeStatistics("q1", [](const std::vector<double>& v) { return Quantile(v, 0.25); })
      ->ComputeStatistics("q3", [](const std::vector<double>& v) { return Quantile(v, 0.75); })
      ->ComputeStatistics("min", [](const std::vector<double>& v) { return Quantile(v, 0); })
      ->ComputeStatistics("max", [](const std::vector<double>& v) { return Quantile(v, 1); });
}

// Runs the registered benchmarks interleaved, repetitions times each. Given as flags, which
// keep the figures' names; the caller's own flags come later and win.
inline int RunInterleaved(int argc, char** argv, int repetitions = kRepetitions) {
  std::string interleave = "--benchmark_enable_random_interleaving=true";
  std::string count = "--benchmark_repetitions=" + std::to_string(repetitions);
  std::string aggregates = "--benchmark_report_aggregates_only=true";
  std::vector<char*> arguments(argv, argv + argc);
  arguments.insert(arguments.begin() + 1, {interleave.data(), count.data(), aggregates.data()});
  int argumentCount = static_cast<int>(arguments.size());
  benchmark::Initialize(&argumentCount, arguments.data());
  if (benchmark::ReportUnrecognizedArguments(argumentCount, arguments.data())) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace corvane_bench
