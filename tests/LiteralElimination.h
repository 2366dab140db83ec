#ifndef GAUSS_LITERAL_ELIMINATION_H
#define GAUSS_LITERAL_ELIMINATION_H

// The reference: every optimised path (the serial solve, the block
// elimination on one set of rows and on stripes, both programs' whole output)
// is checked against it bit for bit. Elimination with partial pivoting
// written out one column at a time, as plainly as it can be read: every
// update a rounded product and then a rounded difference, rows never moved,
// no blocking, no work memory.
// Fills pRowOfIter and pIterOfRow (Size ints each) and pResult[k] = x_k, and
// leaves pMatrix and pVector as the serial solve does (consumed coefficients
// cleared). Returns -1, or the first column without a pivot, where it stops.
int SolveLiteral(double* pMatrix, double* pVector, double* pResult, int Size, int* pRowOfIter, int* pIterOfRow);

// The forward half of SolveLiteral alone: pMatrix and pVector are left as the
// elimination reduced them, up to the column without a pivot if there is
// one, whose index it returns (-1 otherwise).
int EliminateLiteral(double* pMatrix, double* pVector, int Size, int* pRowOfIter, int* pIterOfRow);

#endif
