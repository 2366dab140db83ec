#ifndef GAUSS_BENCH_SECONDS_H
#define GAUSS_BENCH_SECONDS_H

#include <chrono>

// Seconds on the steady clock since an arbitrary start: only differences count.
inline double Seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

#endif
