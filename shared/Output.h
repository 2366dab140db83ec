#ifndef GAUSS_OUTPUT_H
#define GAUSS_OUTPUT_H

// Writes Value as printf("%7.4f ", Value) does into pOut and returns the end
// of the field. pOut must have room for FieldCapacity characters.
constexpr int FieldCapacity = 330;  // DBL_MAX takes 309 digits, plus sign, point, decimals, blank
char* FormatField(char* pOut, double Value);

// Prints RowCount lines of ColCount fields each; the row stride is ColCount.
void OutputMatrix(const double* pMatrix, int RowCount, int ColCount);

// Prints Count fields on one line and leaves the line open.
void OutputVector(const double* pVector, int Count);

#endif
