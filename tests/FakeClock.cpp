// Stands in for the C library's clock(), preloaded into a program or linked
// into a test, so that the generator's seed, and with it the generated
// system, is the value of GAUSS_CLOCK.
#include <cstdlib>
#include <ctime>

extern "C" clock_t clock() noexcept {
  const char* pValue = getenv("GAUSS_CLOCK");
  return (pValue != nullptr) ? static_cast<clock_t>(strtol(pValue, nullptr, 10)) : 0;
}
