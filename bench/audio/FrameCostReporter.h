// Console output as Google Benchmark prints it, plus the cost per sample frame of every benchmark, kept so
// that a program can print its cases side by side as ratios once the run is over. With repetitions
// (--benchmark_repetitions) the lowest cost of each benchmark counts: on a shared machine the fastest
// repetition is the one least disturbed by other work.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace qfbench
{

class FrameCostReporter : public benchmark::ConsoleReporter
{
public:
  explicit FrameCostReporter(int framesPerIteration) : mFrames(framesPerIteration) {}

  void ReportRuns(const std::vector<Run>& runs) override
  {
    benchmark::ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs)
    {
      if (run.run_type != Run::RT_Iteration || run.error_occurred || run.iterations == 0) continue;
      const double ns = run.real_accumulated_time * 1e9 / static_cast<double>(run.iterations) / mFrames;
      const std::string name = run.benchmark_name();
      const auto found = mBest.find(name);
      mBest[name] = found == mBest.end() ? ns : std::min(found->second, ns);
    }
  }

  // Nanoseconds per frame of the named benchmark; NaN when it did not run (filtered out or failed).
  double NsPerFrame(const std::string& name) const
  {
    const auto found = mBest.find(name);
    return found == mBest.end() ? std::nan("") : found->second;
  }

private:
  int mFrames;
  std::map<std::string, double> mBest;
};

// Prints "   1.23" for a ratio, or blanks where one side did not run.
inline void PrintRatio(double numerator, double denominator)
{
  if (std::isnan(numerator) || std::isnan(denominator) || denominator <= 0.0)
    std::printf("  %9s", "-");
  else
    std::printf("  %9.3f", numerator / denominator);
}

inline void PrintNs(double ns)
{
  if (std::isnan(ns))
    std::printf("  %9s", "-");
  else
    std::printf("  %9.2f", ns);
}

} // namespace qfbench
