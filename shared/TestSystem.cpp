/*
 * Gives each row its right-hand side draw before its matrix draws; entries above the diagonal are
 * zero and use up no draw.
 */
#include "TestSystem.h"

#include <cstdlib>
#include <ctime>

// One draw of 0 ... 32767, in thousandths.
static double NextRandomValue() { return (rand() / kRandPerDraw) / 1000.0; }

void FillRandomSystem(double* pMatrix, double* pVector, int Size) {
  srand(static_cast<unsigned>(clock()));
  for (int i = 0; i < Size; i++) {
    pVector[i] = NextRandomValue();
    for (int j = 0; j < Size; j++) {
      pMatrix[static_cast<long long>(i) * Size + j] = (j <= i) ? NextRandomValue() : 0.0;
    }
  }
}
