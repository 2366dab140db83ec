#ifndef GAUSS_SERIAL_SOLVE_H
#define GAUSS_SERIAL_SOLVE_H

#include "BlockElimination.h"
#include "SolveOutcome.h"

// Pivot bookkeeping of the serial solve, valid only inside SolveSerial:
// pRowOfIter[k] is the pivot row of iteration k, pIterOfRow[r] the iteration
// at which row r served, -1 while it has not (kept by the engine).
extern int* pRowOfIter;
extern int* pIterOfRow;

// Solves pMatrix * x = pVector in place by elimination with partial pivoting,
// rows never moved, and stores x_k in pResult[k]. Returns -1, or the first
// column in which no row was left with a nonzero entry (a singular system;
// pResult is then not written), or kSolveLackedMemory when its memory could
// not be allocated.
int SolveSerial(double* pMatrix, double* pVector, double* pResult, int Size);

// Forward elimination over all columns; returns -1, the column without a
// pivot, where it stops, or kSolveLackedMemory.
int EliminateForward(double* pMatrix, double* pVector, int Size);

// When set, EliminateForward calls it after each column, for a bench that
// times the iterations apart; null in the program.
extern void (*pAfterColumn)(const EliminationRows* pElimination, int Iter);

// The pivot row of column Iter among the available rows, or -1.
int SelectPivotRow(const EliminationRows* pElimination, int Iter);

// Eliminates column Iter from every available row with row PivotRow, which
// it marks as served. The engine's rows here are the whole system, so a
// row's position among them, the engine's PivotPos, is the row itself.
void EliminateColumn(EliminationRows* pElimination, int PivotRow, int Iter);

// Solves for x in the order of pRowOfIter, from the last iteration down.
void SubstituteBackward(double* pMatrix, double* pVector, double* pResult, int Size);

#endif
