// A probe preloaded into a launch (LD_PRELOAD) that makes every rand() draw
// take at least GAUSS_DRAW_NANOSECONDS (500 by default) before it returns
// the C library's own, so that the root takes long to generate the system
// while the other processes wait for the scatter; the system is the same.
#include <dlfcn.h>

#include <cstdlib>
#include <ctime>

static double Now() {
  timespec Time;
  clock_gettime(CLOCK_MONOTONIC, &Time);
  return Time.tv_sec * 1e9 + Time.tv_nsec;
}

extern "C" int rand() {
  static int (*pLibraryRand)() = reinterpret_cast<int (*)()>(dlsym(RTLD_NEXT, "rand"));
  static const char* pDelay = getenv("GAUSS_DRAW_NANOSECONDS");
  static const double Delay = pDelay != nullptr ? atof(pDelay) : 500.0;
  const double Until = Now() + Delay;
  while (Now() < Until) {
  }
  return pLibraryRand();
}
