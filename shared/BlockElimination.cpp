#include "BlockElimination.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>

#include "UpdateTrailingTile.h"

static_assert(kPanelStep % kPackedColumns == 0 && kColumnPanel % kPackedColumns == 0,
              "every update starts at the edge of a strip of packed columns");

// Columns of the next row tile that the updates fetch ahead: its first
// tiles, up to where the kernel's own fetching ahead along the rows begins.
constexpr int kPrefetchColumns = kPrefetchAhead;

// Work memory layout, from a 64-byte boundary: the multipliers, row r's of
// the block's iteration FirstIter + t at r * kEliminationBlock + t, so that a
// tile of rows reads each row's as one stream; the packed pivot rows in
// strips of kPackedColumns columns: column j of the pivot row of iteration
// FirstIter + t at (c / kPackedColumns) * kStripStride + t * kPackedColumns +
// c % kPackedColumns with c = j - FirstIter, so that the kernel reads each
// strip as one stream.
constexpr int kStripStride = kEliminationBlock * kPackedColumns;
static long long PackedLength(int Size) {
  return static_cast<long long>(Size + kPackedColumns - 1) / kPackedColumns * kStripStride;
}

static long long MultiplierLength(int RowCount) { return static_cast<long long>(RowCount) * kEliminationBlock; }

static long long WorkLength(int RowCount, int Size) { return 8 + MultiplierLength(RowCount) + PackedLength(Size); }

// The work memory from its first 64-byte boundary, so that each row's
// multipliers of a panel step fill one cache line.
static double* AlignedStart(const double* pWork) {
  return reinterpret_cast<double*>((reinterpret_cast<uintptr_t>(pWork) + 63) / 64 * 64);
}

static double* MultipliersOf(double* pWork, int Row) {
  return AlignedStart(pWork) + static_cast<long long>(Row) * kEliminationBlock;
}

static double* PackedRowsOf(const double* pWork, int RowCount) {
  return AlignedStart(pWork) + MultiplierLength(RowCount);
}

// Where the packed pivot row of the block's iteration FirstIter + Slot holds
// column FirstIter + Offset, Offset a multiple of kPackedColumns.
static double* PackedAt(const double* pWork, int RowCount, int Slot, int Offset) {
  return PackedRowsOf(pWork, RowCount) + static_cast<long long>(Offset / kPackedColumns) * kStripStride +
         Slot * kPackedColumns;
}

static int BlockStart(int Iter) { return Iter - Iter % kEliminationBlock; }

bool EndsBlock(int Iter, int Size) { return (Iter + 1) % kEliminationBlock == 0 || Iter + 1 == Size; }

// The column bounds of the block and of the panel step of iteration Iter.
struct StepBounds {
  int FirstIter;  // first iteration (and column) of the block
  int StepStart;  // first iteration of the panel step
  int StepEnd;    // first column right of the panel step
  int BlockEnd;   // first column right of the block
};

static StepBounds BoundsOf(int Iter, int Size) {
  StepBounds Bounds;
  Bounds.FirstIter = BlockStart(Iter);
  Bounds.StepStart = Iter - (Iter - Bounds.FirstIter) % kPanelStep;
  Bounds.StepEnd = std::min(Bounds.StepStart + kPanelStep, Size);
  Bounds.BlockEnd = std::min(Bounds.FirstIter + kEliminationBlock, Size);
  return Bounds;
}

static double* RowOf(const EliminationRows* pElimination, int Row) {
  return pElimination->pRows + static_cast<long long>(Row) * pElimination->Size;
}

// The panel, column by column over all the rows: the step's columns, then
// the multipliers of the step's iterations, which go to the work memory at
// the step's end. Each iteration's divisions and updates run along whole
// columns, as vectors, and its pivot search reads one column in order. A
// row that has served holds zeros in the step's columns from then on (NaNs
// after an infinite pivot entry), so that no search chooses it; what the
// rest of its panel receives is never used.
constexpr int kPanelColumns = 2 * kPanelStep;

static double* PanelColumnOf(const EliminationRows* pElimination, int Column) {
  return pElimination->pPanel + static_cast<long long>(Column) * pElimination->RowCount;
}

static double* PanelMultipliersOf(const EliminationRows* pElimination, int Slot) {
  return PanelColumnOf(pElimination, kPanelStep + Slot);
}

// The rows from the first remaining one to the last, which the panel's
// loops along whole columns cover.
struct RowRange {
  int First;
  int End;
};

static RowRange RemainingRange(const EliminationRows* pElimination) {
  const int Count = pElimination->RemainingCount;
  return Count == 0 ? RowRange{0, 0} : RowRange{pElimination->pRemaining[0], pElimination->pRemaining[Count - 1] + 1};
}

// The work memory of the block of Iter.
static double* WorkOf(const EliminationRows* pElimination, int Iter) {
  return pElimination->ppWork[pElimination->SpreadsBlockEnd ? Iter / kEliminationBlock % 2 : 0];
}

// Copies Count (at most kPanelStep) values: a call of memmove costs more.
template <typename Value>
static void CopyShort(const Value* pFrom, int Count, Value* pTo) {
  for (int i = 0; i < Count; i++) pTo[i] = pFrom[i];
}

// Remaining rows ahead whose lines the panel's moves fetch: each row's line
// lies far from the last one's, and the moves wait for nothing else.
constexpr int kMoveAhead = 16;

// The step's columns from StepStart on, of the remaining rows, from the rows
// into the panel.
static void LoadPanel(EliminationRows* pElimination, int StepStart) {
  const int Width = std::min(kPanelStep, pElimination->Size - StepStart);
  const int* pRemaining = pElimination->pRemaining;
  for (int i = 0; i < pElimination->RemainingCount; i++) {
    if (i + kMoveAhead < pElimination->RemainingCount)
      __builtin_prefetch(RowOf(pElimination, pRemaining[i + kMoveAhead]) + StepStart);
    const double* pRow = RowOf(pElimination, pRemaining[i]) + StepStart;
    for (int j = 0; j < Width; j++) PanelColumnOf(pElimination, j)[pRemaining[i]] = pRow[j];
  }
}

// Row Row's line of the panel of the step Bounds back into the row (the
// step's columns) and into the work memory pWork (its first MultiplierCount
// multipliers).
static void StorePanelLine(EliminationRows* pElimination, const StepBounds& Bounds, double* pWork, int Row,
                           int MultiplierCount) {
  double* pRow = RowOf(pElimination, Row) + Bounds.StepStart;
  for (int j = 0; j < Bounds.StepEnd - Bounds.StepStart; j++) pRow[j] = PanelColumnOf(pElimination, j)[Row];
  double* pMultipliers = MultipliersOf(pWork, Row) + Bounds.StepStart - Bounds.FirstIter;
  for (int t = 0; t < MultiplierCount; t++) pMultipliers[t] = PanelMultipliersOf(pElimination, t)[Row];
}

// The step of iteration Iter, done: its columns from the panel back into the
// remaining rows, its multipliers into the work memory.
static void StorePanel(EliminationRows* pElimination, int Iter) {
  const StepBounds Bounds = BoundsOf(Iter, pElimination->Size);
  double* pWork = WorkOf(pElimination, Iter);
  const int* pRemaining = pElimination->pRemaining;
  for (int i = 0; i < pElimination->RemainingCount; i++) {
    if (i + kMoveAhead < pElimination->RemainingCount) {
      __builtin_prefetch(RowOf(pElimination, pRemaining[i + kMoveAhead]) + Bounds.StepStart, 1);
      __builtin_prefetch(MultipliersOf(pWork, pRemaining[i + kMoveAhead]) + Bounds.StepStart - Bounds.FirstIter, 1);
    }
    StorePanelLine(pElimination, Bounds, pWork, pRemaining[i], Iter + 1 - Bounds.StepStart);
  }
}

double EliminationBytes(int RowCount, int Size, bool SpreadsBlockEnd) {
  return sizeof(double) * ((SpreadsBlockEnd ? 2.0 : 1.0) * WorkLength(RowCount, Size) +
                           static_cast<double>(RowCount) * kPanelColumns) +
         sizeof(int) * static_cast<double>(RowCount);
}

void EndElimination(EliminationRows* pElimination) {
  for (double*& pWork : pElimination->ppWork) {
    delete[] pWork;
    pWork = nullptr;
  }
  delete[] pElimination->pPanel;
  pElimination->pPanel = nullptr;
  delete[] pElimination->pRemaining;
  pElimination->pRemaining = nullptr;
}

bool StartElimination(EliminationRows* pElimination, double* pRows, double* pRhs, int* pIterOfRow, int RowCount,
                      int Size, bool SpreadsBlockEnd) {
  *pElimination = EliminationRows{pRows,
                                  pRhs,
                                  pIterOfRow,
                                  RowCount,
                                  Size,
                                  SpreadsBlockEnd,
                                  {nullptr, nullptr},
                                  nullptr,
                                  nullptr,
                                  0,
                                  TrailingSweep{0, 0, Size, 0}};
  pElimination->ppWork[0] = new (std::nothrow) double[WorkLength(RowCount, Size)];
  if (SpreadsBlockEnd) pElimination->ppWork[1] = new (std::nothrow) double[WorkLength(RowCount, Size)];
  pElimination->pPanel = new (std::nothrow) double[static_cast<long long>(RowCount) * kPanelColumns];
  pElimination->pRemaining = new (std::nothrow) int[RowCount];
  if (pElimination->ppWork[0] == nullptr || (SpreadsBlockEnd && pElimination->ppWork[1] == nullptr) ||
      pElimination->pPanel == nullptr || pElimination->pRemaining == nullptr) {
    EndElimination(pElimination);
    return false;
  }
  for (int r = 0; r < RowCount; r++)
    if (pIterOfRow[r] == -1) pElimination->pRemaining[pElimination->RemainingCount++] = r;
  std::fill(pElimination->pPanel, PanelColumnOf(pElimination, kPanelStep), 0.0);
  if (Size > 0) LoadPanel(pElimination, 0);
  return true;
}

int FindPivotCandidate(const EliminationRows* pElimination, int Iter, double* pMagnitude) {
  const double* pColumn = PanelColumnOf(pElimination, Iter - BoundsOf(Iter, pElimination->Size).StepStart);
  const RowRange Rows = RemainingRange(pElimination);
  // The largest magnitude first (a NaN never wins), then the first row that
  // has it.
  double BestMagnitude = 0.0;
  for (int r = Rows.First; r < Rows.End; r++)
    BestMagnitude = fabs(pColumn[r]) > BestMagnitude ? fabs(pColumn[r]) : BestMagnitude;
  *pMagnitude = BestMagnitude;
  if (BestMagnitude == 0.0) return -1;
  int BestRow = Rows.First;
  while (fabs(pColumn[BestRow]) != BestMagnitude) BestRow++;
  return BestRow;
}

// Updates that rows receive together: the iterations FirstIter + Slot for
// Slot = FirstSlot ... EndSlot-1 of the block that starts at FirstIter.
struct BlockUpdates {
  int FirstIter;
  int FirstSlot;
  int EndSlot;
};

// Columns Column ... Column+Width-1 of the Found rows of pGroup receive
// Updates.
static void UpdateRowTile(EliminationRows* pElimination, const BlockUpdates& Updates, const int* pGroup, int Found,
                          int Column, int Width) {
  double* pWork = WorkOf(pElimination, Updates.FirstIter);
  double* ppTile[kTileRows];
  const double* ppMultipliers[kTileRows];
  for (int i = 0; i < Found; i++) {
    ppTile[i] = RowOf(pElimination, pGroup[i]) + Column;
    ppMultipliers[i] = MultipliersOf(pWork, pGroup[i]) + Updates.FirstSlot;
  }
  UpdateTrailingTile(ppTile, Found, ppMultipliers,
                     PackedAt(pWork, pElimination->RowCount, Updates.FirstSlot, Column - Updates.FirstIter),
                     kStripStride, Updates.EndSlot - Updates.FirstSlot, Width);
}

// Row Row's columns FirstColumn ... EndColumn-1 receive Updates.
static void UpdateOneRow(EliminationRows* pElimination, const BlockUpdates& Updates, int Row, int FirstColumn,
                         int EndColumn) {
  if (Updates.EndSlot > Updates.FirstSlot && EndColumn > FirstColumn)
    UpdateRowTile(pElimination, Updates, &Row, 1, FirstColumn, EndColumn - FirstColumn);
}

// The first column right of the block after the one that starts at FirstIter.
static int NextBlockEnd(int FirstIter, int Size) { return std::min(FirstIter + 2 * kEliminationBlock, Size); }

// Gives row Row, a remaining row about to serve as pivot, the spread
// update's iterations on the columns that it has not reached in that row.
static void CatchUpSweptRow(EliminationRows* pElimination, int Row) {
  const TrailingSweep& Sweep = pElimination->Sweep;
  const int Size = pElimination->Size;
  if (Sweep.Column >= Size) return;
  // The sweep moved NextRow past the rows of the tile it did last.
  const int FirstColumn = Row < Sweep.NextRow ? std::min(Sweep.Column + kSweepColumns, Size) : Sweep.Column;
  UpdateOneRow(pElimination, {Sweep.FirstIter, 0, Sweep.IterEnd - Sweep.FirstIter}, Row, FirstColumn, Size);
}

void CompletePivotRow(EliminationRows* pElimination, int Iter, int PivotPos) {
  const StepBounds Bounds = BoundsOf(Iter, pElimination->Size);
  const int Slot = Iter - Bounds.FirstIter, StepSlot = Bounds.StepStart - Bounds.FirstIter;
  StorePanelLine(pElimination, Bounds, WorkOf(pElimination, Iter), PivotPos, Iter - Bounds.StepStart);
  for (int j = 0; j < Bounds.StepEnd - Bounds.StepStart; j++)
    PanelColumnOf(pElimination, j)[PivotPos] = 0.0;  // out of every later search
  pElimination->pIterOfRow[PivotPos] = Iter;
  // Out of the remaining rows, which keep their order.
  int* pEnd = pElimination->pRemaining + pElimination->RemainingCount;
  for (int* pRow = std::lower_bound(pElimination->pRemaining, pEnd, PivotPos); pRow + 1 < pEnd; pRow++) *pRow = pRow[1];
  pElimination->RemainingCount--;
  // Earlier blocks' spread updates come first; then the block's columns
  // right of the panel step lack the step's earlier iterations, and the
  // columns right of the block lack all of the block's.
  CatchUpSweptRow(pElimination, PivotPos);
  UpdateOneRow(pElimination, {Bounds.FirstIter, StepSlot, Slot}, PivotPos, Bounds.StepEnd, Bounds.BlockEnd);
  UpdateOneRow(pElimination, {Bounds.FirstIter, 0, Slot}, PivotPos, Bounds.BlockEnd, pElimination->Size);
}

// Collects up to kTileRows remaining rows from row *pNextRow on into pGroup,
// and moves *pNextRow past them (to RowCount when fewer were left). Returns
// how many it found.
static int NextRowTile(const EliminationRows* pElimination, int* pNextRow, int* pGroup) {
  const int* pEnd = pElimination->pRemaining + pElimination->RemainingCount;
  const int* pRow = std::lower_bound(static_cast<const int*>(pElimination->pRemaining), pEnd, *pNextRow);
  int Found = 0;
  for (; pRow != pEnd && Found < kTileRows; ++pRow) pGroup[Found++] = *pRow;
  *pNextRow = Found == kTileRows ? pGroup[Found - 1] + 1 : pElimination->RowCount;
  return Found;
}

// Fetches the first columns from Column on (of Width) of the Found rows of
// pGroup, a tile that the kernel takes next and whose rows lie elsewhere in
// memory.
static void PrefetchRowTile(const EliminationRows* pElimination, const int* pGroup, int Found, int Column, int Width) {
  for (int i = 0; i < Found; i++)
    for (int j = 0; j < std::min(Width, kPrefetchColumns); j += 8)
      __builtin_prefetch(RowOf(pElimination, pGroup[i]) + Column + j, 1);
}

// The remaining rows' columns FirstColumn ... EndColumn-1 receive Updates, a
// tile of rows at a time.
static void UpdateRemainingRows(EliminationRows* pElimination, const BlockUpdates& Updates, int FirstColumn,
                                int EndColumn) {
  if (Updates.EndSlot <= Updates.FirstSlot || EndColumn <= FirstColumn) return;
  int Group[kTileRows], NextGroup[kTileRows];
  for (int Column = FirstColumn; Column < EndColumn; Column += kColumnPanel) {
    const int Width = std::min(kColumnPanel, EndColumn - Column);
    int Next = 0;
    int Found = NextRowTile(pElimination, &Next, Group);
    while (Found > 0) {
      // The next tile's rows lie elsewhere in memory: their first columns
      // come while this tile computes.
      const int NextFound = NextRowTile(pElimination, &Next, NextGroup);
      PrefetchRowTile(pElimination, NextGroup, NextFound, Column, Width);
      UpdateRowTile(pElimination, Updates, Group, Found, Column, Width);
      CopyShort(NextGroup, NextFound, Group);
      Found = NextFound;
    }
  }
}

// The end-of-block update of iterations FirstIter ... IterEnd-1 on the
// columns up to EndColumn.
static void UpdateTrailingColumns(EliminationRows* pElimination, int FirstIter, int IterEnd, int EndColumn) {
  if (IterEnd == FirstIter) return;
  const StepBounds Bounds = BoundsOf(IterEnd - 1, pElimination->Size);
  const int EndSlot = IterEnd - FirstIter;
  // Stopped within a panel step: its updates have not reached the block's
  // columns right of it yet.
  if (IterEnd != Bounds.StepEnd)
    UpdateRemainingRows(pElimination, {FirstIter, Bounds.StepStart - FirstIter, EndSlot}, Bounds.StepEnd,
                        Bounds.BlockEnd);
  UpdateRemainingRows(pElimination, {FirstIter, 0, EndSlot}, Bounds.BlockEnd, EndColumn);
}

bool AdvanceBlockEnd(EliminationRows* pElimination) {
  TrailingSweep& Sweep = pElimination->Sweep;
  const int Size = pElimination->Size;
  int Group[kTileRows];
  int Found = 0;
  while (Sweep.Column < Size && (Found = NextRowTile(pElimination, &Sweep.NextRow, Group)) == 0) {
    Sweep.Column += kSweepColumns;
    Sweep.NextRow = 0;
  }
  if (Found == 0) {
    Sweep.Column = Size;
    return false;
  }
  const int Width = std::min(kSweepColumns, Size - Sweep.Column);
  // The next tile's first columns come while this one computes.
  int Next = Sweep.NextRow, NextGroup[kTileRows];
  PrefetchRowTile(pElimination, NextGroup, NextRowTile(pElimination, &Next, NextGroup), Sweep.Column, Width);
  UpdateRowTile(pElimination, {Sweep.FirstIter, 0, Sweep.IterEnd - Sweep.FirstIter}, Group, Found, Sweep.Column, Width);
  return true;
}

static void FinishBlockEnd(EliminationRows* pElimination) {
  while (AdvanceBlockEnd(pElimination)) {
  }
}

// The end of the block FirstIter ... IterEnd-1: its update of the columns
// right of it, or when spread, of the next block's columns only, the rest
// left to AdvanceBlockEnd.
static void EndBlock(EliminationRows* pElimination, int FirstIter, int IterEnd) {
  const int Size = pElimination->Size;
  if (!pElimination->SpreadsBlockEnd) {
    UpdateTrailingColumns(pElimination, FirstIter, IterEnd, Size);
    return;
  }
  // The next block runs in the work memory of the one before this.
  FinishBlockEnd(pElimination);
  UpdateTrailingColumns(pElimination, FirstIter, IterEnd, NextBlockEnd(FirstIter, Size));
  pElimination->Sweep = TrailingSweep{FirstIter, IterEnd, NextBlockEnd(FirstIter, Size), 0};
}

void TakeInPivotRow(EliminationRows* pElimination, int Iter, const double* pPivotRow, double PivotRhs) {
  const int Size = pElimination->Size;
  const StepBounds Bounds = BoundsOf(Iter, Size);
  const int Slot = Iter - Bounds.FirstIter;
  double* pWork = WorkOf(pElimination, Iter);
  // The step ends at a multiple of kPackedColumns from the block's start, or
  // at the last column.
  for (int j = Bounds.StepEnd; j < Size; j += kPackedColumns)
    CopyShort(pPivotRow + j, std::min(kPackedColumns, Size - j),
              PackedAt(pWork, pElimination->RowCount, Slot, j - Bounds.FirstIter));
  const double Pivot = pPivotRow[Iter];
  const int Column = Iter - Bounds.StepStart, Width = Bounds.StepEnd - Bounds.StepStart;
  const RowRange Rows = RemainingRange(pElimination);
  // Along whole columns, the rows that have served too (their results are
  // never read), so that each loop runs as vectors.
  double* pMultipliers = PanelMultipliersOf(pElimination, Column);
  const double* pEliminated = PanelColumnOf(pElimination, Column);
  for (int r = Rows.First; r < Rows.End; r++) pMultipliers[r] = pEliminated[r] / Pivot;
  for (int j = Column; j < Width; j++) {
    double* pPanelColumn = PanelColumnOf(pElimination, j);
    const double PivotEntry = pPivotRow[Bounds.StepStart + j];
    for (int r = Rows.First; r < Rows.End; r++) pPanelColumn[r] = pPanelColumn[r] - pMultipliers[r] * PivotEntry;
  }
  // A served row's right-hand side is final.
  for (int i = 0; i < pElimination->RemainingCount; i++) {
    const int r = pElimination->pRemaining[i];
    pElimination->pRhs[r] = pElimination->pRhs[r] - pMultipliers[r] * PivotRhs;
  }
  if (Iter + 1 != Bounds.StepEnd) return;
  // The step's end: its columns go back into the rows, the block's columns
  // right of it catch up, then the next step's columns come into the panel.
  StorePanel(pElimination, Iter);
  UpdateRemainingRows(pElimination, {Bounds.FirstIter, Bounds.StepStart - Bounds.FirstIter, Slot + 1}, Bounds.StepEnd,
                      Bounds.BlockEnd);
  if (EndsBlock(Iter, Size)) EndBlock(pElimination, Bounds.FirstIter, Iter + 1);
  if (Bounds.StepEnd < Size) LoadPanel(pElimination, Bounds.StepEnd);
}

void StopAtSingularColumn(EliminationRows* pElimination, int Iter) {
  // The step's iterations before Iter are done; at its first the panel
  // holds what the rows do.
  if (Iter > BoundsOf(Iter, pElimination->Size).StepStart) StorePanel(pElimination, Iter - 1);
  FinishBlockEnd(pElimination);
  UpdateTrailingColumns(pElimination, BlockStart(Iter), Iter, pElimination->Size);
}
