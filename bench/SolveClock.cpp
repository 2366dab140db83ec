/*
 * Splits a solve's wall time among its parts, each EndSolvePart call charging the time since the
 * previous mark to the part that just ended.
 */
#include <mpi.h>

#include "SolveClock.h"
#include "StripeSolve.h"

static bool ClockRunning = false;
static double LastMark = 0.0;
static double pPartSeconds[SOLVE_PART_COUNT];

void EndSolvePart(SolvePart Part) {
  // Marks outside a started clock are ignored, so an untimed solve leaves the totals alone.
  if (!ClockRunning) return;
  double Now = MPI_Wtime();
  pPartSeconds[Part] += Now - LastMark;
  LastMark = Now;
}

void StartSolveClock() {
  for (double& Seconds : pPartSeconds) Seconds = 0.0;
  ClockRunning = true;
  LastMark = MPI_Wtime();
}

void StopSolveClock() { ClockRunning = false; }

const double* SolvePartSeconds() { return pPartSeconds; }

const char* SolvePartName(int Part) {
  static const char* const pNames[SOLVE_PART_COUNT] = {
      "pivot search", "reduce wait", "row completion", "index and row wait",
      "panel update", "block end",    "back subst",     "result wait"};
  return pNames[Part];
}
