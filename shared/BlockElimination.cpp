#include "BlockElimination.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>

#include "BlockEliminationTuning.h"
#include "UpdateTrailingTile.h"

static_assert(kPanelStep % kPackedColumns == 0 && kColumnPanel % kPackedColumns == 0,
              "every update starts at the edge of a strip of packed columns");

// Columns of the next row tile that the updates fetch ahead: its first
// tiles, up to where the kernel's own fetching ahead along the rows begins.
constexpr int kPrefetchColumns = kPrefetchAhead;

static int GroupLength(const EliminationRows* pElimination) { return pElimination->GroupBlocks * kEliminationBlock; }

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
  return pElimination->ppWork[pElimination->Schedule == kBlockEndSpread ? Iter / GroupLength(pElimination) % 2 : 0];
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

double EliminationBytes(int RowCount, int Size, BlockEndSchedule Schedule, int GroupBlocks) {
  const int Group = GroupBlocks * kEliminationBlock;
  const bool Spread = Schedule == kBlockEndSpread;
  return sizeof(double) *
             ((Spread ? 2.0 : 1.0) * WorkLength(RowCount, Size, Group) + static_cast<double>(RowCount) * kPanelColumns +
              (Spread ? static_cast<double>(Group) * (Size + 1) : 0.0)) +
         sizeof(int) * (Spread ? 2.0 : 1.0) * RowCount;
}

void EndElimination(EliminationRows* pElimination) {
  for (double*& pWork : pElimination->ppWork) {
    delete[] pWork;
    pWork = nullptr;
  }
  delete[] pElimination->pPanel;
  pElimination->pPanel = nullptr;
  delete[] pElimination->pPivotRows;
  pElimination->pPivotRows = nullptr;
  delete[] pElimination->pRemaining;
  pElimination->pRemaining = nullptr;
  delete[] pElimination->pUnswept;
  pElimination->pUnswept = nullptr;
}

bool StartElimination(EliminationRows* pElimination, double* pRows, double* pRhs, int* pIterOfRow, int* pRowOfIter,
                      int FirstRow, int RowCount, int Size, BlockEndSchedule Schedule, int GroupBlocks) {
  *pElimination = EliminationRows{pRows,
                                  pRhs,
                                  pIterOfRow,
                                  pRowOfIter,
                                  FirstRow,
                                  RowCount,
                                  Size,
                                  Schedule,
                                  GroupBlocks,
                                  TileKernelRows(),
                                  {nullptr, nullptr},
                                  nullptr,
                                  nullptr,
                                  nullptr,
                                  0,
                                  nullptr,
                                  TrailingSweep{0, 0, Size, 0, 0, 0, 0, {}},
                                  Size};
  const long long Length = WorkLength(RowCount, Size, GroupLength(pElimination));
  const bool Spread = Schedule == kBlockEndSpread;
  pElimination->ppWork[0] = new (std::nothrow) double[Length];
  if (Spread) {
    pElimination->ppWork[1] = new (std::nothrow) double[Length];
    pElimination->pPivotRows =
        new (std::nothrow) double[static_cast<long long>(GroupLength(pElimination)) * (Size + 1)];
    pElimination->pUnswept = new (std::nothrow) int[RowCount];
  }
  pElimination->pPanel = new (std::nothrow) double[static_cast<long long>(RowCount) * kPanelColumns];
  pElimination->pRemaining = new (std::nothrow) int[RowCount];
  if (pElimination->ppWork[0] == nullptr ||
      (Spread && (pElimination->ppWork[1] == nullptr || pElimination->pPivotRows == nullptr ||
                  pElimination->pUnswept == nullptr)) ||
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

// Columns Column ... Column+Width-1 of Found rows receive Updates: row i
// starts at ppRows[i], its multiplier of the group's iteration
// GroupStart + Slot is ppMultipliers[i][Slot].
static void UpdateTile(EliminationRows* pElimination, const BlockUpdates& Updates, double* const* ppRows,
                       const double* const* ppMultipliers, int Found, int Column, int Width) {
  double* ppTile[kTileRows];
  const double* ppTileMultipliers[kTileRows];
  for (int i = 0; i < Found; i++) {
    ppTile[i] = ppRows[i] + Column;
    ppTileMultipliers[i] = ppMultipliers[i] + Updates.FirstSlot;
  }
  UpdateTrailingTile(
      ppTile, Found, ppTileMultipliers,
      PackedAt(pElimination, WorkOf(pElimination, Updates.GroupStart), Updates.FirstSlot, Column - Updates.GroupStart),
      StripStrideOf(pElimination), Updates.EndSlot - Updates.FirstSlot, Width);
}

// Columns Column ... Column+Width-1 of the Found rows of pTileRows receive
// Updates.
static void UpdateRowTile(EliminationRows* pElimination, const BlockUpdates& Updates, const int* pTileRows, int Found,
                          int Column, int Width) {
  double* pWork = WorkOf(pElimination, Updates.GroupStart);
  double* ppRows[kTileRows];
  const double* ppMultipliers[kTileRows];
  for (int i = 0; i < Found; i++) {
    ppRows[i] = RowOf(pElimination, pTileRows[i]);
    ppMultipliers[i] = MultipliersOf(pElimination, pWork, pTileRows[i]);
  }
  UpdateTile(pElimination, Updates, ppRows, ppMultipliers, Found, Column, Width);
}

// Row Row's columns FirstColumn ... EndColumn-1 receive Updates.
static void UpdateOneRow(EliminationRows* pElimination, const BlockUpdates& Updates, int Row, int FirstColumn,
                         int EndColumn) {
  if (Updates.EndSlot > Updates.FirstSlot && EndColumn > FirstColumn)
    UpdateRowTile(pElimination, Updates, &Row, 1, FirstColumn, EndColumn - FirstColumn);
}

// The first column right of the group after the one that starts at GroupStart.
static int NextGroupEnd(const EliminationRows* pElimination, int GroupStart) {
  return std::min(GroupStart + 2 * GroupLength(pElimination), pElimination->Size);
}

// Takes Row out of the Count rows of pRows, ascending, if it is there.
static void RemoveRow(int* pRows, int* pCount, int Row) {
  int* pEnd = pRows + *pCount;
  int* pRow = std::lower_bound(pRows, pEnd, Row);
  if (pRow == pEnd || *pRow != Row) return;
  for (; pRow + 1 < pEnd; pRow++) *pRow = pRow[1];
  --*pCount;
}

// Columns of a panel of a spread update: a tile of rows takes its tiles of
// kSweepColumns along the panel one after the other, so that its
// multipliers, as many for each row as the group has iterations, come from
// memory once a panel, and cost a quarter of what the rows do whatever the
// group's length; the group's packed pivot rows of the panel (at most 256 x
// 1056 doubles, 2.1 MiB) come from the caches.
static int SweepPanelOf(const EliminationRows* pElimination) { return pElimination->GroupBlocks * kSweepColumns; }

// Takes row Row, a remaining row, out of the spread update's rows, and
// returns the first column that the update has not reached in it (Size when
// it has reached them all), a multiple of kSweepColumns from where the
// update starts.
static int LeaveSweep(EliminationRows* pElimination, int Row) {
  TrailingSweep& Sweep = pElimination->Sweep;
  const int Size = pElimination->Size;
  if (Sweep.Column >= Size || !std::binary_search(pElimination->pUnswept, pElimination->pUnswept + Sweep.RowCount, Row))
    return Size;
  RemoveRow(pElimination->pUnswept, &Sweep.RowCount, Row);
  const int TileFound = Sweep.TileFound;
  RemoveRow(Sweep.pTileRows, &Sweep.TileFound, Row);
  if (Sweep.TileFound < TileFound) return Sweep.TileColumn;
  // The sweep moved NextRow past the rows of its tiles so far.
  return Row < Sweep.NextRow ? std::min(Sweep.Column + SweepPanelOf(pElimination), Size) : Sweep.Column;
}

// Whether a stripe's pivot rows of the group at GroupStart go out without
// the spread update of the group before: from the third group on, their
// buffers have room left of that group's multipliers to say where it stops.
static bool CarriesSweepEdge(const EliminationRows* pElimination, int GroupStart) {
  return pElimination->Schedule == kBlockEndSpread && GroupStart > GroupLength(pElimination);
}

void CompletePivotRow(EliminationRows* pElimination, int Iter, int PivotPos) {
  const StepBounds Bounds = BoundsOf(pElimination, Iter);
  const int Slot = Iter - Bounds.GroupStart;
  StorePanelLine(pElimination, Bounds, WorkOf(pElimination, Iter), PivotPos, Iter - Bounds.StepStart);
  for (int j = 0; j < Bounds.StepEnd - Bounds.StepStart; j++)
    PanelColumnOf(pElimination, j)[PivotPos] = 0.0;  // out of every later search
  pElimination->pIterOfRow[PivotPos] = Iter;
  pElimination->pRowOfIter[Iter] = pElimination->FirstRow + PivotPos;
  RemoveRow(pElimination->pRemaining, &pElimination->RemainingCount, PivotPos);
  // Earlier blocks' spread updates come first; then the columns right of
  // the panel step lack the block's earlier iterations, up to the group's
  // end. Those beyond get the group's iterations at the group's end, and
  // where they can carry it, the spread update too: a row alone runs it far
  // slower than tiles of rows, while every stripe waits for the row.
  const TrailingSweep& Sweep = pElimination->Sweep;
  const int SweepEdge = LeaveSweep(pElimination, PivotPos);
  if (CarriesSweepEdge(pElimination, Bounds.GroupStart))
    pElimination->OutgoingSweepEdge = SweepEdge;
  else
    UpdateOneRow(pElimination, {Sweep.FirstIter, 0, Sweep.IterEnd - Sweep.FirstIter}, PivotPos, SweepEdge,
                 pElimination->Size);
  UpdateOneRow(pElimination, {Bounds.GroupStart, Bounds.FirstIter - Bounds.GroupStart, Slot}, PivotPos, Bounds.StepEnd,
               Bounds.GroupEnd);
}

double* PivotRowSlot(const EliminationRows* pElimination, int Iter) {
  return pElimination->pPivotRows + static_cast<long long>(Iter % GroupLength(pElimination)) * (pElimination->Size + 1);
}

void CopyOutPivotRow(const EliminationRows* pElimination, int Iter, int PivotPos, double* pPivotRow) {
  const StepBounds Bounds = BoundsOf(pElimination, Iter);
  const int Size = pElimination->Size;
  // CompletePivotRow moved the step's multipliers to the work memory.
  const double* pMultipliers = MultipliersOf(pElimination, WorkOf(pElimination, Iter), PivotPos);
  CopyShort(pMultipliers, Iter - Bounds.GroupStart, pPivotRow + Bounds.GroupStart);
  if (CarriesSweepEdge(pElimination, Bounds.GroupStart)) {
    const int PreviousStart = Bounds.GroupStart - GroupLength(pElimination);
    const double* pPreviousMultipliers = MultipliersOf(pElimination, WorkOf(pElimination, PreviousStart), PivotPos);
    std::copy(pPreviousMultipliers, pPreviousMultipliers + GroupLength(pElimination), pPivotRow + PreviousStart);
    pPivotRow[PreviousStart - 1] = pElimination->OutgoingSweepEdge;
  }
  std::copy(RowOf(pElimination, PivotPos) + Iter, RowOf(pElimination, PivotPos) + Size, pPivotRow + Iter);
  pPivotRow[Size] = pElimination->pRhs[PivotPos];
}

// Collects up to a tile (TileRows) of the Count rows of pRows (ascending) from row
// *pNextRow on into pTileRows, and moves *pNextRow past them (to RowCount
// when fewer were left). Returns how many it found.
static int NextRowTile(const EliminationRows* pElimination, const int* pRows, int Count, int* pNextRow,
                       int* pTileRows) {
  const int* pEnd = pRows + Count;
  const int* pRow = std::lower_bound(pRows, pEnd, *pNextRow);
  int Found = 0;
  for (; pRow != pEnd && Found < pElimination->TileRows; ++pRow) pTileRows[Found++] = *pRow;
  *pNextRow = Found == pElimination->TileRows ? pTileRows[Found - 1] + 1 : pElimination->RowCount;
  return Found;
}

static int NextRemainingTile(const EliminationRows* pElimination, int* pNextRow, int* pTileRows) {
  return NextRowTile(pElimination, pElimination->pRemaining, pElimination->RemainingCount, pNextRow, pTileRows);
}

static int NextUnsweptTile(const EliminationRows* pElimination, int* pNextRow, int* pTileRows) {
  return NextRowTile(pElimination, pElimination->pUnswept, pElimination->Sweep.RowCount, pNextRow, pTileRows);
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
    int Found = NextRemainingTile(pElimination, &Next, TileRows);
    while (Found > 0) {
      // The next tile's rows lie elsewhere in memory: their first columns
      // come while this tile computes.
      const int NextFound = NextRemainingTile(pElimination, &Next, NextTileRows);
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
// columns from GroupEnd on, and packs them there. The row of the group's
// iteration GroupStart + Slot starts at ppRows[Slot], its multiplier of
// iteration GroupStart + t at ppMultipliers[Slot][t]. A tile of rows takes
// the iterations of the rows before the tile together, then each row the
// iterations of the tile's rows before it.
static void CompleteGroupPivotRows(EliminationRows* pElimination, int GroupStart, int IterEnd, int GroupEnd,
                                   double* const* ppRows, const double* const* ppMultipliers) {
  const int Size = pElimination->Size;
  for (int TileSlot = 0; TileSlot < IterEnd - GroupStart; TileSlot += pElimination->TileRows) {
    const int Found = std::min(pElimination->TileRows, IterEnd - GroupStart - TileSlot);
    if (TileSlot > 0)
      UpdateTile(pElimination, {GroupStart, 0, TileSlot}, ppRows + TileSlot, ppMultipliers + TileSlot, Found, GroupEnd,
                 Size - GroupEnd);
    for (int Slot = TileSlot; Slot < TileSlot + Found; Slot++) {
      if (Slot > TileSlot)
        UpdateTile(pElimination, {GroupStart, TileSlot, Slot}, ppRows + Slot, ppMultipliers + Slot, 1, GroupEnd,
                   Size - GroupEnd);
      PackPivotRow(pElimination, GroupStart, Slot, ppRows[Slot], GroupEnd, Size);
    }
  }
}

// The rows of this set that served at the group's iterations GroupStart ...
// IterEnd-1, by slot in pRowOfSlot; -1 for those served elsewhere.
static void FindGroupPivotRows(const EliminationRows* pElimination, int GroupStart, int IterEnd, int* pRowOfSlot) {
  std::fill(pRowOfSlot, pRowOfSlot + IterEnd - GroupStart, -1);
  for (int r = 0; r < pElimination->RowCount; r++) {
    const int Iter = pElimination->pIterOfRow[r];
    if (Iter >= GroupStart && Iter < IterEnd) pRowOfSlot[Iter - GroupStart] = r;
  }
}

// A stripe's copies of the pivot rows of the group's iterations GroupStart
// ... IterEnd-1, pRows[Slot] each, get the spread update of the group
// before on the columns from the edge they carry on (CopyOutPivotRow), in
// tiles of rows over the sweep's panels of columns from GroupEnd on.
static void CatchUpCarriedRows(EliminationRows* pElimination, int GroupStart, int IterEnd, int GroupEnd,
                               double* const* ppRows) {
  const int Size = pElimination->Size, PreviousStart = GroupStart - GroupLength(pElimination);
  const BlockUpdates Updates{PreviousStart, 0, GroupLength(pElimination)};
  double* ppTile[kTileRows];
  const double* ppMultipliers[kTileRows];
  for (int Column = GroupEnd; Column < Size; Column += kSweepColumns) {
    const int Width = std::min(kSweepColumns, Size - Column);
    int Found = 0;
    for (int Slot = 0; Slot < IterEnd - GroupStart; Slot++) {
      if (ppRows[Slot][PreviousStart - 1] > Column) continue;
      ppTile[Found] = ppRows[Slot];
      ppMultipliers[Found++] = ppRows[Slot] + PreviousStart;
      if (Found == pElimination->TileRows) {
        UpdateTile(pElimination, Updates, ppTile, ppMultipliers, Found, Column, Width);
        Found = 0;
      }
    }
    if (Found > 0) UpdateTile(pElimination, Updates, ppTile, ppMultipliers, Found, Column, Width);
  }
}

// The group's pivot rows right of the group, brought up to date and packed
// (CompleteGroupPivotRows). When grouped they are this set's own rows, in
// place; a stripe completes the copies it took in, and puts its own rows'
// parts back in place.
static void CompleteGroupPivots(EliminationRows* pElimination, int GroupStart, int IterEnd, int GroupEnd) {
  const int Size = pElimination->Size;
  if (GroupEnd == Size) return;
  int RowOfSlot[kGroupIterations];
  double* ppRows[kGroupIterations];
  const double* ppMultipliers[kGroupIterations];
  FindGroupPivotRows(pElimination, GroupStart, IterEnd, RowOfSlot);
  const bool Grouped = pElimination->Schedule == kBlockEndGrouped;
  double* pWork = WorkOf(pElimination, GroupStart);
  for (int Slot = 0; Slot < IterEnd - GroupStart; Slot++) {
    // A stripe's copy holds its multipliers in the columns of the group.
    ppRows[Slot] = Grouped ? RowOf(pElimination, RowOfSlot[Slot]) : PivotRowSlot(pElimination, GroupStart + Slot);
    ppMultipliers[Slot] = Grouped ? MultipliersOf(pElimination, pWork, RowOfSlot[Slot]) : ppRows[Slot] + GroupStart;
  }
  if (CarriesSweepEdge(pElimination, GroupStart))
    CatchUpCarriedRows(pElimination, GroupStart, IterEnd, GroupEnd, ppRows);
  CompleteGroupPivotRows(pElimination, GroupStart, IterEnd, GroupEnd, ppRows, ppMultipliers);
  if (Grouped) return;
  for (int Slot = 0; Slot < IterEnd - GroupStart; Slot++)
    if (RowOfSlot[Slot] != -1)
      std::copy(ppRows[Slot] + GroupEnd, ppRows[Slot] + Size, RowOf(pElimination, RowOfSlot[Slot]) + GroupEnd);
}

void FillGroupWork(EliminationRows* pElimination, int GroupStart, double Value) {
  double* pWork = WorkOf(pElimination, GroupStart);
  std::fill(pWork, pWork + WorkLength(pElimination->RowCount, pElimination->Size, GroupLength(pElimination)), Value);
}

void UpdateRemainingRowsOfGroup(EliminationRows* pElimination, int GroupStart, int IterEnd, int FirstColumn,
                                int EndColumn) {
  UpdateRemainingRows(pElimination, {GroupStart, 0, IterEnd - GroupStart}, FirstColumn, EndColumn);
}

// The update of the group's iterations GroupStart ... IterEnd-1 on the
// columns from the group's end up to EndColumn, in the remaining rows, and
// first on all the columns right of the group in the group's pivot rows.
static void UpdateColumnsRightOfGroup(EliminationRows* pElimination, int GroupStart, int IterEnd, int EndColumn) {
  if (IterEnd == GroupStart) return;
  const int GroupEnd = BoundsOf(pElimination, GroupStart).GroupEnd;
  CompleteGroupPivots(pElimination, GroupStart, IterEnd, GroupEnd);
  UpdateRemainingRowsOfGroup(pElimination, GroupStart, IterEnd, GroupEnd, EndColumn);
}

bool AdvanceBlockEnd(EliminationRows* pElimination) {
  TrailingSweep& Sweep = pElimination->Sweep;
  const int Size = pElimination->Size;
  while (Sweep.Column < Size && Sweep.TileFound == 0) {
    Sweep.TileFound = NextUnsweptTile(pElimination, &Sweep.NextRow, Sweep.pTileRows);
    Sweep.TileColumn = Sweep.Column;
    if (Sweep.TileFound == 0) {
      Sweep.Column += SweepPanelOf(pElimination);
      Sweep.NextRow = 0;
    }
  }
  if (Sweep.Column >= Size) {
    Sweep.Column = Size;
    return false;
  }
  const int PanelEnd = std::min(Sweep.Column + SweepPanelOf(pElimination), Size);
  const int Width = std::min(kSweepColumns, PanelEnd - Sweep.TileColumn);
  if (Sweep.TileColumn + Width == PanelEnd) {
    // The next tile's first columns come while this one ends the panel.
    int Next = Sweep.NextRow, NextTileRows[kTileRows];
    PrefetchRowTile(pElimination, NextTileRows, NextUnsweptTile(pElimination, &Next, NextTileRows), Sweep.Column,
                    PanelEnd - Sweep.Column);
  }
  UpdateRowTile(pElimination, {Sweep.FirstIter, 0, Sweep.IterEnd - Sweep.FirstIter}, Sweep.pTileRows, Sweep.TileFound,
                Sweep.TileColumn, Width);
  Sweep.TileColumn += Width;
  if (Sweep.TileColumn == PanelEnd) Sweep.TileFound = 0;
  return true;
}

static void FinishBlockEnd(EliminationRows* pElimination) {
  while (AdvanceBlockEnd(pElimination)) {
  }
}

// The end of the block FirstIter ... IterEnd-1: its update of its group's
// columns right of it, and at a group's end the group's update of the
// columns right of the group, or when spread, of the next group's columns
// only, the rest left to AdvanceBlockEnd.
static void EndBlock(EliminationRows* pElimination, int FirstIter, int IterEnd) {
  const int Size = pElimination->Size;
  UpdateGroupColumns(pElimination, FirstIter, IterEnd);
  if (!EndsGroup(pElimination, IterEnd - 1)) return;
  const int GroupStart = BoundsOf(pElimination, FirstIter).GroupStart;
  if (pElimination->Schedule == kBlockEndGrouped) {
    UpdateColumnsRightOfGroup(pElimination, GroupStart, IterEnd, Size);
    return;
  }
  // The next group runs in the work memory of the one before this.
  FinishBlockEnd(pElimination);
  UpdateColumnsRightOfGroup(pElimination, GroupStart, IterEnd, NextGroupEnd(pElimination, GroupStart));
  pElimination->Sweep = TrailingSweep{
      GroupStart, IterEnd, NextGroupEnd(pElimination, GroupStart), 0, pElimination->RemainingCount, 0, 0, {}};
  std::copy(pElimination->pRemaining, pElimination->pRemaining + pElimination->RemainingCount, pElimination->pUnswept);
}

void TakeInPivotRow(EliminationRows* pElimination, int Iter, const double* pPivotRow, double PivotRhs) {
  const int Size = pElimination->Size;
  const StepBounds Bounds = BoundsOf(pElimination, Iter);
  const int Slot = Iter - Bounds.GroupStart;
  // The step ends at a multiple of kPackedColumns from the group's start, or
  // at the last column. The pivot row is packed right of its group at the
  // group's end; a stripe's stays for then in its slot, where it came.
  PackPivotRow(pElimination, Bounds.GroupStart, Slot, pPivotRow, Bounds.StepEnd, Bounds.GroupEnd);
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

void TakeInOwnPivotRow(EliminationRows* pElimination, int Iter, int PivotPos) {
  TakeInPivotRow(pElimination, Iter, RowOf(pElimination, PivotPos), pElimination->pRhs[PivotPos]);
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
