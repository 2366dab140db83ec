#ifndef GAUSS_SERIAL_RUN_H
#define GAUSS_SERIAL_RUN_H

// Asks for the order, allocates the system and fills it at random. On a
// refused reply or a failed allocation it says why on standard error and
// hands back *Size = -1 and null arrays.
void SetupSerialRun(double** pMatrix, double** pVector, double** pResult, int* Size);

// Releases the arrays of SetupSerialRun (null ones are skipped).
void ReleaseSerialRun(double* pMatrix, double* pVector, double* pResult);

// Bytes that a run of order Size allocates: the system, the solution, the
// solve's bookkeeping and the elimination's work memory.
double SerialRunBytes(int Size);

#endif
