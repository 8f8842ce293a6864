// Time as compare_scrypt measures it: wall-clock and this thread's processor
// time side by side. On a machine shared with other work the processor time
// is the steadier figure (it does not count the time the thread waited for
// a core); the wall-clock is what a user sees.
#ifndef VARDHASH_BENCH_COMPARE_CLOCK_H
#define VARDHASH_BENCH_COMPARE_CLOCK_H

#include <time.h>

#include <algorithm>
#include <vector>

// Span: one measured stretch, in milliseconds.
struct Span {
  double cpu_ms = 0;
  double wall_ms = 0;
};

inline double clock_ms(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Stopwatch: started on construction; elapsed() is the span since then.
class Stopwatch {
 public:
  Stopwatch()
      : cpu_start_(clock_ms(CLOCK_THREAD_CPUTIME_ID)), wall_start_(clock_ms(CLOCK_MONOTONIC)) {}
  Span elapsed() const {
    return Span{clock_ms(CLOCK_THREAD_CPUTIME_ID) - cpu_start_,
                clock_ms(CLOCK_MONOTONIC) - wall_start_};
  }

 private:
  double cpu_start_;
  double wall_start_;
};

// median: the middle value (the mean of the two middle ones for an even
// count); 0 for no values.
inline double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t mid = values.size() / 2;
  return values.size() % 2 == 1 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// least: the smallest value; 0 for no values.
inline double least(const std::vector<double>& values) {
  return values.empty() ? 0 : *std::min_element(values.begin(), values.end());
}

// Samples: the spans of one contender over the rounds, per iteration.
struct Samples {
  std::vector<double> cpu_ms;
  std::vector<double> wall_ms;
  void add(Span span, double per) {
    cpu_ms.push_back(span.cpu_ms / per);
    wall_ms.push_back(span.wall_ms / per);
  }
  Span median_span() const { return Span{median(cpu_ms), median(wall_ms)}; }
  Span least_span() const { return Span{least(cpu_ms), least(wall_ms)}; }
};

#endif  // VARDHASH_BENCH_COMPARE_CLOCK_H
