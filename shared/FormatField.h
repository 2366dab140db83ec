#ifndef GAUSS_FORMAT_FIELD_H
#define GAUSS_FORMAT_FIELD_H

// Room that one field may take: the sign, the 309 digits of DBL_MAX, the
// point, four decimals and the blank.
constexpr int kFieldCapacity = 1 + 309 + 1 + 4 + 1;

// Writes Value into pOut exactly as printf("%7.4f ", Value) prints it in the
// C locale, and returns the end of the field (no terminating zero). pOut
// must have room for kFieldCapacity characters; those after the field may be
// overwritten.
char* FormatField(char* pOut, double Value);

#endif
