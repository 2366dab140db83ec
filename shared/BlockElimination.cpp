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

// Iterations per group: a group is one block unless grouped.
static int GroupLength(BlockEndSchedule Schedule) {
  return Schedule == kBlockEndGrouped ? kGroupIterations : kEliminationBlock;
}

static int GroupLength(const EliminationRows* pElimination) { return GroupLength(pElimination->Schedule); }

// Work memory layout, from a 64-byte boundary, for the group whose first
// iteration is GroupStart, of Group iterations: the multipliers, row r's of
// iteration GroupStart + t at r * Group + t, so that a tile of rows reads
// each row's as one stream; the packed pivot rows in strips of
// kPackedColumns columns: column j of the pivot row of iteration
// GroupStart + t at (c / kPackedColumns) * StripStride + t * kPackedColumns +
// c % kPackedColumns with c = j - GroupStart and StripStride = Group *
// kPackedColumns, so that the kernel reads each strip as one stream.
static int StripStrideOf(const EliminationRows* pElimination) { return GroupLength(pElimination) * kPackedColumns; }

static long long WorkLength(int RowCount, int Size, int Group) {
  const long long Strips = (Size + kPackedColumns - 1) / kPackedColumns;
  return 8 + static_cast<long long>(RowCount) * Group + Strips * Group * kPackedColumns;
}

// The work memory from its first 64-byte boundary, so that each row's
// multipliers of a panel step fill one cache line.
static double* AlignedStart(const double* pWork) {
  return reinterpret_cast<double*>((reinterpret_cast<uintptr_t>(pWork) + 63) / 64 * 64);
}

static double* MultipliersOf(const EliminationRows* pElimination, double* pWork, int Row) {
  return AlignedStart(pWork) + static_cast<long long>(Row) * GroupLength(pElimination);
}

// Where the packed pivot row of the group's iteration GroupStart + Slot
// holds column GroupStart + Offset, Offset a multiple of kPackedColumns.
static double* PackedAt(const EliminationRows* pElimination, const double* pWork, int Slot, int Offset) {
  return AlignedStart(pWork) + static_cast<long long>(pElimination->RowCount) * GroupLength(pElimination) +
         static_cast<long long>(Offset / kPackedColumns) * StripStrideOf(pElimination) + Slot * kPackedColumns;
}

bool EndsBlock(int Iter, int Size) { return (Iter + 1) % kEliminationBlock == 0 || Iter + 1 == Size; }

static bool EndsGroup(const EliminationRows* pElimination, int Iter) {
  return (Iter + 1) % GroupLength(pElimination) == 0 || Iter + 1 == pElimination->Size;
}

// The column bounds of the group, the block and the panel step of
// iteration Iter.
struct StepBounds {
  int GroupStart;  // first iteration (and column) of the group
  int FirstIter;   // first iteration of the block
  int StepStart;   // first iteration of the panel step
  int StepEnd;     // first column right of the panel step
  int BlockEnd;    // first column right of the block
  int GroupEnd;    // first column right of the group
};

static StepBounds BoundsOf(const EliminationRows* pElimination, int Iter) {
  const int Size = pElimination->Size, Group = GroupLength(pElimination);
  StepBounds Bounds;
  Bounds.GroupStart = Iter - Iter % Group;
  Bounds.FirstIter = Iter - Iter % kEliminationBlock;
  Bounds.StepStart = Iter - (Iter - Bounds.FirstIter) % kPanelStep;
  Bounds.StepEnd = std::min(Bounds.StepStart + kPanelStep, Size);
  Bounds.BlockEnd = std::min(Bounds.FirstIter + kEliminationBlock, Size);
  Bounds.GroupEnd = std::min(Bounds.GroupStart + Group, Size);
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

// The work memory of the group of Iter.
static double* WorkOf(const EliminationRows* pElimination, int Iter) {
  return pElimination->ppWork[pElimination->Schedule == kBlockEndSpread ? Iter / kEliminationBlock % 2 : 0];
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
  double* pMultipliers = MultipliersOf(pElimination, pWork, Row) + Bounds.StepStart - Bounds.GroupStart;
  for (int t = 0; t < MultiplierCount; t++) pMultipliers[t] = PanelMultipliersOf(pElimination, t)[Row];
}

// The step of iteration Iter, done: its columns from the panel back into the
// remaining rows, its multipliers into the work memory.
static void StorePanel(EliminationRows* pElimination, int Iter) {
  const StepBounds Bounds = BoundsOf(pElimination, Iter);
  double* pWork = WorkOf(pElimination, Iter);
  const int* pRemaining = pElimination->pRemaining;
  for (int i = 0; i < pElimination->RemainingCount; i++) {
    if (i + kMoveAhead < pElimination->RemainingCount) {
      __builtin_prefetch(RowOf(pElimination, pRemaining[i + kMoveAhead]) + Bounds.StepStart, 1);
      __builtin_prefetch(
          MultipliersOf(pElimination, pWork, pRemaining[i + kMoveAhead]) + Bounds.StepStart - Bounds.GroupStart, 1);
    }
    StorePanelLine(pElimination, Bounds, pWork, pRemaining[i], Iter + 1 - Bounds.StepStart);
  }
}

double EliminationBytes(int RowCount, int Size, BlockEndSchedule Schedule) {
  return sizeof(double) *
             ((Schedule == kBlockEndSpread ? 2.0 : 1.0) * WorkLength(RowCount, Size, GroupLength(Schedule)) +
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
                      int Size, BlockEndSchedule Schedule) {
  *pElimination = EliminationRows{pRows,
                                  pRhs,
                                  pIterOfRow,
                                  RowCount,
                                  Size,
                                  Schedule,
                                  {nullptr, nullptr},
                                  nullptr,
                                  nullptr,
                                  0,
                                  TrailingSweep{0, 0, Size, 0}};
  const long long Length = WorkLength(RowCount, Size, GroupLength(Schedule));
  const bool Spread = Schedule == kBlockEndSpread;
  pElimination->ppWork[0] = new (std::nothrow) double[Length];
  if (Spread) pElimination->ppWork[1] = new (std::nothrow) double[Length];
  pElimination->pPanel = new (std::nothrow) double[static_cast<long long>(RowCount) * kPanelColumns];
  pElimination->pRemaining = new (std::nothrow) int[RowCount];
  if (pElimination->ppWork[0] == nullptr || (Spread && pElimination->ppWork[1] == nullptr) ||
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
  const double* pColumn = PanelColumnOf(pElimination, Iter - BoundsOf(pElimination, Iter).StepStart);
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

// Updates that rows receive together: the iterations GroupStart + Slot for
// Slot = FirstSlot ... EndSlot-1 of the group that starts at GroupStart.
struct BlockUpdates {
  int GroupStart;
  int FirstSlot;
  int EndSlot;
};

// Columns Column ... Column+Width-1 of the Found rows of pTileRows receive
// Updates.
static void UpdateRowTile(EliminationRows* pElimination, const BlockUpdates& Updates, const int* pTileRows, int Found,
                          int Column, int Width) {
  double* pWork = WorkOf(pElimination, Updates.GroupStart);
  double* ppTile[kTileRows];
  const double* ppMultipliers[kTileRows];
  for (int i = 0; i < Found; i++) {
    ppTile[i] = RowOf(pElimination, pTileRows[i]) + Column;
    ppMultipliers[i] = MultipliersOf(pElimination, pWork, pTileRows[i]) + Updates.FirstSlot;
  }
  UpdateTrailingTile(ppTile, Found, ppMultipliers,
                     PackedAt(pElimination, pWork, Updates.FirstSlot, Column - Updates.GroupStart),
                     StripStrideOf(pElimination), Updates.EndSlot - Updates.FirstSlot, Width);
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

// The end of the columns that a pivot row has complete once it serves, and
// that its take-in packs: when grouped, those beyond wait for the group's end.
static int CompletedEnd(const EliminationRows* pElimination, const StepBounds& Bounds) {
  return pElimination->Schedule == kBlockEndGrouped ? Bounds.GroupEnd : pElimination->Size;
}

void CompletePivotRow(EliminationRows* pElimination, int Iter, int PivotPos) {
  const StepBounds Bounds = BoundsOf(pElimination, Iter);
  const int Slot = Iter - Bounds.GroupStart;
  StorePanelLine(pElimination, Bounds, WorkOf(pElimination, Iter), PivotPos, Iter - Bounds.StepStart);
  for (int j = 0; j < Bounds.StepEnd - Bounds.StepStart; j++)
    PanelColumnOf(pElimination, j)[PivotPos] = 0.0;  // out of every later search
  pElimination->pIterOfRow[PivotPos] = Iter;
  // Out of the remaining rows, which keep their order.
  int* pEnd = pElimination->pRemaining + pElimination->RemainingCount;
  for (int* pRow = std::lower_bound(pElimination->pRemaining, pEnd, PivotPos); pRow + 1 < pEnd; pRow++) *pRow = pRow[1];
  pElimination->RemainingCount--;
  // Earlier blocks' spread updates come first; then the columns right of
  // the panel step lack the block's earlier iterations, up to the group's
  // end (a grouped elimination gives those beyond at the group's end; a
  // group of one block has had the earlier blocks' there).
  CatchUpSweptRow(pElimination, PivotPos);
  UpdateOneRow(pElimination, {Bounds.GroupStart, Bounds.FirstIter - Bounds.GroupStart, Slot}, PivotPos, Bounds.StepEnd,
               CompletedEnd(pElimination, Bounds));
}

// Collects up to kTileRows remaining rows from row *pNextRow on into pTileRows,
// and moves *pNextRow past them (to RowCount when fewer were left). Returns
// how many it found.
static int NextRowTile(const EliminationRows* pElimination, int* pNextRow, int* pTileRows) {
  const int* pEnd = pElimination->pRemaining + pElimination->RemainingCount;
  const int* pRow = std::lower_bound(static_cast<const int*>(pElimination->pRemaining), pEnd, *pNextRow);
  int Found = 0;
  for (; pRow != pEnd && Found < kTileRows; ++pRow) pTileRows[Found++] = *pRow;
  *pNextRow = Found == kTileRows ? pTileRows[Found - 1] + 1 : pElimination->RowCount;
  return Found;
}

// Fetches the first columns from Column on (of Width) of the Found rows of
// pTileRows, a tile that the kernel takes next and whose rows lie elsewhere in
// memory.
static void PrefetchRowTile(const EliminationRows* pElimination, const int* pTileRows, int Found, int Column,
                            int Width) {
  for (int i = 0; i < Found; i++)
    for (int j = 0; j < std::min(Width, kPrefetchColumns); j += 8)
      __builtin_prefetch(RowOf(pElimination, pTileRows[i]) + Column + j, 1);
}

// The remaining rows' columns FirstColumn ... EndColumn-1 receive Updates, a
// tile of rows at a time.
static void UpdateRemainingRows(EliminationRows* pElimination, const BlockUpdates& Updates, int FirstColumn,
                                int EndColumn) {
  if (Updates.EndSlot <= Updates.FirstSlot || EndColumn <= FirstColumn) return;
  int TileRows[kTileRows], NextTileRows[kTileRows];
  for (int Column = FirstColumn; Column < EndColumn; Column += kColumnPanel) {
    const int Width = std::min(kColumnPanel, EndColumn - Column);
    int Next = 0;
    int Found = NextRowTile(pElimination, &Next, TileRows);
    while (Found > 0) {
      // The next tile's rows lie elsewhere in memory: their first columns
      // come while this tile computes.
      const int NextFound = NextRowTile(pElimination, &Next, NextTileRows);
      PrefetchRowTile(pElimination, NextTileRows, NextFound, Column, Width);
      UpdateRowTile(pElimination, Updates, TileRows, Found, Column, Width);
      CopyShort(NextTileRows, NextFound, TileRows);
      Found = NextFound;
    }
  }
}

// The first column of the block that lacks its iterations when the step
// of iteration Iter is done or stops after Iter: at a step's end within the
// block, the next step's columns got them.
static int FirstColumnBehind(const StepBounds& Bounds, int Iter) {
  return Iter + 1 == Bounds.StepEnd ? std::min(Bounds.StepEnd + kPanelStep, Bounds.BlockEnd) : Bounds.StepEnd;
}

// The update of the block's iterations FirstIter ... IterEnd-1 on its
// columns and its group's columns right of it that lack them, in the
// remaining rows.
static void UpdateGroupColumns(EliminationRows* pElimination, int FirstIter, int IterEnd) {
  if (IterEnd == FirstIter) return;
  const StepBounds Bounds = BoundsOf(pElimination, IterEnd - 1);
  UpdateRemainingRows(pElimination, {Bounds.GroupStart, FirstIter - Bounds.GroupStart, IterEnd - Bounds.GroupStart},
                      FirstColumnBehind(Bounds, IterEnd - 1), Bounds.GroupEnd);
}

// Packs columns FirstColumn ... EndColumn-1 of pPivotRow, the pivot row of
// the group's iteration GroupStart + Slot, FirstColumn - GroupStart a
// multiple of kPackedColumns.
static void PackPivotRow(EliminationRows* pElimination, int GroupStart, int Slot, const double* pPivotRow,
                         int FirstColumn, int EndColumn) {
  double* pWork = WorkOf(pElimination, GroupStart);
  for (int j = FirstColumn; j < EndColumn; j += kPackedColumns)
    CopyShort(pPivotRow + j, std::min(kPackedColumns, EndColumn - j),
              PackedAt(pElimination, pWork, Slot, j - GroupStart));
}

// Gives the pivot rows of the group's iterations GroupStart ... IterEnd-1,
// complete up to GroupEnd, the group's iterations before their own on the
// columns from GroupEnd on, and packs them there. A tile of rows takes the
// iterations of the rows before the tile together, then each row the
// iterations of the tile's rows before it.
static void CompleteGroupPivotRows(EliminationRows* pElimination, int GroupStart, int IterEnd, int GroupEnd) {
  const int Size = pElimination->Size;
  if (GroupEnd == Size) return;
  int RowOfSlot[kGroupIterations];
  for (int r = 0; r < pElimination->RowCount; r++) {
    const int Iter = pElimination->pIterOfRow[r];
    if (Iter >= GroupStart && Iter < IterEnd) RowOfSlot[Iter - GroupStart] = r;
  }
  for (int TileSlot = 0; TileSlot < IterEnd - GroupStart; TileSlot += kTileRows) {
    const int Found = std::min(kTileRows, IterEnd - GroupStart - TileSlot);
    if (TileSlot > 0)
      UpdateRowTile(pElimination, {GroupStart, 0, TileSlot}, RowOfSlot + TileSlot, Found, GroupEnd, Size - GroupEnd);
    for (int Slot = TileSlot; Slot < TileSlot + Found; Slot++) {
      UpdateOneRow(pElimination, {GroupStart, TileSlot, Slot}, RowOfSlot[Slot], GroupEnd, Size);
      PackPivotRow(pElimination, GroupStart, Slot, RowOf(pElimination, RowOfSlot[Slot]), GroupEnd, Size);
    }
  }
}

// The update of the group's iterations GroupStart ... IterEnd-1 on the
// columns from the group's end up to EndColumn, in the remaining rows and,
// when grouped, in the group's pivot rows first.
static void UpdateColumnsRightOfGroup(EliminationRows* pElimination, int GroupStart, int IterEnd, int EndColumn) {
  if (IterEnd == GroupStart) return;
  const int GroupEnd = BoundsOf(pElimination, GroupStart).GroupEnd;
  if (pElimination->Schedule == kBlockEndGrouped) CompleteGroupPivotRows(pElimination, GroupStart, IterEnd, GroupEnd);
  UpdateRemainingRows(pElimination, {GroupStart, 0, IterEnd - GroupStart}, GroupEnd, EndColumn);
}

bool AdvanceBlockEnd(EliminationRows* pElimination) {
  TrailingSweep& Sweep = pElimination->Sweep;
  const int Size = pElimination->Size;
  int TileRows[kTileRows];
  int Found = 0;
  while (Sweep.Column < Size && (Found = NextRowTile(pElimination, &Sweep.NextRow, TileRows)) == 0) {
    Sweep.Column += kSweepColumns;
    Sweep.NextRow = 0;
  }
  if (Found == 0) {
    Sweep.Column = Size;
    return false;
  }
  const int Width = std::min(kSweepColumns, Size - Sweep.Column);
  // The next tile's first columns come while this one computes.
  int Next = Sweep.NextRow, NextTileRows[kTileRows];
  PrefetchRowTile(pElimination, NextTileRows, NextRowTile(pElimination, &Next, NextTileRows), Sweep.Column, Width);
  UpdateRowTile(pElimination, {Sweep.FirstIter, 0, Sweep.IterEnd - Sweep.FirstIter}, TileRows, Found, Sweep.Column,
                Width);
  return true;
}

static void FinishBlockEnd(EliminationRows* pElimination) {
  while (AdvanceBlockEnd(pElimination)) {
  }
}

// The end of the block FirstIter ... IterEnd-1: its update of its group's
// columns right of it, and at a group's end the group's update of the
// columns right of the group, or when spread, of the next block's columns
// only, the rest left to AdvanceBlockEnd.
static void EndBlock(EliminationRows* pElimination, int FirstIter, int IterEnd) {
  const int Size = pElimination->Size;
  if (pElimination->Schedule == kBlockEndGrouped) {
    UpdateGroupColumns(pElimination, FirstIter, IterEnd);
    if (EndsGroup(pElimination, IterEnd - 1))
      UpdateColumnsRightOfGroup(pElimination, BoundsOf(pElimination, FirstIter).GroupStart, IterEnd, Size);
    return;
  }
  // A group is a block, whose columns are all up to date at its end. The
  // next block runs in the work memory of the one before this.
  FinishBlockEnd(pElimination);
  UpdateColumnsRightOfGroup(pElimination, FirstIter, IterEnd, NextBlockEnd(FirstIter, Size));
  pElimination->Sweep = TrailingSweep{FirstIter, IterEnd, NextBlockEnd(FirstIter, Size), 0};
}

void TakeInPivotRow(EliminationRows* pElimination, int Iter, const double* pPivotRow, double PivotRhs) {
  const int Size = pElimination->Size;
  const StepBounds Bounds = BoundsOf(pElimination, Iter);
  const int Slot = Iter - Bounds.GroupStart;
  // The step ends at a multiple of kPackedColumns from the group's start, or
  // at the last column. A grouped pivot row is packed right of its group at
  // the group's end.
  PackPivotRow(pElimination, Bounds.GroupStart, Slot, pPivotRow, Bounds.StepEnd, CompletedEnd(pElimination, Bounds));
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
  // The step's end: its columns go back into the rows, the block's next
  // step's columns catch up with the block, then come into the panel.
  StorePanel(pElimination, Iter);
  UpdateRemainingRows(pElimination, {Bounds.GroupStart, Bounds.FirstIter - Bounds.GroupStart, Slot + 1}, Bounds.StepEnd,
                      FirstColumnBehind(Bounds, Iter));
  if (EndsBlock(Iter, Size)) EndBlock(pElimination, Bounds.FirstIter, Iter + 1);
  if (Bounds.StepEnd < Size) LoadPanel(pElimination, Bounds.StepEnd);
}

void StopAtSingularColumn(EliminationRows* pElimination, int Iter) {
  // The step's iterations before Iter are done; at its first the panel
  // holds what the rows do.
  const StepBounds Bounds = BoundsOf(pElimination, Iter);
  if (Iter > Bounds.StepStart) StorePanel(pElimination, Iter - 1);
  FinishBlockEnd(pElimination);
  UpdateGroupColumns(pElimination, Bounds.FirstIter, Iter);
  UpdateColumnsRightOfGroup(pElimination, Bounds.GroupStart, Iter, pElimination->Size);
}
