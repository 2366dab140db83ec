#ifndef GAUSS_FIXTURES_H
#define GAUSS_FIXTURES_H

// The systems that the tests solve and the benchmarks time, and the check of
// a solution that does not know the exact one.

#include <vector>

// A system of order Vector.size(): Matrix row-major, Vector its right-hand side.
struct System {
  std::vector<double> Matrix, Vector;
};

// The generator's system (FillRandomSystem) when clock() reads Seed: sets
// GAUSS_CLOCK, which the clock fake (FakeClock.cpp) answers, so it needs the
// fake linked into the program.
System TestSystem(int Size, long Seed);

// Entries uniform in [-0.5, 0.5), as HPL draws its own, the same for the
// same Size and Seed: well conditioned with high probability, and every
// column takes part in the pivot search.
void FillDenseSystem(double* pMatrix, double* pVector, int Size, unsigned long long Seed);
System DenseSystem(int Size, unsigned long long Seed);

// ||A x - b||_inf / (||A||_inf ||x||_inf Size eps) for row-major A; a
// backward-stable solve keeps it of order 1, and 16 is the usual limit. A
// NaN in the residual or in x gives NaN.
double ScaledResidual(const double* pMatrix, const double* pVector, const double* pX, int Size);
const double kResidualLimit = 16.0;

#endif
