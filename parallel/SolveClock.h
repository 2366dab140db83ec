#ifndef GAUSS_SOLVE_CLOCK_H
#define GAUSS_SOLVE_CLOCK_H

// Where a stripe solve spends its time on each process. The parallel bench
// builds the solve with GAUSS_SOLVE_CLOCK and defines EndSolvePart; in the
// programs the marks are empty and compile to nothing.

enum SolvePart {
  PART_PIVOT_SEARCH,    // the local pivot search (and the progress line)
  PART_REDUCE_WAIT,     // inside the reduction of the pivot candidates
  PART_COMPLETION,      // the owner's completion and copy of the pivot row
  PART_ROW_WAIT,        // inside the broadcasts of the pivot's row index and row
  PART_PANEL_UPDATE,    // taking in the pivot row: multipliers, panel-step updates
  PART_BLOCK_END,       // the end-of-block update, also where swept during waits
  PART_SUBSTITUTION,    // back substitution's own arithmetic
  PART_RESULT_WAIT,     // inside back substitution's broadcasts
  SOLVE_PART_COUNT
};

#ifdef GAUSS_SOLVE_CLOCK
// The time since the previous mark goes to Part.
void EndSolvePart(SolvePart Part);
#else
inline void EndSolvePart(SolvePart) {}
#endif

#endif
