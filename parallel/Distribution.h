#ifndef GAUSS_DISTRIBUTION_H
#define GAUSS_DISTRIBUTION_H

// Prints the distribution trace on the root: its initial system, then each
// other rank's stripe and right-hand side in rank order, which that rank
// hands to the root in its turn. Collective; pMatrix and pVector are read on
// the root only. Returns false, alike on every process, when the root
// lacked the memory for it, having said so.
bool ShowDistribution(double* pMatrix, double* pVector, double* pProcRows, double* pProcVector, int Size, int RowNum);

// Bytes that the trace and the solution's output allocate on the root.
double TraceBytes(int Size);

// Prints the gathered solution (by global row) in the order of the
// unknowns, x_0 first, on one line left open. Root only.
void OutputSolution(double* pResult, int Size);

#endif
