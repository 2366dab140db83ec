// The tile kernel on its own, against its contract written out as a plain
// loop: every row count of a tile, every width up to several tiles and
// strips (so every edge of the vector and strip loops), update counts from
// none to a whole block; the bits must be the same, and nothing outside the
// tile may change.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "BlockElimination.h"
#include "BlockEliminationTuning.h"
#include "UpdateTrailingTile.h"

namespace {

// Columns of guard entries after each row of the tile.
constexpr int kGuard = 3;

struct TileCase {
  int RowCount;
  int Width;
  int Count;
};

void ExpectKernelMatchesContract(const TileCase& Case, std::mt19937& Random) {
  std::uniform_real_distribution<double> Value(-2.0, 2.0);
  const int RowStride = Case.Width + kGuard;
  std::vector<double> Rows(static_cast<size_t>(Case.RowCount) * RowStride);
  for (double& Entry : Rows) Entry = Value(Random);
  std::vector<double> Multipliers(static_cast<size_t>(Case.Count) * Case.RowCount);
  for (double& Multiplier : Multipliers) Multiplier = Value(Random);
  const int Strips = (Case.Width + kPackedColumns - 1) / kPackedColumns;
  const int StripStride = Case.Count * kPackedColumns + kPackedColumns;
  std::vector<double> Packed(static_cast<size_t>(Strips + 1) * StripStride);
  for (double& Entry : Packed) Entry = Value(Random);

  std::vector<double> Expected = Rows;
  for (int t = 0; t < Case.Count; t++)
    for (int i = 0; i < Case.RowCount; i++)
      for (int j = 0; j < Case.Width; j++) {
        const double Product = Multipliers[i * Case.Count + t] *
                               Packed[(j / kPackedColumns) * StripStride + t * kPackedColumns + j % kPackedColumns];
        Expected[i * RowStride + j] = Expected[i * RowStride + j] - Product;
      }

  std::vector<double*> pRows(Case.RowCount);
  std::vector<const double*> pMultipliers(Case.RowCount);
  for (int i = 0; i < Case.RowCount; i++) {
    pRows[i] = Rows.data() + i * RowStride;
    pMultipliers[i] = Multipliers.data() + i * Case.Count;
  }
  UpdateTrailingTile(pRows.data(), Case.RowCount, pMultipliers.data(), Packed.data(), StripStride, Case.Count,
                     Case.Width);
  for (size_t k = 0; k < Rows.size(); k++)
    ASSERT_EQ(Rows[k], Expected[k]) << "row " << k / RowStride << ", column " << k % RowStride << " of "
                                    << Case.RowCount << " rows x " << Case.Width << " columns, " << Case.Count
                                    << " updates";
}

TEST(UpdateTrailingTile, EveryShapeEqualsTheContractBitForBit) {
  std::mt19937 Random(2024);
  const int LastWidth = 3 * kSingleRowVectors * kPackedColumns + kPackedColumns + 1;
  for (int RowCount = 1; RowCount <= kTileRows; RowCount++)
    for (int Width = 0; Width <= LastWidth; Width++)
      for (int Count : {0, 1, 7, kEliminationBlock}) ExpectKernelMatchesContract({RowCount, Width, Count}, Random);
}

TEST(UpdateTrailingTile, RowsWiderThanWhatItFetchesAhead) {
  std::mt19937 Random(7);
  for (int Width : {kPrefetchAhead - 1, kPrefetchAhead, kPrefetchAhead + 1, 4 * kPrefetchAhead + 5})
    ExpectKernelMatchesContract({kTileRows, Width, kEliminationBlock}, Random);
}

}  // namespace
