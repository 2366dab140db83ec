// The block elimination engine against the literal elimination: the same
// pivot rows and the same bits in every matrix, right-hand-side and solution
// entry, driven by the serial solve (the stripes' driver:
// StripeEliminationTest.cpp).
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Fixtures.h"
#include "LiteralElimination.h"
#include "SerialSolve.h"

namespace {

struct Outcome {
  int SingularColumn;
  std::vector<double> Matrix, Vector, Result;
  std::vector<int> RowOfIter, IterOfRow;
};

Outcome SolveLiterally(const System& Given) {
  int Size = static_cast<int>(Given.Vector.size());
  Outcome Out{0, Given.Matrix, Given.Vector, std::vector<double>(Size), std::vector<int>(Size), std::vector<int>(Size)};
  Out.SingularColumn = SolveLiteral(Out.Matrix.data(), Out.Vector.data(), Out.Result.data(), Size, Out.RowOfIter.data(),
                                    Out.IterOfRow.data());
  return Out;
}

// The serial solve's own steps, with its bookkeeping kept for the comparison.
Outcome SolveWithSerialRoutines(const System& Given) {
  int Size = static_cast<int>(Given.Vector.size());
  Outcome Out{
      0, Given.Matrix, Given.Vector, std::vector<double>(Size), std::vector<int>(Size), std::vector<int>(Size, -1)};
  pRowOfIter = Out.RowOfIter.data();
  pIterOfRow = Out.IterOfRow.data();
  Out.SingularColumn = EliminateForward(Out.Matrix.data(), Out.Vector.data(), Size);
  if (Out.SingularColumn == -1) SubstituteBackward(Out.Matrix.data(), Out.Vector.data(), Out.Result.data(), Size);
  pRowOfIter = pIterOfRow = nullptr;
  return Out;
}

void ExpectSameBits(const Outcome& Got, const Outcome& Expected) {
  ASSERT_EQ(Got.SingularColumn, Expected.SingularColumn);
  int Steps = Expected.SingularColumn == -1 ? static_cast<int>(Expected.RowOfIter.size()) : Expected.SingularColumn;
  EXPECT_TRUE(std::equal(Expected.RowOfIter.begin(), Expected.RowOfIter.begin() + Steps, Got.RowOfIter.begin()))
      << "pivot rows";
  EXPECT_EQ(Got.IterOfRow, Expected.IterOfRow);
  EXPECT_TRUE(SameBits(Got.Matrix, Expected.Matrix)) << "matrix";
  EXPECT_TRUE(SameBits(Got.Vector, Expected.Vector)) << "rhs";
  if (Expected.SingularColumn == -1) {
    EXPECT_TRUE(SameBits(Got.Result, Expected.Result)) << "solution";
  }
}

const std::vector<int> kOrders = BoundaryOrders();

TEST(BlockElimination, SerialSolveEqualsTheLiteralEliminationBitForBit) {
  for (int Size : kOrders) {
    for (bool Dense : {true, false}) {
      SCOPED_TRACE(testing::Message() << "order " << Size << (Dense ? " dense" : " test system"));
      System Given = Dense ? DenseSystem(Size, 17 + Size) : TestSystem(Size, 5 + Size);
      ExpectSameBits(SolveWithSerialRoutines(Given), SolveLiterally(Given));
    }
  }
}

// A column without a pivot (SingularCases): the rows stop in the state that
// the literal elimination leaves, also when the column lies inside a block or
// a group, with columns right of the group.
TEST(BlockElimination, SingularSystemsStopAtTheSameColumnInTheSameState) {
  for (const SingularCase& Case : SingularCases()) {
    System Given = SingularSystem(Case.Size, Case.Column, Case.Dense);
    Outcome Expected = SolveLiterally(Given);
    ASSERT_EQ(Expected.SingularColumn, Case.Column);
    SCOPED_TRACE(testing::Message() << "order " << Case.Size << ", column " << Case.Column);
    ExpectSameBits(SolveWithSerialRoutines(Given), Expected);
  }
}

TEST(BlockElimination, ResidualOfWellConditionedDenseSystemsIsSmall) {
  for (int Size : {65, 300, 1200}) {
    System Given = DenseSystem(Size, Size);
    Outcome Got = SolveWithSerialRoutines(Given);
    ASSERT_EQ(Got.SingularColumn, -1);
    EXPECT_LT(ScaledResidual(Given.Matrix.data(), Given.Vector.data(), Got.Result.data(), Size), kResidualLimit)
        << "order " << Size;
  }
}

}  // namespace
