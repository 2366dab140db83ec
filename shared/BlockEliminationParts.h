#ifndef GAUSS_BLOCK_ELIMINATION_PARTS_H
#define GAUSS_BLOCK_ELIMINATION_PARTS_H

// What the block elimination's rooms share, for them alone: the layout of
// the work memory and the panel, the bounds of an iteration's step, block
// and group, and the operations that one room calls in another.

#include <algorithm>
#include <cstdint>

#include "BlockElimination.h"
#include "BlockEliminationTuning.h"
#include "UpdateTrailingTile.h"

static_assert(kPanelStep % kPackedColumns == 0 && kColumnPanel % kPackedColumns == 0,
              "every update starts at the edge of a strip of packed columns");

// Columns of the next row tile that the updates fetch ahead: its first
// tiles, up to where the kernel's own fetching ahead along the rows begins.
constexpr int kPrefetchColumns = kPrefetchAhead;

inline int GroupLength(const EliminationRows* pElimination) { return pElimination->GroupBlocks * kEliminationBlock; }

// Work memory layout, from a 64-byte boundary, for the group whose first
// iteration is GroupStart, of Group iterations: the multipliers, row r's of
// iteration GroupStart + t at r * Group + t, so that a tile of rows reads
// each row's as one stream; the packed pivot rows in strips of
// kPackedColumns columns: column j of the pivot row of iteration
// GroupStart + t at (c / kPackedColumns) * StripStride + t * kPackedColumns +
// c % kPackedColumns with c = j - GroupStart and StripStride = Group *
// kPackedColumns, so that the kernel reads each strip as one stream.
inline int StripStrideOf(const EliminationRows* pElimination) { return GroupLength(pElimination) * kPackedColumns; }

inline long long WorkLength(int RowCount, int Size, int Group) {
  const long long Strips = (Size + kPackedColumns - 1) / kPackedColumns;
  return 8 + static_cast<long long>(RowCount) * Group + Strips * Group * kPackedColumns;
}

// The work memory from its first 64-byte boundary, so that each row's
// multipliers of a panel step fill one cache line.
inline double* AlignedStart(const double* pWork) {
  return reinterpret_cast<double*>((reinterpret_cast<uintptr_t>(pWork) + 63) / 64 * 64);
}

inline double* MultipliersOf(const EliminationRows* pElimination, double* pWork, int Row) {
  return AlignedStart(pWork) + static_cast<long long>(Row) * GroupLength(pElimination);
}

// Where the packed pivot row of the group's iteration GroupStart + Slot
// holds column GroupStart + Offset, Offset a multiple of kPackedColumns.
inline double* PackedAt(const EliminationRows* pElimination, const double* pWork, int Slot, int Offset) {
  return AlignedStart(pWork) + static_cast<long long>(pElimination->RowCount) * GroupLength(pElimination) +
         static_cast<long long>(Offset / kPackedColumns) * StripStrideOf(pElimination) + Slot * kPackedColumns;
}

inline bool EndsGroup(const EliminationRows* pElimination, int Iter) {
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

inline StepBounds BoundsOf(const EliminationRows* pElimination, int Iter) {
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

inline double* RowOf(const EliminationRows* pElimination, int Row) {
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

inline double* PanelColumnOf(const EliminationRows* pElimination, int Column) {
  return pElimination->pPanel + static_cast<long long>(Column) * pElimination->RowCount;
}

inline double* PanelMultipliersOf(const EliminationRows* pElimination, int Slot) {
  return PanelColumnOf(pElimination, kPanelStep + Slot);
}

// The rows from the first remaining one to the last, which the panel's
// loops along whole columns cover.
struct RowRange {
  int First;
  int End;
};

inline RowRange RemainingRange(const EliminationRows* pElimination) {
  const int Count = pElimination->RemainingCount;
  return Count == 0 ? RowRange{0, 0} : RowRange{pElimination->pRemaining[0], pElimination->pRemaining[Count - 1] + 1};
}

// The work memory of the group of Iter.
inline double* WorkOf(const EliminationRows* pElimination, int Iter) {
  return pElimination->ppWork[pElimination->Schedule == kBlockEndSpread ? Iter / GroupLength(pElimination) % 2 : 0];
}

// Copies Count (at most kPanelStep) values: a call of memmove costs more.
template <typename Value>
inline void CopyShort(const Value* pFrom, int Count, Value* pTo) {
  for (int i = 0; i < Count; i++) pTo[i] = pFrom[i];
}

// Updates that rows receive together: the iterations GroupStart + Slot for
// Slot = FirstSlot ... EndSlot-1 of the group that starts at GroupStart.
struct BlockUpdates {
  int GroupStart;
  int FirstSlot;
  int EndSlot;
};

// The first column right of the group after the one that starts at GroupStart.
inline int NextGroupEnd(const EliminationRows* pElimination, int GroupStart) {
  return std::min(GroupStart + 2 * GroupLength(pElimination), pElimination->Size);
}

// Takes Row out of the Count rows of pRows, ascending, if it is there.
inline void RemoveRow(int* pRows, int* pCount, int Row) {
  int* pEnd = pRows + *pCount;
  int* pRow = std::lower_bound(pRows, pEnd, Row);
  if (pRow == pEnd || *pRow != Row) return;
  for (; pRow + 1 < pEnd; pRow++) *pRow = pRow[1];
  --*pCount;
}

// Columns of a group's pivot rows that their completion covers at a time:
// the panel's packed rows (at most 256 x 264 doubles, 0.5 MiB), which each
// later tile of the group's rows reads again, stay in the level-2 cache.
// Across the whole width they came from main memory for every tile, which
// cost most where many stripes complete their copies at once.
constexpr int kCompletionColumns = kSweepColumns;
static_assert(kCompletionColumns % kPackedColumns == 0, "a completion panel packs whole strips");

// Columns of a panel of a spread update: a tile of rows takes its tiles of
// kSweepColumns along the panel one after the other, so that its
// multipliers, as many for each row as the group has iterations, come from
// memory once a panel, and cost a quarter of what the rows do whatever the
// group's length; the group's packed pivot rows of the panel (at most 256 x
// 1056 doubles, 2.1 MiB) come from the caches.
inline int SweepPanelOf(const EliminationRows* pElimination) { return pElimination->GroupBlocks * kSweepColumns; }

// Whether a stripe's pivot rows of the group at GroupStart go out without
// the spread update of the group before: from the third group on, their
// buffers have room left of that group's multipliers to say where it stops.
inline bool CarriesSweepEdge(const EliminationRows* pElimination, int GroupStart) {
  return pElimination->Schedule == kBlockEndSpread && GroupStart > GroupLength(pElimination);
}

// The first column of the block that lacks its iterations when the step
// of iteration Iter is done or stops after Iter: at a step's end within the
// block, the next step's columns got them.
inline int FirstColumnBehind(const StepBounds& Bounds, int Iter) {
  return Iter + 1 == Bounds.StepEnd ? std::min(Bounds.StepEnd + kPanelStep, Bounds.BlockEnd) : Bounds.StepEnd;
}

// The panel (BlockPanel.cpp).
// The step's columns from StepStart on, of the remaining rows, from the rows
// into the panel.
void LoadPanel(EliminationRows* pElimination, int StepStart);
// Row Row's line of the panel of the step Bounds back into the row (the
// step's columns) and into the work memory pWork (its first MultiplierCount
// multipliers).
void StorePanelLine(EliminationRows* pElimination, const StepBounds& Bounds, double* pWork, int Row,
                    int MultiplierCount);
// The step of iteration Iter, done: its columns from the panel back into the
// remaining rows, its multipliers into the work memory.
void StorePanel(EliminationRows* pElimination, int Iter);

// The updates of tiles of rows (BlockTileUpdates.cpp).
// Columns Column ... Column+Width-1 of Found rows receive Updates: row i
// starts at ppRows[i], its multiplier of the group's iteration
// GroupStart + Slot is ppMultipliers[i][Slot].
void UpdateTile(EliminationRows* pElimination, const BlockUpdates& Updates, double* const* ppRows,
                const double* const* ppMultipliers, int Found, int Column, int Width);
// Columns Column ... Column+Width-1 of the Found rows of pTileRows receive
// Updates.
void UpdateRowTile(EliminationRows* pElimination, const BlockUpdates& Updates, const int* pTileRows, int Found,
                   int Column, int Width);
// Row Row's columns FirstColumn ... EndColumn-1 receive Updates.
void UpdateOneRow(EliminationRows* pElimination, const BlockUpdates& Updates, int Row, int FirstColumn, int EndColumn);
// Collects up to a tile (TileRows) of the Count rows of pRows (ascending) from row
// *pNextRow on into pTileRows, and moves *pNextRow past them (to RowCount
// when fewer were left). Returns how many it found.
int NextRowTile(const EliminationRows* pElimination, const int* pRows, int Count, int* pNextRow, int* pTileRows);
// Fetches the first columns from Column on (of Width) of the Found rows of
// pTileRows, a tile that the kernel takes next and whose rows lie elsewhere in
// memory.
void PrefetchRowTile(const EliminationRows* pElimination, const int* pTileRows, int Found, int Column, int Width);
// The remaining rows' columns FirstColumn ... EndColumn-1 receive Updates, a
// tile of rows at a time.
void UpdateRemainingRows(EliminationRows* pElimination, const BlockUpdates& Updates, int FirstColumn, int EndColumn);

// The ends of blocks and groups (BlockGroupEnd.cpp).
// The update of the block's iterations FirstIter ... IterEnd-1 on its
// columns and its group's columns right of it that lack them, in the
// remaining rows.
void UpdateGroupColumns(EliminationRows* pElimination, int FirstIter, int IterEnd);
// Packs columns FirstColumn ... EndColumn-1 of pPivotRow, the pivot row of
// the group's iteration GroupStart + Slot, FirstColumn - GroupStart a
// multiple of kPackedColumns.
void PackPivotRow(EliminationRows* pElimination, int GroupStart, int Slot, const double* pPivotRow, int FirstColumn,
                  int EndColumn);
// The update of the group's iterations GroupStart ... IterEnd-1 on the
// columns from the group's end up to EndColumn, in the remaining rows, and
// first on all the columns right of the group in the group's pivot rows.
void UpdateColumnsRightOfGroup(EliminationRows* pElimination, int GroupStart, int IterEnd, int EndColumn);

// The spread sweep (BlockSpreadSweep.cpp).
// Takes row Row, a remaining row, out of the spread update's rows, and
// returns the first column that the update has not reached in it (Size when
// it has reached them all), a multiple of kSweepColumns from where the
// update starts.
int LeaveSweep(EliminationRows* pElimination, int Row);
void FinishBlockEnd(EliminationRows* pElimination);

#endif
