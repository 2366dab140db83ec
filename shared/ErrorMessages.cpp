/*
 * Writes one line on standard error for each reason to stop a run, and leaves the stopping itself
 * to the caller, since every function here returns. The two messages that ask for another size
 * build their line in pieces and let one shared helper finish it with the accepted range.
 */
#include "ErrorMessages.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "SystemOrder.h"

// What every refusal of the order tells the user.
static void PrintAccepted(const char* pCondition) {
  // Ends a line the caller has begun; pCondition lands right before the full stop, so a non-empty
  // one starts with a blank.
  fprintf(stderr, "the size must be a whole number from 0 to %d%s.\n", kMaxOrder, pCondition);
}

void ReportRefusedOrder(const char* pReason) {
  fprintf(stderr, "Error: %s; ", pReason);
  PrintAccepted("");
}

void ReportUnreadableOrder(int ErrorNumber) {
  fprintf(stderr, "Error: the size could not be read: standard input: %s.\n", strerror(ErrorNumber));
}

void ReportSeveralHosts() {
  fprintf(stderr,
          "Error: this run has processes on more than one host, where this build's MPI (MPICH) does not always end "
          "it; across hosts use the Open MPI build (cmake -DGAUSS_MPI=openmpi) and mpiexec.openmpi.\n");
}

void ReportForeignLauncher(const char* pBuildMpi, const char* pLaunchers, int LaunchedCount) {
  fprintf(stderr,
          "Error: this is stripegauss's %s build, started by a launcher that does not speak %s: its %d processes "
          "would each run alone; start it with %s.\n",
          pBuildMpi, pBuildMpi, LaunchedCount, pLaunchers);
}

void ReportMemoryShortfall(int Size, const MemoryShortfall& Shortfall) {
  // The need rounded up, what may be used rounded down: the two never read
  // alike while one exceeds the other.
  const double Mebibyte = 1024.0 * 1024.0;
  // With 900.4 MiB needed and 900.2 usable, this prints 901 against 900, where plain rounding
  // would show 900 twice.
  fprintf(stderr, "Error: a system of size %d needs %.0f MiB", Size, std::ceil(Shortfall.NeededBytes / Mebibyte));
  // FitsInMemory sets HostProcesses to 1 when a limit of the process itself binds, which leaves
  // the host out.
  if (Shortfall.HostProcesses > 1)
    fprintf(stderr, " on %s for its %d processes", Shortfall.HostName, Shortfall.HostProcesses);
  // The words "nine tenths" repeat kUsableShare of MemoryLimit.cpp, so the two must change
  // together.
  fprintf(stderr, ", more than the %.0f MiB that may be used (nine tenths of the %.0f MiB %s); ",
          std::floor(Shortfall.UsableBytes / Mebibyte), Shortfall.LeftBytes / Mebibyte, Shortfall.LimitName);
  PrintAccepted(" that fits in memory");
}

void ReportAllocationFailure(int Size) {
  fprintf(stderr, "Error: the memory for a system of size %d could not be allocated; choose a smaller size.\n", Size);
}

void ReportSingularSystem(int Column) {
  fprintf(stderr, "Error: the system is singular: no remaining row has a nonzero entry in column %d.\n", Column);
}

void ReportOutputFailure(int ErrorNumber) {
  fprintf(stderr, "Error: standard output: %s; the output is incomplete.\n", strerror(ErrorNumber));
}
