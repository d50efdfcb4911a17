#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

// The median and the 99th percentile of values (sorted in place) as the
// counters PREFIXp50SUFFIX and PREFIXp99SUFFIX, each divided by divisor.
inline void ReportPercentiles(benchmark::State& state, std::vector<double>& values,
                              const std::string& prefix, const std::string& suffix,
                              double divisor = 1) {
  if (values.empty()) return;
  std::sort(values.begin(), values.end());
  const auto at = [&](double q) {
    return values[static_cast<size_t>(q * static_cast<double>(values.size() - 1))];
  };
  state.counters[prefix + "p50" + suffix] = at(0.50) / divisor;
  state.counters[prefix + "p99" + suffix] = at(0.99) / divisor;
}
