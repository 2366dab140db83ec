#ifndef GAUSS_SOLVE_OUTCOME_H
#define GAUSS_SOLVE_OUTCOME_H

// What a solve returns: -1 when solved, the column without a pivot where a
// singular system stopped it, or kSolveLackedMemory when it could not
// allocate its memory.
constexpr int kSolveLackedMemory = -2;

#endif
