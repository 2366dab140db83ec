#ifndef GAUSS_LITERAL_ELIMINATION_H
#define GAUSS_LITERAL_ELIMINATION_H

// The reference twin of the solvers: elimination with partial pivoting written
// out one column at a time, every update a rounded product and then a rounded
// difference, rows never moved.
// Fills pRowOfIter and pIterOfRow (Size ints each) and pResult[k] = x_k, and
// leaves pMatrix and pVector as the serial solve does (consumed coefficients
// cleared). Returns -1, or the first column without a pivot, where it stops.
int SolveLiteral(double* pMatrix, double* pVector, double* pResult, int Size, int* pRowOfIter, int* pIterOfRow);

// The forward half of SolveLiteral alone: pMatrix and pVector are left as the
// elimination reduced them, up to the column without a pivot if there is
// one, whose index it returns (-1 otherwise).
int EliminateLiteral(double* pMatrix, double* pVector, int Size, int* pRowOfIter, int* pIterOfRow);

#endif
