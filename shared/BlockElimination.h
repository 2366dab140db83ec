#ifndef GAUSS_BLOCK_ELIMINATION_H
#define GAUSS_BLOCK_ELIMINATION_H

// Forward elimination with delayed updates on a set of rows (the whole
// matrix, or one process's stripe): pRows holds RowCount rows of Size columns
// row-major, pRhs their right-hand sides, pIterOfRow[r] the iteration at which
// row r served as pivot, -1 while it has not. Rows never move.
//
// The results are those of the elimination one column at a time, bit for
// bit: at iteration Iter every remaining row r gets f = A(r, Iter) / pivot
// and A(r, j) = A(r, j) - f * P(j) for j >= Iter, b(r) = b(r) - f * Pb, the
// product rounded before the subtraction. What fixes the bits is the sequence
// of updates each entry receives, in ascending iteration order, and blocking
// keeps that sequence:
// - the iterations form blocks of kEliminationBlock, and blocks form panel
//   steps of a few iterations; at each iteration only the step's own columns
//   and the right-hand sides of the remaining rows are updated, so each pivot
//   search sees its column up to date, and each row's multiplier is kept; the
//   block's columns right of the step receive the step's updates at its end;
// - a new pivot row is completed (its columns right of the step get the
//   earlier iterations of the step, those right of the block the earlier
//   iterations of the block) before it is used, and its part right of the
//   step is packed;
// - at the end of the block its updates reach the columns right of the block
//   of the rows still remaining, tile by tile (UpdateTrailingTile). Rows that
//   served within the block are complete already and are left out.
//
// A driver makes these calls at iteration Iter, around its own choice of the
// pivot (a stripe driver's collectives are marked *):
//
//   PivotPos = FindPivotRow(pRows, pIterOfRow, RowCount, Size, Iter, &Magnitude);
//   * MPI_Allreduce(MAXLOC) of the candidates; if no process has one, every
//     process calls UpdateTrailingColumns(..., BlockStart(Iter), Iter) and stops
//   owner: pIterOfRow[PivotPos] = Iter;
//          CompletePivotRow(pRows, pWork, RowCount, Size, Iter, PivotPos);
//          copies the row (now exactly the one-column-at-a-time row) and its
//          right-hand side into the pivot buffer
//   * MPI_Bcast of the pivot's row index, MPI_Bcast of the pivot buffer
//   TakeInPivotRow(pRows, pRhs, pIterOfRow, pWork, RowCount, Size, Iter, pPivotRow, PivotRhs);
//   if (EndsBlock(Iter, Size))
//     UpdateTrailingColumns(pRows, pIterOfRow, pWork, RowCount, Size, BlockStart(Iter), Iter + 1);
//
// The serial driver passes the matrix row itself as pPivotRow. pWork has
// EliminationWorkLength(RowCount, Size) doubles and carries the block's state
// from one call to the next; it needs no initial content.

// Iterations per block. The end-of-block update makes 2 * kEliminationBlock
// flops per matrix entry that it loads and stores; with its prefetch it ran
// about 5% slower at 64 than at 128 here, while the work that a block adds
// (completing each pivot row, the panel steps) doubles from 64 to 128. The
// serial solve at order 4000 and four stripes at order 8000 were as fast at 64
// as at 128, and faster below order 2000.
constexpr int kEliminationBlock = 64;

// Columns of the packed pivot rows that one sweep of the end-of-block update
// covers: kEliminationBlock x kColumnPanel doubles (256 KiB) stay in the
// core's level-2 cache (512 KiB to 1 MiB on the machines here) beside the
// rows' own lines while every row tile passes over them.
constexpr int kColumnPanel = 512;

// Iterations per panel step. Within a block only the panel step's own columns
// are updated at every iteration (one SIMD vector per row, which stays in
// cache for the next pivot search); the block's other columns receive each
// panel step's updates at once, through the same tile kernel.
constexpr int kPanelStep = 8;
static_assert(kEliminationBlock % kPanelStep == 0, "panel steps tile the block");

// Columns of one tile of a trailing sweep: 8 rows x 256 columns x 64
// iterations is about 0.26 Mflop, short enough that a driver that polls its
// messages between tiles answers them without much delay.
constexpr int kSweepColumns = 256;

// What a solve returns when it could not allocate its memory, in place of
// -1 (solved) or the column without a pivot.
constexpr int kSolveLackedMemory = -2;

// Doubles of work memory for RowCount rows of Size columns: the multipliers
// (RowCount x kEliminationBlock), again packed for the kernel, and the packed
// pivot rows (kEliminationBlock x Size).
int EliminationWorkLength(int RowCount, int Size);

// The first iteration of the block of Iter.
int BlockStart(int Iter);

// True when Iter is the last iteration of its block.
bool EndsBlock(int Iter, int Size);

// Brings row PivotPos, chosen at iteration Iter, up to date: its columns
// right of the panel step receive the updates that they still lack from
// iterations before Iter. Its step's columns and right-hand side are up to
// date already.
void CompletePivotRow(double* pRows, double* pWork, int RowCount, int Size, int Iter, int PivotPos);

// Takes in the (complete) pivot row of iteration Iter, pPivotRow (Size
// entries) with right-hand side PivotRhs: packs its part right of the panel
// step, and for every remaining row stores the multiplier A(r, Iter) / pivot
// and updates the row's step columns from Iter on and its right-hand side (at
// the step's last iteration also the rest of the block's columns). The
// pivot row must already be marked in pIterOfRow unless it lies elsewhere
// (another stripe).
void TakeInPivotRow(double* pRows, double* pRhs, const int* pIterOfRow, double* pWork, int RowCount, int Size, int Iter,
                    const double* pPivotRow, double PivotRhs);

// Applies the updates of iterations FirstIter ... IterEnd-1, taken in since
// the block began at FirstIter, to the columns right of the block of the
// remaining rows. Nothing when IterEnd == FirstIter.
void UpdateTrailingColumns(double* pRows, const int* pIterOfRow, double* pWork, int RowCount, int Size, int FirstIter,
                           int IterEnd);

// A stripe driver may spread the end-of-block update over the next block,
// into the time that it would spend waiting for its peers. At the end of the
// block (at Iter, BlockStart(Iter), Iter + 1 as above) it brings only the
// next block's columns up to date (UpdateNextBlockColumns), and starts a
// sweep of the block's updates over the columns right of those
// (StartTrailingSweep); the next block then runs in a second work memory,
// while AdvanceTrailingSweep, with this block's work memory, updates one
// tile of remaining rows at a time. Each pivot row chosen meanwhile first
// receives what the sweep has not given it yet (CatchUpSweptRow, before
// CompletePivotRow); the sweep must be over before the next block's own
// end-of-block update. Every entry still receives its updates in ascending
// iteration order.
struct TrailingSweep {
  int FirstIter;  // the swept block's first iteration
  int IterEnd;    // one past its last one
  int Column;     // first column of the panel being swept; Size when done
  int NextRow;    // the panel is done in the remaining rows before this one
};

// The end-of-block update (as UpdateTrailingColumns) restricted to the
// columns of the next block.
void UpdateNextBlockColumns(double* pRows, const int* pIterOfRow, double* pWork, int RowCount, int Size, int FirstIter,
                            int IterEnd);

// The rest of that update, still to do: the columns right of the next block.
// Lays out the block's multipliers in pWork for the sweep.
void StartTrailingSweep(TrailingSweep* pSweep, double* pWork, int RowCount, int Size, int FirstIter, int IterEnd);

// Updates one tile of the sweep's remaining rows over one panel of columns.
// Returns false, having done nothing, when the sweep is over.
bool AdvanceTrailingSweep(TrailingSweep* pSweep, double* pRows, const int* pIterOfRow, double* pWork, int RowCount,
                          int Size);

// Gives row RowPos, a remaining row about to serve as pivot, the sweep's
// updates on the columns that the sweep has not reached in it.
void CatchUpSweptRow(const TrailingSweep& Sweep, double* pRows, double* pWork, int RowCount, int Size, int RowPos);

#endif
