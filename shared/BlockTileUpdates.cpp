// Delayed updates on tiles of rows through the tile kernel: the way every
// update of the engine but the panel's reaches the rows.

#include "BlockEliminationParts.h"

// Columns Column ... Column+Width-1 of Found rows receive Updates: row i
// starts at ppRows[i], its multiplier of the group's iteration
// GroupStart + Slot is ppMultipliers[i][Slot].
void UpdateTile(EliminationRows* pElimination, const BlockUpdates& Updates, double* const* ppRows,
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
void UpdateRowTile(EliminationRows* pElimination, const BlockUpdates& Updates, const int* pTileRows, int Found,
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
void UpdateOneRow(EliminationRows* pElimination, const BlockUpdates& Updates, int Row, int FirstColumn, int EndColumn) {
  if (Updates.EndSlot > Updates.FirstSlot && EndColumn > FirstColumn)
    UpdateRowTile(pElimination, Updates, &Row, 1, FirstColumn, EndColumn - FirstColumn);
}

// Collects up to a tile (TileRows) of the Count rows of pRows (ascending) from row
// *pNextRow on into pTileRows, and moves *pNextRow past them (to RowCount
// when fewer were left). Returns how many it found.
int NextRowTile(const EliminationRows* pElimination, const int* pRows, int Count, int* pNextRow, int* pTileRows) {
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

// Fetches the first columns from Column on (of Width) of the Found rows of
// pTileRows, a tile that the kernel takes next and whose rows lie elsewhere in
// memory.
void PrefetchRowTile(const EliminationRows* pElimination, const int* pTileRows, int Found, int Column, int Width) {
  for (int i = 0; i < Found; i++)
    for (int j = 0; j < std::min(Width, kPrefetchColumns); j += 8)
      __builtin_prefetch(RowOf(pElimination, pTileRows[i]) + Column + j, 1);
}

// The remaining rows' columns FirstColumn ... EndColumn-1 receive Updates, a
// tile of rows at a time.
void UpdateRemainingRows(EliminationRows* pElimination, const BlockUpdates& Updates, int FirstColumn, int EndColumn) {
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
