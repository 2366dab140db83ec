#ifndef GAUSS_DISTRIBUTION_H
#define GAUSS_DISTRIBUTION_H

// Prints the distribution trace on the root: its initial system, then each
// other rank's stripe and right-hand side in rank order. Every process
// formats a share of each part's rows, which the part's holder hands out,
// and the root writes the text. Collective; pMatrix and pVector are read on
// the root only. Returns false, alike on every process, when a process
// lacked the memory for it, having said so.
bool ShowDistribution(double* pMatrix, double* pVector, double* pProcRows, double* pProcVector, int Size, int RowNum);

// Bytes that the trace and the solution's output allocate on rank Rank.
double TraceBytes(int Size, int Rank);

// Prints the gathered solution (by global row) in the order of the
// unknowns, x_0 first, on one line left open. Root only.
void OutputSolution(double* pResult, int Size);

#endif
