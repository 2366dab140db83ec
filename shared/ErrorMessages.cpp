#include "ErrorMessages.h"

#include <cstdio>
#include <cstring>

void ReportAllocationFailure(int Size) {
  fprintf(stderr, "Error: the memory for a system of size %d could not be allocated; choose a smaller size.\n", Size);
}

void ReportSingularSystem(int Column) {
  fprintf(stderr, "Error: the system is singular: no remaining row has a nonzero entry in column %d.\n", Column);
}

void ReportOutputFailure(int ErrorNumber) {
  fprintf(stderr, "Error: standard output: %s; the output is incomplete.\n", strerror(ErrorNumber));
}
