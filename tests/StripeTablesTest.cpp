// The stripe partition rule, the element tables of the matrix scatter and
// the owner of a global row, on the program-wide tables as the solve sees them.
#include <gtest/gtest.h>

#include <vector>

#include "ParallelState.h"
#include "Stripes.h"

namespace {

// Checks how the rows of a matrix are divided among processes, against listed cases. Before each
// test the fixture sizes its arrays, points the program-wide tables at them and runs
// FillStripeTables, so the functions under test share that state. The stripes in the cases differ
// by at most one row, with the longer ones on the last ranks: 10 rows on 4 processes give 2, 2, 3,
// 3.
struct PartitionCase {
  int Size;
  int ProcCount;
  std::vector<int> Lengths;
  std::vector<int> Starts;
  std::vector<int> MatrixCounts;
  std::vector<int> MatrixOffsets;
  std::vector<int> OwnerOfRow;  // for g = 0 ... Size - 1
};

// An empty stripe has the same start as the stripe after it. For 2 rows on 4 processes the starts
// are 0, 0, 0, 1, yet row 0 belongs to rank 2.
const PartitionCase PartitionCases[] = {
    {10, 4, {2, 2, 3, 3}, {0, 2, 4, 7}, {20, 20, 30, 30}, {0, 20, 40, 70}, {0, 0, 1, 1, 2, 2, 2, 3, 3, 3}},
    {2, 4, {0, 0, 1, 1}, {0, 0, 0, 1}, {0, 0, 2, 2}, {0, 0, 0, 2}, {2, 3}},
    {5, 3, {1, 2, 2}, {0, 1, 3}, {5, 10, 10}, {0, 5, 15}, {0, 1, 1, 2, 2}},
    {7, 1, {7}, {0}, {49}, {0}, {0, 0, 0, 0, 0, 0, 0}},
    {0, 4, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {}},
    {3, 4, {0, 1, 1, 1}, {0, 0, 1, 2}, {0, 3, 3, 3}, {0, 0, 3, 6}, {1, 2, 3}},
};

void PrintTo(const PartitionCase& Case, std::ostream* pOut) {
  *pOut << "size " << Case.Size << " on " << Case.ProcCount << " processes";
}

class StripeTablesTest : public testing::TestWithParam<PartitionCase> {
 protected:
  void SetUp() override {
    const PartitionCase& Case = GetParam();
    ProcCount = Case.ProcCount;
    // No expected entry is negative, so a -1 that remains reveals an entry nobody wrote.
    Lengths.assign(ProcCount, -1);
    Starts.assign(ProcCount, -1);
    pStripeLen = Lengths.data();
    pStripeStart = Starts.data();
    FillStripeTables(Case.Size);
  }
  void TearDown() override {
    // The vectors die with the fixture, so the globals must not keep pointing into them.
    pStripeLen = pStripeStart = nullptr;
    ProcCount = 0;
  }
  std::vector<int> Lengths, Starts;
};

TEST_P(StripeTablesTest, StripeTablesFollowThePartitionRule) {
  const PartitionCase& Case = GetParam();
  EXPECT_EQ(Lengths, Case.Lengths);
  EXPECT_EQ(Starts, Case.Starts);
  for (int Rank = 0; Rank < Case.ProcCount; Rank++)
    EXPECT_EQ(StripeLength(Case.Size, Rank), Case.Lengths[Rank]) << "rank " << Rank;
}

// In the first case rank 2 has 3 rows of 10, so its count is 30 and its offset 4 * 10 = 40.
TEST_P(StripeTablesTest, ElementTablesCountDoublesOfWholeRows) {
  const PartitionCase& Case = GetParam();
  std::vector<int> Counts(ProcCount, -1), Offsets(ProcCount, -1);
  FillMatrixTables(Counts.data(), Offsets.data(), Case.Size);
  EXPECT_EQ(Counts, Case.MatrixCounts);
  EXPECT_EQ(Offsets, Case.MatrixOffsets);
}

TEST_P(StripeTablesTest, EveryRowHasOneOwnerAndNoEmptyStripeIsNamed) {
  const PartitionCase& Case = GetParam();
  for (int g = 0; g < Case.Size; g++) {
    int Owner = -1, Position = -1;
    LocateRowOwner(g, &Owner, &Position);
    EXPECT_EQ(Owner, Case.OwnerOfRow[g]) << "row " << g;
    // Row 5 of 10 on 4 processes is at position 5 - 4 = 1 in rank 2's stripe.
    EXPECT_EQ(Position, g - Case.Starts[Case.OwnerOfRow[g]]) << "row " << g;
  }
}

INSTANTIATE_TEST_SUITE_P(WorkedExamples, StripeTablesTest, testing::ValuesIn(PartitionCases),
                         [](const testing::TestParamInfo<PartitionCase>& Info) {
                           // The name must be unique and alphanumeric, as in Size10On4.
                           return "Size" + std::to_string(Info.param.Size) + "On" +
                                  std::to_string(Info.param.ProcCount);
                         });

}  // namespace
