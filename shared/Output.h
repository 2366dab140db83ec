#ifndef GAUSS_OUTPUT_H
#define GAUSS_OUTPUT_H

#include "FormatField.h"

// Both routines print every value as one FormatField field, straight to the
// standard output file descriptor after flushing what printf holds, in
// writes that each end at the end of a line; all of it has been written when
// they return. Once a write to standard output has failed they write nothing.

// Prints RowCount lines of ColCount fields each; the row stride is ColCount.
void OutputMatrix(const double* pMatrix, int RowCount, int ColCount);

// Prints Count fields on one line, in one write, and leaves the line open.
void OutputVector(const double* pVector, int Count);

// Makes stdout a stream whose text goes out through the same writes as the
// routines above, so that a failed write of printf's is known with its cause
// too, and buffered as the runtime would buffer it. A closed standard output
// gets a descriptor that refuses writes as a closed one does, so that no file
// or socket opened later takes descriptor 1 and receives the output. SIGXFSZ
// is ignored, so that a write beyond the file-size limit fails (EFBIG). The
// first call in main, before anything is printed.
void StartOutput();

// Flushes what printf holds and returns the error number of the first write
// to standard output that failed, 0 while every write has succeeded.
int CheckOutput();

#endif
