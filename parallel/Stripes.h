#ifndef GAUSS_STRIPES_H
#define GAUSS_STRIPES_H

// The stripe partition rule on the program-wide ProcCount: the Size rows
// are cut into contiguous stripes in rank order, rank i taking the rows
// that the lower ranks left divided by ProcCount - i, rounded down.

// The number of rows of rank Rank's stripe.
int StripeLength(int Size, int Rank);

// Fills the program-wide pStripeLen and pStripeStart.
void FillStripeTables(int Size);

// Fills the stripe tables by the partition rule and delivers to every process
// its rows of the root's pMatrix and pVector (null on the other processes).
// RowNum is this process's stripe length; the tables are computed afresh.
// Returns false, alike on every process, when one of them lacked the memory
// for the scatter's tables, having said so.
bool ScatterStripes(double* pMatrix, double* pProcRows, double* pVector, double* pProcVector, int Size, int RowNum);

// The element tables of the matrix scatter, from the stripe tables: rank i
// receives pMatrixCounts[i] doubles starting at pMatrix[pMatrixOffsets[i]].
void FillMatrixTables(int* pMatrixCounts, int* pMatrixOffsets, int Size);

// Collects every process's pProcResult into the root's pResult by global row.
void GatherSolution(double* pProcResult, double* pResult);

// The rank whose stripe holds global row g, and g's index within it; an
// empty stripe is never named.
void LocateRowOwner(int g, int* IterProcRank, int* IterPivotPos);

#endif
