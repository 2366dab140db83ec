#ifndef GAUSS_SOLVE_BENCH_COMMON_H
#define GAUSS_SOLVE_BENCH_COMMON_H

// What the serial and the parallel solve benchmarks share: the two systems
// (the dense one and the scaled residual from the tests' fixtures), the plan
// of the trials within a time budget, the heap watch (the tests' too), the
// option parser and the data lines of the results.

#include "Fixtures.h"
#include "HeapWatch.h"

// The two systems of every measurement.
enum BenchSystem { kTestSystem, kDenseSystem };
const char* SystemName(int System);

// The generator's test system, drawn again until no diagonal entry is 0.0
// (a lower-triangular matrix with a zero diagonal entry is singular).
// Returns the number of draws.
int FillNonsingularTestSystem(double* pMatrix, double* pVector, int Size);

// Fills one of the two systems (row-major pMatrix, pVector) of order Size.
void FillBenchSystem(double* pMatrix, double* pVector, int Size, int System);

// Copies row-major pMatrix into pColumnMajor, the layout of LAPACK and ScaLAPACK.
void CopyToColumnMajor(const double* pMatrix, double* pColumnMajor, int Size);

// One solver's trials at one order on one system.
const int kMaxTrials = 64;
struct SolverTrials {
  int Count;                      // planned: as many as fit into Budget
  double Predicted;               // seconds of one trial (0.0: not known yet)
  double Budget;                  // seconds that all of them may take
  double pTimes[kMaxTrials];      // seconds of each
  double pMoveTimes[kMaxTrials];  // the part of each spent moving data, where counted
  double Residual;                // the worst over the trials
  long long WorkBytes;            // the peak heap of a solve, -1 when not counted
};

// What one solver took at its last order on one system (Order 0: none yet),
// from which the next order's time is predicted by the cube of the order.
struct TrialHistory {
  double Median;
  int Order;
};

// Plans the trials of a solver at order Size from its History: at most
// MaxTrials (and kMaxTrials), 0 when not even one fits into Budget seconds.
void PlanTrials(const TrialHistory& History, int Size, double Budget, int MaxTrials, SolverTrials* pTrials);

// Keeps in *pWorst the worse of it and Residual; a NaN stays.
void KeepWorstResidual(double* pWorst, double Residual);

// Command line: "--name value" pairs. Each returns the value of Name, or
// Default when it is absent; a list is comma-separated and gets at most
// MaxCount entries, its length returned.
int IntOption(int ArgCount, char** pArgs, const char* Name, int Default);
double DoubleOption(int ArgCount, char** pArgs, const char* Name, double Default);
const char* TextOption(int ArgCount, char** pArgs, const char* Name, const char* Default);
int IntListOption(int ArgCount, char** pArgs, const char* Name, const char* Default, int* pList, int MaxCount);

// The figures go to standard output as tab-separated data lines, one as each
// is measured, for bench/solve_table.awk to render.

// The row of one solver's trials on one system (their time against
// ReferenceMedian, 0.0 for the reference itself; Grid and BlockSize are
// "-"/0 where they do not apply; the Move column only WithMoveTimes), or, with
// no trials, the line that says the budget skipped it. Records the median in
// *pHistory for the next order and returns it (0.0 when skipped).
double ReportTrials(TrialHistory* pHistory, const char* pSolver, int System, int Size, int ProcCount, const char* pGrid,
                    int BlockSize, SolverTrials* pTrials, bool WithMoveTimes, double ReferenceMedian);

// A "key<TAB>value" line about the run (the machine, the libraries).
void ReportFact(const char* pKey, const char* pValue);

#endif
