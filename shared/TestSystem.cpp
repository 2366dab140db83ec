#include "TestSystem.h"

#include <cstdlib>
#include <ctime>

// One draw of 0 ... 32767. glibc's rand() spans 0 ... 2^31-1; dividing keeps its
// high bits, and where RAND_MAX is 32767 the divisor is 1.
static double NextRandomValue() {
  const int Divisor = RAND_MAX / 32768 + 1;
  return (rand() / Divisor) / 1000.0;
}

void FillRandomSystem(double* pMatrix, double* pVector, int Size) {
  srand(static_cast<unsigned>(clock()));
  for (int i = 0; i < Size; i++) {
    pVector[i] = NextRandomValue();
    for (int j = 0; j < Size; j++) {
      pMatrix[static_cast<long long>(i) * Size + j] = (j <= i) ? NextRandomValue() : 0.0;
    }
  }
}
