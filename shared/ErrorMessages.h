#ifndef GAUSS_ERROR_MESSAGES_H
#define GAUSS_ERROR_MESSAGES_H

// The messages on standard error with which both programs stop a run.

#include "MemoryLimit.h"

// The reply to the order prompt is refused for Reason.
void ReportRefusedOrder(const char* pReason);

// The reply to the order prompt could not be read: error number ErrorNumber.
void ReportUnreadableOrder(int ErrorNumber);

// The run has processes on more than one host, which this build's MPI
// (MPICH) does not always bring to an end there.
void ReportSeveralHosts();

// The launcher of a build with MPI BuildMpi ("MPICH") started LaunchedCount
// processes that do not speak that MPI, each of which would run alone.
// Launchers names those that do.
void ReportForeignLauncher(const char* pBuildMpi, const char* pLaunchers, int LaunchedCount);

// A system of order Size does not fit in the memory that Shortfall names.
void ReportMemoryShortfall(int Size, const MemoryShortfall& Shortfall);

// The arrays of a system of order Size could not be allocated.
void ReportAllocationFailure(int Size);

// No remaining row had a nonzero entry in column Column.
void ReportSingularSystem(int Column);

// A write to standard output failed with the error number ErrorNumber.
void ReportOutputFailure(int ErrorNumber);

#endif
