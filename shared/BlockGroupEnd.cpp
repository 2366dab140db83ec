// The ends of blocks and groups: the block's update of its group's columns,
// and at a group's end its pivot rows completed and packed, then its update
// of the columns right of it.

#include "BlockEliminationParts.h"

// The update of the block's iterations FirstIter ... IterEnd-1 on its
// columns and its group's columns right of it that lack them, in the
// remaining rows.
void UpdateGroupColumns(EliminationRows* pElimination, int FirstIter, int IterEnd) {
  if (IterEnd == FirstIter) return;
  const StepBounds Bounds = BoundsOf(pElimination, IterEnd - 1);
  UpdateRemainingRows(pElimination, {Bounds.GroupStart, FirstIter - Bounds.GroupStart, IterEnd - Bounds.GroupStart},
                      FirstColumnBehind(Bounds, IterEnd - 1), Bounds.GroupEnd);
}

// Packs columns FirstColumn ... EndColumn-1 of pPivotRow, the pivot row of
// the group's iteration GroupStart + Slot, FirstColumn - GroupStart a
// multiple of kPackedColumns.
void PackPivotRow(EliminationRows* pElimination, int GroupStart, int Slot, const double* pPivotRow, int FirstColumn,
                  int EndColumn) {
  double* pWork = WorkOf(pElimination, GroupStart);
  for (int j = FirstColumn; j < EndColumn; j += kPackedColumns)
    CopyShort(pPivotRow + j, std::min(kPackedColumns, EndColumn - j),
              PackedAt(pElimination, pWork, Slot, j - GroupStart));
}

// Gives the pivot rows of the group's iterations GroupStart ... IterEnd-1,
// complete up to GroupEnd, the group's iterations before their own on the
// columns from GroupEnd on, and packs them there. The row of the group's
// iteration GroupStart + Slot starts at ppRows[Slot], its multiplier of
// iteration GroupStart + t at ppMultipliers[Slot][t]. Panel by panel of
// columns, a tile of rows takes the iterations of the rows before the tile
// together, then each row the iterations of the tile's rows before it.
static void CompleteGroupPivotRows(EliminationRows* pElimination, int GroupStart, int IterEnd, int GroupEnd,
                                   double* const* ppRows, const double* const* ppMultipliers) {
  const int Size = pElimination->Size;
  for (int Column = GroupEnd; Column < Size; Column += kCompletionColumns) {
    const int Width = std::min(kCompletionColumns, Size - Column);
    for (int TileSlot = 0; TileSlot < IterEnd - GroupStart; TileSlot += pElimination->TileRows) {
      const int Found = std::min(pElimination->TileRows, IterEnd - GroupStart - TileSlot);
      if (TileSlot > 0)
        UpdateTile(pElimination, {GroupStart, 0, TileSlot}, ppRows + TileSlot, ppMultipliers + TileSlot, Found, Column,
                   Width);
      for (int Slot = TileSlot; Slot < TileSlot + Found; Slot++) {
        if (Slot > TileSlot)
          UpdateTile(pElimination, {GroupStart, TileSlot, Slot}, ppRows + Slot, ppMultipliers + Slot, 1, Column, Width);
        PackPivotRow(pElimination, GroupStart, Slot, ppRows[Slot], Column, Column + Width);
      }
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
void UpdateColumnsRightOfGroup(EliminationRows* pElimination, int GroupStart, int IterEnd, int EndColumn) {
  if (IterEnd == GroupStart) return;
  const int GroupEnd = BoundsOf(pElimination, GroupStart).GroupEnd;
  CompleteGroupPivots(pElimination, GroupStart, IterEnd, GroupEnd);
  UpdateRemainingRowsOfGroup(pElimination, GroupStart, IterEnd, GroupEnd, EndColumn);
}
