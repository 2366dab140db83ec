#ifndef GAUSS_ERROR_MESSAGES_H
#define GAUSS_ERROR_MESSAGES_H

// The messages on standard error with which both programs stop a run.

// The arrays of a system of order Size could not be allocated.
void ReportAllocationFailure(int Size);

// No remaining row had a nonzero entry in column Column.
void ReportSingularSystem(int Column);

// A write to standard output failed with the error number ErrorNumber.
void ReportOutputFailure(int ErrorNumber);

#endif
