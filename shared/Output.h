#ifndef GAUSS_OUTPUT_H
#define GAUSS_OUTPUT_H

#include "FormatField.h"

// Both routines print every value as one FormatField field, straight to the
// standard output file descriptor after flushing what printf holds, in
// writes that each end at the end of a line; all of it has been written when
// they return.

// Bytes that the routines allocate for lines of Count common fields.
double OutputBufferBytes(int Count);

// Prints RowCount lines of ColCount fields each; the row stride is ColCount.
void OutputMatrix(const double* pMatrix, int RowCount, int ColCount);

// Prints Count fields on one line, in one write, and leaves the line open.
void OutputVector(const double* pVector, int Count);

#endif
