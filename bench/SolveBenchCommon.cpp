/*
 * Fills the benchmark systems, plans how many trials fit a time budget and prints the results as
 * tab-separated lines. The trial history links planning and reporting: ReportTrials stores the
 * median and order of a measured run, and the next PlanTrials call scales that median to its own
 * order. Between the two, the caller fills in the times and folds each residual into the worst
 * one.
 */
#include "SolveBenchCommon.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "TestSystem.h"

const char* SystemName(int System) { return System == kTestSystem ? "test" : "dense"; }

int FillNonsingularTestSystem(double* pMatrix, double* pVector, int Size) {
  int Draws = 0;
  bool Singular = true;
  while (Singular) {
    // clock() has moved on by a whole generation's CPU time, so the next seed differs.
    FillRandomSystem(pMatrix, pVector, Size);
    Draws++;
    Singular = false;
    for (int i = 0; i < Size; i++) {
      if (pMatrix[static_cast<long long>(i) * Size + i] == 0.0) Singular = true;
    }
  }
  return Draws;
}

void FillBenchSystem(double* pMatrix, double* pVector, int Size, int System) {
  if (System == kTestSystem) {
    FillNonsingularTestSystem(pMatrix, pVector, Size);
  } else {
    // The seed is a function of the order alone, so repeated runs at one order ask for the same
    // dense system.
    FillDenseSystem(pMatrix, pVector, Size, 20261220ULL + static_cast<unsigned long long>(Size));
  }
}

void CopyToColumnMajor(const double* pMatrix, double* pColumnMajor, int Size) {
  for (int i = 0; i < Size; i++) {
    for (int j = 0; j < Size; j++) {
      // The index is widened before the product, since it passes the int range from order 46341
      // on.
      pColumnMajor[static_cast<long long>(j) * Size + i] = pMatrix[static_cast<long long>(i) * Size + j];
    }
  }
}

// Nominal floating-point operations of one solve of order Size: 2 Size^3 / 3.
static double SolveFlops(int Size) { return 2.0 / 3.0 * Size * static_cast<double>(Size) * Size; }

// Smallest and median value of Count entries (pValues is sorted in place).
static double BestOf(double* pValues, int Count) {
  std::sort(pValues, pValues + Count);
  return pValues[0];
}

// Count must be at least 1. Sorted times 1, 2, 4, 9 give 0.5 * (2 + 4) = 3.
static double MedianOf(double* pValues, int Count) {
  std::sort(pValues, pValues + Count);
  return Count % 2 ? pValues[Count / 2] : 0.5 * (pValues[Count / 2 - 1] + pValues[Count / 2]);
}

void PlanTrials(const TrialHistory& History, int Size, double Budget, int MaxTrials, SolverTrials* pTrials) {
  MaxTrials = std::min(MaxTrials, kMaxTrials);
  // A solver that took 2 s at order 1000 is predicted at 2 * 2^3 = 16 s for order 2000, so a
  // budget of 120 s allows 7 trials at most.
  pTrials->Predicted = History.Order == 0 ? 0.0 : History.Median * pow(static_cast<double>(Size) / History.Order, 3.0);
  pTrials->Count =
      pTrials->Predicted <= 0.0 ? MaxTrials : std::min(MaxTrials, static_cast<int>(Budget / pTrials->Predicted));
  pTrials->Budget = Budget;
  pTrials->Residual = 0.0;
  pTrials->WorkBytes = -1;
}

// NaN needs its own test: std::max compares with <, which is false for NaN, so a failed trial
// would be lost.
void KeepWorstResidual(double* pWorst, double Residual) {
  *pWorst = std::isnan(*pWorst) || std::isnan(Residual) ? NAN : std::max(*pWorst, Residual);
}

static const char* FindOption(int ArgCount, char** pArgs, const char* Name) {
  // Stops one short of the end, so a name given last without a value counts as absent. The first
  // match wins.
  for (int a = 1; a + 1 < ArgCount; a++) {
    if (strcmp(pArgs[a], Name) == 0) return pArgs[a + 1];
  }
  return nullptr;
}

int IntOption(int ArgCount, char** pArgs, const char* Name, int Default) {
  const char* pValue = FindOption(ArgCount, pArgs, Name);
  return pValue ? atoi(pValue) : Default;
}

double DoubleOption(int ArgCount, char** pArgs, const char* Name, double Default) {
  const char* pValue = FindOption(ArgCount, pArgs, Name);
  return pValue ? atof(pValue) : Default;
}

const char* TextOption(int ArgCount, char** pArgs, const char* Name, const char* Default) {
  const char* pValue = FindOption(ArgCount, pArgs, Name);
  return pValue ? pValue : Default;
}

int IntListOption(int ArgCount, char** pArgs, const char* Name, const char* Default, int* pList, int MaxCount) {
  const char* pText = TextOption(ArgCount, pArgs, Name, Default);
  int Count = 0;
  while (*pText != '\0' && Count < MaxCount) {
    char* pEnd;
    long Value = strtol(pText, &pEnd, 10);
    // strtol leaves pEnd at pText when it finds no number, which ends the list: "1000,x" gives one
    // entry.
    if (pEnd == pText) break;
    pList[Count++] = static_cast<int>(Value);
    pText = (*pEnd == ',') ? pEnd + 1 : pEnd;
  }
  return Count;
}

double ReportTrials(TrialHistory* pHistory, const char* pSolver, int System, int Size, int ProcCount, const char* pGrid,
                    int BlockSize, SolverTrials* pTrials, bool WithMoveTimes, double ReferenceMedian) {
  if (pTrials->Count == 0) {
    printf("skip\t%s\t%s\t%d\t%d\tpredicted %.0f s > budget %.0f s\n", pSolver, SystemName(System), Size, ProcCount,
           pTrials->Predicted, pTrials->Budget);
    fflush(stdout);
    // *pHistory stays as it was, so a later order is still predicted from the last one measured.
    return 0.0;
  }
  double Best = BestOf(pTrials->pTimes, pTrials->Count);
  double Median = MedianOf(pTrials->pTimes, pTrials->Count);
  double Gflops = SolveFlops(Size) / Median * 1e-9;
  double Ratio = ReferenceMedian > 0.0 ? Median / ReferenceMedian : 1.0;
  // A NaN residual compares false and so prints FAILED.
  const char* pCheck = pTrials->Residual <= kResidualLimit ? "PASSED" : "FAILED";
  char BlockText[16] = "-", MoveText[16] = "-";
  if (BlockSize > 0) snprintf(BlockText, sizeof BlockText, "%d", BlockSize);
  if (WithMoveTimes) snprintf(MoveText, sizeof MoveText, "%.4f", MedianOf(pTrials->pMoveTimes, pTrials->Count));
  printf("row\t%s\t%s\t%d\t%d\t%s\t%s\t%d\t%.6f\t%.6f\t%.3f\t%.4f\t%s\t%.4g\t%s\t%lld\n", pSolver, SystemName(System),
         Size, ProcCount, pGrid, BlockText, pTrials->Count, Best, Median, Gflops, Ratio, MoveText, pTrials->Residual,
         pCheck, pTrials->WorkBytes);
  fflush(stdout);
  pHistory->Median = Median;
  pHistory->Order = Size;
  return Median;
}

void ReportFact(const char* pKey, const char* pValue) {
  printf("fact\t%s\t%s\n", pKey, pValue);
  fflush(stdout);
}
