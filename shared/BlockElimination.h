#ifndef GAUSS_BLOCK_ELIMINATION_H
#define GAUSS_BLOCK_ELIMINATION_H

#include "UpdateTrailingTile.h"

// Forward elimination with delayed updates on a set of rows (the whole
// matrix, or one process's stripe). Rows never move.
//
// The results are those of the elimination one column at a time, bit for
// bit: at iteration Iter every remaining row r gets f = A(r, Iter) / pivot
// and A(r, j) = A(r, j) - f * P(j) for j >= Iter, b(r) = b(r) - f * Pb, the
// product rounded before the subtraction. What fixes the bits is the sequence
// of updates each entry receives, in ascending iteration order, and blocking
// keeps that sequence:
// - the iterations form blocks of kEliminationBlock, and blocks form panel
//   steps of kPanelStep; during a step its columns of every row are held
//   together in a panel, and at each iteration only they and the right-hand
//   sides are updated, so each pivot search sees its column up to date, and
//   each row's multiplier is kept; at a step's end the block's next step's
//   columns receive the block's iterations so far, just before they come
//   into the panel, and the block's columns further right nothing yet;
// - a new pivot row is completed (its columns right of the step get the
//   block's earlier iterations) up to its group's end before it is used,
//   and its part right of the step is packed there;
// - blocks form groups of GroupBlocks; at the end of a block its updates
//   reach its group's columns right of it in the rows still remaining, tile
//   by tile (UpdateTrailingTile). Rows that served within the block are
//   complete already and are left out.
// At a group's end its pivot rows get the group's iterations on the columns
// right of the group, in tiles of rows, and are packed there; then the
// remaining rows get them. A stripe's pivot rows come from every stripe
// (kBlockEndSpread), so each stripe completes its own copies of them
// (PivotRowSlot) and nobody's pivot row waits for that before it is sent,
// nor for the spread update of the group before, which the copies get then
// too where it had not reached the row when it went out;
// when the rows are the whole system (kBlockEndGrouped), they are completed
// in place.
//
// A driver makes these calls at iteration Iter, around its own choice of the
// pivot (a stripe driver's collectives are marked *):
//
//   PivotPos = FindPivotCandidate(&Elimination, Iter, &Magnitude);
//   * the largest of the candidates (MPI_Iallreduce, MPI_MAXLOC)
//   if no row anywhere has a nonzero entry:
//     StopAtSingularColumn(&Elimination, Iter), and the elimination ends
//   owner: CompletePivotRow(&Elimination, Iter, PivotPos), which records
//          the pivot in pIterOfRow and pRowOfIter;
//          a stripe: CopyOutPivotRow(&Elimination, Iter, PivotPos, pPivotRow)
//   * from the owner, a broadcast of pRowOfIter[Iter] (every other stripe's
//     entry) and of pPivotRow from PivotRowStart on (MPI_Ibcast)
//   TakeInPivotRow(&Elimination, Iter, pPivotRow, PivotRhs), or where the
//   rows are the whole system TakeInOwnPivotRow(&Elimination, Iter, PivotPos);
//
// and, while it waits for its peers, AdvanceBlockEnd as often as it likes.

// How the updates due at a block's end are run.
enum BlockEndSchedule {
  // For a stripe: beyond the next block's columns left for AdvanceBlockEnd
  // during the next block (in a second work memory), so that the driver can
  // do them while it waits; a pivot row goes out complete up to its block's
  // end, with its multipliers of the block's earlier iterations, and every
  // stripe completes the rest of its copy at the block's end.
  kBlockEndSpread,
  // The rows are the whole system (every iteration's pivot row is one of
  // them), so nobody reads a pivot row right of its group before the group
  // ends: blocks form groups, as said above.
  kBlockEndGrouped,
};

// Where a spread end-of-block update stands: the update of the block (and
// group) FirstIter ... IterEnd-1 over the columns from Column on, done on the
// panel of columns at Column (SweepPanelOf) in the remaining rows before
// NextRow but the tile's, and in the tile's rows up to TileColumn.
struct TrailingSweep {
  int FirstIter;
  int IterEnd;
  int Column;  // Size when there is nothing left to do
  int NextRow;
  int RowCount;   // of the rows it has not caught up with (pUnswept)
  int TileFound;  // rows of the tile on its way along the panel, 0 between tiles
  int TileColumn;
  int pTileRows[kTileRows];
};

// The rows being eliminated and the engine's state between calls.
struct EliminationRows {
  double* pRows;    // RowCount rows of Size columns, row-major
  double* pRhs;     // their right-hand sides
  int* pIterOfRow;  // the iteration at which each row served as pivot, -1 while it has not
  int* pRowOfIter;  // Size: the global row that served at each iteration (this set writes its own)
  int FirstRow;     // the global index of this set's first row
  int RowCount;
  int Size;
  // The engine's own.
  BlockEndSchedule Schedule;
  int GroupBlocks;     // blocks per group, 1 ... kGroupBlocks
  int TileRows;        // of the kernel's tile, at most kTileRows
  double* ppWork[2];   // a group's multipliers and packed pivot rows; blocks take turns when spread
  double* pPanel;      // the panel step's columns and multipliers, column by column over all RowCount rows
  double* pPivotRows;  // a stripe's: its group's pivot rows as taken in (PivotRowSlot)
  int* pRemaining;     // the rows that have not served, in ascending order
  int RemainingCount;
  int* pUnswept;  // a stripe's: the remaining rows that its spread update has yet to reach, ascending
  TrailingSweep Sweep;
  int OutgoingSweepEdge;  // a stripe's: where its pivot row going out lacks the spread update (CompletePivotRow)
};

// Bytes that StartElimination allocates for RowCount rows of Size columns.
double EliminationBytes(int RowCount, int Size, BlockEndSchedule Schedule, int GroupBlocks);

// Takes the rows, global rows FirstRow ... FirstRow+RowCount-1, of which
// those marked -1 in pIterOfRow remain to serve, and the bookkeeping's other
// half, pRowOfIter, and allocates the work memory, for groups of GroupBlocks
// blocks (1 ... kGroupBlocks; any gives the same bits). Returns false,
// having allocated nothing, when memory is short.
bool StartElimination(EliminationRows* pElimination, double* pRows, double* pRhs, int* pIterOfRow, int* pRowOfIter,
                      int FirstRow, int RowCount, int Size, BlockEndSchedule Schedule, int GroupBlocks);

// Releases the work memory.
void EndElimination(EliminationRows* pElimination);

// The remaining row with the largest magnitude in column Iter, the first of
// equals, and that magnitude in *pMagnitude; -1 and 0.0 when no remaining row
// has a nonzero entry there.
int FindPivotCandidate(const EliminationRows* pElimination, int Iter, double* pMagnitude);

// Marks row PivotPos as the pivot of iteration Iter in both halves of the
// bookkeeping (pIterOfRow[PivotPos] = Iter, pRowOfIter[Iter] = FirstRow +
// PivotPos) and brings it up to date: its columns up to its group's end and
// its right-hand side as the elimination one column at a time leaves them at
// this iteration; the columns beyond get the group's iterations at the
// group's end. A stripe's row, from its third group on, leaves the columns
// beyond that the spread update has not reached in it to the group's end
// too: it goes out with where they start (CopyOutPivotRow).
void CompletePivotRow(EliminationRows* pElimination, int Iter, int PivotPos);

// A stripe's buffer for the pivot row of iteration Iter, Size + 1 entries,
// where it keeps the row until its group's end: the broadcast can fill it.
double* PivotRowSlot(const EliminationRows* pElimination, int Iter);

// What every stripe takes in of the pivot row PivotPos of iteration Iter,
// after CompletePivotRow, into pPivotRow (Size + 1 entries): the row's
// multipliers of its group's earlier iterations in those columns, the row
// from column Iter on, its right-hand side last; from the third group on
// also, in the columns of the group before, the row's multipliers of that
// group's iterations, and just before them the first column right of this
// group that lacks that group's update (Size when none does).
void CopyOutPivotRow(const EliminationRows* pElimination, int Iter, int PivotPos, double* pPivotRow);

// The first entry of pPivotRow that CopyOutPivotRow fills at iteration Iter:
// what every stripe takes in is the buffer from there on, up to its
// right-hand side.
int PivotRowStart(const EliminationRows* pElimination, int Iter);

// Takes in the pivot row of iteration Iter, pPivotRow (Size entries) with
// right-hand side PivotRhs, from this set of rows or (a stripe, in its
// PivotRowSlot as CopyOutPivotRow gives it) another: every remaining row gets its
// multiplier, and whatever updates are due at this iteration (the step's,
// the block's and the group's ends included).
void TakeInPivotRow(EliminationRows* pElimination, int Iter, const double* pPivotRow, double PivotRhs);

// TakeInPivotRow of this set's own row PivotPos, completed.
void TakeInOwnPivotRow(EliminationRows* pElimination, int Iter, int PivotPos);

// Does one tile of a spread end-of-block update. Returns false, having done
// nothing, when none is left.
bool AdvanceBlockEnd(EliminationRows* pElimination);

// No row anywhere has a nonzero entry in column Iter: leaves the rows as the
// elimination one column at a time leaves them there.
void StopAtSingularColumn(EliminationRows* pElimination, int Iter);

#endif
