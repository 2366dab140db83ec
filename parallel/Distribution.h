#ifndef GAUSS_DISTRIBUTION_H
#define GAUSS_DISTRIBUTION_H

// Rows of a stripe that one hand-over to the root carries: as many as fit in
// TraceChunkElements doubles (512 KiB), at least one. The root never holds
// more than one chunk of another stripe.
constexpr int TraceChunkElements = 1 << 16;
int TraceChunkRows(int Size);

// Prints the distribution trace on the root: its initial system, then each
// other rank's stripe and right-hand side in rank order, which that rank
// hands to the root in its turn. Collective; pMatrix and pVector are read on
// the root only.
void ShowDistribution(double* pMatrix, double* pVector, double* pProcRows, double* pProcVector, int Size, int RowNum);

// Prints the gathered solution (by global row) in the order of the
// unknowns, x_0 first, on one line left open. Root only.
void OutputSolution(double* pResult, int Size);

#endif
