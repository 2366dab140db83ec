/*
 * Makes linear systems that a seed reproduces, solvable or singular at a chosen column, and
 * measures what a solver returns for them. Matrices are row-major with Size * Size entries. Orders
 * and singular columns are listed here too, the orders derived from the engine's tuning constants
 * so that they follow when those change.
 */
#include "Fixtures.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <set>
#include <string>

#include "BlockEliminationTuning.h"
#include "TestSystem.h"
#include "UpdateTrailingTile.h"

System TestSystem(int Size, long Seed) {
  // NaN until written, so that an entry the generator leaves out shows.
  const double Unwritten = std::numeric_limits<double>::quiet_NaN();
  System Made{std::vector<double>(static_cast<size_t>(Size) * Size, Unwritten), std::vector<double>(Size, Unwritten)};
  // Must come before the fill, which seeds rand() from clock(); the clock() of FakeClock.cpp reads
  // this variable at each call.
  setenv("GAUSS_CLOCK", std::to_string(Seed).c_str(), 1);
  FillRandomSystem(Made.Matrix.data(), Made.Vector.data(), Size);
  return Made;
}

// splitmix64: a full-period 64-bit generator, its top 53 bits make a double in [0, 1).
static double NextUniform(unsigned long long* pState) {
  unsigned long long z = (*pState += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  z ^= z >> 31;
  return static_cast<double>(z >> 11) * 0x1.0p-53;
}

void FillDenseSystem(double* pMatrix, double* pVector, int Size, unsigned long long Seed) {
  unsigned long long State = Seed;
  // Entries lie in [-0.5, 0.5). The vector continues the same sequence, so the order of the two
  // loops is part of what a seed means.
  for (long long e = 0; e < static_cast<long long>(Size) * Size; e++) pMatrix[e] = NextUniform(&State) - 0.5;
  for (int i = 0; i < Size; i++) pVector[i] = NextUniform(&State) - 0.5;
}

System DenseSystem(int Size, unsigned long long Seed) {
  System Made{std::vector<double>(static_cast<size_t>(Size) * Size), std::vector<double>(Size)};
  FillDenseSystem(Made.Matrix.data(), Made.Vector.data(), Size, Seed);
  return Made;
}

System SingularSystem(int Size, int Column, bool Dense) {
  System Made = Dense ? DenseSystem(Size, 23) : TestSystem(Size, 3);
  if (Dense) {
    // A column of zeros stays zero under every row update, so no pivot can turn up in it.
    for (int i = 0; i < Size; i++) Made.Matrix[static_cast<size_t>(i) * Size + Column] = 0.0;
  } else {
    // A draw can be 0, which could stop the solve at an earlier column; the diagonal is therefore
    // set to 1 ... 7, with row 6 getting 7 and row 7 getting 1 again.
    for (int i = 0; i < Size; i++) Made.Matrix[static_cast<size_t>(i) * Size + i] = 1.0 + i % 7;
    Made.Matrix[static_cast<size_t>(Column) * Size + Column] = 0.0;
    // With the zeros above the diagonal this empties the whole column.
    for (int i = Column + 1; i < Size; i++) Made.Matrix[static_cast<size_t>(i) * Size + Column] = 0.0;
  }
  return Made;
}

std::vector<SingularCase> SingularCases() {
  return {{300, 0, false},   {300, 1, false},  {300, 40, false},  {300, 45, false},
          {300, 63, false},  {300, 64, false}, {300, 133, false}, {300, 256, false},
          {300, 299, false}, {600, 300, true}, {600, 325, true},  {600, 511, true}};
}

std::vector<int> BoundaryOrders() {
  // The set sorts the orders and drops repeats: a tile of 6 rows adds 5, 6 and 7, which 0 ... 9
  // already holds.
  std::set<int> Orders;
  for (int Size = 0; Size <= kPackedColumns + 1; Size++) Orders.insert(Size);
  for (int Edge : {kTileRows, kTileVectors * kPackedColumns, 2 * kPanelStep, kEliminationBlock, 2 * kEliminationBlock,
                   3 * kEliminationBlock, kEliminationBlock + kSweepColumns, kGroupBlocks * kEliminationBlock,
                   2 * kGroupBlocks * kEliminationBlock, kGroupBlocks * kEliminationBlock + kColumnPanel})
    for (int Size = Edge - 1; Size <= Edge + 1; Size++) Orders.insert(Size);
  return std::vector<int>(Orders.begin(), Orders.end());
}

bool SameBits(const std::vector<double>& Got, const std::vector<double>& Expected) {
  // Comparing bytes tells 0.0 from -0.0 and lets identical NaNs match, unlike ==.
  return Got.size() == Expected.size() &&
         (Got.empty() || memcmp(Got.data(), Expected.data(), Got.size() * sizeof(double)) == 0);
}

double ScaledResidual(const double* pMatrix, const double* pVector, const double* pX, int Size) {
  double ResidualNorm = 0.0, MatrixNorm = 0.0, SolutionNorm = 0.0;
  for (int i = 0; i < Size; i++) {
    const double* pRow = pMatrix + static_cast<long long>(i) * Size;
    double Sum = -pVector[i];
    double RowNorm = 0.0;
    for (int j = 0; j < Size; j++) {
      Sum += pRow[j] * pX[j];
      RowNorm += fabs(pRow[j]);
    }
    // Once ResidualNorm is NaN it stays so, because std::max returns its first argument when the
    // comparison is false.
    ResidualNorm = std::max(ResidualNorm, fabs(Sum));
    MatrixNorm = std::max(MatrixNorm, RowNorm);
    SolutionNorm = std::max(SolutionNorm, fabs(pX[i]));
    // A NaN must not vanish in max(); let it through to the quotient.
    if (std::isnan(Sum) || std::isnan(pX[i])) ResidualNorm = NAN;
  }
  // Without this, order 0 would divide 0 by 0.
  if (Size == 0) return 0.0;
  return ResidualNorm / (MatrixNorm * SolutionNorm * Size * DBL_EPSILON);
}
