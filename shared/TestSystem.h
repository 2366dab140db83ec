#ifndef GAUSS_TEST_SYSTEM_H
#define GAUSS_TEST_SYSTEM_H

#include <cstdlib>

// rand() results per draw of 0 ... 32767: a draw keeps the high 15 bits of a
// wider rand() (glibc's spans 0 ... 2^31-1); where RAND_MAX is 32767 it is 1.
constexpr int kRandPerDraw = RAND_MAX / 32768 + 1;

// Seeds rand() with clock() and fills a random lower-triangular system:
// pMatrix (Size x Size, row-major) and pVector (Size), values 0.000 ... 32.767,
// each a draw in thousandths.
void FillRandomSystem(double* pMatrix, double* pVector, int Size);

#endif
