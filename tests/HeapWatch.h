#ifndef GAUSS_HEAP_WATCH_H
#define GAUSS_HEAP_WATCH_H

// A watch on the heap that takes the place of the global operator new and
// delete, in every form: linked into a program, or preloaded into one. It
// counts the bytes asked for, so that what a routine allocates can be set
// beside what the routine says it allocates; malloc is not counted (MPI's
// and the BLAS's own memory). One thread allocates, so plain counters do.
//
// Preloaded with GAUSS_HEAP_REPORT naming a directory, a process writes its
// peak and its total there when it exits, in decimal bytes on one line, in a
// file named after the value of the variable that GAUSS_HEAP_RANK_VARIABLE
// names (its rank), or "process" without one.

// Bytes obtained and not yet released, and the highest such count since the
// last ResetHeapPeak: what a routine allocates for itself is the peak during
// it less the count before it.
long long HeapInUse();
long long HeapPeak();
void ResetHeapPeak();

// Bytes of every allocation since the program started, released or not.
long long HeapTotal();

#endif
