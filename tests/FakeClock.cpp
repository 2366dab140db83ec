// Stands in for the C library's clock(), preloaded into a program or linked
// into a test, so that the generator's seed, and with it the generated
// system, is the value of GAUSS_CLOCK; and for rand() where GAUSS_DRAWS lists
// the draws of 0 ... 32767 to yield first ("1000,1000,2000,3000,4000"), so
// that a program generates a chosen system.
#include <dlfcn.h>
#include <cstdlib>
#include <ctime>

#include "TestSystem.h"

extern "C" clock_t clock() noexcept {
  const char* pValue = getenv("GAUSS_CLOCK");
  return (pValue != nullptr) ? static_cast<clock_t>(strtol(pValue, nullptr, 10)) : 0;
}

extern "C" int rand() noexcept {
  static const char* pNext = getenv("GAUSS_DRAWS");
  if (pNext == nullptr || *pNext == '\0') {
    static auto* pLibraryRand = reinterpret_cast<int (*)()>(dlsym(RTLD_NEXT, "rand"));
    return pLibraryRand();
  }
  char* pEnd;
  const long Draw = strtol(pNext, &pEnd, 10);
  pNext = (*pEnd == ',') ? pEnd + 1 : pEnd;
  return static_cast<int>(Draw * kRandPerDraw);
}
