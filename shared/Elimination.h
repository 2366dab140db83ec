#ifndef GAUSS_ELIMINATION_H
#define GAUSS_ELIMINATION_H

// Row operations of Gaussian elimination without row exchanges, on a set of
// rows (the whole matrix, or one process's stripe) stored row-major with
// Size columns. pIterOfRow[r] is the iteration at which row r served as
// pivot, -1 while it has not.

// The pivot candidate in column Iter among the rows not yet served: the one
// of largest magnitude, the lowest index among equals; 0.0 never qualifies.
// Returns its index, or -1 when there is none; *pMagnitude gets its
// magnitude, 0.0 when there is none.
int FindPivotRow(const double* pRows, const int* pIterOfRow, int RowCount, int Size, int Iter, double* pMagnitude);

// Eliminates column Iter from every row not yet served, with the pivot row
// pPivotRow (Size entries) and its right-hand side PivotRhs: each entry from
// column Iter on, and the right-hand side, receive one
// fma(-multiplier, pivot entry, entry), multiplier = A(r, Iter) / pivot.
void EliminateRows(double* pRows, double* pRhs, const int* pIterOfRow, int RowCount, int Size, int Iter,
                   const double* pPivotRow, double PivotRhs);

#endif
