#include "BlockElimination.h"

#include <algorithm>
#include <cstdint>

#include "UpdateTrailingTile.h"

static_assert(kPanelStep % kPackedColumns == 0 && kColumnPanel % kPackedColumns == 0,
              "every update starts at the edge of a strip of packed columns");

// Columns of the next row tile that the updates fetch ahead: all of a panel
// step's catch-up (at most 56 columns), the first tiles of an end-of-block
// sweep up to where the kernel's own fetching ahead along the rows begins.
constexpr int kPrefetchColumns = kPrefetchAhead;

// Work memory layout: the multipliers, row r's of the block's iteration
// FirstIter + t at t * RowCount + r; the same, packed tile by tile for the
// kernel; the packed pivot rows, 64-byte aligned, in strips of
// kPackedColumns columns: column j of the pivot row of iteration FirstIter + t
// at (c / kPackedColumns) * kStripStride + t * kPackedColumns + c % kPackedColumns
// with c = j - FirstIter, so that the kernel reads each strip as one stream.
constexpr int kStripStride = kEliminationBlock * kPackedColumns;
static int PackedLength(int Size) { return (Size + kPackedColumns - 1) / kPackedColumns * kStripStride; }

static long long MultiplierLength(int RowCount) { return static_cast<long long>(RowCount) * kEliminationBlock; }

static long long TileMultiplierLength(int RowCount) {
  return static_cast<long long>(RowCount + kTileRows) * kEliminationBlock;
}

static double* TileMultipliersOf(double* pWork, int RowCount) { return pWork + MultiplierLength(RowCount); }

static double* PackedRowsOf(const double* pWork, int RowCount) {
  uintptr_t Address =
      reinterpret_cast<uintptr_t>(pWork + MultiplierLength(RowCount) + TileMultiplierLength(RowCount));
  return reinterpret_cast<double*>((Address + 63) / 64 * 64);
}

// Where the packed pivot row of the block's iteration FirstIter + Slot holds
// column FirstIter + Offset, Offset a multiple of kPackedColumns.
static double* PackedAt(const double* pWork, int RowCount, int Slot, int Offset) {
  return PackedRowsOf(pWork, RowCount) + static_cast<long long>(Offset / kPackedColumns) * kStripStride +
         Slot * kPackedColumns;
}

int EliminationWorkLength(int RowCount, int Size) {
  return static_cast<int>(MultiplierLength(RowCount) + TileMultiplierLength(RowCount) + 8 +
                          PackedLength(Size));
}

int BlockStart(int Iter) { return Iter - Iter % kEliminationBlock; }

bool EndsBlock(int Iter, int Size) { return (Iter + 1) % kEliminationBlock == 0 || Iter + 1 == Size; }

// The column bounds of the block and of the panel step of iteration Iter.
struct StepBounds {
  int FirstIter;     // first iteration (and column) of the block
  int StepStart;     // first iteration of the panel step
  int StepEnd;       // first column right of the panel step
  int BlockEnd;      // first column right of the block
};

static StepBounds BoundsOf(int Iter, int Size) {
  StepBounds Bounds;
  Bounds.FirstIter = BlockStart(Iter);
  Bounds.StepStart = Iter - (Iter - Bounds.FirstIter) % kPanelStep;
  Bounds.StepEnd = std::min(Bounds.StepStart + kPanelStep, Size);
  Bounds.BlockEnd = std::min(Bounds.FirstIter + kEliminationBlock, Size);
  return Bounds;
}

// Row PivotPos's columns FirstColumn ... EndColumn-1 receive the block's
// iterations FirstIter + Slot for Slot = FirstSlot ... EndSlot-1.
static void UpdateOneRow(double* pRows, double* pWork, int RowCount, int Size, int FirstIter, int PivotPos,
                         int FirstSlot, int EndSlot, int FirstColumn, int EndColumn) {
  if (EndSlot <= FirstSlot || EndColumn <= FirstColumn) return;
  double* pMultipliers = TileMultipliersOf(pWork, RowCount);
  for (int Slot = FirstSlot; Slot < EndSlot; Slot++)
    pMultipliers[Slot - FirstSlot] = pWork[static_cast<long long>(Slot) * RowCount + PivotPos];
  double* pRow = pRows + static_cast<long long>(PivotPos) * Size + FirstColumn;
  UpdateTrailingTile(&pRow, 1, pMultipliers, PackedAt(pWork, RowCount, FirstSlot, FirstColumn - FirstIter),
                     kStripStride, EndSlot - FirstSlot, EndColumn - FirstColumn);
}

void CompletePivotRow(double* pRows, double* pWork, int RowCount, int Size, int Iter, int PivotPos) {
  const StepBounds Bounds = BoundsOf(Iter, Size);
  const int Slot = Iter - Bounds.FirstIter, StepSlot = Bounds.StepStart - Bounds.FirstIter;
  // The block's columns right of the panel step lack the step's earlier
  // iterations; the columns right of the block lack all of the block's.
  UpdateOneRow(pRows, pWork, RowCount, Size, Bounds.FirstIter, PivotPos, StepSlot, Slot, Bounds.StepEnd,
               Bounds.BlockEnd);
  UpdateOneRow(pRows, pWork, RowCount, Size, Bounds.FirstIter, PivotPos, 0, Slot, Bounds.BlockEnd, Size);
}

// Collects up to kTileRows remaining rows from row *pNext on into pGroup.
// Returns how many it found.
static int NextRowTile(const int* pIterOfRow, int RowCount, int* pNext, int* pGroup) {
  int Found = 0;
  for (; *pNext < RowCount && Found < kTileRows; ++*pNext)
    if (pIterOfRow[*pNext] == -1) pGroup[Found++] = *pNext;
  return Found;
}

// Fetches the first columns from Column on (of Width) of the Found rows of
// pGroup, a tile that the kernel takes next and whose rows lie elsewhere in
// memory.
static void PrefetchRowTile(const double* pRows, int Size, const int* pGroup, int Found, int Column, int Width) {
  for (int i = 0; i < Found; i++)
    for (int j = 0; j < std::min(Width, kPrefetchColumns); j += 8)
      __builtin_prefetch(pRows + static_cast<long long>(pGroup[i]) * Size + Column + j, 1);
}

// The remaining rows' columns FirstColumn ... EndColumn-1 receive the block's
// iterations FirstIter + Slot for Slot = FirstSlot ... EndSlot-1, a tile of
// rows at a time.
static void UpdateRemainingRows(double* pRows, const int* pIterOfRow, double* pWork, int RowCount, int Size,
                                int FirstIter, int FirstSlot, int EndSlot, int FirstColumn, int EndColumn) {
  const int Count = EndSlot - FirstSlot;
  if (Count <= 0 || EndColumn <= FirstColumn) return;
  // The tiles' multipliers, iteration-major within each tile, once for all
  // the column panels.
  double* pTileMultipliers = TileMultipliersOf(pWork, RowCount);
  int Group[kTileRows];
  int Next = 0, Found;
  for (double* pTile = pTileMultipliers; (Found = NextRowTile(pIterOfRow, RowCount, &Next, Group)) > 0;
       pTile += Count * Found) {
    for (int t = 0; t < Count; t++) {
      const double* pMultipliers = pWork + static_cast<long long>(FirstSlot + t) * RowCount;
      for (int i = 0; i < Found; i++) pTile[t * Found + i] = pMultipliers[Group[i]];
    }
  }
  double* ppTile[kTileRows];
  int NextGroup[kTileRows];
  for (int Column = FirstColumn; Column < EndColumn; Column += kColumnPanel) {
    const int Width = std::min(kColumnPanel, EndColumn - Column);
    Next = 0;
    Found = NextRowTile(pIterOfRow, RowCount, &Next, Group);
    for (const double* pTile = pTileMultipliers; Found > 0;) {
      for (int i = 0; i < Found; i++) ppTile[i] = pRows + static_cast<long long>(Group[i]) * Size + Column;
      // The next tile's rows lie elsewhere in memory: their first columns
      // come while this tile computes.
      const int NextFound = NextRowTile(pIterOfRow, RowCount, &Next, NextGroup);
      PrefetchRowTile(pRows, Size, NextGroup, NextFound, Column, Width);
      UpdateTrailingTile(ppTile, Found, pTile, PackedAt(pWork, RowCount, FirstSlot, Column - FirstIter), kStripStride,
                         Count, Width);
      pTile += Count * Found;
      std::copy(NextGroup, NextGroup + NextFound, Group);
      Found = NextFound;
    }
  }
}

void TakeInPivotRow(double* pRows, double* pRhs, const int* pIterOfRow, double* pWork, int RowCount, int Size, int Iter,
                    const double* pPivotRow, double PivotRhs) {
  const StepBounds Bounds = BoundsOf(Iter, Size);
  const int Slot = Iter - Bounds.FirstIter;
  // The step ends at a multiple of kPackedColumns from the block's start, or
  // at the last column.
  for (int j = Bounds.StepEnd; j < Size; j += kPackedColumns)
    std::copy(pPivotRow + j, pPivotRow + std::min(j + kPackedColumns, Size),
              PackedAt(pWork, RowCount, Slot, j - Bounds.FirstIter));
  const double Pivot = pPivotRow[Iter];
  for (int r = 0; r < RowCount; r++) {
    if (pIterOfRow[r] != -1) continue;
    double* pRow = pRows + static_cast<long long>(r) * Size;
    const double Multiplier = pRow[Iter] / Pivot;
    pWork[static_cast<long long>(Slot) * RowCount + r] = Multiplier;
    for (int j = Iter; j < Bounds.StepEnd; j++) pRow[j] = pRow[j] - Multiplier * pPivotRow[j];
    pRhs[r] = pRhs[r] - Multiplier * PivotRhs;
  }
  // At the end of a panel step, the block's columns right of it catch up.
  if (Iter + 1 == Bounds.StepEnd)
    UpdateRemainingRows(pRows, pIterOfRow, pWork, RowCount, Size, Bounds.FirstIter,
                        Bounds.StepStart - Bounds.FirstIter, Slot + 1, Bounds.StepEnd, Bounds.BlockEnd);
}

// The end-of-block update on the columns up to EndColumn.
static void UpdateTrailingColumnsUpTo(double* pRows, const int* pIterOfRow, double* pWork, int RowCount, int Size,
                                      int FirstIter, int IterEnd, int EndColumn) {
  if (IterEnd == FirstIter) return;
  const StepBounds Bounds = BoundsOf(IterEnd - 1, Size);
  const int EndSlot = IterEnd - FirstIter;
  // Stopped within a panel step: its updates have not reached the block's
  // columns right of it yet.
  if (IterEnd != Bounds.StepEnd)
    UpdateRemainingRows(pRows, pIterOfRow, pWork, RowCount, Size, FirstIter, Bounds.StepStart - FirstIter, EndSlot,
                        Bounds.StepEnd, Bounds.BlockEnd);
  UpdateRemainingRows(pRows, pIterOfRow, pWork, RowCount, Size, FirstIter, 0, EndSlot, Bounds.BlockEnd, EndColumn);
}

void UpdateTrailingColumns(double* pRows, const int* pIterOfRow, double* pWork, int RowCount, int Size, int FirstIter,
                           int IterEnd) {
  UpdateTrailingColumnsUpTo(pRows, pIterOfRow, pWork, RowCount, Size, FirstIter, IterEnd, Size);
}

// The first column right of the block after the one that starts at FirstIter.
static int NextBlockEnd(int FirstIter, int Size) { return std::min(FirstIter + 2 * kEliminationBlock, Size); }

void UpdateNextBlockColumns(double* pRows, const int* pIterOfRow, double* pWork, int RowCount, int Size, int FirstIter,
                            int IterEnd) {
  UpdateTrailingColumnsUpTo(pRows, pIterOfRow, pWork, RowCount, Size, FirstIter, IterEnd,
                            NextBlockEnd(FirstIter, Size));
}

// The swept block's multipliers, row-major: row r's of iteration
// FirstIter + t at r * Count + t, so that each row's lie together.
static double* SweptMultipliersOf(double* pWork, int RowCount) { return TileMultipliersOf(pWork, RowCount); }

void StartTrailingSweep(TrailingSweep* pSweep, double* pWork, int RowCount, int Size, int FirstIter, int IterEnd) {
  const int Count = IterEnd - FirstIter;
  pSweep->FirstIter = FirstIter;
  pSweep->IterEnd = IterEnd;
  pSweep->Column = Count == 0 ? Size : NextBlockEnd(FirstIter, Size);
  pSweep->NextRow = 0;
  if (pSweep->Column == Size) return;
  double* pSwept = SweptMultipliersOf(pWork, RowCount);
  for (int r = 0; r < RowCount; r++)
    for (int t = 0; t < Count; t++)
      pSwept[static_cast<long long>(r) * Count + t] = pWork[static_cast<long long>(t) * RowCount + r];
}

bool AdvanceTrailingSweep(TrailingSweep* pSweep, double* pRows, const int* pIterOfRow, double* pWork, int RowCount,
                          int Size) {
  int Group[kTileRows];
  int Found = 0;
  while (pSweep->Column < Size && (Found = NextRowTile(pIterOfRow, RowCount, &pSweep->NextRow, Group)) == 0) {
    pSweep->Column += kSweepColumns;
    pSweep->NextRow = 0;
  }
  if (Found == 0) {
    pSweep->Column = Size;
    return false;
  }
  const int Count = pSweep->IterEnd - pSweep->FirstIter, Width = std::min(kSweepColumns, Size - pSweep->Column);
  const double* pSwept = SweptMultipliersOf(pWork, RowCount);
  double pTile[kEliminationBlock * kTileRows];
  double* ppTile[kTileRows];
  for (int i = 0; i < Found; i++) {
    const double* pRowMultipliers = pSwept + static_cast<long long>(Group[i]) * Count;
    for (int t = 0; t < Count; t++) pTile[t * Found + i] = pRowMultipliers[t];
    ppTile[i] = pRows + static_cast<long long>(Group[i]) * Size + pSweep->Column;
  }
  // The next tile's first columns come while this one computes.
  int Next = pSweep->NextRow, NextGroup[kTileRows];
  PrefetchRowTile(pRows, Size, NextGroup, NextRowTile(pIterOfRow, RowCount, &Next, NextGroup), pSweep->Column, Width);
  UpdateTrailingTile(ppTile, Found, pTile, PackedAt(pWork, RowCount, 0, pSweep->Column - pSweep->FirstIter),
                     kStripStride, Count, Width);
  return true;
}

void CatchUpSweptRow(const TrailingSweep& Sweep, double* pRows, double* pWork, int RowCount, int Size, int RowPos) {
  if (Sweep.Column >= Size) return;
  // NextRowTile moved NextRow past the rows of the tile last updated.
  const int FirstColumn = RowPos < Sweep.NextRow ? std::min(Sweep.Column + kSweepColumns, Size) : Sweep.Column;
  if (FirstColumn == Size) return;
  const int Count = Sweep.IterEnd - Sweep.FirstIter;
  double* pRow = pRows + static_cast<long long>(RowPos) * Size + FirstColumn;
  UpdateTrailingTile(&pRow, 1, SweptMultipliersOf(pWork, RowCount) + static_cast<long long>(RowPos) * Count,
                     PackedAt(pWork, RowCount, 0, FirstColumn - Sweep.FirstIter), kStripStride, Count,
                     Size - FirstColumn);
}
