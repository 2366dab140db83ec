#ifndef GAUSS_DISTRIBUTION_H
#define GAUSS_DISTRIBUTION_H

// Prints the distribution trace on the root: its initial system, then each
// other rank's stripe and right-hand side in rank order, which that rank
// hands to the root in its turn. Collective; pMatrix and pVector are read on
// the root only.
void ShowDistribution(double* pMatrix, double* pVector, double* pProcRows, double* pProcVector, int Size, int RowNum);

// Prints the gathered solution (by global row) in the order of the
// unknowns, x_0 first, on one line left open. Root only.
void OutputSolution(double* pResult, int Size);

#endif
