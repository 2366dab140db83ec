#ifndef GAUSS_SOLVE_BENCH_COMMON_H
#define GAUSS_SOLVE_BENCH_COMMON_H

// What the serial and the parallel solve benchmarks share: the two systems,
// the scaled residual, trial statistics, the heap watch, the option parser
// and the result rows (printed as a table and written as tab-separated data).

// The two systems of every measurement.
enum BenchSystem { TEST_SYSTEM, DENSE_SYSTEM };
const char* SystemName(int System);

// The generator's test system, drawn again until no diagonal entry is 0.0
// (a lower-triangular matrix with a zero diagonal entry is singular).
// Returns the number of draws.
int FillNonsingularTestSystem(double* pMatrix, double* pVector, int Size);

// A dense system with entries uniform in [-0.5, 0.5), as HPL draws its own,
// the same for the same Size and Seed: well conditioned, pivots everywhere.
void FillDenseSystem(double* pMatrix, double* pVector, int Size, unsigned long long Seed);

// Fills one of the two systems (row-major pMatrix, pVector) of order Size.
void FillBenchSystem(double* pMatrix, double* pVector, int Size, int System);

// Copies row-major pMatrix into pColumnMajor, the layout of LAPACK and ScaLAPACK.
void CopyToColumnMajor(const double* pMatrix, double* pColumnMajor, int Size);

// ||A x - b||_inf / (||A||_inf ||x||_inf Size eps) for row-major A; a
// backward-stable solve keeps it of order 1, and 16 is the usual limit.
double ScaledResidual(const double* pMatrix, const double* pVector, const double* pX, int Size);
const double kResidualLimit = 16.0;

// Nominal floating-point operations of one solve of order Size: 2 Size^3 / 3.
double SolveFlops(int Size);

// Smallest and median value of Count entries (pValues is sorted in place).
double BestOf(double* pValues, int Count);
double MedianOf(double* pValues, int Count);

// How many trials fit into Budget seconds when one takes about Predicted
// seconds (0.0: not known yet): at most MaxTrials, 0 when not even one fits.
int TrialsWithinBudget(double Predicted, double Budget, int MaxTrials);

// The time of a solve of order ToOrder predicted from a measured one of
// order FromOrder (0: none yet, the prediction is then 0.0), by the cube.
double ScaleTime(double Seconds, int FromOrder, int ToOrder);

// Bytes obtained through operator new and not yet released, and the highest
// such count since the last ResetHeapPeak: what a solve allocates for itself
// is the peak during it less the count before it.
long long HeapInUse();
long long HeapPeak();
void ResetHeapPeak();

// Command line: "--name value" pairs. Each returns the value of Name, or
// Default when it is absent; a list is comma-separated and gets at most
// MaxCount entries, its length returned.
int IntOption(int ArgCount, char** pArgs, const char* Name, int Default);
double DoubleOption(int ArgCount, char** pArgs, const char* Name, double Default);
const char* TextOption(int ArgCount, char** pArgs, const char* Name, const char* Default);
int IntListOption(int ArgCount, char** pArgs, const char* Name, const char* Default, int* pList, int MaxCount);

// One measured solver on one system: Trials timed solves (pTimes, seconds;
// pMoveTimes: the part of each spent moving data, or null), its reference's
// median time (0.0 when it is the reference), the worst residual over the
// trials and the peak heap of the solve (-1 when unknown). Grid and NB are
// "-"/0 where they do not apply. Prints the row to standard output and, when
// pTsvPath is not null, appends it there.
void ReportRow(const char* pSolver, int System, int Size, int ProcCount, const char* pGrid, int BlockSize,
               double* pTimes, double* pMoveTimes, int Trials, double ReferenceMedian, double Residual,
               long long WorkBytes, const char* pTsvPath);

// A row for a solver left out at this order (Reason says why).
void ReportSkipped(const char* pSolver, int System, int Size, int ProcCount, const char* pReason, const char* pTsvPath);

// A row for a solver whose predicted time exceeds the budget.
void ReportBudgetSkip(const char* pSolver, int System, int Size, int ProcCount, double Predicted, double Budget,
                      const char* pTsvPath);

// The heading of the table.
void PrintRowHeading();

// Appends a "key<TAB>value" line to the data file (for the machine facts).
void ReportFact(const char* pKey, const char* pValue, const char* pTsvPath);

#endif
