#include "FormatField.h"

#include <charconv>
#include <cstdint>
#include <cstring>

namespace {
const char DigitPairs[] =
    "00010203040506070809101112131415161718192021222324"
    "25262728293031323334353637383940414243444546474849"
    "50515253545556575859606162636465666768697071727374"
    "75767778798081828384858687888990919293949596979899";

// Fields of 2^53 and more, infinities and NaNs. std::to_chars prints the
// exact decimal value, and "inf", "-inf", "nan", "-nan" as glibc's printf.
char* FormatFieldGeneral(char* pOut, double Value) {
  char Text[FieldCapacity];
  int Length = static_cast<int>(std::to_chars(Text, Text + FieldCapacity, Value, std::chars_format::fixed, 4).ptr - Text);
  for (int i = Length; i < 7; i++) *pOut++ = ' ';
  memcpy(pOut, Text, Length);
  pOut[Length] = ' ';
  return pOut + Length + 1;
}
}  // namespace

char* FormatField(char* pOut, double Value) {
  uint64_t Bits;
  memcpy(&Bits, &Value, sizeof Bits);
  const bool Negative = (Bits >> 63) != 0;
  const int BiasedExponent = static_cast<int>(Bits >> 52) & 0x7FF;
  uint64_t Significand = Bits & ((uint64_t{1} << 52) - 1);
  if (BiasedExponent > 1075) return FormatFieldGeneral(pOut, Value);

  // |Value| = Significand / 2^Shift exactly, Significand < 2^53.
  int Shift = 1074;
  if (BiasedExponent != 0) {
    Significand |= uint64_t{1} << 52;
    Shift = 1075 - BiasedExponent;
  }
  // Below 2^-15 the value is under half of 0.0001 and prints as 0.0000.
  if (Shift > 67) {
    Significand = 0;
    Shift = 67;
  }
  uint64_t IntPart = Shift < 64 ? Significand >> Shift : 0;
  const uint64_t Fraction = Shift < 64 ? Significand & ((uint64_t{1} << Shift) - 1) : Significand;

  // Decimals = Fraction * 10^4 / 2^Shift = Fraction * 625 / 2^(Shift - 4),
  // where Fraction * 625 < 2^63 cannot overflow; the remainder decides the
  // rounding, ties to even as glibc rounds the exact binary value.
  uint64_t Decimals;
  if (Shift >= 4) {
    const uint64_t Scaled = Fraction * 625;
    const int ScaledShift = Shift - 4;
    const uint64_t Unit = uint64_t{1} << ScaledShift;
    Decimals = Scaled >> ScaledShift;
    const uint64_t TwiceRest = (Scaled & (Unit - 1)) * 2;
    Decimals += TwiceRest > Unit || (TwiceRest == Unit && (Decimals & 1) != 0);
    if (Decimals == 10000) {
      Decimals = 0;
      IntPart++;
    }
  } else {
    Decimals = (Fraction * 10000) >> Shift;  // Fraction / 2^Shift has at most 4 decimals
  }

  const char* pDecimalsHigh = DigitPairs + 2 * (Decimals / 100);
  const char* pDecimalsLow = DigitPairs + 2 * (Decimals % 100);
  if (IntPart < (Negative ? 10u : 100u)) {
    // The common field, exactly 8 characters: " d.dddd ", "dd.dddd " or "-d.dddd ".
    const char* pIntDigits = DigitPairs + 2 * IntPart;
    pOut[0] = Negative ? '-' : (IntPart >= 10 ? pIntDigits[0] : ' ');
    pOut[1] = pIntDigits[1];
    pOut[2] = '.';
    memcpy(pOut + 3, pDecimalsHigh, 2);
    memcpy(pOut + 5, pDecimalsLow, 2);
    pOut[7] = ' ';
    return pOut + 8;
  }

  // Wider: at least 8 characters before the blank, so no padding.
  char Digits[20];
  int DigitCount = 0;
  do {
    Digits[sizeof Digits - 1 - DigitCount++] = static_cast<char>('0' + IntPart % 10);
    IntPart /= 10;
  } while (IntPart != 0);
  if (Negative) *pOut++ = '-';
  memcpy(pOut, Digits + sizeof Digits - DigitCount, DigitCount);
  pOut += DigitCount;
  pOut[0] = '.';
  memcpy(pOut + 1, pDecimalsHigh, 2);
  memcpy(pOut + 3, pDecimalsLow, 2);
  pOut[5] = ' ';
  return pOut + 6;
}
