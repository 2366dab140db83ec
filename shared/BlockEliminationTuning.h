#ifndef GAUSS_BLOCK_ELIMINATION_TUNING_H
#define GAUSS_BLOCK_ELIMINATION_TUNING_H

// The block elimination's shape: the engine's own, which both drivers read
// too (the serial solve and its set-up pass kGroupBlocks, the stripes size
// their groups from kEliminationBlock and kGroupBlocks and count their block
// ends, the progress line waits for a few groups' steps in its time before it
// fits one), and which the tests and benches use to reach its edges; and two ways
// into the engine for the solve bench alone, which times a group's end
// apart (bench/results.md has the measurements behind the values).

// Iterations per block. The end-of-block update makes 2 * kEliminationBlock
// flops per matrix entry that it loads and stores, while the work that a
// block adds (completing each pivot row, the panel steps) grows with it.
constexpr int kEliminationBlock = 64;

// Blocks per group when the rows are the whole system: at 2 * 256 flops per
// entry loaded and stored, the kernel on rows in memory comes within a few
// per cent of its rate in cache.
constexpr int kGroupBlocks = 4;
constexpr int kGroupIterations = kGroupBlocks * kEliminationBlock;

// Columns of the packed pivot rows that one sweep of an update of the
// remaining rows covers: at a group's end kGroupIterations x kColumnPanel
// doubles (3 MiB), read from the level-3 cache as each row tile passes along
// them; a row tile's multipliers come from main memory once per sweep.
constexpr int kColumnPanel = 1536;

// Iterations per panel step: one cache line of each row in the panel.
constexpr int kPanelStep = 8;
static_assert(kEliminationBlock % kPanelStep == 0, "panel steps tile the block");

// Columns of one tile of a spread end-of-block update: 8 rows x 264 columns
// x 64 iterations is about 0.27 Mflop, short enough that a driver that polls
// its messages between tiles answers them without much delay. 264 is 11 of
// the AVX-512 kernel's tiles of 24 columns (and 33 of AVX2's 8), so that no
// narrower tile finishes each one.
constexpr int kSweepColumns = 264;

struct EliminationRows;

// For the bench that times the engine's update right of a group (the tile
// kernel's sweep over the remaining rows) on rows that it sets up: every
// multiplier and packed pivot-row entry of the work memory of the group at
// GroupStart becomes Value.
void FillGroupWork(EliminationRows* pElimination, int GroupStart, double Value);

// The update of the group's iterations GroupStart ... IterEnd-1 on the
// remaining rows' columns FirstColumn ... EndColumn-1, a tile of rows at a
// time over column panels of kColumnPanel, from the group's work memory, as
// a group's end runs it.
void UpdateRemainingRowsOfGroup(EliminationRows* pElimination, int GroupStart, int IterEnd, int FirstColumn,
                                int EndColumn);

// True when Iter is the last iteration of its block, whose take-in does the
// end-of-block update: for reports of where the time goes.
bool EndsBlock(int Iter, int Size);

#endif
