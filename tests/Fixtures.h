#ifndef GAUSS_FIXTURES_H
#define GAUSS_FIXTURES_H

// The systems that the tests solve and the benchmarks time, the orders and
// singular systems at the engine's edges, and the checks of a solution: bit
// for bit against another, and one that does not know the exact one.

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

// A system that the elimination finds singular at Column: a zero left on the
// diagonal of a lower-triangular system (the test system's, with nonzeros
// elsewhere on the diagonal), or a column of zeros in a dense one (its updates
// keep it zero).
System SingularSystem(int Size, int Column, bool Dense);

// Singular systems whose column without a pivot lies at the first and last
// columns, inside a panel step, a block and a group, and at their edges,
// with columns right of the group.
struct SingularCase {
  int Size;
  int Column;
  bool Dense;
};
std::vector<SingularCase> SingularCases();

// Orders at every edge of the blocked and vectorised engine, from its own
// constants, ascending: every order up to a strip of packed columns (which
// holds the SIMD widths), and just below, at and above the tile's rows and
// columns, two panel steps, the block and its multiples, the trailing
// sweep's tile, the group and its double, and the first column panel right
// of the first group.
std::vector<int> BoundaryOrders();

// True when Got holds the same doubles as Expected, bit for bit.
bool SameBits(const std::vector<double>& Got, const std::vector<double>& Expected);

// ||A x - b||_inf / (||A||_inf ||x||_inf Size eps) for row-major A; a
// backward-stable solve keeps it of order 1, and 16 is the usual limit. A
// NaN in the residual or in x gives NaN.
double ScaledResidual(const double* pMatrix, const double* pVector, const double* pX, int Size);
const double kResidualLimit = 16.0;

#endif
