#ifndef GAUSS_FIND_PIVOT_ROW_H
#define GAUSS_FIND_PIVOT_ROW_H

// The pivot rule on a set of rows (the whole matrix, or one process's
// stripe) stored row-major with Size columns; pIterOfRow[r] is the iteration
// at which row r served as pivot, -1 while it has not.

// The pivot candidate in column Iter among the rows not yet served: the one
// of largest magnitude, the lowest index among equals; 0.0 never qualifies.
// Returns its index, or -1 when there is none; *pMagnitude gets its
// magnitude, 0.0 when there is none.
int FindPivotRow(const double* pRows, const int* pIterOfRow, int RowCount, int Size, int Iter, double* pMagnitude);

#endif
