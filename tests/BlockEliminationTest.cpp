// The block elimination engine against the literal elimination: the same
// pivot rows and the same bits in every matrix, right-hand-side and solution
// entry, driven as the serial solve drives it and as a stripe driver does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

#include "BlockElimination.h"
#include "BlockEliminationTuning.h"
#include "Fixtures.h"
#include "LiteralElimination.h"
#include "SerialSolve.h"
#include "UpdateTrailingTile.h"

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

// The engine as a stripe driver runs it: ProcCount contiguous stripes of the
// one matrix (some of them empty when Size < ProcCount), each an
// elimination of its own; the candidates are reduced to the largest
// magnitude, the lowest stripe among equals; the owner completes its row and
// copies it into a buffer, which every stripe takes in. Back substitution is
// the serial one. As stripegauss runs it, each block's end-of-block update
// beyond the next block is done during the next block, a few tiles per
// iteration, a different number on each stripe.
Outcome SolveInStripes(const System& Given, int ProcCount, int GroupBlocks) {
  int Size = static_cast<int>(Given.Vector.size());
  Outcome Out{
      -1, Given.Matrix, Given.Vector, std::vector<double>(Size), std::vector<int>(Size), std::vector<int>(Size, -1)};
  std::vector<int> Start(ProcCount + 1);
  for (int p = 0; p <= ProcCount; p++) Start[p] = static_cast<int>(static_cast<long long>(Size) * p / ProcCount);
  std::vector<EliminationRows> Stripes(ProcCount);
  for (int p = 0; p < ProcCount; p++)
    EXPECT_TRUE(StartElimination(&Stripes[p], Out.Matrix.data() + static_cast<long long>(Start[p]) * Size,
                                 Out.Vector.data() + Start[p], Out.IterOfRow.data() + Start[p], Start[p + 1] - Start[p],
                                 Size, kBlockEndSpread, GroupBlocks));
  auto Advance = [&](int p, int Tiles) {
    while (Tiles-- != 0 && AdvanceBlockEnd(&Stripes[p])) {
    }
  };
  for (int Iter = 0; Iter < Size; Iter++) {
    int Owner = -1, PivotPos = -1;
    double Best = 0.0;
    for (int p = 0; p < ProcCount; p++) {
      double Magnitude;
      int Pos = FindPivotCandidate(&Stripes[p], Iter, &Magnitude);
      if ((Iter + p) % 2 == 0) CatchUpPivotCandidate(&Stripes[p], Pos);
      if (Magnitude > Best) {
        Best = Magnitude;
        Owner = p;
        PivotPos = Pos;
      }
      Advance(p, (Iter + p) % 3);
    }
    if (Owner == -1) {
      for (EliminationRows& Stripe : Stripes) StopAtSingularColumn(&Stripe, Iter);
      Out.SingularColumn = Iter;
      break;
    }
    Out.RowOfIter[Iter] = Start[Owner] + PivotPos;
    CompletePivotRow(&Stripes[Owner], Iter, PivotPos);
    const double* pSent = PivotRowSlot(&Stripes[Owner], Iter);
    CopyOutPivotRow(&Stripes[Owner], Iter, PivotPos, PivotRowSlot(&Stripes[Owner], Iter));
    // The broadcast: every other stripe receives the whole buffer in its own
    // slot, and the first stripe takes it in from elsewhere.
    std::vector<double> Received(pSent, pSent + Size + 1);
    for (int p = 0; p < ProcCount; p++) {
      Advance(p, p % 2);
      double* pPivotRow = p == 0 ? Received.data() : PivotRowSlot(&Stripes[p], Iter);
      if (p != Owner) std::copy(Received.begin(), Received.end(), pPivotRow);
      TakeInPivotRow(&Stripes[p], Iter, pPivotRow, pPivotRow[Size]);
    }
  }
  for (EliminationRows& Stripe : Stripes) EndElimination(&Stripe);
  if (Out.SingularColumn == -1) {
    pRowOfIter = Out.RowOfIter.data();
    SubstituteBackward(Out.Matrix.data(), Out.Vector.data(), Out.Result.data(), Size);
    pRowOfIter = nullptr;
  }
  return Out;
}

bool SameBits(const std::vector<double>& Got, const std::vector<double>& Expected) {
  return Got.size() == Expected.size() &&
         (Got.empty() || memcmp(Got.data(), Expected.data(), Got.size() * sizeof(double)) == 0);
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

// Orders at every edge of the blocked and vectorised engine, from its own
// constants: every order up to a strip of packed columns (which holds the
// SIMD widths), and just below, at and above the tile's rows and columns,
// two panel steps, the block and its multiples, the trailing sweep's tile,
// the group and its double, and the first column panel right of the first
// group.
std::vector<int> BoundaryOrders() {
  std::set<int> Orders;
  for (int Size = 0; Size <= kPackedColumns + 1; Size++) Orders.insert(Size);
  for (int Edge : {kTileRows, kTileVectors * kPackedColumns, 2 * kPanelStep, kEliminationBlock, 2 * kEliminationBlock,
                   3 * kEliminationBlock, kEliminationBlock + kSweepColumns, kGroupBlocks * kEliminationBlock,
                   2 * kGroupBlocks * kEliminationBlock, kGroupBlocks * kEliminationBlock + kColumnPanel})
    for (int Size = Edge - 1; Size <= Edge + 1; Size++) Orders.insert(Size);
  return std::vector<int>(Orders.begin(), Orders.end());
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

TEST(BlockElimination, StripesOnOneToFiveProcessesEqualTheLiteralEliminationBitForBit) {
  for (int Size : kOrders) {
    if (Size > 300) continue;
    System Given = DenseSystem(Size, 31 + Size);
    Outcome Expected = SolveLiterally(Given);
    for (int ProcCount = 1; ProcCount <= 5; ProcCount++) {
      for (int GroupBlocks : {1, kGroupBlocks}) {
        SCOPED_TRACE(testing::Message() << "order " << Size << " on " << ProcCount << " stripes, groups of "
                                        << GroupBlocks << " blocks");
        ExpectSameBits(SolveInStripes(Given, ProcCount, GroupBlocks), Expected);
      }
    }
  }
}

// Spread end-of-block updates over several column panels, on both systems:
// the test system's rows serve late, so rows wait long for their turn as
// pivot while the update is spread.
TEST(BlockElimination, SpreadStripesOfLargerOrdersEqualTheLiteralEliminationBitForBit) {
  for (int Size : {700, 1089}) {
    for (bool Dense : {true, false}) {
      System Given = Dense ? DenseSystem(Size, 43 + Size) : TestSystem(Size, 11 + Size);
      Outcome Expected = SolveLiterally(Given);
      for (int ProcCount : {2, 3}) {
        for (int GroupBlocks = 1; GroupBlocks <= kGroupBlocks; GroupBlocks++) {
          SCOPED_TRACE(testing::Message() << "order " << Size << (Dense ? " dense" : " test system") << " on "
                                          << ProcCount << " stripes, groups of " << GroupBlocks << " blocks");
          ExpectSameBits(SolveInStripes(Given, ProcCount, GroupBlocks), Expected);
        }
      }
    }
  }
}

// A column without a pivot: a zero left on the diagonal of a lower-triangular
// system, or a column of zeros in a dense one (its updates keep it zero).
// The rows stop in the state that the literal elimination leaves, also when
// the column lies inside a block or a group, with columns right of the group.
TEST(BlockElimination, SingularSystemsStopAtTheSameColumnInTheSameState) {
  struct SingularCase {
    int Size;
    int Column;
    bool Dense;
  };
  const SingularCase Cases[] = {{300, 0, false},   {300, 1, false},  {300, 40, false},  {300, 45, false},
                                {300, 63, false},  {300, 64, false}, {300, 133, false}, {300, 256, false},
                                {300, 299, false}, {600, 300, true}, {600, 325, true},  {600, 511, true}};
  for (const SingularCase& Case : Cases) {
    const int Size = Case.Size, Column = Case.Column;
    System Given = Case.Dense ? DenseSystem(Size, 23) : TestSystem(Size, 3);
    if (Case.Dense) {
      for (int i = 0; i < Size; i++) Given.Matrix[static_cast<size_t>(i) * Size + Column] = 0.0;
    } else {
      for (int i = 0; i < Size; i++) Given.Matrix[static_cast<size_t>(i) * Size + i] = 1.0 + i % 7;
      Given.Matrix[static_cast<size_t>(Column) * Size + Column] = 0.0;
      for (int i = Column + 1; i < Size; i++) Given.Matrix[static_cast<size_t>(i) * Size + Column] = 0.0;
    }
    Outcome Expected = SolveLiterally(Given);
    ASSERT_EQ(Expected.SingularColumn, Column);
    SCOPED_TRACE(testing::Message() << "order " << Size << ", column " << Column);
    ExpectSameBits(SolveWithSerialRoutines(Given), Expected);
    for (int GroupBlocks : {1, kGroupBlocks}) ExpectSameBits(SolveInStripes(Given, 3, GroupBlocks), Expected);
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
