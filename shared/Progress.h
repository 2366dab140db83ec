#ifndef GAUSS_PROGRESS_H
#define GAUSS_PROGRESS_H

// A sign of life for long solves: where standard error is a terminal, a solve
// that has run for more than two seconds shows one line there that rewrites
// itself, how much of the elimination is done, the time so far and an
// estimate of what is left; the line is erased when the solve ends. Nothing
// is written elsewhere, and nothing to standard output.

// Starts the clock of a solve of order Size; Shown tells whether this
// process may show the line at all (the root of stripegauss only).
void StartProgress(int Size, bool Shown);

// Called as iteration Iter of the forward elimination begins.
void ShowProgress(int Iter);

// Erases the line, if one was shown.
void EndProgress();

#endif
