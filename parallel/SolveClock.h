#ifndef GAUSS_SOLVE_CLOCK_H
#define GAUSS_SOLVE_CLOCK_H

// Where a stripe solve spends its time on each process. The parallel bench
// builds the solve with GAUSS_SOLVE_CLOCK and defines EndSolvePart; in the
// programs the marks are empty and compile to nothing.

enum SolvePart {
  kPivotSearch,   // the local pivot search (and the progress line)
  kReduceWait,    // testing the reduction of the pivot candidates, between tiles of the sweep
  kReduceIdle,    // blocked in that reduction, the sweep done: the critical path's own wait
  kCompletion,    // the owner's catch-up, completion and copy of the pivot row
  kRowWait,       // testing the broadcasts of the pivot's row index and row, between tiles
  kRowIdle,       // blocked in those broadcasts, the sweep done
  kPanelUpdate,   // taking in the pivot row: multipliers, panel-step updates
  kBlockEnd,      // the end-of-block update, also where swept during waits
  kSubstitution,  // back substitution's own arithmetic
  kResultWait,    // inside back substitution's broadcasts
  kSolvePartCount
};

#ifdef GAUSS_SOLVE_CLOCK
// The time since the previous mark goes to Part.
void EndSolvePart(SolvePart Part);
#else
inline void EndSolvePart(SolvePart) {}
#endif

#endif
