#include "BlockElimination.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "UpdateTrailingTile.h"

// Columns of the packed pivot rows that one sweep of the end-of-block update
// covers: kEliminationBlock x kColumnPanel doubles (512 KiB) stay in the
// core's level-2 cache while every row tile passes over them.
constexpr int kColumnPanel = 1024;

// Work memory layout: the multipliers, row r's of the block at
// r * kEliminationBlock + t; the packed pivot rows, 64-byte aligned, row t at
// t * PackedStride(Size), each from the first column right of the block; one
// tile's multipliers.
static int PackedStride(int Size) { return (Size + 7) / 8 * 8; }

static double* PackedRowsOf(const double* pWork, int RowCount) {
  uintptr_t Address = reinterpret_cast<uintptr_t>(pWork + static_cast<long long>(RowCount) * kEliminationBlock);
  return reinterpret_cast<double*>((Address + 63) / 64 * 64);
}

static double* TileMultipliersOf(const double* pWork, int RowCount, int Size) {
  return PackedRowsOf(pWork, RowCount) + static_cast<long long>(kEliminationBlock) * PackedStride(Size);
}

int EliminationWorkLength(int RowCount, int Size) {
  return RowCount * kEliminationBlock + 8 + kEliminationBlock * PackedStride(Size) + kEliminationBlock * kTileRows;
}

int BlockStart(int Iter) { return Iter - Iter % kEliminationBlock; }

bool EndsBlock(int Iter, int Size) { return (Iter + 1) % kEliminationBlock == 0 || Iter + 1 == Size; }

// First column right of the block of iterations that starts at FirstIter.
static int BlockEnd(int FirstIter, int Size) { return std::min(FirstIter + kEliminationBlock, Size); }

void CompletePivotRow(double* pRows, const double* pWork, int RowCount, int Size, int Iter, int PivotPos) {
  const int FirstIter = BlockStart(Iter), Count = Iter - FirstIter, Trailing = BlockEnd(FirstIter, Size);
  if (Count == 0) return;
  const double* pMultipliers = pWork + static_cast<long long>(PivotPos) * kEliminationBlock;
  double* pRow = pRows + static_cast<long long>(PivotPos) * Size + Trailing;
  UpdateTrailingTile(&pRow, 1, pMultipliers, PackedRowsOf(pWork, RowCount), PackedStride(Size), Count,
                     Size - Trailing);
}

void TakeInPivotRow(double* pRows, double* pRhs, const int* pIterOfRow, double* pWork, int RowCount, int Size, int Iter,
                    const double* pPivotRow, double PivotRhs) {
  const int FirstIter = BlockStart(Iter), Slot = Iter - FirstIter, Trailing = BlockEnd(FirstIter, Size);
  std::copy(pPivotRow + Trailing, pPivotRow + Size,
            PackedRowsOf(pWork, RowCount) + static_cast<long long>(Slot) * PackedStride(Size));
  const double Pivot = pPivotRow[Iter];
  for (int r = 0; r < RowCount; r++) {
    if (pIterOfRow[r] != -1) continue;
    double* pRow = pRows + static_cast<long long>(r) * Size;
    const double Multiplier = pRow[Iter] / Pivot;
    pWork[static_cast<long long>(r) * kEliminationBlock + Slot] = Multiplier;
    for (int j = Iter; j < Trailing; j++) pRow[j] = std::fma(-Multiplier, pPivotRow[j], pRow[j]);
    pRhs[r] = std::fma(-Multiplier, PivotRhs, pRhs[r]);
  }
}

// Collects up to kTileRows remaining rows from row *pNext on into pGroup and
// packs their multipliers of the first Count iterations, iteration-major, into
// pTileMultipliers. Returns how many rows it found.
static int GatherRowTile(const int* pIterOfRow, const double* pWork, int RowCount, int Count, int* pNext, int* pGroup,
                         double* pTileMultipliers) {
  int Found = 0;
  for (; *pNext < RowCount && Found < kTileRows; ++*pNext)
    if (pIterOfRow[*pNext] == -1) pGroup[Found++] = *pNext;
  for (int i = 0; i < Found; i++) {
    const double* pMultipliers = pWork + static_cast<long long>(pGroup[i]) * kEliminationBlock;
    for (int t = 0; t < Count; t++) pTileMultipliers[t * Found + i] = pMultipliers[t];
  }
  return Found;
}

void UpdateTrailingColumns(double* pRows, const int* pIterOfRow, double* pWork, int RowCount, int Size,
                           int FirstIter, int IterEnd) {
  const int Count = IterEnd - FirstIter, Trailing = BlockEnd(FirstIter, Size);
  if (Count == 0) return;
  const double* pPackedRows = PackedRowsOf(pWork, RowCount);
  double* pTileMultipliers = TileMultipliersOf(pWork, RowCount, Size);
  int Group[kTileRows];
  double* ppTile[kTileRows];
  for (int Column = Trailing; Column < Size; Column += kColumnPanel) {
    const int Width = std::min(kColumnPanel, Size - Column);
    int Next = 0, Found;
    while ((Found = GatherRowTile(pIterOfRow, pWork, RowCount, Count, &Next, Group, pTileMultipliers)) > 0) {
      for (int i = 0; i < Found; i++) ppTile[i] = pRows + static_cast<long long>(Group[i]) * Size + Column;
      UpdateTrailingTile(ppTile, Found, pTileMultipliers, pPackedRows + (Column - Trailing), PackedStride(Size), Count,
                         Width);
    }
  }
}
