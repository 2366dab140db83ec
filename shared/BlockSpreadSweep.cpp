// A stripe's spread end-of-block update, a tile at a time while the driver
// waits for its peers.

#include "BlockEliminationParts.h"

// Takes row Row, a remaining row, out of the spread update's rows, and
// returns the first column that the update has not reached in it (Size when
// it has reached them all), a multiple of kSweepColumns from where the
// update starts.
int LeaveSweep(EliminationRows* pElimination, int Row) {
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

static int NextUnsweptTile(const EliminationRows* pElimination, int* pNextRow, int* pTileRows) {
  return NextRowTile(pElimination, pElimination->pUnswept, pElimination->Sweep.RowCount, pNextRow, pTileRows);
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

void FinishBlockEnd(EliminationRows* pElimination) {
  while (AdvanceBlockEnd(pElimination)) {
  }
}
