/*
 * Checks the choice of a pivot row on its own, then the serial solve as a whole, on systems small
 * enough to work out by hand. Matrices are stored row after row. The solve returns -1 on success
 * and otherwise the column where no pivot was found, so 0 is a failure. It overwrites its matrix
 * and vector, so a second solve needs new copies.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "BlockEliminationTuning.h"
#include "LiteralElimination.h"
#include "SerialSolve.h"

namespace {

struct PivotCase {
  const char* pName;
  std::vector<double> Column;  // entries of column 0, one per row
  std::vector<int> IterOfRow;  // -1: available
  int ExpectedRow;
};

class SelectPivotRowTest : public testing::TestWithParam<PivotCase> {};

TEST_P(SelectPivotRowTest, ChoosesLargestMagnitudeLowestIndexAmongAvailable) {
  const PivotCase& Case = GetParam();
  int Size = static_cast<int>(Case.Column.size());
  std::vector<double> Matrix(Size * Size, 0.0), Rhs(Size);
  for (int r = 0; r < Size; r++) Matrix[r * Size] = Case.Column[r];
  std::vector<int> IterOfRow = Case.IterOfRow, RowOfIter(Size);
  EliminationRows Elimination;
  ASSERT_TRUE(StartElimination(&Elimination, Matrix.data(), Rhs.data(), IterOfRow.data(), RowOfIter.data(), 0, Size,
                               Size, kBlockEndGrouped, kGroupBlocks));
  // EXPECT, not ASSERT, so that a wrong row still reaches EndElimination.
  EXPECT_EQ(SelectPivotRow(&Elimination, 0), Case.ExpectedRow);
  EndElimination(&Elimination);
}

// In ServedRowsNeverChosen, 9.0 and 8.0 lie in rows already used, which leaves row 1. The NaN in
// row 0 catches a search that starts with that row as its best, since no comparison with NaN would
// then replace it. 1e-300 must count as a pivot, so there is no tolerance around zero.
INSTANTIATE_TEST_SUITE_P(Cases, SelectPivotRowTest,
                         testing::Values(PivotCase{"TieGoesToLowerRow", {2.5, 2.9, 2.9}, {-1, -1, -1}, 1},
                                         PivotCase{"MagnitudeNotSign", {4.0, -5.0, 1.0}, {-1, -1, -1}, 1},
                                         PivotCase{"OppositeSignsTie", {-3.0, 3.0, 0.0}, {-1, -1, -1}, 0},
                                         PivotCase{"ServedRowsNeverChosen", {9.0, 1.0, 8.0}, {0, -1, 1}, 1},
                                         PivotCase{"ZeroNeverQualifies", {0.0, -0.0, 0.0}, {-1, -1, -1}, -1},
                                         PivotCase{"NaNNeverWins", {NAN, 0.5, NAN}, {-1, -1, -1}, 1},
                                         PivotCase{"TinyNonzeroAccepted", {0.0, 1e-300, 0.0}, {-1, -1, -1}, 1},
                                         PivotCase{"OnlyServedRowsLeft", {1.0, 2.0}, {1, 0}, -1}),
                         [](const testing::TestParamInfo<PivotCase>& Info) { return Info.param.pName; });

// The rows are (1, 0 | 1) and (3, 4 | 2). Row 1 is the first pivot, as 3 exceeds 1, and leaves row
// 0 as (0, -4/3 | 1/3), so the second unknown is -1/4. Back substitution turns Vector[1] into 2 +
// 4 * 1/4 = 3, and the first unknown is 3/3 = 1.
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
  // EXPECT_EQ holds -0.0 and +0.0 equal, so the sign needs its own check.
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
  // Column 0 takes row 2, whose 3 is largest. Column 1 then takes row 0 with -10/3, and row 1, by
  // now half of row 0, becomes zero throughout. The solve thus fails in column 2, not in column 1.
  EXPECT_EQ(SolveSerial(Matrix.data(), Vector.data(), Result.data(), 3), 2);
  EXPECT_EQ(Result, std::vector<double>(3, -9.0));

  std::vector<double> Zero(4, 0.0), ZeroVector(2, 1.0), ZeroResult(2);
  EXPECT_EQ(SolveSerial(Zero.data(), ZeroVector.data(), ZeroResult.data(), 2), 0);
}

}  // namespace
