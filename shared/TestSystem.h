#ifndef GAUSS_TEST_SYSTEM_H
#define GAUSS_TEST_SYSTEM_H

// Seeds rand() with clock() and fills a random lower-triangular system:
// pMatrix (Size x Size, row-major) and pVector (Size), values 0.000 ... 32.767.
void FillRandomSystem(double* pMatrix, double* pVector, int Size);

#endif
