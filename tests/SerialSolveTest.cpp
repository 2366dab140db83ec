#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "LiteralElimination.h"
#include "SerialSolve.h"

namespace {

struct PivotCase {
  const char* pName;
  std::vector<double> Column;      // entries of column 0, one per row
  std::vector<int> IterOfRow;      // -1: available
  int ExpectedRow;
};

class SelectPivotRowTest : public testing::TestWithParam<PivotCase> {};

TEST_P(SelectPivotRowTest, ChoosesLargestMagnitudeLowestIndexAmongAvailable) {
  const PivotCase& Case = GetParam();
  int Size = static_cast<int>(Case.Column.size());
  std::vector<double> Matrix(Size * Size, 0.0), Rhs(Size);
  for (int r = 0; r < Size; r++) Matrix[r * Size] = Case.Column[r];
  std::vector<int> IterOfRow(Size);
  EliminationRows Elimination;
  ASSERT_TRUE(StartElimination(&Elimination, Matrix.data(), Rhs.data(), IterOfRow.data(), Size, Size, false));
  IterOfRow = Case.IterOfRow;
  EXPECT_EQ(SelectPivotRow(&Elimination, 0), Case.ExpectedRow);
  EndElimination(&Elimination);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SelectPivotRowTest,
    testing::Values(PivotCase{"TieGoesToLowerRow", {2.5, 2.9, 2.9}, {-1, -1, -1}, 1},
                    PivotCase{"MagnitudeNotSign", {4.0, -5.0, 1.0}, {-1, -1, -1}, 1},
                    PivotCase{"OppositeSignsTie", {-3.0, 3.0, 0.0}, {-1, -1, -1}, 0},
                    PivotCase{"ServedRowsNeverChosen", {9.0, 1.0, 8.0}, {0, -1, 1}, 1},
                    PivotCase{"ZeroNeverQualifies", {0.0, -0.0, 0.0}, {-1, -1, -1}, -1},
                    PivotCase{"NaNNeverWins", {NAN, 0.5, NAN}, {-1, -1, -1}, 1},
                    PivotCase{"TinyNonzeroAccepted", {0.0, 1e-300, 0.0}, {-1, -1, -1}, 1},
                    PivotCase{"OnlyServedRowsLeft", {1.0, 2.0}, {1, 0}, -1}),
    [](const testing::TestParamInfo<PivotCase>& Info) { return Info.param.pName; });

TEST(SolveSerial, WorkedExampleLeavesTheDocumentedState) {
  std::vector<double> Matrix = {1, 0, 3, 4}, Vector = {1, 2}, Result(2);
  ASSERT_EQ(SolveSerial(Matrix.data(), Vector.data(), Result.data(), 2), -1);
  EXPECT_EQ(Result[0], 1.0);
  EXPECT_NEAR(Result[1], -0.25, 1e-15);
  EXPECT_EQ(Matrix[3], 0.0);  // A(1,1), consumed by back substitution
  EXPECT_EQ(Vector[1], 3.0);
  EXPECT_EQ(Matrix[2], 3.0);  // the first pivot is unchanged
  // Row 0 with f = 1/3: 1 - fl(1/3) * 3 is exactly +0 once the product is
  // rounded (a fused update would leave 2^-54).
  EXPECT_EQ(Matrix[0], 0.0);
  EXPECT_FALSE(std::signbit(Matrix[0]));
  EXPECT_EQ(Matrix[1], 0.0 - (1.0 / 3.0) * 4.0);

  std::vector<double> OracleMatrix = {1, 0, 3, 4}, OracleVector = {1, 2}, OracleResult(2);
  std::vector<int> RowOfIter(2), IterOfRow(2);
  SolveLiteral(OracleMatrix.data(), OracleVector.data(), OracleResult.data(), 2, RowOfIter.data(), IterOfRow.data());
  EXPECT_EQ(RowOfIter, (std::vector<int>{1, 0}));
  EXPECT_EQ(IterOfRow, (std::vector<int>{1, 0}));
}

TEST(SolveSerial, OrdersZeroAndOne) {
  double Untouched = -3.0;
  EXPECT_EQ(SolveSerial(nullptr, nullptr, &Untouched, 0), -1);
  EXPECT_EQ(Untouched, -3.0);

  double Matrix = 4.0, Vector = 2.0, Result = 0.0;
  ASSERT_EQ(SolveSerial(&Matrix, &Vector, &Result, 1), -1);
  EXPECT_EQ(Result, 0.5);
  EXPECT_EQ(Matrix, 4.0);
  EXPECT_EQ(Vector, 2.0);
}

TEST(SolveSerial, ReportsTheColumnWithoutPivotAndLeavesTheResultAlone) {
  // Lower triangular with a zero on the diagonal in column 1.
  std::vector<double> Matrix = {2, 0, 0, 1, 0, 0, 3, 5, 1}, Vector = {1, 1, 1};
  std::vector<double> Result(3, -9.0);
  EXPECT_EQ(SolveSerial(Matrix.data(), Vector.data(), Result.data(), 3), 2);
  EXPECT_EQ(Result, std::vector<double>(3, -9.0));

  std::vector<double> Zero(4, 0.0), ZeroVector(2, 1.0), ZeroResult(2);
  EXPECT_EQ(SolveSerial(Zero.data(), ZeroVector.data(), ZeroResult.data(), 2), 0);
}

// Random systems: the lower-triangular test-system shape and dense ones.
std::vector<double> RandomSystem(int Size, bool Dense, unsigned Seed) {
  std::mt19937_64 Engine(Seed);
  std::uniform_real_distribution<double> Value(-1.0, 1.0);
  std::vector<double> Matrix(static_cast<size_t>(Size) * Size, 0.0);
  for (int i = 0; i < Size; i++)
    for (int j = 0; j < Size; j++)
      if (Dense || j <= i) Matrix[i * Size + j] = (Dense ? Value(Engine) : 32.767 * (Value(Engine) + 1) / 2);
  return Matrix;
}

std::vector<double> RandomVector(int Size, unsigned Seed) {
  std::mt19937_64 Engine(Seed + 1000);
  std::uniform_real_distribution<double> Value(0.0, 32.767);
  std::vector<double> Vector(Size);
  for (double& Entry : Vector) Entry = Value(Engine);
  return Vector;
}

TEST(SolveSerial, EqualsTheLiteralEliminationBitForBit) {
  for (bool Dense : {false, true}) {
    for (int Size : {2, 3, 7, 31, 64, 100, 257}) {
      std::vector<double> Matrix = RandomSystem(Size, Dense, Size), Vector = RandomVector(Size, Size);
      std::vector<double> OracleMatrix = Matrix, OracleVector = Vector;
      std::vector<double> Result(Size), OracleResult(Size);
      std::vector<int> RowOfIter(Size), IterOfRow(Size);
      ASSERT_EQ(SolveSerial(Matrix.data(), Vector.data(), Result.data(), Size),
                SolveLiteral(OracleMatrix.data(), OracleVector.data(), OracleResult.data(), Size, RowOfIter.data(),
                             IterOfRow.data()));
      SCOPED_TRACE(testing::Message() << "Size " << Size << (Dense ? " dense" : " triangular"));
      EXPECT_EQ(0, memcmp(Result.data(), OracleResult.data(), Size * sizeof(double)));
      EXPECT_EQ(0, memcmp(Vector.data(), OracleVector.data(), Size * sizeof(double)));
      EXPECT_EQ(0, memcmp(Matrix.data(), OracleMatrix.data(), Matrix.size() * sizeof(double)));
    }
  }
}

TEST(SolveSerial, ResidualOfWellConditionedDenseSystemsIsSmall) {
  for (int Size : {10, 150, 400}) {
    std::vector<double> Matrix = RandomSystem(Size, true, 7 * Size);
    for (int i = 0; i < Size; i++) Matrix[i * Size + i] += Size;  // diagonally dominant
    std::vector<double> Vector = RandomVector(Size, Size);
    std::vector<double> Original = Matrix, OriginalVector = Vector, Result(Size);
    ASSERT_EQ(SolveSerial(Matrix.data(), Vector.data(), Result.data(), Size), -1);
    double ResidualNorm = 0, MatrixNorm = 0, SolutionNorm = 0;
    for (int i = 0; i < Size; i++) {
      double Residual = -OriginalVector[i], RowSum = 0;
      for (int j = 0; j < Size; j++) {
        Residual += Original[i * Size + j] * Result[j];
        RowSum += fabs(Original[i * Size + j]);
      }
      ResidualNorm = fmax(ResidualNorm, fabs(Residual));
      MatrixNorm = fmax(MatrixNorm, RowSum);
      SolutionNorm = fmax(SolutionNorm, fabs(Result[i]));
    }
    EXPECT_LT(ResidualNorm / (MatrixNorm * SolutionNorm * Size * 2.220446049250313e-16), 16.0) << "Size " << Size;
  }
}

}  // namespace
