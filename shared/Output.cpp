#include "Output.h"

#include <cstdio>

char* FormatField(char* pOut, double Value) {
  return pOut + snprintf(pOut, FieldCapacity, "%7.4f ", Value);
}

// Fields are gathered in a buffer and written out whole lines at a time, so
// that even unbuffered standard output gets a few large writes.
namespace {
constexpr int OutputBufferSize = 1 << 16;
char OutputBuffer[OutputBufferSize];
int OutputUsed = 0;

void FlushOutput() {
  fwrite(OutputBuffer, 1, OutputUsed, stdout);
  OutputUsed = 0;
}

void AppendField(double Value) {
  if (OutputUsed > OutputBufferSize - FieldCapacity) FlushOutput();
  OutputUsed = static_cast<int>(FormatField(OutputBuffer + OutputUsed, Value) - OutputBuffer);
}
}  // namespace

void OutputMatrix(const double* pMatrix, int RowCount, int ColCount) {
  for (int i = 0; i < RowCount; i++) {
    for (int j = 0; j < ColCount; j++) AppendField(pMatrix[static_cast<long long>(i) * ColCount + j]);
    if (OutputUsed == OutputBufferSize) FlushOutput();
    OutputBuffer[OutputUsed++] = '\n';
  }
  FlushOutput();
}

void OutputVector(const double* pVector, int Count) {
  for (int i = 0; i < Count; i++) AppendField(pVector[i]);
  FlushOutput();
}
